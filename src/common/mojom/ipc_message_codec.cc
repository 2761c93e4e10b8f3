/*
 * Packs a channel name, an optional flag and a message payload into fixed parameter structs for
 * the page-message proxies, and unpacks them for the stubs. An encoder has the endpoint client
 * start a request, allocates the params struct, then appends the strings and messages behind it
 * and stores their positions in the struct's pointer fields. The decoders read at plain offsets
 * from the start of the payload, so the params struct must stay the first thing allocated. Replies
 * work the same way with a single field, written by one function and read back by two reply
 * handlers.
 */
#include "src/common/mojom/ipc_message_codec.h"

#include <utility>

#include "platform/base/functional/bind.h"
#include "platform/blink/public/common/messaging/message_serialization.h"
#include "platform/mojo/bindings/payload.h"

namespace vireo::mojom {

mojo::Message EncodeFlaggedPayload(const mojo::EndpointClient& client,
                                   uint32_t name,
                                   uint32_t flags,
                                   bool internal,
                                   const std::string& channel,
                                   const blink::CloneableMessage& payload) {
  mojo::Message message = client.MakeRequest(name, flags);
  mojo::PayloadBuilder builder(&message.payload());
  // The 32 bytes are an 8-byte struct header, 8 for the flag's slot and 8 for either pointer.
  // Moving an offset here means moving it in DecodeFlaggedPayload and in the field tables of the
  // interfaces that use this form.
  size_t params = builder.AllocateStruct(32);
  builder.SetBool(params + 8, internal);
  builder.SetPointer(params + 16, builder.WriteString(channel));
  builder.SetPointer(params + 24,
                     blink::mojom::WriteCloneableMessage(builder, payload));
  return message;
}

bool DecodeFlaggedPayload(const mojo::Message& message,
                          bool* internal,
                          std::string* channel,
                          blink::CloneableMessage* payload) {
  mojo::PayloadReader reader(message.payload());
  *internal = reader.ReadBool(8);
  // The payload is read last, so a false result can leave the flag and the channel already
  // overwritten; callers must drop the outputs then.
  return reader.ReadString(16, channel) &&
         blink::mojom::ReadCloneableMessage(reader, 24, payload);
}

mojo::Message EncodeChannelPayload(const mojo::EndpointClient& client,
                                   uint32_t name,
                                   const std::string& channel,
                                   const blink::CloneableMessage& payload) {
  mojo::Message message = client.MakeRequest(name, 0);
  mojo::PayloadBuilder builder(&message.payload());
  size_t params = builder.AllocateStruct(24);
  builder.SetPointer(params + 8, builder.WriteString(channel));
  builder.SetPointer(params + 16,
                     blink::mojom::WriteCloneableMessage(builder, payload));
  return message;
}

bool DecodeChannelPayload(const mojo::Message& message,
                          std::string* channel,
                          blink::CloneableMessage* payload) {
  mojo::PayloadReader reader(message.payload());
  return reader.ReadString(8, channel) &&
         blink::mojom::ReadCloneableMessage(reader, 16, payload);
}

// Writing gets the message as well as the builder, and the payload by non-const reference, so it
// can change both. Treat the payload as used up after this call.
mojo::Message EncodeChannelTransferable(const mojo::EndpointClient& client,
                                        uint32_t name,
                                        const std::string& channel,
                                        blink::TransferableMessage& payload) {
  mojo::Message message = client.MakeRequest(name, 0);
  mojo::PayloadBuilder builder(&message.payload());
  size_t params = builder.AllocateStruct(24);
  builder.SetPointer(params + 8, builder.WriteString(channel));
  builder.SetPointer(params + 16, blink::mojom::WriteTransferableMessage(
                                      builder, &message, payload));
  return message;
}

bool DecodeChannelTransferable(mojo::Message* message,
                               std::string* channel,
                               blink::TransferableMessage* payload) {
  mojo::PayloadReader reader(message->payload());
  return reader.ReadString(8, channel) &&
         blink::mojom::ReadTransferableMessage(reader, 16, message, payload);
}

// The responder is owned here and ends with this call, so a request gets one reply. The 16 bytes
// are the header and one pointer, which both handlers below look up at offset 8.
void SendAnswerReply(std::unique_ptr<mojo::MessageResponder> responder,
                     blink::CloneableMessage answer) {
  mojo::Message reply = responder->MakeReply();
  mojo::PayloadBuilder builder(&reply.payload());
  size_t params = builder.AllocateStruct(16);
  builder.SetPointer(params + 8,
                     blink::mojom::WriteCloneableMessage(builder, answer));
  responder->Send(std::move(reply));
}

// The handler runs the callback after a successful decode. If the answer can't be read, it returns
// false and the callback is destroyed without having run, so its owner can't count on hearing
// back.
mojo::EndpointClient::ReplyHandler DecodeAnswerInto(
    base::OnceCallback<void(blink::CloneableMessage)> callback) {
  return base::BindOnce(
      [](base::OnceCallback<void(blink::CloneableMessage)> callback,
         mojo::Message* reply) {
        blink::CloneableMessage answer;
        if (!blink::mojom::ReadCloneableMessage(
                mojo::PayloadReader(reply->payload()), 8, &answer)) {
          return false;
        }
        std::move(callback).Run(std::move(answer));
        return true;
      },
      std::move(callback));
}

mojo::EndpointClient::ReplyHandler DecodeAnswerTo(
    blink::CloneableMessage* answer) {
  return base::BindOnce(
      [](blink::CloneableMessage* answer, mojo::Message* reply) {
        // Decoding goes into a local first, so a reply that fails halfway leaves the caller's
        // answer as it was.
        blink::CloneableMessage decoded;
        if (!blink::mojom::ReadCloneableMessage(
                mojo::PayloadReader(reply->payload()), 8, &decoded)) {
          return false;
        }
        *answer = std::move(decoded);
        return true;
      },
      base::Unretained(answer));
}

}  // namespace vireo::mojom
