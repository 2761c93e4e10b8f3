// A frame's requests for associated interfaces over a process channel:
// they reach the channel's frame binder with the frame's routing id, or,
// without one, the plain binder of the interface.

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "platform/base/functional/bind.h"
#include "platform/base/run_loop.h"
#include "platform/base/test/task_environment.h"
#include "platform/base/test/test_timeouts.h"
#include "platform/content/common/frame_document_ipc.h"
#include "platform/mojo/bindings/associated.h"
#include "platform/mojo/core/pipe_core.h"

namespace content {
namespace {

TEST(FrameAssociatedRequestTest, ReachesTheFrameBinderElseThePlainOne) {
  // The first two cases show the routing id arriving unchanged, a negative one too. The last has
  // no frame binder, so the id is not reported and the plain binder answers.
  struct Case {
    bool frame_binder;
    int32_t routing_id;
    const char* expected;
  } cases[] = {
      {true, 5, "frame content.mojom.FrameDocumentHost 5"},
      {true, -2, "frame content.mojom.FrameDocumentHost -2"},
      {false, 5, "plain"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    base::test::TaskEnvironment task_environment;
    mojo::MessagePipe pipe;
    // The channels hold the two ends of one pipe, so what the renderer side requests arrives at
    // the browser side.
    mojo::AssociatedInterfaceChannel renderer(std::move(pipe.handle0));
    mojo::AssociatedInterfaceChannel browser(std::move(pipe.handle1));
    std::string seen;
    base::RunLoop run_loop;
    // The plain binder is added in every case. Where a frame binder is set as well, the result
    // therefore shows which of the two takes precedence.
    browser.AddAssociatedInterface(
        mojom::FrameDocumentHost::Name_,
        base::BindRepeating(
            [](std::string* seen, base::RepeatingClosure quit,
               mojo::PendingAssociatedEndpoint) {
              *seen = "plain";
              // Both binders end the loop, so a request that reached neither would show as a
              // timeout.
              quit.Run();
            },
            &seen, run_loop.QuitClosure()));
    if (c.frame_binder) {
      browser.SetFrameAssociatedBinder(base::BindRepeating(
          [](std::string* seen, base::RepeatingClosure quit,
             const std::string& name, int32_t routing_id,
             mojo::PendingAssociatedEndpoint) {
            *seen = "frame " + name + " " + std::to_string(routing_id);
            quit.Run();
          },
          &seen, run_loop.QuitClosure()));
    }
    mojo::AssociatedRemote<mojom::FrameDocumentHost> remote;
    // No method is called on the remote; asking for the interface is enough to reach a binder.
    renderer.GetFrameAssociatedInterface(c.routing_id, &remote);
    ASSERT_TRUE(base::test::RunLoopWithTimeout(run_loop));
    EXPECT_EQ(seen, c.expected);
  }
}

}  // namespace
}  // namespace content
