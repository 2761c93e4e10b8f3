// The road of a page's notifications between a renderer frame and the
// browser: the frame's interface carries the page's notification and the
// events back, the ids are formed from origin and tag, and the event
// dispatcher tells the frame that shows an id until its close.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/base/barrier_closure.h"
#include "platform/base/functional/bind.h"
#include "platform/base/functional/callback_helpers.h"
#include "platform/base/run_loop.h"
#include "platform/base/test/task_environment.h"
#include "platform/base/test/test_timeouts.h"
#include "platform/blink/public/common/notifications/notification_service_ipc.h"
#include "platform/content/browser/notification_service_host.h"
#include "platform/content/public/browser/platform_notification_service.h"
#include "platform/mojo/bindings/associated.h"
#include "platform/mojo/core/pipe_core.h"

namespace content {
namespace {

using blink::mojom::NotificationEvent;
using blink::mojom::NotificationRequest;

// Keeps what arrives and answers each event request with `events` in turn.
class RecordingService : public blink::mojom::NotificationService {
 public:
  void DisplayNonPersistentNotification(
      const std::string& token,
      const NotificationRequest& request) override {
    tokens.push_back(token);
    requests.push_back(request);
    Arrived();
  }
  void CloseNonPersistentNotification(const std::string& token) override {
    closed.push_back(token);
    Arrived();
  }
  void GetPermissionStatus(PermissionCallback callback) override {
    std::move(callback).Run(blink::mojom::NotificationPermission::kGranted);
  }
  using blink::mojom::NotificationService::GetPermissionStatus;
  void RequestPermission(PermissionCallback callback) override {
    std::move(callback).Run(blink::mojom::NotificationPermission::kDenied);
  }
  // Answers a request with one event at most and leaves the rest for later requests. Once the
  // vector is empty, the callback is dropped without an answer.
  void AwaitNotificationEvent(EventCallback callback) override {
    if (!events.empty()) {
      // The binding copies the pair, so token and event remain valid after the erase below removes
      // the original.
      auto [token, event] = events.front();
      events.erase(events.begin());
      std::move(callback).Run(token, event);
    }
  }

  std::vector<std::string> tokens;
  std::vector<NotificationRequest> requests;
  std::vector<std::string> closed;
  std::vector<std::pair<std::string, NotificationEvent>> events;
  // Run after every display and close. While it is unset, arrivals are only recorded.
  base::RepeatingClosure arrived;

