#ifndef PLATFORM_MOJO_BINDINGS_CONNECTOR_H_
#define PLATFORM_MOJO_BINDINGS_CONNECTOR_H_

#include "platform/base/functional/callback.h"
#include "platform/base/memory/scoped_refptr.h"
#include "platform/mojo/bindings/router.h"
#include "platform/mojo/core/handle.h"
#include "platform/mojo/core/message.h"

namespace mojo {

class MessageReceiver {
 public:
  // False: a bad message.
  virtual bool Accept(Message* message) = 0;

 protected:
  virtual ~MessageReceiver() = default;
};

// Raw messages over one pipe, without an interface: each arrives as a task
// of its own at the incoming receiver; one it refuses closes the pipe.
// Lives on the thread that made it.
class Connector : public Router::Endpoint {
 public:
  explicit Connector(ScopedMessagePipeHandle pipe);
  Connector(const Connector&) = delete;
  Connector& operator=(const Connector&) = delete;
  ~Connector() override;

  // `receiver` is not owned and outlives the connector (or is reset).
  void set_incoming_receiver(MessageReceiver* receiver) {
    receiver_ = receiver;
  }
  void set_connection_error_handler(base::OnceClosure handler) {
    error_handler_ = std::move(handler);
  }
  // Sends `message`; false once the pipe is gone.
  bool Accept(Message* message);

  void PauseIncomingMethodCallProcessing();
  void ResumeIncomingMethodCallProcessing();
  // Gives the pipe back with its unread messages.
  ScopedMessagePipeHandle PassMessagePipe();
  bool encountered_error() const { return error_; }

 private:
  // Router::Endpoint:
  bool OnMessage(Message message) override;
  void OnDisconnect(const std::optional<DisconnectReason>& reason) override;

  scoped_refptr<Router> router_;
  MessageReceiver* receiver_ = nullptr;
  base::OnceClosure error_handler_;
  bool error_ = false;
};

}  // namespace mojo

#endif  // PLATFORM_MOJO_BINDINGS_CONNECTOR_H_
