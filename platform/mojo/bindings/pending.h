#ifndef PLATFORM_MOJO_BINDINGS_PENDING_H_
#define PLATFORM_MOJO_BINDINGS_PENDING_H_

#include <cstdint>
#include <string>
#include <utility>

#include "platform/base/memory/scoped_refptr.h"
#include "platform/mojo/bindings/router.h"
#include "platform/mojo/core/handle.h"

namespace mojo {

template <typename Interface>
class PendingReceiver;

// The not yet bound ends of an interface over a pipe of its own. They can
// travel in messages; messages sent before binding wait in the pipe.
template <typename Interface>
class PendingRemote {
 public:
  PendingRemote() = default;
  explicit PendingRemote(ScopedMessagePipeHandle pipe, uint32_t version = 0)
      : pipe_(std::move(pipe)), version_(version) {}
  PendingRemote(PendingRemote&&) = default;
  PendingRemote& operator=(PendingRemote&&) = default;

  bool is_valid() const { return pipe_.is_valid(); }
  explicit operator bool() const { return is_valid(); }
  uint32_t version() const { return version_; }
  ScopedMessagePipeHandle PassPipe() { return std::move(pipe_); }
  void reset() { pipe_.reset(); }

  // Makes a new pipe: this remote takes one end, the returned receiver the
  // other.
  PendingReceiver<Interface> InitWithNewPipeAndPassReceiver();

 private:
  ScopedMessagePipeHandle pipe_;
  uint32_t version_ = 0;
};

template <typename Interface>
class PendingReceiver {
 public:
  PendingReceiver() = default;
  explicit PendingReceiver(ScopedMessagePipeHandle pipe)
      : pipe_(std::move(pipe)) {}
  PendingReceiver(PendingReceiver&&) = default;
  PendingReceiver& operator=(PendingReceiver&&) = default;

  bool is_valid() const { return pipe_.is_valid(); }
  explicit operator bool() const { return is_valid(); }
  ScopedMessagePipeHandle PassPipe() { return std::move(pipe_); }
  void reset() { pipe_.reset(); }

  // Makes a new pipe: this receiver takes one end, the returned remote the
  // other.
  PendingRemote<Interface> InitWithNewPipeAndPassRemote() {
    MessagePipe pipe;
    pipe_ = std::move(pipe.handle0);
    return PendingRemote<Interface>(std::move(pipe.handle1));
  }

 private:
  ScopedMessagePipeHandle pipe_;
};

template <typename Interface>
PendingReceiver<Interface>
PendingRemote<Interface>::InitWithNewPipeAndPassReceiver() {
  MessagePipe pipe;
  pipe_ = std::move(pipe.handle0);
  return PendingReceiver<Interface>(std::move(pipe.handle1));
}

// A pending receiver known by its interface's name only, as a binder map
// gets it.
struct GenericPendingReceiver {
  std::string name;
  ScopedMessagePipeHandle pipe;

  template <typename Interface>
  PendingReceiver<Interface> As() {
    return PendingReceiver<Interface>(std::move(pipe));
  }
};

// One associated interface of a router that nobody has bound yet; closing
// it unbound tells the peer.
class PendingAssociatedEndpoint {
 public:
  PendingAssociatedEndpoint() = default;
  PendingAssociatedEndpoint(scoped_refptr<Router> router, uint32_t id)
      : router_(std::move(router)), id_(id) {}
  PendingAssociatedEndpoint(PendingAssociatedEndpoint&& other) noexcept
      : router_(std::move(other.router_)), id_(other.id_) {}
  PendingAssociatedEndpoint& operator=(
      PendingAssociatedEndpoint&& other) noexcept {
    reset();
    router_ = std::move(other.router_);
    id_ = other.id_;
    return *this;
  }
  ~PendingAssociatedEndpoint() { reset(); }

  bool is_valid() const { return router_ != nullptr; }
  void reset() {
    if (scoped_refptr<Router> router = std::move(router_)) {
      router->ClosePendingInterface(id_);
    }
  }
  // For binding: the router and id, leaving this empty.
  scoped_refptr<Router> Take(uint32_t* id) {
    *id = id_;
    return std::move(router_);
  }

 private:
  scoped_refptr<Router> router_;
  uint32_t id_ = 0;
};

template <typename Interface>
class PendingAssociatedReceiver : public PendingAssociatedEndpoint {
 public:
  using PendingAssociatedEndpoint::PendingAssociatedEndpoint;
  explicit PendingAssociatedReceiver(PendingAssociatedEndpoint endpoint)
      : PendingAssociatedEndpoint(std::move(endpoint)) {}
};

template <typename Interface>
class PendingAssociatedRemote : public PendingAssociatedEndpoint {
 public:
  using PendingAssociatedEndpoint::PendingAssociatedEndpoint;
};

}  // namespace mojo

#endif  // PLATFORM_MOJO_BINDINGS_PENDING_H_
