/*
 * Declares the calls a renderer can make to the browser process, as an abstract class with two
 * nested halves. Sending code holds a Proxy_, which implements the same interface on top of an
 * EndpointClient; the receiving side wraps its own implementation in a Stub_, whose Accept is
 * handed the incoming message. Both halves agree on a method through its hashed id. A caller that
 * needs a result gets it through an AnswerCallback or, on a proxy, by blocking.
 */
#ifndef SRC_COMMON_MOJOM_RENDERER_TO_MAIN_IPC_H_
#define SRC_COMMON_MOJOM_RENDERER_TO_MAIN_IPC_H_

#include <cstdint>
#include <memory>
#include <string>

#include "platform/base/functional/callback.h"
#include "platform/blink/public/common/messaging/cloneable_message.h"
#include "platform/mojo/bindings/endpoint_client.h"
#include "platform/mojo/bindings/validation.h"
#include "src/common/mojom/interface_names.h"

namespace vireo::mojom {

// From a renderer frame or service worker to the browser process; a
// channel-associated interface of the frame's (or worker's) channel.
//
//   0 SendMessage(bool internal, string channel, CloneableMessage payload)
//   1 SendMessageWithReply(bool internal, string channel,
//                          CloneableMessage payload) => (CloneableMessage)
//   2 PostTransferable(string channel, TransferableMessage payload)
//   3 [Sync] SendMessageSync(bool internal, string channel,
//                            CloneableMessage payload) => (CloneableMessage)
//   4 SendToEmbedder(string channel, CloneableMessage payload)
class RendererToMainIpc {
 public:
  static constexpr const char* Name_ = kRendererToMainIpcName;
  static const mojo::InterfaceDefinition& Definition_();
  class Proxy_;
  class Stub_;

  // Ids are computed at compile time from the full dotted name, so they do not depend on the order
  // of declaration. Changing one of these strings changes the id on the wire, and both ends must
  // then be built with the new one.
  static constexpr uint32_t kSendMessageId =
      mojo::HashMethodId("vireo.mojom.RendererToMainIpc.SendMessage");
  static constexpr uint32_t kSendMessageWithReplyId =
      mojo::HashMethodId("vireo.mojom.RendererToMainIpc.SendMessageWithReply");
  static constexpr uint32_t kPostTransferableId =
      mojo::HashMethodId("vireo.mojom.RendererToMainIpc.PostTransferable");
  static constexpr uint32_t kSendMessageSyncId =
      mojo::HashMethodId("vireo.mojom.RendererToMainIpc.SendMessageSync");
  static constexpr uint32_t kSendToEmbedderId =
      mojo::HashMethodId("vireo.mojom.RendererToMainIpc.SendToEmbedder");

  // The id is what tells one method's message from another's, so no two may hash alike. Five ids
  // give 5 * 4 / 2 = 10 pairs, each listed once; a sixth method would need five more comparisons.
  static_assert(kSendMessageId != kSendMessageWithReplyId &&
                kSendMessageId != kPostTransferableId &&
                kSendMessageId != kSendMessageSyncId &&
                kSendMessageId != kSendToEmbedderId &&
                kSendMessageWithReplyId != kPostTransferableId &&
                kSendMessageWithReplyId != kSendMessageSyncId &&
                kSendMessageWithReplyId != kSendToEmbedderId &&
                kPostTransferableId != kSendMessageSyncId &&
                kPostTransferableId != kSendToEmbedderId &&
                kSendMessageSyncId != kSendToEmbedderId);

  using AnswerCallback = base::OnceCallback<void(blink::CloneableMessage)>;

  virtual ~RendererToMainIpc() = default;

  // Has no reply, so the caller learns nothing about the outcome. The payload comes by value,
  // which lets an implementation move from it instead of copying.
  virtual void SendMessage(bool internal,
                           const std::string& channel,
                           blink::CloneableMessage payload) = 0;
  // The answer goes through a OnceCallback, which can run at most once. An implementation may keep
  // it and answer after this call has returned.
  virtual void SendMessageWithReply(bool internal,
                                    const std::string& channel,
                                    blink::CloneableMessage payload,
                                    AnswerCallback callback) = 0;
  // The payload type differs from the other methods: a TransferableMessage can carry message ports
  // along with the data.
  virtual void PostTransferable(const std::string& channel,
                                blink::TransferableMessage payload) = 0;
  // The form an implementation provides. It answers through the callback even when the sender is
  // blocked waiting for the result.
  virtual void SendMessageSync(bool internal,
                               const std::string& channel,
                               blink::CloneableMessage payload,
                               AnswerCallback callback) = 0;
  // The blocking form, which only a proxy offers: true with the answer in
  // `answer`, false (and `answer` untouched) when the browser side went
  // before answering.
  virtual bool SendMessageSync(bool internal,
                               const std::string& channel,
                               blink::CloneableMessage payload,
                               blink::CloneableMessage* answer);
  virtual void SendToEmbedder(const std::string& channel,
                              blink::CloneableMessage payload) = 0;
};

// Overrides both forms of SendMessageSync, so the last argument decides which one a call picks: a
// callback selects the asynchronous form, a pointer the blocking one.
class RendererToMainIpc::Proxy_ : public RendererToMainIpc {
 public:
  // `client` is not owned and outlives the proxy.
  explicit Proxy_(mojo::EndpointClient* client) : client_(client) {}

  void SendMessage(bool internal,
                   const std::string& channel,
                   blink::CloneableMessage payload) override;
  void SendMessageWithReply(bool internal,
                            const std::string& channel,
                            blink::CloneableMessage payload,
                            AnswerCallback callback) override;
  void PostTransferable(const std::string& channel,
                        blink::TransferableMessage payload) override;
  void SendMessageSync(bool internal,
                       const std::string& channel,
                       blink::CloneableMessage payload,
                       AnswerCallback callback) override;
  bool SendMessageSync(bool internal,
                       const std::string& channel,
                       blink::CloneableMessage payload,
                       blink::CloneableMessage* answer) override;
  void SendToEmbedder(const std::string& channel,
                      blink::CloneableMessage payload) override;

 private:
  // The pointer itself is const, so a proxy stays tied to one client for its whole life.
  mojo::EndpointClient* const client_;
};

class RendererToMainIpc::Stub_ : public mojo::EndpointClient::Stub {
 public:
  // `impl` is not owned and outlives the stub's bindings.
  explicit Stub_(RendererToMainIpc* impl) : impl_(impl) {}
  RendererToMainIpc* impl() const { return impl_; }

  // Receives ownership of `responder`, so a method with a reply can hand it on to the callback
  // that answers later.
  bool Accept(mojo::Message* message,
              std::unique_ptr<mojo::MessageResponder> responder) override;

 private:
  RendererToMainIpc* const impl_;
};

}  // namespace vireo::mojom

#endif  // SRC_COMMON_MOJOM_RENDERER_TO_MAIN_IPC_H_
