/*
 * Sends extension function calls through ExtensionFunctionDispatcher and checks which ones get an
 * answer and which end the calling renderer. The fixture registers one enabled extension and ties
 * it to process 5, while process 6 belongs to no extension. A dispatching test first creates an
 * EndableProcessHost with the id it calls from, then compares the host's exit code with the
 * recorded Answer. The client pointer, feature and permission tables, function registry and
 * journal are shared by the whole process, so SetUp prepares them before a test dispatches
 * anything.
 */
#include "platform/extensions/browser/extension_function_dispatcher.h"

#include <optional>
#include <string>

#include "gtest/gtest.h"
#include "platform/base/files/file_path.h"
#include "platform/base/functional/bind.h"
#include "platform/base/json/json_reader.h"
#include "platform/base/platform_journal.h"
#include "platform/content/public/browser/browser_context.h"
#include "platform/content/public/test/mock_render_process_host.h"
#include "platform/extensions/browser/extension_function_registry.h"
#include "platform/extensions/browser/extension_registry.h"
#include "platform/extensions/browser/process_map.h"
#include "platform/extensions/common/extension.h"
#include "platform/extensions/common/features/feature_provider.h"
#include "platform/extensions/common/permissions/permissions_registry.h"
#include "src/extensions/api/stubbed_functions.h"
#include "src/extensions/app_extensions_client.h"

namespace vireo {
namespace {

using extensions::ContextType;
using extensions::Extension;
using extensions::ExtensionFunction;
using extensions::ExtensionFunctionDispatcher;
using extensions::ExtensionFunctionRequest;
using extensions::ResponseType;

// Supplies the least a context needs here: no folder on disk and an off-the-record profile. The
// registry and process map are attached to it as keyed services.
class BareContext : public content::BrowserContext {
 public:
  base::FilePath GetPath() override { return base::FilePath(); }
  bool IsOffTheRecord() override { return true; }
};

// Records how its renderer was ended.
class EndableProcessHost : public content::MockRenderProcessHost {
 public:
  using MockRenderProcessHost::MockRenderProcessHost;
  // Keeps the code instead of ending anything, so a test can tell an ended renderer from an
  // untouched one by whether exit_code_ holds a value.
  bool Shutdown(int exit_code) override {
    exit_code_ = exit_code;
    return true;
  }
  std::optional<int> exit_code_;
};

// Refuses its arguments.
class PickyFunction : public ExtensionFunction {
 public:
  // The argument list selects the path: an empty one gives a plain success, and a single value of
  // any kind gives a validation failure.
  ResponseAction Run() override {
    return args().empty() ? RespondNow(NoArguments()) : ValidationFailure();
  }

 private:
  ~PickyFunction() override = default;
};

// The initial type is kFailed, so answered must be checked first: it is what tells a failed answer
// from no answer.
struct Answer {
  bool answered = false;
  ResponseType type = ResponseType::kFailed;
  base::Value::List results;
  std::string error;
};

class DispatcherTest : public testing::Test {
 protected:
  void SetUp() override {
    extensions::ExtensionsClient::Set(&client_);
    // Clears what an earlier test in this process may have left in the feature and permission
    // tables, before anything here consults them.
    extensions::FeatureProvider::ResetForTesting();
    extensions::PermissionsRegistry::ResetForTesting();
    // Emptied so that a journal entry found later was written by the current test.
    base::PlatformJournal::ClearForTesting();
    RegisterStubbedFunctions();
    // PickyFunction is registered under two names: the browserAction one is called as an extension
    // page, the extension one as a content script.
    extensions::ExtensionFunctionRegistry::GetInstance()
        .RegisterFunction<PickyFunction>("browserAction.picky");
    extensions::ExtensionFunctionRegistry::GetInstance()
        .RegisterFunction<PickyFunction>("extension.picky");
    // The manifest asks for no permissions and has no content scripts; the cases for a lacking
    // permission and for an extension without scripts depend on that.
    extension_ = Make(R"({"name": "e", "version": "1",
                          "manifest_version": 3})");
    ASSERT_TRUE(extension_);
    extensions::ExtensionRegistry::Get(&context_)->AddEnabled(extension_);
    // Ties the extension to process 5 alone. A privileged call that names it from process 6 is
    // therefore a false claim.
    extensions::ProcessMap::Get(&context_)->Insert(extension_->id(),
                                                   kExtensionProcess);
  }
  void TearDown() override {
    // The keyed services go first, while the extensions client they may consult is still set; the
    // client pointer is cleared last because client_ dies with the fixture.
    context_.DestroyKeyedServices();
    extensions::FeatureProvider::ResetForTesting();
    extensions::PermissionsRegistry::ResetForTesting();
    extensions::ExtensionsClient::Set(nullptr);
  }

