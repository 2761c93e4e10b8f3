#ifndef PLATFORM_MOJO_BINDINGS_ENDPOINT_CLIENT_H_
#define PLATFORM_MOJO_BINDINGS_ENDPOINT_CLIENT_H_

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/functional/callback.h"
#include "platform/base/memory/scoped_refptr.h"
#include "platform/base/threading/sequence_checker.h"
#include "platform/mojo/bindings/router.h"
#include "platform/mojo/bindings/validation.h"
#include "platform/mojo/core/message.h"

namespace mojo {

// Answers one request that expects a reply: the reply carries the request's
// id, trace nonce and, for a blocking request, the synchronous bit back.
class MessageResponder {
 public:
  MessageResponder(scoped_refptr<Router> router, const Message& request);
  MessageResponder(const MessageResponder&) = delete;
  MessageResponder& operator=(const MessageResponder&) = delete;
  ~MessageResponder();

  Message MakeReply() const;
  void Send(Message reply);

 private:
  scoped_refptr<Router> router_;
  const uint32_t interface_id_;
  const uint32_t name_;
  const uint64_t request_id_;
  const uint32_t trace_nonce_;
  const bool sync_;
};

// One end of one interface on a router: validates what arrives, hands
// requests to the stub and replies to their waiting callers, and numbers
// the requests it sends. Lives on the router's thread.
class EndpointClient : public Router::Endpoint {
 public:
  class Stub {
   public:
    // `responder` is null for a one-way method. False: the parameters did
    // not decode.
    virtual bool Accept(Message* message,
                        std::unique_ptr<MessageResponder> responder) = 0;

   protected:
    virtual ~Stub() = default;
  };
  // Decodes a reply; false when it does not decode.
  using ReplyHandler = base::OnceCallback<bool(Message*)>;

  // `stub` (null for a remote) is not owned and outlives the client.
  EndpointClient(scoped_refptr<Router> router,
                 uint32_t interface_id,
                 const InterfaceDefinition& definition,
                 Stub* stub);
  EndpointClient(const EndpointClient&) = delete;
  EndpointClient& operator=(const EndpointClient&) = delete;
  ~EndpointClient() override;

  // The client whose stub runs now on this thread, or null.
  static EndpointClient* current();

  Message MakeRequest(uint32_t name, uint32_t flags) const;
  bool Send(Message message);
  bool SendWithReply(Message message, ReplyHandler on_reply);
  // Blocks the calling thread until the reply has arrived and decoded
  // (true), or the peer has gone or the reply is bad (false).
  bool SendSync(Message message, ReplyHandler on_reply);

  void set_disconnect_handler(base::OnceClosure handler);
  void set_disconnect_with_reason_handler(
      base::OnceCallback<void(uint32_t, const std::string&)> handler);
  bool encountered_error() const { return encountered_error_; }
  // Closes the interface; `reason` reaches the peer's handler.
  void Close(const std::optional<DisconnectReason>& reason);
  // A bad message: reported and the pipe closed.
  void RaiseError();

  Router* router() const { return router_.get(); }
  const InterfaceDefinition& definition() const { return definition_; }

 private:
  // Router::Endpoint:
  bool OnMessage(Message message) override;
  void OnDisconnect(const std::optional<DisconnectReason>& reason) override;

  bool AcceptReply(Message* message);
  bool AcceptRequest(Message* message);
  void Report(const Message& message,
              ValidationError error,
              int method_index,
              size_t field);

  scoped_refptr<Router> router_;
  const uint32_t interface_id_;
  const InterfaceDefinition& definition_;
  Stub* const stub_;
  bool detached_ = false;
  bool encountered_error_ = false;
  uint64_t next_request_id_ = 1;
  std::map<uint64_t, ReplyHandler> pending_replies_;
  base::OnceClosure disconnect_handler_;
  base::OnceCallback<void(uint32_t, const std::string&)>
      disconnect_with_reason_handler_;
  SEQUENCE_CHECKER(sequence_checker_);
};

// Closes the pipe of the message being dispatched on this thread, as a bad
// message; the text is logged and kept for tests.
void ReportBadMessage(const std::string& text);

#if defined(VIREO_TESTING)
std::vector<std::string> TakeBadMessagesForTesting();
#endif

}  // namespace mojo

#endif  // PLATFORM_MOJO_BINDINGS_ENDPOINT_CLIENT_H_