 private:
  void Arrived() {
    if (arrived) {
      arrived.Run();
    }
  }
};

TEST(PageNotificationRoadTest,
     TheFramesInterfaceCarriesNotificationsAndEvents) {
  base::test::TaskEnvironment task_environment;
  mojo::MessagePipe pipe;
  // The test plays both sides: the two channels hold the two ends of one pipe, with the remote on
  // the renderer's end and the service behind the browser's.
  mojo::AssociatedInterfaceChannel renderer(std::move(pipe.handle0));
  mojo::AssociatedInterfaceChannel browser(std::move(pipe.handle1));
  RecordingService service;
  service.events = {{"1", NotificationEvent::kShow},
                    {"1", NotificationEvent::kClose}};
  mojo::AssociatedReceiver<blink::mojom::NotificationService> receiver(
      &service);
  // Set before the renderer asks for the interface. The binder is handed the name and routing id
  // from that request, here 7, and binding the endpoint to the receiver is what connects the
  // remote to the service.
  browser.SetFrameAssociatedBinder(base::BindRepeating(
      [](mojo::AssociatedReceiver<blink::mojom::NotificationService>* receiver,
         const std::string& name, int32_t routing_id,
         mojo::PendingAssociatedEndpoint endpoint) {
        EXPECT_EQ(name, blink::mojom::NotificationService::Name_);
        EXPECT_EQ(routing_id, 7);
        receiver->Bind(
            mojo::PendingAssociatedReceiver<blink::mojom::NotificationService>(
                std::move(endpoint)));
      },
      &receiver));
  mojo::AssociatedRemote<blink::mojom::NotificationService> remote;
  renderer.GetFrameAssociatedInterface(7, &remote);

  NotificationRequest request;
  request.title = "Title";
  request.body = "Body";
  request.icon_url = "file:///icon.png";
  request.tag = "t";
  request.silent = true;
  request.require_interaction = true;
  // Width and height differ, so a swap of the two on the way would show. One by two pixels at four
  // bytes each make up the eight bytes below.
  request.icon_width = 1;
  request.icon_height = 2;
  request.icon_pixels = {1, 2, 3, 4, 5, 6, 7, 8};
  {
    base::RunLoop run_loop;
    // The display and the close count as one arrival each, so the loop quits after both. With a
    // count of 1 the close could still be on its way when the checks below read it.
    service.arrived = base::BarrierClosure(2, run_loop.QuitClosure());
    remote->DisplayNonPersistentNotification("1", request);
    remote->CloseNonPersistentNotification("1");
    // The time limit makes a lost message fail the test instead of hanging it.
    ASSERT_TRUE(base::test::RunLoopWithTimeout(run_loop));
  }
  // Must be an ASSERT, since the next lines index into the vectors and would read past the end if
  // nothing had arrived.
  ASSERT_EQ(service.requests.size(), 1u);
  const NotificationRequest& got = service.requests[0];
  EXPECT_EQ(service.tokens[0], "1");
  EXPECT_EQ(got.title, "Title");
  EXPECT_EQ(got.body, "Body");
  EXPECT_EQ(got.icon_url, "file:///icon.png");
  EXPECT_EQ(got.tag, "t");
  EXPECT_TRUE(got.silent);
  EXPECT_TRUE(got.require_interaction);
  EXPECT_EQ(got.icon_width, 1u);
  EXPECT_EQ(got.icon_height, 2u);
  EXPECT_EQ(got.icon_pixels, request.icon_pixels);
  EXPECT_EQ(service.closed, std::vector<std::string>{"1"});

  // Each answer carries one event, in order.
  std::vector<std::string> heard;
  for (int i = 0; i < 2; ++i) {
    // A run loop can be run only once, so each round makes its own. The second request is sent
    // only after the first has been answered, which fixes the order of the events heard.
    base::RunLoop run_loop;
    remote->AwaitNotificationEvent(base::BindOnce(
        [](std::vector<std::string>* heard, base::OnceClosure quit,
           const std::string& token, NotificationEvent event) {
          heard->push_back(token + " " +
                           std::to_string(static_cast<uint32_t>(event)));
          std::move(quit).Run();
        },
        &heard, run_loop.QuitClosure()));
    ASSERT_TRUE(base::test::RunLoopWithTimeout(run_loop));
  }
  // The events are written as their numbers, 0 for kShow and 2 for kClose. The extra parentheses
  // keep the commas inside the braces from splitting the macro's arguments.
  EXPECT_EQ(heard, (std::vector<std::string>{"1 0", "1 2"}));
}

// An id is "n#", the origin and "#", followed by 1 and the tag, or by 0 and the token when the tag
// is empty. The digit keeps the two apart: a tag "3" would end in "#13", while the token "3" ends
// in "#03".
TEST(PageNotificationRoadTest, IdsComeFromTheOriginAndTheTagElseTheToken) {
  struct Case {
    const char* origin;
    const char* tag;
    const char* token;
    const char* id;
  } cases[] = {
      {"https://a.test", "news", "3", "n#https://a.test#1news"},
      {"https://a.test", "", "3", "n#https://a.test#03"},
      {"file://", "news", "9", "n#file://#1news"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(
        NotificationServiceHost::MakeNotificationId(c.origin, c.tag, c.token),
        c.id);
  }
  // A tag names one notification of the origin, whatever the token.
  EXPECT_EQ(NotificationServiceHost::MakeNotificationId("o", "t", "1"),
            NotificationServiceHost::MakeNotificationId("o", "t", "2"));
}

TEST(PageNotificationRoadTest, TheDispatcherTellsTheShowingFrameUntilClose) {
  // The dispatcher is a shared instance that outlives this test, while the listeners hold a raw
  // pointer to the local vector. No listener may therefore stay registered at the end: road#a goes
  // with its close event and road#b is unregistered by hand.
  NotificationEventDispatcher* dispatcher =
      NotificationEventDispatcher::GetInstance();
  std::vector<std::string> heard;
  // Each listener has its own copy of the name, so the entries in the shared vector show which
  // registration was called.
  auto listener = [&heard](const std::string& who) {
    return base::BindRepeating(
        [](std::vector<std::string>* heard, const std::string& who,
           NotificationEvent event) {
          heard->push_back(who + " " +
                           std::to_string(static_cast<uint32_t>(event)));
        },
        &heard, who);
  };
  dispatcher->RegisterNonPersistentNotificationListener("road#a",
                                                        listener("first"));
  dispatcher->DispatchNonPersistentShowEvent("road#a");
  // The same id shown again: the later frame hears it.
  dispatcher->RegisterNonPersistentNotificationListener("road#a",
                                                        listener("second"));
  // Starts as false, so the check below holds only if the callback has already run with true by
  // the time the dispatch returns. No task loop is run in this test.
  bool handled = false;
  dispatcher->DispatchNonPersistentClickEvent(
      "road#a", base::BindOnce([](bool* out, bool h) { *out = h; }, &handled));
  EXPECT_TRUE(handled);
  // The close event is still delivered to "second" and ends the registration, so the show event
  // sent next to the same id adds nothing.
  dispatcher->DispatchNonPersistentCloseEvent("road#a", base::DoNothing());
  // Closed: nothing more; and an unregistered id tells nobody.
  dispatcher->DispatchNonPersistentShowEvent("road#a");
  dispatcher->RegisterNonPersistentNotificationListener("road#b",
                                                        listener("third"));
  // Removed before any event was sent to this id, so "third" must not appear in the list.
  dispatcher->UnregisterNonPersistentNotificationListener("road#b");
  dispatcher->DispatchNonPersistentShowEvent("road#b");
  // Show, click and close are written as 0, 1 and 2. "first" hears only the show event sent before
  // "second" took over the id.
  EXPECT_EQ(heard,
            (std::vector<std::string>{"first 0", "second 1", "second 2"}));
}

}  // namespace
}  // namespace content
