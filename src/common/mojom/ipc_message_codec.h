#ifndef SRC_COMMON_MOJOM_IPC_MESSAGE_CODEC_H_
#define SRC_COMMON_MOJOM_IPC_MESSAGE_CODEC_H_

#include <memory>
#include <string>

#include "platform/base/functional/callback.h"
#include "platform/blink/public/common/messaging/cloneable_message.h"
#include "platform/mojo/bindings/endpoint_client.h"
#include "platform/mojo/core/message.h"

namespace vireo::mojom {

// The parameter forms the page-message interfaces share.

// 32 bytes: offset 8 bit 0 internal flag; offset 16 channel; offset 24
// payload.
mojo::Message EncodeFlaggedPayload(const mojo::EndpointClient& client,
                                   uint32_t name,
                                   uint32_t flags,
                                   bool internal,
                                   const std::string& channel,
                                   const blink::CloneableMessage& payload);
bool DecodeFlaggedPayload(const mojo::Message& message,
                          bool* internal,
                          std::string* channel,
                          blink::CloneableMessage* payload);

// 24 bytes: offset 8 channel; offset 16 payload.
mojo::Message EncodeChannelPayload(const mojo::EndpointClient& client,
                                   uint32_t name,
                                   const std::string& channel,
                                   const blink::CloneableMessage& payload);
bool DecodeChannelPayload(const mojo::Message& message,
                          std::string* channel,
                          blink::CloneableMessage* payload);

// 24 bytes: offset 8 channel; offset 16 payload with ports.
mojo::Message EncodeChannelTransferable(const mojo::EndpointClient& client,
                                        uint32_t name,
                                        const std::string& channel,
                                        blink::TransferableMessage& payload);
bool DecodeChannelTransferable(mojo::Message* message,
                               std::string* channel,
                               blink::TransferableMessage* payload);

// Replies of 16 bytes: offset 8 the answer.
void SendAnswerReply(std::unique_ptr<mojo::MessageResponder> responder,
                     blink::CloneableMessage answer);
// A reply handler that decodes the answer for `callback`.
mojo::EndpointClient::ReplyHandler DecodeAnswerInto(
    base::OnceCallback<void(blink::CloneableMessage)> callback);
// A reply handler that decodes the answer into `*answer` (not owned; it
// lives across the blocking call).
mojo::EndpointClient::ReplyHandler DecodeAnswerTo(
    blink::CloneableMessage* answer);

}  // namespace vireo::mojom

#endif  // SRC_COMMON_MOJOM_IPC_MESSAGE_CODEC_H_
