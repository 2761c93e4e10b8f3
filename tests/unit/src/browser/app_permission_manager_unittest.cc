/*
 * Exercises the permission manager's answers to permission requests, status queries, USB class
 * filtering and pairing requests, with and without installed handlers. The fixture builds a
 * browser context, then a renderer process, web contents and one frame on top of it, and takes the
 * manager from the context. Ask sends a request from that frame and writes the outcome into the
 * caller's variables. The recording handler stores the answer callbacks in calls_ without running
 * them, so a test chooses when and in what order the answers arrive.
 */
#include "src/browser/app_permission_manager.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/base/command_line.h"
#include "platform/base/files/scoped_temp_dir.h"
#include "platform/base/functional/bind.h"
#include "platform/base/path_service.h"
#include "platform/base/test/task_environment.h"
#include "platform/content/public/browser/child_process_security_policy.h"
#include "platform/content/public/browser/geolocation_control.h"
#include "platform/content/public/test/mock_render_process_host.h"
#include "platform/content/public/test/test_render_frame_host.h"
#include "platform/content/public/test/test_web_contents.h"
#include "src/browser/app_browser_context.h"
#include "src/browser/browser_context_names.h"
#include "src/browser/browser_names.h"

namespace vireo {
namespace {

namespace names = browser_context_names;
using Status = blink::mojom::PermissionStatus;
using blink::PermissionType;

// The frame's process is created with this id, so a MIDI grant to the frame's renderer can be
// looked up under it in the child process policy.
constexpr int kProcessId = 7;

// One call of the request handler.
struct HandlerCall {
  content::WebContents* web_contents;
  PermissionType type;
  // Kept unrun: the request stays open until a test moves the callback out and runs it.
  AppPermissionManager::StatusCallback answer;
  // A clone, because the handler sees the dictionary only by const reference.
  base::Value::Dict details;
};

class AppPermissionManagerTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(root_.CreateUniqueTempDir());
    base::PathService::ResetForTesting();
    ASSERT_TRUE(
        base::PathService::Override(kSessionDataDirPathKey, root_.GetPath()));
    // The command line and the path override are both in place before the context is created.
    const char* argv[] = {"vireo"};
    base::CommandLine::Init(1, argv);
    context_ = AppBrowserContext::ForPartition("perm", true, {});
    process_.emplace(kProcessId, context_);
    contents_.emplace(context_);
    frame_.emplace(&*process_, 3);
    frame_->set_last_committed_url(GURL("https://page.test/a"));
    contents_->AttachFrame(&*frame_);
    // The policy is a process-wide singleton, so a MIDI grant made to process 7 by one test would
    // otherwise still hold in the next.
    content::ChildProcessSecurityPolicy::GetInstance()->ResetForTesting();
  }
  void TearDown() override {
    // The reverse of SetUp: the frame points to the process and is attached to the contents, and
    // both of those were built on the context, so the contexts go last.
    frame_.reset();
    contents_.reset();
    process_.reset();
    AppBrowserContext::DestroyAll();
    base::CommandLine::Reset();
    base::PathService::ResetForTesting();
  }

  AppPermissionManager* manager() { return context_->GetPermissionManager(); }

  // Asks for `types` from the frame; the statuses land in `result`.
  void Ask(const std::vector<PermissionType>& types,
           std::optional<std::vector<Status>>* result,
           int* completions) {
    content::PermissionRequestDescription description;
    for (PermissionType type : types) {
      description.permissions.push_back({type});
    }
    // Raw pointers are bound into the callback, so the caller's `result` and `completions` must
    // live until the request completes or is dropped.
    manager()->AskPermissions(
        &*frame_, description,
        base::BindOnce(
            [](std::optional<std::vector<Status>>* result, int* completions,
               const std::vector<Status>& statuses) {
              *result = statuses;
              // A count rather than a flag, so that a request completed twice shows up as 2.
              ++*completions;
            },
            result, completions));
  }

  void InstallRecordingHandler() {
    // The handler only records, and it holds a pointer to calls_. One request for three types
    // therefore leaves three entries and completes nothing by itself.
    manager()->InstallRequestHandler(base::BindRepeating(
        [](std::vector<HandlerCall>* calls, content::WebContents* web_contents,
           PermissionType type, AppPermissionManager::StatusCallback answer,
           const base::Value::Dict& details) {
          calls->push_back(
              {web_contents, type, std::move(answer), details.Clone()});
        },
        &calls_));
  }

  // Declared first, so it is destroyed after the other members.
  base::test::TaskEnvironment task_environment_;
  base::ScopedTempDir root_;
  // Borrowed: TearDown ends the context through DestroyAll, and the pointer must not be used after
  // that.
  AppBrowserContext* context_ = nullptr;
  // These three are optional because their constructors need objects that exist only once SetUp
  // runs, and because TearDown has to destroy them in a set order.
  std::optional<content::MockRenderProcessHost> process_;
  std::optional<content::TestWebContents> contents_;
  std::optional<content::TestRenderFrameHost> frame_;
  std::vector<HandlerCall> calls_;
};

