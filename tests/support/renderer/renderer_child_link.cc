/*
 * Starts a renderer child process for a test and exchanges page messages with it over one mojo
 * channel. `Launch` starts the process, takes its channel, registers the receiver for the child's
 * calls and requests the interface `Send` uses, so `Send` needs a `Launch` that returned true and
 * no `Close` since. `PageEventRecorder` can serve as the link's `main`: it stores the texts
 * arriving on the "event" channel. Its `WaitFor` and `SendMessage` share `wanted_` and `quit_`:
 * the first sets them and spins a run loop, the second ends that loop.
 */
#include "tests/support/renderer/renderer_child_link.h"

#include <utility>

#include "platform/base/command_line.h"
#include "platform/base/files/file_path.h"
#include "platform/base/functional/bind.h"
#include "platform/base/path_service.h"
#include "platform/base/run_loop.h"
#include "platform/base/test/test_timeouts.h"
#include "platform/content/public/common/content_paths.h"
#include "platform/content/public/common/content_switches.h"
#include "tests/support/child_process.h"

namespace vireo::test {

blink::CloneableMessage TextMessage(const std::string& text) {
  blink::CloneableMessage message;
  message.owned_encoded_message.assign(text.begin(), text.end());
  // Set after the owned bytes are filled, because `SendMessage` below reads `encoded_message`.
  message.encoded_message = message.owned_encoded_message;
  return message;
}

RendererChildLink::RendererChildLink(mojom::RendererToMainIpc* main)
    : receiver_(main) {}

RendererChildLink::~RendererChildLink() {
  Close();
}

bool RendererChildLink::Launch(const std::string& renderer_switch,
                               content::ChildProcessLauncher::Client* client,
                               const std::vector<std::string>& more_switches) {
  // Must come before the launch, which is to find the executable under this path key.
  if (!base::PathService::Override(content::CHILD_PROCESS_EXE,
                                   base::FilePath(VireoExecutable()))) {
    return false;
  }
  base::CommandLine extra(base::CommandLine::NO_PROGRAM);
  extra.AppendSwitch(renderer_switch);
  for (const std::string& name : more_switches) {
    extra.AppendSwitch(name);
  }
  launcher_ = content::ChildProcessLauncher::Launch(
      ::switches::kRendererProcess, extra, client);
  if (!launcher_) {
    return false;
  }
  channel_ = std::make_unique<mojo::AssociatedInterfaceChannel>(
      launcher_->TakeChannel());
  // Registered before the child's interface is requested. `Unretained` holds because `Close`,
  // which the destructor runs, drops the channel while the link still exists.
  channel_->AddAssociatedInterface(
      mojom::RendererToMainIpc::Name_,
      base::BindRepeating(
          [](RendererChildLink* self,
             mojo::PendingAssociatedEndpoint endpoint) {
            self->receiver_.Bind(
                mojo::PendingAssociatedReceiver<mojom::RendererToMainIpc>(
                    std::move(endpoint)));
          },
          base::Unretained(this)));
  channel_->GetInterface(to_renderer_.BindNewPipeAndPassReceiver());
  return true;
}

// May run twice, as an explicit call and then from the destructor: resetting an empty member does
// nothing.
void RendererChildLink::Close() {
  receiver_.reset();
  to_renderer_.reset();
  channel_.reset();
  launcher_.reset();
}

void RendererChildLink::Send(const std::string& channel,
                             const std::string& text) {
  to_renderer_->DeliverMessage(false, channel, TextMessage(text));
}

PageEventRecorder::PageEventRecorder() = default;
PageEventRecorder::~PageEventRecorder() = default;

bool PageEventRecorder::WaitFor(const std::string& event) {
  // A match from an earlier wait still counts, so waiting for a second occurrence of the same text
  // needs `ClearEvents` first.
  for (const std::string& seen : events_) {
    if (seen == event) {
      return true;
    }
  }
  base::RunLoop run_loop;
  wanted_ = event;
  quit_ = run_loop.QuitClosure();
  const bool arrived = base::test::RunLoopWithTimeout(run_loop);
  // The closure belongs to the local `run_loop`, so it must not outlive this call, whether the
  // event came or the time ran out.
  quit_.Reset();
  return arrived;
}

void PageEventRecorder::SendMessage(bool /*internal*/,
                                    const std::string& channel,
                                    blink::CloneableMessage payload) {
  if (channel != "event") {
    return;
  }
  std::string event(payload.encoded_message.begin(),
                    payload.encoded_message.end());
  // An `OnEvent` override sees `events()` still without this event. The loop is ended only after
  // the event is stored, so it is in `events()` when `WaitFor` returns.
  OnEvent(event);
  events_.push_back(event);
  if (quit_ && event == wanted_) {
    quit_.Run();
  }
}

void PageEventRecorder::SendMessageWithReply(bool,
                                             const std::string&,
                                             blink::CloneableMessage,
                                             AnswerCallback) {}

void PageEventRecorder::PostTransferable(const std::string&,
                                         blink::TransferableMessage) {}

void PageEventRecorder::SendMessageSync(bool,
                                        const std::string&,
                                        blink::CloneableMessage,
                                        AnswerCallback callback) {
  std::move(callback).Run(blink::CloneableMessage());
}

void PageEventRecorder::SendToEmbedder(const std::string&,
                                       blink::CloneableMessage) {}

}  // namespace vireo::test