  // The manifest text must parse to a JSON dictionary. The creation flags are 0, so no file access
  // is granted, and a test that needs a second extension passes another folder.
  scoped_refptr<Extension> Make(std::string_view manifest,
                                const char* folder = "/ext/one") {
    std::string error;
    return Extension::Create(
        base::FilePath(folder), extensions::ManifestLocation::kUnpacked,
        std::move(base::JSONReader::Read(manifest)->GetDict()), 0, &error);
  }

  // Sends a request with no arguments and returns what the callback recorded. An empty
  // extension_id selects the fixture's own extension. The callback writes through a pointer to a
  // local variable, so an answer has to arrive before the dispatcher's call returns; otherwise
  // answered stays false.
  Answer Dispatch(std::string_view name,
                  ContextType context,
                  int process,
                  std::string_view extension_id = {},
                  const GURL& source_url = GURL()) {
    ExtensionFunctionRequest request;
    request.name = name;
    request.source_url = source_url;
    request.extension_id =
        extension_id.empty() ? extension_->id() : std::string(extension_id);
    request.context_type = context;
    request.has_callback = true;
    Answer answer;
    dispatcher_.Dispatch(
        std::move(request), process,
        base::BindOnce(
            [](Answer* out, ResponseType type, base::Value::List results,
               const std::string& error) {
              out->answered = true;
              out->type = type;
              out->results = std::move(results);
              out->error = error;
            },
            &answer));
    return answer;
  }

  static constexpr int kExtensionProcess = 5;
  static constexpr int kPageProcess = 6;
  AppExtensionsClient client_;
  BareContext context_;
  // Built from the address of context_, which is declared above it and so outlives it.
  ExtensionFunctionDispatcher dispatcher_{&context_};
  scoped_refptr<Extension> extension_;
};

TEST_F(DispatcherTest, ASenderThatMayNotCallEndsItsRenderer) {
  struct Case {
    const char* label;
    const char* name;
    ContextType context;
    int process;
    bool ends;
  };
  // The cases vary one thing at a time. The web page calls from process 5, so its context type
  // alone condemns it, while the privileged claim from process 6 fails on the process. The last
  // two come from a proper extension page and fail on the function's name and on the missing
  // scripting permission.
  const Case kCases[] = {
      {"extension page", "browserAction.setTitle",
       ContextType::kPrivilegedExtension, kExtensionProcess, false},
      {"privileged claim from a page process", "browserAction.setTitle",
       ContextType::kPrivilegedExtension, kPageProcess, true},
      {"content script calling a page function", "browserAction.setTitle",
       ContextType::kContentScript, kPageProcess, true},
      {"web page", "browserAction.setTitle", ContextType::kWebPage,
       kExtensionProcess, true},
      {"no such namespace", "nothing.at_all", ContextType::kPrivilegedExtension,
       kExtensionProcess, true},
      {"permission it lacks", "scripting.executeScript",
       ContextType::kPrivilegedExtension, kExtensionProcess, true},
  };
  for (const Case& c : kCases) {
    // Must exist before the call, because the dispatcher is given just a process id and has to
    // find the host by it.
    EndableProcessHost host(c.process);
    Answer answer = Dispatch(c.name, c.context, c.process);
    EXPECT_EQ(host.exit_code_.has_value(), c.ends) << c.label;
    // An ended renderer gets no answer at all, not even an error.
    EXPECT_EQ(answer.answered, !c.ends) << c.label;
    if (c.ends) {
      EXPECT_EQ(host.exit_code_, extensions::kBadMessageExitCode) << c.label;
    }
  }
  // Three of the cases end a renderer over browserAction.setTitle; one journal entry is enough
  // here.
  EXPECT_TRUE(base::PlatformJournal::ContainsForTesting(
      "extensions.BadMessage(browserAction.setTitle)"));
}

// A content script speaks for an extension only from a document its
// scripts run in, as the browser knows the frame's document.
TEST_F(DispatcherTest, AContentScriptMustRunInTheCallingDocument) {
  scoped_refptr<Extension> scripted = Make(R"({"name": "s", "version": "1",
      "manifest_version": 3, "content_scripts": [{
        "matches": ["http://a.test/*", "file:///*"],
        "exclude_matches": ["http://a.test/private/*"], "js": []}]})",
                                           "/ext/scripted");
  ASSERT_TRUE(scripted);
  extensions::ExtensionRegistry::Get(&context_)->AddEnabled(scripted);
  struct Case {
    const char* label;
    const Extension* extension;
    const char* url;
    bool ends;
  };
  const Case kCases[] = {
      {"matching page", scripted.get(), "http://a.test/page", false},
      {"other page", scripted.get(), "http://b.test/page", true},
      {"excluded page", scripted.get(), "http://a.test/private/x", true},
      {"file page without file access", scripted.get(), "file:///tmp/x.html",
       true},
      {"extension without content scripts", extension_.get(),
       "http://a.test/page", true},
  };
  for (const Case& c : kCases) {
    EndableProcessHost host(kPageProcess);
    // Process 6 is not in the process map, yet the matching page is answered: a content script is
    // judged by the document's URL. With no arguments PickyFunction succeeds, so a missing answer
    // can come from the dispatcher's check alone.
    Answer answer = Dispatch("extension.picky", ContextType::kContentScript,
                             kPageProcess, c.extension->id(), GURL(c.url));
    EXPECT_EQ(host.exit_code_.has_value(), c.ends) << c.label;
    EXPECT_EQ(answer.answered, !c.ends) << c.label;
  }
}

