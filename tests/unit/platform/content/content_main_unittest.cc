/*
 * Runs ContentMain from its first stage to its exit code, with a delegate that the tests steer,
 * and compares the code and the stages that StageTrace recorded. Start prepares the process-wide
 * state and has to come before each ContentMain call. The delegate hands out a browser client, the
 * client makes main parts, and those end the main loop once it is idle, so the browser path
 * returns by itself. Values set on the delegate before the call choose where start-up ends and
 * with which code.
 */
#include "platform/content/public/app/content_main.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/base/command_line.h"
#include "platform/base/path_service.h"
#include "platform/base/run_loop.h"
#include "platform/content/public/app/content_main_delegate.h"
#include "platform/content/public/app/stage_trace.h"
#include "platform/content/public/browser/browser_main_parts.h"
#include "platform/content/public/browser/content_browser_client.h"
#include "platform/content/public/common/content_client.h"
#include "platform/content/public/renderer/content_renderer_client.h"

namespace content {
namespace {

// Main parts that quit the main loop as soon as it runs, and can fail one
// stage.
class QuittingParts : public BrowserMainParts {
 public:
  explicit QuittingParts(int failing_stage_code) : code_(failing_stage_code) {}
  // Zero lets start-up go on to the next stage; any other value ends it and becomes the exit code.
  int PreCreateThreads() override { return code_; }
  // Nothing else in the test ends the main loop, so without this quit ContentMain would not
  // return. The 7 differs from the usual 0, which lets the test see that the exit code came from
  // here.
  void WillRunMainMessageLoop(std::unique_ptr<base::RunLoop>& loop) override {
    loop->QuitWhenIdle();
    SetBrowserMainLoopResultCode(7);
  }

 private:
  int code_;
};

// Carries the stage code from the delegate to the main parts. The number is copied when the client
// is made, so a test has to set it before it calls ContentMain.
class PartsClient : public ContentBrowserClient {
 public:
  explicit PartsClient(int failing_stage_code) : code_(failing_stage_code) {}
  std::unique_ptr<BrowserMainParts> CreateBrowserMainParts(bool) override {
    return std::make_unique<QuittingParts>(code_);
  }

 private:
  int code_;
};

class TestDelegate : public ContentMainDelegate {
 public:
  // Without a value start-up continues; with one, even 0, the process is to end with it.
  std::optional<int> basic_startup_result;
  int failing_stage_code = 0;
  // Without a value RunProcess falls back to the base class, which leaves the process type to the
  // engine.
  std::optional<int> run_process_result;
  bool renderer_client_created = false;

  std::optional<int> BasicStartupComplete() override {
    return basic_startup_result;
  }
  // The delegate owns the client and returns a bare pointer, so it has to outlive the ContentMain
  // call. The same holds for the browser client below.
  ContentClient* CreateContentClient() override {
    content_client_ = std::make_unique<ContentClient>();
    return content_client_.get();
  }
  ContentBrowserClient* CreateContentBrowserClient() override {
    browser_client_ = std::make_unique<PartsClient>(failing_stage_code);
    return browser_client_.get();
  }
  // Notes only that a renderer client was asked for, the sign that the engine ran the renderer
  // itself. The renderer case expects exit code 0 with no client given.
  ContentRendererClient* CreateContentRendererClient() override {
    renderer_client_created = true;
    return nullptr;
  }
  std::variant<int, MainFunctionParams> RunProcess(
      const std::string& type,
      MainFunctionParams params) override {
    if (run_process_result) {
      return *run_process_result;
    }
    return ContentMainDelegate::RunProcess(type, std::move(params));
  }

 private:
  std::unique_ptr<ContentClient> content_client_;
  std::unique_ptr<ContentBrowserClient> browser_client_;
};

class ContentMainTest : public testing::Test {
 protected:
  void Start(std::vector<const char*> args) {
    // The program name takes the first place, so a switch such as "--type=renderer" comes second
    // and argc is 2.
    args.insert(args.begin(), "vireo");
    // The command line, the paths and the trace belong to the whole process. Whatever an earlier
    // run left is dropped first, or its switches and stages would show up in this one.
    base::CommandLine::Reset();
    base::CommandLine::Init(static_cast<int>(args.size()), args.data());
    base::PathService::ResetForTesting();
    StageTrace::ClearForTesting();
  }

