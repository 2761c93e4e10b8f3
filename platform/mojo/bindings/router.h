#ifndef PLATFORM_MOJO_BINDINGS_ROUTER_H_
#define PLATFORM_MOJO_BINDINGS_ROUTER_H_

#include <atomic>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <set>
#include <string>

#include "platform/base/functional/callback.h"
#include "platform/base/memory/ref_counted.h"
#include "platform/base/memory/weak_ptr.h"
#include "platform/base/task/sequenced_task_runner.h"
#include "platform/base/threading/sequence_checker.h"
#include "platform/mojo/core/handle.h"
#include "platform/mojo/core/message.h"
#include "platform/mojo/core/pipe_core.h"

namespace mojo {

// The interface id of a pipe's own interface; associated interfaces of the
// same pipe get other ids.
inline constexpr uint32_t kPrimaryInterfaceId = 0;

// Reads one pipe on its thread and hands each message, as a task of its
// own and in order, to the endpoint of the message's interface id: the
// pipe's own interface, or an associated interface sharing the pipe (so the
// messages of all of them keep one order). A message an endpoint refuses
// closes the pipe. Dispatch can be paused; messages wait in the pipe.
// Lives on the sequence that made it; shared by its endpoints.
class Router : public base::RefCounted<Router> {
 public:
  class Endpoint {
   public:
    // False: a bad message; the router closes the pipe.
    virtual bool OnMessage(Message message) = 0;
    virtual void OnDisconnect(const std::optional<DisconnectReason>& r) = 0;

   protected:
    virtual ~Endpoint() = default;
  };

  // Associated ids allocated here are odd on the pipe's end 0 and even on
  // end 1, so the two sides never clash.
  explicit Router(ScopedMessagePipeHandle pipe);

  // Messages for an interface id wait for its endpoint until it attaches.
  void Attach(uint32_t interface_id, Endpoint* endpoint);
  // Tells the peer that the interface is closed, unless the whole pipe is.
  void Detach(uint32_t interface_id,
              const std::optional<DisconnectReason>& reason);

  uint32_t AllocateInterfaceId();
  // Runs on the router's thread for each associated interface the peer
  // binds by name; a pending receiver for the id that is not attached or
  // kept is closed by `ClosePendingInterface`.
  using AssociatedBinder =
      base::RepeatingCallback<void(const std::string& name, uint32_t id)>;
  void set_associated_binder(AssociatedBinder binder) {
    associated_binder_ = std::move(binder);
  }
  // Asks the peer to bind interface `id` by `name`.
  bool RequestAssociatedInterface(const std::string& name, uint32_t id);
  void ClosePendingInterface(uint32_t id);

  // Sends from any endpoint of this router.
  bool Send(Message message);
  // Blocks until the reply to (`interface_id`, `request_id`) has arrived
  // (true) or the interface or the pipe has closed (false).
  bool WaitForReply(uint32_t interface_id, uint64_t request_id, Message* reply);

  void PauseIncomingMethodCallProcessing();
  void ResumeIncomingMethodCallProcessing();
  // Closes the pipe (a bad message, or the owner's wish); every endpoint
  // hears of it.
  void CloseWithReason(const std::optional<DisconnectReason>& reason);
  // Gives the pipe back with its unread messages; no endpoint may remain.
  ScopedMessagePipeHandle PassMessagePipe();
  bool is_closed() const { return !pipe_.is_valid(); }

 private:
  friend class base::RefCounted<Router>;
  ~Router();

  // Shared with the pipe's listener, which runs on writers' threads.
  class Notifier : public base::RefCountedThreadSafe<Notifier> {
   public:
    Notifier(scoped_refptr<base::SequencedTaskRunner> runner,
             base::WeakPtr<Router> router)
        : runner_(std::move(runner)), router_(std::move(router)) {}
    void Notify();
    void Clear() { posted_.store(false); }

   private:
    friend class base::RefCountedThreadSafe<Notifier>;
    ~Notifier() = default;

    const scoped_refptr<base::SequencedTaskRunner> runner_;
    const base::WeakPtr<Router> router_;  // Checked on the router's thread.
    std::atomic<bool> posted_{false};
  };

  void DispatchOne();
  void Dispatch(Message message);
  void FlushWaiting(uint32_t interface_id);
  void HandleControl(const Message& message);
  void Disconnect(const std::optional<DisconnectReason>& reason);
  void Listen();

  ScopedMessagePipeHandle pipe_;
  uint32_t next_id_;
  // Ids the peer asked to bind whose messages may wait for their endpoint.
  std::set<uint32_t> pending_ids_;
  bool paused_ = false;
  bool disconnected_ = false;
  std::map<uint32_t, Endpoint*> endpoints_;  // Not owned; detach first.
  // Messages of interfaces not yet attached, and ids known to be closed.
  std::map<uint32_t, std::deque<Message>> waiting_;
  std::map<uint32_t, std::optional<DisconnectReason>> closed_by_peer_;
  AssociatedBinder associated_binder_;
  scoped_refptr<Notifier> notifier_;
  SEQUENCE_CHECKER(sequence_checker_);
  base::WeakPtrFactory<Router> weak_factory_{this};
};

}  // namespace mojo

#endif  // PLATFORM_MOJO_BINDINGS_ROUTER_H_
