// The browser's chosen suggestion reaching a frame of a real renderer
// child: through a fresh endpoint on the frame's channel, by the agent's
// name, to the binder the frame registered under it; a frame without one
// gets nothing and keeps working.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/functional/bind.h"
#include "platform/base/run_loop.h"
#include "platform/base/test/test_timeouts.h"
#include "platform/blink/public/common/associated_interfaces/associated_interface_provider.h"
#include "platform/content/public/common/content_client.h"
#include "platform/content/public/common/content_switches.h"
#include "src/net/test/accept_suggestion_for_testing.h"
#include "src/renderer/test/frame_test_renderer.h"
#include "tests/support/node/node_test_environment.h"
#include "tests/support/renderer/renderer_child_link.h"

namespace vireo {
namespace {

// The test host's reports; every page end is accepted too.
class Recorder : public test::PageEventRecorder {
 public:
  void Bind(mojo::PendingAssociatedEndpoint endpoint) {
    auto receiver =
        std::make_unique<mojo::AssociatedReceiver<mojom::RendererToMainIpc>>(
            this);
    receiver->Bind(mojo::PendingAssociatedReceiver<mojom::RendererToMainIpc>(
        std::move(endpoint)));
    receivers_.push_back(std::move(receiver));
  }
  void Reset() { receivers_.clear(); }

 private:
  std::vector<
      std::unique_ptr<mojo::AssociatedReceiver<mojom::RendererToMainIpc>>>
      receivers_;
};

// The associated interfaces of one frame of the child, as a frame host
// reaches them over its process's channel.
class ChildFrameInterfaces : public blink::AssociatedInterfaceProvider {
 public:
  ChildFrameInterfaces(mojo::AssociatedInterfaceChannel* channel,
                       int routing_id)
      : channel_(channel), routing_id_(routing_id) {}

  mojo::PendingAssociatedEndpoint NewEndpointPair(
      mojo::PendingAssociatedEndpoint* remote_end) override {
    return channel_->NewEndpointPair(remote_end);
  }
  void GetInterface(const std::string& name,
                    mojo::PendingAssociatedEndpoint receiver) override {
    channel_->RequestFrameAssociatedInterface(name, routing_id_,
                                              std::move(receiver));
  }

 private:
  mojo::AssociatedInterfaceChannel* const channel_;
  const int routing_id_;
};

class SuggestionAgentChildProcessTest : public testing::Test {
 protected:
  SuggestionAgentChildProcessTest() {
    content::SetContentClient(&content_client_);
  }
  ~SuggestionAgentChildProcessTest() override {
    control_.reset();
    main_.Reset();
    child_.Close();
    content::SetContentClient(nullptr);
  }

  void SetUp() override {
    ASSERT_TRUE(child_.Launch(kFrameTestRendererSwitch, nullptr,
                              {::switches::kNoSandbox}));
    child_.channel()->AddAssociatedInterface(
        mojom::RendererToMainIpc::Name_,
        base::BindRepeating(&Recorder::Bind, base::Unretained(&main_)));
    child_.channel()->GetInterfaceByName(
        kFrameTestControlName,
        control_.BindNewPipeAndPassReceiver().PassPipe());
    ASSERT_TRUE(main_.WaitFor("started"));
    // Frame 1 has the recording agent, frame 2 none.
    for (int id : {1, 2}) {
      Control("frame", std::to_string(id) + " 0 0 -\nfile:///site/" +
                           std::to_string(id) + ".html\n<input list=l>");
    }
    Control("suggestion-recorder", "1");
    Control("suggestion-recorder", "2 none");
    // The control pipe's order: the recorder is in place once this answers.
    Control("eval", "1 0\n'ready'");
    ASSERT_TRUE(main_.WaitFor("eval \"ready\""));
  }

  void Control(const std::string& channel, const std::string& text) {
    control_->DeliverMessage(false, channel, test::TextMessage(text));
  }

  void Accept(int frame,
              const std::vector<std::u16string>& values,
              size_t index) {
    ChildFrameInterfaces interfaces(child_.channel(), frame);
    AcceptSuggestionForTesting(&interfaces, values, index);
  }

  // The frames' suggestion reports so far.
  std::vector<std::string> Suggestions() const {
    std::vector<std::string> seen;
    for (const std::string& event : main_.events()) {
      if (event.rfind("suggestion ", 0) == 0) {
        seen.push_back(event);
      }
    }
    return seen;
  }

  test::NodeTestEnvironment env_;
  content::ContentClient content_client_;
  Recorder main_;
  test::RendererChildLink child_{&main_};
  mojo::Remote<mojom::MainToRendererIpc> control_;
};

TEST_F(SuggestionAgentChildProcessTest, OnlyTheChosenRowReachesTheFramesAgent) {
  struct Case {
    const char* name;
    int frame;
    size_t index;
    std::vector<std::string> reports;
  } cases[] = {
      {"the chosen row's value", 1, 1, {"suggestion 1 b\xC3\xA9"}},
      {"an index past the rows sends nothing", 1, 2, {}},
      {"a frame without an agent gets nothing", 2, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    main_.ClearEvents();
    Accept(c.frame, {u"a", u"b\u00e9"}, c.index);
    // The channel keeps one order: once the marker arrived, whatever the
    // case sent has been delivered or dropped.
    Accept(1, {u"marker"}, 0);
    ASSERT_TRUE(main_.WaitFor("suggestion 1 marker"));
    std::vector<std::string> reports = Suggestions();
    reports.pop_back();
    EXPECT_EQ(reports, c.reports);
  }
  // Nothing failed in the frame without an agent.
  Control("eval", "2 0\n1 + 1");
  EXPECT_TRUE(main_.WaitFor("eval 2"));
}

}  // namespace
}  // namespace vireo
