/*
 * Runs one end of an interface on a shared router. Outgoing calls that want a reply are numbered;
 * incoming messages are split into replies, matched by number to a stored handler, and requests,
 * validated and run by the stub. A blocking call bypasses the stored handlers and takes its reply
 * straight from the router. Closing and disconnecting both set the error flag and drop waiting
 * handlers unrun. While a stub runs, its client is recorded per thread, which is how a bad-message
 * report finds the pipe to close.
 */
#include "platform/mojo/bindings/endpoint_client.h"

#include <mutex>
#include <utility>

#include "platform/base/logging.h"
#include "platform/base/no_destructor.h"

namespace mojo {
namespace {

thread_local EndpointClient* g_current_client = nullptr;

// Remembers the client that was current before and restores it on exit, so a dispatch nested
// inside a stub leaves the outer client current when it returns.
class ScopedCurrentClient {
 public:
  explicit ScopedCurrentClient(EndpointClient* client)
      : previous_(std::exchange(g_current_client, client)) {}
  ~ScopedCurrentClient() { g_current_client = previous_; }

 private:
  EndpointClient* previous_;
};

#if defined(VIREO_TESTING)
std::mutex& BadMessageLock() {
  static base::NoDestructor<std::mutex> lock;
  return *lock;
}
std::vector<std::string>& BadMessages() {
  static base::NoDestructor<std::vector<std::string>> messages;
  return *messages;
}
#endif

}  // namespace

// Copies the fields a reply needs and keeps its own router reference, so answering depends on
// neither the request message nor the client still existing.
MessageResponder::MessageResponder(scoped_refptr<Router> router,
                                   const Message& request)
    : router_(std::move(router)),
      interface_id_(request.interface_id()),
      name_(request.name()),
      request_id_(request.request_id()),
      trace_nonce_(request.trace_nonce()),
      sync_(request.has_flag(kMessageIsSync)) {}

MessageResponder::~MessageResponder() = default;

Message MessageResponder::MakeReply() const {
  Message reply(name_, kMessageIsResponse | (sync_ ? kMessageIsSync : 0));
  reply.set_interface_id(interface_id_);
  reply.set_request_id(request_id_);
  reply.set_trace_nonce(trace_nonce_);
  return reply;
}

void MessageResponder::Send(Message reply) {
  router_->Send(std::move(reply));
}

EndpointClient::EndpointClient(scoped_refptr<Router> router,
                               uint32_t interface_id,
                               const InterfaceDefinition& definition,
                               Stub* stub)
    : router_(std::move(router)),
      interface_id_(interface_id),
      definition_(definition),
      stub_(stub) {
  router_->Attach(interface_id_, this);
}

EndpointClient::~EndpointClient() {
  DCHECK_CALLED_ON_VALID_SEQUENCE(sequence_checker_);
  // The router was given a plain pointer to this client, so the pointer has to be withdrawn here
  // unless `Close` has already done it.
  if (!detached_) {
    router_->Detach(interface_id_, std::nullopt);
  }
  // A stub can destroy its own client while it runs; without this, `current()` would return a
  // dangling pointer for the rest of that call.
  if (g_current_client == this) {
    g_current_client = nullptr;
  }
}

// static
EndpointClient* EndpointClient::current() {
  return g_current_client;
}

Message EndpointClient::MakeRequest(uint32_t name, uint32_t flags) const {
  Message message(name, flags);
  message.set_interface_id(interface_id_);
  return message;
}

bool EndpointClient::Send(Message message) {
  DCHECK_CALLED_ON_VALID_SEQUENCE(sequence_checker_);
  if (detached_) {
    return false;
  }
  return router_->Send(std::move(message));
}

bool EndpointClient::SendWithReply(Message message, ReplyHandler on_reply) {
  DCHECK_CALLED_ON_VALID_SEQUENCE(sequence_checker_);
  if (detached_ || encountered_error_) {
    return false;
  }
  // Ids start at 1 and come from one counter shared with `SendSync`: if a blocking call takes 1,
  // the next call here takes 2, so a reply's id points to one request of this client. The trace
  // nonce is the low 32 bits of the id.
  uint64_t request_id = next_request_id_++;
  message.set_request_id(request_id);
  message.set_trace_nonce(static_cast<uint32_t>(request_id));
  // Stored before the send so that the handler is in place for the reply; a failed send removes it
  // again without running it.
  pending_replies_[request_id] = std::move(on_reply);
  if (!router_->Send(std::move(message))) {
    pending_replies_.erase(request_id);
    return false;
  }
  return true;
}

bool EndpointClient::SendSync(Message message, ReplyHandler on_reply) {
  DCHECK_CALLED_ON_VALID_SEQUENCE(sequence_checker_);
  if (detached_ || encountered_error_) {
    return false;
  }
  uint64_t request_id = next_request_id_++;
  message.set_request_id(request_id);
  message.set_trace_nonce(static_cast<uint32_t>(request_id));
  if (!router_->Send(std::move(message))) {
    return false;
  }
  Message reply;
  if (!router_->WaitForReply(interface_id_, request_id, &reply)) {
    return false;
  }
  // This reply did not pass through `AcceptReply`, so the same validation and decoding checks are
  // made here, and a bad reply closes the pipe through `RaiseError`.
  ValidationResult result = ValidateMessage(definition_, reply);
  if (result.error != ValidationError::kNone) {
    Report(reply, result.error, result.method_index, result.field);
    RaiseError();
    return false;
  }
  if (!std::move(on_reply).Run(&reply)) {
    Report(reply, ValidationError::kDeserializationFailed, result.method_index,
           0);
    RaiseError();
    return false;
  }
  return true;
}

void EndpointClient::set_disconnect_handler(base::OnceClosure handler) {
  disconnect_handler_ = std::move(handler);
}

void EndpointClient::set_disconnect_with_reason_handler(
    base::OnceCallback<void(uint32_t, const std::string&)> handler) {
  disconnect_with_reason_handler_ = std::move(handler);
}

void EndpointClient::Close(const std::optional<DisconnectReason>& reason) {
  if (detached_) {
    return;
  }
  detached_ = true;
  // Setting the error flag too keeps `OnDisconnect` from running the disconnect handlers for a
  // close made on this side.
  encountered_error_ = true;
  pending_replies_.clear();
  router_->Detach(interface_id_, reason);
}

void EndpointClient::RaiseError() {
  // This closes the router rather than one interface id, so other interfaces sharing the pipe are
  // closed with it.
  router_->CloseWithReason(std::nullopt);
}

bool EndpointClient::OnMessage(Message message) {
  DCHECK_CALLED_ON_VALID_SEQUENCE(sequence_checker_);
  if (message.has_flag(kMessageIsResponse)) {
    return AcceptReply(&message);
  }
  return AcceptRequest(&message);
}

bool EndpointClient::AcceptReply(Message* message) {
  auto pending = pending_replies_.find(message->request_id());
  // An id that is not waiting, including one already answered, makes the message a bad one.
  if (pending == pending_replies_.end()) {
    Report(*message, ValidationError::kMessageHeaderMissingRequestId,
           FindMethod(definition_, message->name()), 0);
    return false;
  }
  // Taken out of the map before it runs, so the handler can start new calls or close the client
  // without touching an entry still in use.
  ReplyHandler handler = std::move(pending->second);
  pending_replies_.erase(pending);
  ValidationResult result = ValidateMessage(definition_, *message);
  if (result.error != ValidationError::kNone) {
    Report(*message, result.error, result.method_index, result.field);
    return false;
  }
  if (!std::move(handler).Run(message)) {
    Report(*message, ValidationError::kDeserializationFailed,
           result.method_index, 0);
    return false;
  }
  return true;
}

bool EndpointClient::AcceptRequest(Message* message) {
  ValidationResult result = ValidateMessage(definition_, *message);
  if (!stub_ && result.error == ValidationError::kNone) {
    // A remote takes no requests.
    result.error = ValidationError::kMessageHeaderUnknownMethod;
  }
  if (result.error != ValidationError::kNone) {
    Report(*message, result.error, result.method_index, result.field);
    return false;
  }
  std::unique_ptr<MessageResponder> responder;
  if (message->has_flag(kMessageExpectsResponse)) {
    responder = std::make_unique<MessageResponder>(router_, *message);
  }
  ScopedCurrentClient current(this);
  if (!stub_->Accept(message, std::move(responder))) {
    Report(*message, ValidationError::kDeserializationFailed,
           result.method_index, 0);
    return false;
  }
  return true;
}

void EndpointClient::Report(const Message& message,
                            ValidationError error,
                            int method_index,
                            size_t field) {
  internal::ReportValidationErrorForMessage(
      message, error, definition_.name, method_index,
      message.has_flag(kMessageIsResponse), field);
}

void EndpointClient::OnDisconnect(
    const std::optional<DisconnectReason>& reason) {
  DCHECK_CALLED_ON_VALID_SEQUENCE(sequence_checker_);
  // The flag lets the disconnect handlers run at most once.
  if (encountered_error_) {
    return;
  }
  encountered_error_ = true;
  pending_replies_.clear();
  // If both handlers are set, only the one taking a reason runs. With no reason from the peer it
  // receives code 0 and an empty text.
  if (disconnect_with_reason_handler_) {
    std::move(disconnect_with_reason_handler_)
        .Run(reason ? reason->code : 0, reason ? reason->text : std::string());
    return;
  }
  if (disconnect_handler_) {
    std::move(disconnect_handler_).Run();
  }
}

void ReportBadMessage(const std::string& text) {
  LOG(ERROR) << "Bad message: " << text;
#if defined(VIREO_TESTING)
  {
    // The lock covers just the append and is released before the pipe is closed below.
    std::lock_guard<std::mutex> guard(BadMessageLock());
    BadMessages().push_back(text);
  }
#endif
  // When no stub is running on this thread there is no current client, so the text is logged but
  // no pipe is closed.
  if (EndpointClient* client = EndpointClient::current()) {
    client->RaiseError();
  }
}

#if defined(VIREO_TESTING)
std::vector<std::string> TakeBadMessagesForTesting() {
  std::lock_guard<std::mutex> guard(BadMessageLock());
  std::vector<std::string> taken;
  // Swapping empties the shared list, so a call returns only what was reported since the previous
  // one.
  taken.swap(BadMessages());
  return taken;
}
#endif

}  // namespace mojo