TEST_F(AppPermissionManagerTest, WithoutHandlerEverythingIsGranted) {
  std::optional<std::vector<Status>> result;
  int completions = 0;
  // The count lives in a singleton and may already be above zero, so the test compares the
  // difference.
  const int opt_ins =
      content::GeolocationControl::GetInstance()->opt_in_count();
  Ask({PermissionType::AUDIO_CAPTURE, PermissionType::GEOLOCATION}, &result,
      &completions);
  // No loop has run since Ask: without a handler the request completes inside the call.
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(result, std::vector<Status>({Status::GRANTED, Status::GRANTED}));
  // Two types were granted but one of them is geolocation, hence a single opt-in.
  EXPECT_EQ(content::GeolocationControl::GetInstance()->opt_in_count(),
            opt_ins + 1);

  auto* policy = content::ChildProcessSecurityPolicy::GetInstance();
  // Checked before the request as well, to show that the grant comes from asking for MIDI_SYSEX
  // and not from the two types granted above.
  EXPECT_FALSE(policy->CanSendMidiSysExMessage(kProcessId));
  Ask({PermissionType::MIDI_SYSEX}, &result, &completions);
  EXPECT_EQ(result, std::vector<Status>({Status::GRANTED}));
  EXPECT_TRUE(policy->CanSendMidiSysExMessage(kProcessId));
}

TEST_F(AppPermissionManagerTest, StatusWithoutCheckHandlerDeniesOnlyType44) {
  // Both ends of the range are included, so a type added to the enum is covered without a change
  // here and is expected to be granted.
  for (int type = blink::kMinPermissionType; type <= blink::kMaxPermissionType;
       ++type) {
    SCOPED_TRACE(type);
    const Status expected = type == names::kDeniedUncheckedPermissionType
                                ? Status::DENIED
                                : Status::GRANTED;
    // The two URLs have different origins, which by itself does not lead to a denial.
    EXPECT_EQ(manager()->StatusForUrls({static_cast<PermissionType>(type)},
                                       GURL("https://a.test"),
                                       GURL("https://b.test")),
              expected);
  }
}

TEST_F(AppPermissionManagerTest, HandlerAnswersCompleteOnceInRequestOrder) {
  InstallRecordingHandler();
  std::optional<std::vector<Status>> result;
  int completions = 0;
  Ask({PermissionType::AUDIO_CAPTURE, PermissionType::MIDI_SYSEX,
       PermissionType::VIDEO_CAPTURE},
      &result, &completions);
  // Asserted, since the lines below index into calls_. Each requested type gets a handler call of
  // its own, in the order asked.
  ASSERT_EQ(calls_.size(), 3u);
  EXPECT_EQ(calls_[0].web_contents, &*contents_);
  EXPECT_EQ(calls_[1].type, PermissionType::MIDI_SYSEX);
  EXPECT_EQ(*calls_[0].details.FindString(names::kRequestingUrlKey),
            "https://page.test/a");
  EXPECT_EQ(calls_[0].details.FindBool(names::kIsMainFrameKey), true);

  // Answers out of order; the statuses keep the request's order.
  std::move(calls_[2].answer).Run(Status::GRANTED);
  std::move(calls_[0].answer).Run(Status::GRANTED);
  // Two of the three answers are in, and the request waits for the last one.
  EXPECT_EQ(completions, 0);
  std::move(calls_[1].answer).Run(Status::DENIED);
  EXPECT_EQ(completions, 1);
  // Answers arrived for index 2, then 0, then 1. Each fills the slot of its own type, so the
  // denial that came last sits in the middle.
  EXPECT_EQ(result, std::vector<Status>(
                        {Status::GRANTED, Status::DENIED, Status::GRANTED}));
  // A denied MIDI request grants the renderer nothing.
  EXPECT_FALSE(content::ChildProcessSecurityPolicy::GetInstance()
                   ->CanSendMidiSysExMessage(kProcessId));
}

TEST_F(AppPermissionManagerTest, ClearingTheHandlerCompletesWhatIsPending) {
  InstallRecordingHandler();
  std::optional<std::vector<Status>> result;
  int completions = 0;
  Ask({PermissionType::AUDIO_CAPTURE, PermissionType::VIDEO_CAPTURE}, &result,
      &completions);
  ASSERT_EQ(calls_.size(), 2u);
  // One of two is answered before the handler goes, so the result can show that a given answer
  // survives the clearing.
  std::move(calls_[0].answer).Run(Status::GRANTED);
  // An empty callback removes the handler. The open request completes within this call, and the
  // type that had no answer yet counts as denied.
  manager()->InstallRequestHandler({});
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(result, std::vector<Status>({Status::GRANTED, Status::DENIED}));
  // A late answer finds nothing.
  std::move(calls_[1].answer).Run(Status::GRANTED);
  EXPECT_EQ(completions, 1);
}

