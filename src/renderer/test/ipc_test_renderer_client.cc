/*
 * Exercises the page-message interfaces from the renderer side and echoes what the browser sends.
 * On render-thread start it registers the incoming interface, binds `to_main_`, makes its outgoing
 * calls in a fixed order and posts one end of a message pipe. Later deliveries are turned into
 * channel names and bytes and go back through `Report`, except for the two commands that
 * `DeliverMessage` handles itself. Everything sent depends on `to_main_` having been bound first.
 */
#include "src/renderer/test/ipc_test_renderer_client.h"

#include <sstream>
#include <utility>

#include "platform/base/command_line.h"
#include "platform/base/functional/bind.h"
#include "platform/content/public/child/child_thread.h"
#include "platform/mojo/bindings/payload.h"
#include "platform/mojo/core/pipe_core.h"

namespace vireo {
namespace {

// `encoded_message` is a view, so the bytes must move into `owned_encoded_message` before it is
// pointed at them. Taken earlier, the view would not cover the stored bytes.
blink::CloneableMessage BytesMessage(std::vector<uint8_t> bytes) {
  blink::CloneableMessage message;
  message.owned_encoded_message = std::move(bytes);
  message.encoded_message = message.owned_encoded_message;
  return message;
}

std::vector<uint8_t> BytesOf(const blink::CloneableMessage& message) {
  return {message.encoded_message.begin(), message.encoded_message.end()};
}

}  // namespace

IpcTestRendererClient::IpcTestRendererClient() = default;
IpcTestRendererClient::~IpcTestRendererClient() = default;

void IpcTestRendererClient::RenderThreadStarted() {
  mojo::AssociatedInterfaceChannel* channel =
      content::ChildThread::Get()->channel();
  channel->AddInterface(
      mojom::MainToRendererIpc::Name_,
      base::BindRepeating(
          [](IpcTestRendererClient* self, mojo::ScopedMessagePipeHandle pipe) {
            // A bound receiver can't be bound again, so a repeated request for the interface drops
            // the earlier pipe first.
            self->receiver_.reset();
            self->receiver_.Bind(
                mojo::PendingReceiver<mojom::MainToRendererIpc>(
                    std::move(pipe)));
          },
          base::Unretained(this)));
  channel->GetAssociatedInterface(&to_main_);

  std::string command_line =
      base::CommandLine::ForCurrentProcess()->GetCommandLineString();
  to_main_->SendToEmbedder(
      "argv", BytesMessage({command_line.begin(), command_line.end()}));
  to_main_->SendMessage(true, "hello", BytesMessage({1}));
  to_main_->SendMessageWithReply(
      false, "ask", BytesMessage({2}),
      base::BindOnce(
          [](IpcTestRendererClient* self, blink::CloneableMessage answer) {
            self->Report(false, "answer", BytesOf(answer));
          },
          base::Unretained(this)));
  // Blocks this thread until the browser replies or the call fails; the channel name of the report
  // tells the test which happened.
  blink::CloneableMessage answer;
  bool answered =
      to_main_->SendMessageSync(false, "sync", BytesMessage({3}), &answer);
  Report(false, answered ? "sync-answer" : "sync-failed", BytesOf(answer));

  // One end stays here and the other travels in the message. The watch is armed before the post,
  // so a write from the browser can't be missed. The callback doesn't re-arm the manual watcher,
  // and it reports only if a message can really be read, not when the peer merely closed.
  mojo::MessagePipe port;
  posted_port_ = std::move(port.handle0);
  port_watcher_.Watch(
      posted_port_, mojo::MOJO_HANDLE_SIGNAL_READABLE,
      base::BindRepeating(
          [](IpcTestRendererClient* self, mojo::MojoResult,
             mojo::MojoHandleSignals) {
            if (self->posted_port_.core()->Read(self->posted_port_.side())) {
              self->Report(false, "port-reached", {});
            }
          },
          base::Unretained(this)));
  port_watcher_.ArmOrNotify();
  blink::TransferableMessage transferable;
  transferable.ports.emplace_back(std::move(port.handle1));
  to_main_->PostTransferable("ports", std::move(transferable));
}

void IpcTestRendererClient::DeliverMessage(bool internal,
                                           const std::string& channel,
                                           blink::CloneableMessage payload) {
  if (channel == "misbehave") {
    SendInvalidMessage();
    return;
  }
  if (channel == "flood") {
    // "<count> <size>": that many one-way messages of that many bytes, as
    // fast as they go.
    std::istringstream counts(std::string(payload.encoded_message.begin(),
                                          payload.encoded_message.end()));
    // "3 10" sends three messages of ten bytes; "3" alone sends three empty ones, and text without
    // a number sends none.
    size_t count = 0;
    size_t size = 0;
    counts >> count >> size;
    for (size_t i = 0; i < count; ++i) {
      Report(false, "flood", std::vector<uint8_t>(size, 'f'));
    }
    return;
  }
  Report(internal, "delivered:" + channel, BytesOf(payload));
}

void IpcTestRendererClient::DeliverTransferable(
    const std::string& channel,
    blink::TransferableMessage payload) {
  // Writes one message into each port, then closes it as `end` leaves scope. Releasing a handle
  // doesn't shrink the vector, so the count reported below still holds: two ports on channel "x"
  // give "transferable:x:2".
  for (blink::MessagePortChannel& port : payload.ports) {
    mojo::ScopedMessagePipeHandle end = port.ReleaseHandle();
    end.core()->Write(end.side(), mojo::Message(1, 0));
  }
  Report(false,
         "transferable:" + channel + ":" + std::to_string(payload.ports.size()),
         BytesOf(payload));
}

void IpcTestRendererClient::WriteHeapSnapshot(
    base::File file,
    WriteHeapSnapshotCallback callback) {
  static constexpr char kText[] = "snapshot";
  // Success means all eight characters were written, without the terminating null; a short write
  // counts as failure. The callback runs either way.
  bool written =
      file.IsValid() && file.WriteAtCurrentPos(kText, sizeof(kText) - 1) ==
                            static_cast<int>(sizeof(kText) - 1);
  std::move(callback).Run(written, 0);
}

void IpcTestRendererClient::Report(bool internal,
                                   const std::string& channel,
                                   std::vector<uint8_t> bytes) {
  to_main_->SendMessage(internal, channel, BytesMessage(std::move(bytes)));
}

// Builds the request by hand because the typed `SendMessage` takes a `std::string`, which can't
// express a null pointer. No field is filled in after the struct is allocated.
void IpcTestRendererClient::SendInvalidMessage() {
  // A one-way send whose channel pointer is null.
  mojo::EndpointClient* client = to_main_.endpoint_client();
  mojo::Message message =
      client->MakeRequest(mojom::RendererToMainIpc::kSendMessageId, 0);
  mojo::PayloadBuilder builder(&message.payload());
  builder.AllocateStruct(32);
  client->Send(std::move(message));
}

}  // namespace vireo
