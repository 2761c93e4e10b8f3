/*
 * Sends page messages from a renderer to the main side in five methods: one-way, with an answer,
 * blocking, with transferables, and to the embedder. The proxy methods pick a method id, message
 * flags and an encoder from the shared codec, then hand the message to the endpoint client. The
 * stub switches on the id, decodes with the matching codec function and calls the implementation.
 * For the two methods with an answer, it wraps the responder in a callback, so the answer may be
 * given later. The tables restate the codec's layouts and must change along with them.
 */
#include "src/common/mojom/renderer_to_main_ipc.h"

#include <utility>

#include "platform/base/check.h"
#include "platform/base/functional/bind.h"
#include "platform/blink/public/common/messaging/message_serialization.h"
#include "src/common/mojom/ipc_message_codec.h"

namespace vireo::mojom {
namespace {

using mojo::FieldDefinition;
using mojo::FieldKind;
using mojo::StructDefinition;

// Three methods share this layout: SendMessage, SendMessageWithReply and SendMessageSync. Changing
// it for one changes it for the others.
constexpr FieldDefinition kFlaggedPayloadFields[] = {
    {8, FieldKind::kBool},
    {16, FieldKind::kString},
    {24, FieldKind::kStruct, false, &blink::mojom::kCloneableMessageDefinition},
};
constexpr StructDefinition kFlaggedPayload{32, kFlaggedPayloadFields, 3};

constexpr FieldDefinition kChannelPayloadFields[] = {
    {8, FieldKind::kString},
    {16, FieldKind::kStruct, false, &blink::mojom::kCloneableMessageDefinition},
};
// Without the flag's slot the pointers move up by 8 bytes, so the channel is at 8 and the payload
// at 16, and the struct shrinks from 32 to 24.
constexpr StructDefinition kChannelPayload{24, kChannelPayloadFields, 2};

constexpr FieldDefinition kChannelTransferableFields[] = {
    {8, FieldKind::kString},
    {16, FieldKind::kStruct, false,
     &blink::mojom::kTransferableMessageDefinition},
};
constexpr StructDefinition kChannelTransferable{24, kChannelTransferableFields,
                                                2};

constexpr FieldDefinition kAnswerFields[] = {
    {8, FieldKind::kStruct, false, &blink::mojom::kCloneableMessageDefinition},
};
// The one pointer sits at offset 8, where SendAnswerReply writes it and both answer handlers read
// it.
constexpr StructDefinition kAnswer{16, kAnswerFields, 1};

// A null last entry marks a one-way method. A new method needs an entry here, a higher count in
// kDefinition and a case in Stub_::Accept.
constexpr mojo::MethodDefinition kMethods[] = {
    {"SendMessage", RendererToMainIpc::kSendMessageId, 0, &kFlaggedPayload,
     nullptr},
    {"SendMessageWithReply", RendererToMainIpc::kSendMessageWithReplyId, 0,
     &kFlaggedPayload, &kAnswer},
    {"PostTransferable", RendererToMainIpc::kPostTransferableId, 0,
     &kChannelTransferable, nullptr},
    {"SendMessageSync", RendererToMainIpc::kSendMessageSyncId,
     mojo::kMethodSync, &kFlaggedPayload, &kAnswer},
    {"SendToEmbedder", RendererToMainIpc::kSendToEmbedderId, 0,
     &kChannelPayload, nullptr},
};
constexpr mojo::InterfaceDefinition kDefinition{kRendererToMainIpcName,
                                                kMethods, 5};

}  // namespace

// static
const mojo::InterfaceDefinition& RendererToMainIpc::Definition_() {
  return kDefinition;
}

// Implementations behind the stub receive blocking calls through the callback overload, so they
// needn't override this one.
bool RendererToMainIpc::SendMessageSync(bool,
                                        const std::string&,
                                        blink::CloneableMessage,
                                        blink::CloneableMessage*) {
  NOTREACHED() << "the blocking form is a proxy's";
  return false;
}

void RendererToMainIpc::Proxy_::SendMessage(bool internal,
                                            const std::string& channel,
                                            blink::CloneableMessage payload) {
  client_->Send(EncodeFlaggedPayload(*client_, kSendMessageId, 0, internal,
                                     channel, payload));
}

void RendererToMainIpc::Proxy_::SendMessageWithReply(
    bool internal,
    const std::string& channel,
    blink::CloneableMessage payload,
    AnswerCallback callback) {
  // The flag asks for a reply and goes together with SendWithReply; the one-way methods pass 0 and
  // use Send.
  client_->SendWithReply(EncodeFlaggedPayload(*client_, kSendMessageWithReplyId,
                                              mojo::kMessageExpectsResponse,
                                              internal, channel, payload),
                         DecodeAnswerInto(std::move(callback)));
}

void RendererToMainIpc::Proxy_::PostTransferable(
    const std::string& channel,
    blink::TransferableMessage payload) {
  client_->Send(EncodeChannelTransferable(*client_, kPostTransferableId,
                                          channel, payload));
}

// Uses the same method id as the blocking overload but leaves out kMessageIsSync, so the caller
// gets its answer through the callback. The stub goes by the id and treats both alike.
void RendererToMainIpc::Proxy_::SendMessageSync(bool internal,
                                                const std::string& channel,
                                                blink::CloneableMessage payload,
                                                AnswerCallback callback) {
  client_->SendWithReply(EncodeFlaggedPayload(*client_, kSendMessageSyncId,
                                              mojo::kMessageExpectsResponse,
                                              internal, channel, payload),
                         DecodeAnswerInto(std::move(callback)));
}

bool RendererToMainIpc::Proxy_::SendMessageSync(
    bool internal,
    const std::string& channel,
    blink::CloneableMessage payload,
    blink::CloneableMessage* answer) {
  // The result of SendSync is passed straight on. An answer that can't be decoded leaves the
  // caller's variable unchanged, because DecodeAnswerTo assigns it after a full decode.
  return client_->SendSync(
      EncodeFlaggedPayload(*client_, kSendMessageSyncId,
                           mojo::kMessageExpectsResponse | mojo::kMessageIsSync,
                           internal, channel, payload),
      DecodeAnswerTo(answer));
}

void RendererToMainIpc::Proxy_::SendToEmbedder(
    const std::string& channel,
    blink::CloneableMessage payload) {
  client_->Send(
      EncodeChannelPayload(*client_, kSendToEmbedderId, channel, payload));
}

bool RendererToMainIpc::Stub_::Accept(
    mojo::Message* message,
    std::unique_ptr<mojo::MessageResponder> responder) {
  // Shared by the cases below and filled in by their decoders; nothing here reaches the
  // implementation unless decoding succeeded.
  bool internal = false;
  std::string channel;
  blink::CloneableMessage payload;
  switch (message->name()) {
    case kSendMessageId:
      if (!DecodeFlaggedPayload(*message, &internal, &channel, &payload)) {
        return false;
      }
      impl_->SendMessage(internal, channel, std::move(payload));
      return true;
    case kSendMessageWithReplyId:
    // Both methods have the same parameters and the same kind of answer, so they share the
    // decoding and part ways at the call.
    case kSendMessageSyncId: {
      if (!DecodeFlaggedPayload(*message, &internal, &channel, &payload)) {
        return false;
      }
      // Ownership of the responder moves into the callback. The implementation has to run it for
      // the answer to be sent, and as a OnceCallback it can be run once.
      AnswerCallback answer =
          base::BindOnce(&SendAnswerReply, std::move(responder));
      if (message->name() == kSendMessageSyncId) {
        impl_->SendMessageSync(internal, channel, std::move(payload),
                               std::move(answer));
      } else {
        impl_->SendMessageWithReply(internal, channel, std::move(payload),
                                    std::move(answer));
      }
      return true;
    }
    // Needs its own payload type, and passes the message itself rather than a const reference
    // because the decoder takes it as mutable.
    case kPostTransferableId: {
      blink::TransferableMessage transferable;
      if (!DecodeChannelTransferable(message, &channel, &transferable)) {
        return false;
      }
      impl_->PostTransferable(channel, std::move(transferable));
      return true;
    }
    case kSendToEmbedderId:
      if (!DecodeChannelPayload(*message, &channel, &payload)) {
        return false;
      }
      impl_->SendToEmbedder(channel, std::move(payload));
      return true;
  }
  // An unknown method name is refused the same way as a message that fails to decode.
  return false;
}

}  // namespace vireo::mojom