TEST_F(AppPermissionManagerTest,
       ClearingDropsRequestsOfContentsBeingDestroyed) {
  InstallRecordingHandler();
  std::optional<std::vector<Status>> result;
  int completions = 0;
  Ask({PermissionType::AUDIO_CAPTURE}, &result, &completions);
  // Set after asking, so the request is already pending when its contents start to go away.
  contents_->set_being_destroyed(true);
  manager()->InstallRequestHandler({});
  // The request is dropped without running its callback, where live contents would have got a
  // completion with DENIED.
  EXPECT_EQ(completions, 0);
}

TEST_F(AppPermissionManagerTest, RefusedFrameIsDeniedWithoutHandlerCall) {
  InstallRecordingHandler();
  frame_->set_refuses_permission_requests(true);
  std::optional<std::vector<Status>> result;
  int completions = 0;
  Ask({PermissionType::AUDIO_CAPTURE, PermissionType::GEOLOCATION}, &result,
      &completions);
  // The refusal is decided before the handler is consulted, yet the caller still gets one status
  // per requested type.
  EXPECT_TRUE(calls_.empty());
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(result, std::vector<Status>({Status::DENIED, Status::DENIED}));
  // The refusal covers status queries too, although no check handler is installed here.
  EXPECT_EQ(manager()->StatusForFrame({PermissionType::GEOLOCATION}, &*frame_),
            Status::DENIED);
}

TEST_F(AppPermissionManagerTest, CheckHandlerGetsFrameAndMediaDetails) {
  std::vector<base::Value::Dict> details;
  manager()->InstallCheckHandler(base::BindRepeating(
      [](std::vector<base::Value::Dict>* details, content::WebContents*,
         PermissionType type, const GURL&, const base::Value::Dict& dict) {
        details->push_back(dict.Clone());
        // The returned bool is the verdict: true becomes GRANTED for audio, false becomes DENIED
        // for video.
        return type != PermissionType::VIDEO_CAPTURE;
      },
      &details));
  EXPECT_EQ(
      manager()->StatusForFrame({PermissionType::AUDIO_CAPTURE}, &*frame_),
      Status::GRANTED);
  // No frame takes part in this query; the second URL stands for the embedder and reaches the
  // handler as the embedding origin.
  EXPECT_EQ(
      manager()->StatusForUrls({PermissionType::VIDEO_CAPTURE},
                               GURL("https://a.test"), GURL("https://e.test/")),
      Status::DENIED);
  ASSERT_EQ(details.size(), 2u);
  EXPECT_EQ(*details[0].FindString(names::kMediaTypeKey),
            names::kAudioMediaType);
  // The main frame's origin, not its document's URL.
  EXPECT_EQ(*details[0].FindString(names::kEmbeddingOriginKey),
            "https://page.test/");
  // Without a frame the flag is present and false, not left out.
  EXPECT_EQ(details[1].FindBool(names::kIsMainFrameKey), false);
  EXPECT_EQ(*details[1].FindString(names::kMediaTypeKey),
            names::kVideoMediaType);
  EXPECT_EQ(*details[1].FindString(names::kEmbeddingOriginKey),
            "https://e.test/");
}

TEST_F(AppPermissionManagerTest, UsbClassFilterSeesProtectedClassNames) {
  // With no filter installed the list comes back unchanged.
  EXPECT_EQ(manager()->FilterProtectedUsbClasses({3, 0xFF}),
            std::vector<uint8_t>({3, 0xFF}));
  std::vector<std::string> seen;
  manager()->InstallUsbClassFilter(base::BindRepeating(
      [](std::vector<std::string>* seen,
         const std::vector<std::string>& names) {
        *seen = names;
        // The returned list replaces the whole input and need not be a subset of it: 8 was not
        // among the classes passed in.
        return std::optional<std::vector<uint8_t>>(std::vector<uint8_t>{8});
      },
      &seen));
  EXPECT_EQ(manager()->FilterProtectedUsbClasses({0xE0, 0x42, 3}),
            std::vector<uint8_t>({8}));
  // 0xE0 and 3 have names and keep their order. 0x42 has none and is left out, so three classes
  // reach the filter as two names.
  EXPECT_EQ(seen, std::vector<std::string>({"wireless-controller", "hid"}));
  // A filter that could not answer keeps the classes as they were.
  manager()->InstallUsbClassFilter(
      base::BindRepeating([](const std::vector<std::string>&) {
        return std::optional<std::vector<uint8_t>>();
      }));
  // An empty optional means no answer, so {3, 8} is returned as given.
  EXPECT_EQ(manager()->FilterProtectedUsbClasses({3, 8}),
            std::vector<uint8_t>({3, 8}));
}

TEST_F(AppPermissionManagerTest, PairingWithoutHandlerIsNotConfirmed) {
  std::optional<base::Value::Dict> answer;
  manager()->HandlePairingRequest(
      {},
      base::BindOnce([](std::optional<base::Value::Dict>* answer,
                        base::Value::Dict dict) { *answer = std::move(dict); },
                     &answer));
  // No loop has run, so the callback must have been called inside HandlePairingRequest. A missing
  // handler still produces an answer, and the caller is not left waiting.
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->FindBool(names::kPairingConfirmedKey), false);
}

}  // namespace
}  // namespace vireo