  void TearDown() override { base::CommandLine::Reset(); }

  TestDelegate delegate_;
};

TEST_F(ContentMainTest, BrowserRunsTheStagesInEngineOrder) {
  Start({});
  EXPECT_EQ(ContentMain(ContentMainParams(&delegate_)), 7);
  // PostEarlyInitialization stands twice: marked "(browser)" before the browser client is created,
  // and plain among the stages that follow it. The comparison is of the whole list, so an added,
  // missing or moved stage fails the test.
  EXPECT_EQ(StageTrace::GetForTesting(), (std::vector<std::string>{
                                             "BasicStartupComplete",
                                             "CreateContentClient",
                                             "PreSandboxStartup",
                                             "SandboxInitialized()",
                                             "ShouldCreateFeatureList",
                                             "ShouldInitializeMojo",
                                             "PostEarlyInitialization(browser)",
                                             "CreateContentBrowserClient",
                                             "PreEarlyInitialization",
                                             "PostEarlyInitialization",
                                             "ToolkitInitialized",
                                             "PreCreateMainMessageLoop",
                                             "PreCreateThreads",
                                             "PostCreateThreads",
                                             "PreMainMessageLoopRun",
                                             "WillRunMainMessageLoop",
                                             "MainMessageLoopRun",
                                             "PostMainMessageLoopRun",
                                             "PostDestroyThreads",
                                             "DestroyBrowserMainParts",
                                             "ProcessExiting",
                                         }));
  // The delegate still owns its client at this point, so the null shows that ContentMain took back
  // the global pointer on its way out.
  EXPECT_EQ(GetContentClient(), nullptr);
}

TEST_F(ContentMainTest, NonZeroStageResultEndsStartUpWithIt) {
  Start({});
  delegate_.failing_stage_code = 3;
  EXPECT_EQ(ContentMain(ContentMainParams(&delegate_)), 3);
  std::vector<std::string> trace = StageTrace::GetForTesting();
  // PostCreateThreads follows the failing PreCreateThreads in the full order, so its absence shows
  // that start-up stopped there.
  EXPECT_EQ(std::count(trace.begin(), trace.end(), "PostCreateThreads"), 0);
}

TEST_F(ContentMainTest, BasicStartupExitCodeEndsTheProcess) {
  Start({});
  delegate_.basic_startup_result = 5;
  EXPECT_EQ(ContentMain(ContentMainParams(&delegate_)), 5);
  EXPECT_EQ(StageTrace::GetForTesting(),
            std::vector<std::string>{"BasicStartupComplete"});
}

TEST_F(ContentMainTest, ChildTypesRunTheDelegateOrTheEngine) {
  // A code from the delegate comes first: with 4 the renderer type exits with 4 and no renderer
  // client is made. Without one the engine decides, giving 0 for the renderer type and 1 for a
  // type it does not know.
  struct Case {
    const char* type_switch;
    std::optional<int> run_process_result;
    int exit_code;
    bool renderer_client;
  } cases[] = {
      {"--type=renderer", std::nullopt, 0, true},
      {"--type=renderer", 4, 4, false},
      {"--type=own-type", 9, 9, false},
      {"--type=unknown", std::nullopt, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type_switch);
    Start({c.type_switch});
    // Each case has its own delegate, so a renderer client noted in one case cannot count in the
    // next.
    TestDelegate delegate;
    delegate.run_process_result = c.run_process_result;
    EXPECT_EQ(ContentMain(ContentMainParams(&delegate)), c.exit_code);
    EXPECT_EQ(delegate.renderer_client_created, c.renderer_client);
  }
}

}  // namespace
}  // namespace content