// Uses a well-formed id of 32 letters that was not added to the registry, from the process that
// does host the real extension.
TEST_F(DispatcherTest, AnUnknownOrDisabledExtensionEndsItsRenderer) {
  EndableProcessHost host(kExtensionProcess);
  Answer answer =
      Dispatch("browserAction.setTitle", ContextType::kPrivilegedExtension,
               kExtensionProcess, std::string(32, 'a'));
  EXPECT_FALSE(answer.answered);
  EXPECT_TRUE(host.exit_code_);
}

// A known function that has nothing registered behind it is no offence by the sender: the call
// fails with an error text and the renderer lives on.
TEST_F(DispatcherTest, FunctionsWithoutAnImplementationAnswerAnError) {
  EndableProcessHost host(kExtensionProcess);
  Answer answer = Dispatch("tabs.update", ContextType::kPrivilegedExtension,
                           kExtensionProcess);
  ASSERT_TRUE(answer.answered);
  EXPECT_EQ(answer.type, ResponseType::kFailed);
  EXPECT_EQ(answer.error, "Unknown function: tabs.update");
  EXPECT_FALSE(host.exit_code_);
}

TEST_F(DispatcherTest, AValidationFailureIsAnsweredAndJournalled) {
  EndableProcessHost host(kExtensionProcess);
  // Built by hand, since the Dispatch helper sends no arguments and PickyFunction needs one to
  // fail.
  ExtensionFunctionRequest request;
  request.name = "browserAction.picky";
  request.extension_id = extension_->id();
  request.context_type = ContextType::kPrivilegedExtension;
  request.arguments.Append(1);
  Answer answer;
  dispatcher_.Dispatch(std::move(request), kExtensionProcess,
                       base::BindOnce(
                           [](Answer* out, ResponseType type, base::Value::List,
                              const std::string& error) {
                             out->answered = true;
                             out->type = type;
                             out->error = error;
                           },
                           &answer));
  ASSERT_TRUE(answer.answered);
  EXPECT_EQ(answer.type, ResponseType::kFailed);
  EXPECT_FALSE(answer.error.empty());
  // Arguments that fail validation are answered as an ordinary failure and leave a journal entry,
  // in contrast to a sender that may not call, whose renderer is ended.
  EXPECT_FALSE(host.exit_code_);
  EXPECT_TRUE(base::PlatformJournal::ContainsForTesting(
      "extensions.ValidationFailure(browserAction.picky)"));
}

// Runs functions without a dispatcher, process id or host. The raw result is visible this way: the
// same validation failure that Dispatch reports as kFailed appears here as kBadMessage with
// bad_message set.
TEST_F(DispatcherTest, RunFunctionForTestingGivesKindValueAndFlag) {
  auto& registry = extensions::ExtensionFunctionRegistry::GetInstance();
  ExtensionFunctionDispatcher::TestResult title =
      ExtensionFunctionDispatcher::RunFunctionForTesting(
          registry.NewFunction("browserAction.getTitle"), base::Value::List(),
          &context_, extension_);
  EXPECT_EQ(title.type, ResponseType::kSucceeded);
  ASSERT_EQ(title.results.size(), 1u);
  EXPECT_EQ(title.results[0].GetString(), "");
  EXPECT_FALSE(title.bad_message);

  base::Value::List junk;
  junk.Append(true);
  ExtensionFunctionDispatcher::TestResult picky =
      ExtensionFunctionDispatcher::RunFunctionForTesting(
          registry.NewFunction("browserAction.picky"), std::move(junk),
          &context_, extension_);
  EXPECT_EQ(picky.type, ResponseType::kBadMessage);
  EXPECT_TRUE(picky.bad_message);
}

}  // namespace
}  // namespace vireo
