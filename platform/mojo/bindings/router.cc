/*
 * Moves messages between one pipe and the endpoints that share it. A write to the pipe triggers
 * the notifier, which posts a task to the router's sequence; that task reads one message and
 * either handles it as control traffic or gives it to the endpoint of its interface id. Messages
 * that can't be delivered yet queue per id and drain one task at a time once the endpoint
 * attaches. A refused message or the peer's closing ends in a pass that tells the attached
 * endpoints.
 */
#include "platform/mojo/bindings/router.h"

#include <cstring>
#include <utility>
#include <vector>

#include "platform/base/functional/bind.h"
#include "platform/base/task/sequenced_task_runner.h"
#include "platform/mojo/bindings/payload.h"

namespace mojo {
namespace {

// Messages of the router itself travel under this interface id.
constexpr uint32_t kControlInterfaceId = 0xFFFFFFFF;
constexpr uint32_t kControlBindAssociated = 1;
constexpr uint32_t kControlInterfaceClosed = 2;

// Builds a 24-byte structure: the 8-byte header, the id at 8, a code at 12 and the text pointer at
// 16. The code stays zero from allocation unless the caller writes it. Positions are kept as
// offsets because writing the text can grow the buffer and move it.
Message MakeControl(uint32_t name, uint32_t id, const std::string& text) {
  Message message(name, 0);
  message.set_interface_id(kControlInterfaceId);
  PayloadBuilder builder(&message.payload());
  size_t header = builder.AllocateStruct(24);
  builder.Write<uint32_t>(header + 8, id);
  builder.SetPointer(header + 16, builder.WriteString(text));
  return message;
}

struct Control {
  uint32_t id;
  std::string text;
  uint32_t code;
};

// Expects the layout of MakeControl() at the start of the payload. A payload too short for the
// size field reads as 0, fails the comparison with 24 and gives no result, as does text that can't
// be read.
std::optional<Control> ReadControl(const Message& message) {
  PayloadReader reader(message.payload());
  if (reader.Read<uint32_t>(0) != 24) {
    return std::nullopt;
  }
  Control control{reader.Read<uint32_t>(8), {}, reader.Read<uint32_t>(12)};
  if (!reader.ReadString(16, &control.text)) {
    return std::nullopt;
  }
  return control;
}

}  // namespace

// Can run on a writer's thread, so it touches just the atomic flag and the task runner. The
// exchange lets one task stand for a burst: three writes before the task runs post it once.
void Router::Notifier::Notify() {
  if (!posted_.exchange(true)) {
    runner_->PostTask(FROM_HERE, base::BindOnce(&Router::DispatchOne, router_));
  }
}

// `pipe_` is declared before `next_id_`, so side() is asked of the member after the move into it.
Router::Router(ScopedMessagePipeHandle pipe)
    : pipe_(std::move(pipe)), next_id_(pipe_.side() == 0 ? 1 : 2) {
  notifier_ = base::MakeRefCounted<Notifier>(
      base::SequencedTaskRunner::GetCurrentDefault(),
      weak_factory_.GetWeakPtr());
  Listen();
}

Router::~Router() {
  DCHECK_CALLED_ON_VALID_SEQUENCE(sequence_checker_);
  if (pipe_.is_valid()) {
    // The listener holds a reference to the notifier, so it has to be removed; a task already
    // posted finds the weak pointer empty.
    pipe_.core()->SetListener(pipe_.side(), {});
  }
}

void Router::Listen() {
  if (!pipe_.is_valid()) {
    return;
  }
  pipe_.core()->SetListener(pipe_.side(),
                            base::BindRepeating(&Notifier::Notify, notifier_));
  // Messages queued before the router existed.
  notifier_->Notify();
}

void Router::Attach(uint32_t interface_id, Endpoint* endpoint) {
  DCHECK_CALLED_ON_VALID_SEQUENCE(sequence_checker_);
  endpoints_[interface_id] = endpoint;
  // Earlier messages or a closure are delivered from a task, so the endpoint isn't called back
  // while it is still attaching.
  if (waiting_.count(interface_id) || closed_by_peer_.count(interface_id) ||
      disconnected_) {
    base::SequencedTaskRunner::GetCurrentDefault()->PostTask(
        FROM_HERE, base::BindOnce(&Router::FlushWaiting,
                                  weak_factory_.GetWeakPtr(), interface_id));
  }
}

// Forgets the id first, so later messages for it are dropped. The peer is then told, unless the
// pipe is gone or the peer closed the interface itself. For the primary interface a reason closes
// the pipe, but without one the pipe stays open here, which lets an unbind take it back.
void Router::Detach(uint32_t interface_id,
                    const std::optional<DisconnectReason>& reason) {
  DCHECK_CALLED_ON_VALID_SEQUENCE(sequence_checker_);
  endpoints_.erase(interface_id);
  waiting_.erase(interface_id);
  pending_ids_.erase(interface_id);
  bool peer_closed = closed_by_peer_.erase(interface_id) > 0;
  if (!pipe_.is_valid() || peer_closed) {
    return;
  }
  if (interface_id == kPrimaryInterfaceId) {
    if (reason) {
      pipe_.CloseWithReason(reason->code, reason->text);
    }
    return;
  }
  Message closed = MakeControl(kControlInterfaceClosed, interface_id,
                               reason ? reason->text : std::string());
  // Fills in the code field that MakeControl() left at zero; the structure starts at offset 0 of
  // the payload.
  PayloadBuilder(&closed.payload())
      .Write<uint32_t>(12, reason ? reason->code : 0);
  Send(std::move(closed));
}

uint32_t Router::AllocateInterfaceId() {
  uint32_t id = next_id_;
  // Steps of two keep the parity: end 0 gives 1, 3, 5 and end 1 gives 2, 4, 6.
  next_id_ += 2;
  return id;
}

bool Router::RequestAssociatedInterface(const std::string& name, uint32_t id) {
  return Send(MakeControl(kControlBindAssociated, id, name));
}

void Router::ClosePendingInterface(uint32_t id) {
  // An attached endpoint owns the id by now and reports its own closing through Detach().
  if (!endpoints_.count(id)) {
    Detach(id, std::nullopt);
  }
}

bool Router::Send(Message message) {
  DCHECK_CALLED_ON_VALID_SEQUENCE(sequence_checker_);
  if (!pipe_.is_valid()) {
    return false;
  }
  return pipe_.core()->Write(pipe_.side(), std::move(message));
}

bool Router::WaitForReply(uint32_t interface_id,
                          uint64_t request_id,
                          Message* reply) {
  DCHECK_CALLED_ON_VALID_SEQUENCE(sequence_checker_);
  if (!pipe_.is_valid() || closed_by_peer_.count(interface_id)) {
    return false;
  }
  using Verdict = core::PipeCore::WaitVerdict;
  // Scans messages without dispatching them. A notice that this interface has closed stops the
  // wait, since no reply will follow; a reply is taken just when interface, response flag and
  // request id all match, and everything else is passed over.
  return pipe_.core()->WaitFor(
      pipe_.side(),
      [&](const Message& message) {
        if (message.interface_id() == kControlInterfaceId) {
          std::optional<Control> control = ReadControl(message);
          return message.name() == kControlInterfaceClosed && control &&
                         control->id == interface_id
                     ? Verdict::kStop
                     : Verdict::kSkip;
        }
        return message.interface_id() == interface_id &&
                       message.has_flag(kMessageIsResponse) &&
                       message.request_id() == request_id
                   ? Verdict::kTake
                   : Verdict::kSkip;
      },
      reply);
}

void Router::PauseIncomingMethodCallProcessing() {
  DCHECK_CALLED_ON_VALID_SEQUENCE(sequence_checker_);
  paused_ = true;
}

void Router::ResumeIncomingMethodCallProcessing() {
  DCHECK_CALLED_ON_VALID_SEQUENCE(sequence_checker_);
  paused_ = false;
  // While paused, a task may have come and gone without reading. Clearing the flag forces a new
  // one to be posted, and a surplus task does no harm as it finds nothing to read.
  notifier_->Clear();
  notifier_->Notify();
}

// Drops the listener before closing. The reason is meant for the peer; this side's endpoints hear
// of the disconnect without one. Does nothing on a closed or passed-on pipe.
void Router::CloseWithReason(const std::optional<DisconnectReason>& reason) {
  DCHECK_CALLED_ON_VALID_SEQUENCE(sequence_checker_);
  if (!pipe_.is_valid()) {
    return;
  }
  pipe_.core()->SetListener(pipe_.side(), {});
  if (reason) {
    pipe_.CloseWithReason(reason->code, reason->text);
  } else {
    pipe_.reset();
  }
  Disconnect(std::nullopt);
}

ScopedMessagePipeHandle Router::PassMessagePipe() {
  DCHECK_CALLED_ON_VALID_SEQUENCE(sequence_checker_);
  CHECK(endpoints_.empty()) << "passing a pipe that endpoints still use";
  if (pipe_.is_valid()) {
    // The next owner installs its own listener; this router must no longer be notified. Tasks
    // still posted see an invalid pipe and return.
    pipe_.core()->SetListener(pipe_.side(), {});
  }
  return std::move(pipe_);
}

void Router::DispatchOne() {
  DCHECK_CALLED_ON_VALID_SEQUENCE(sequence_checker_);
  // Cleared before reading: a write that lands after the read then posts a new task instead of
  // being lost behind a set flag.
  notifier_->Clear();
  if (paused_ || !pipe_.is_valid()) {
    return;
  }
  // An endpoint's handler may drop the last other reference.
  scoped_refptr<Router> keep_alive(this);
  core::PipeCore* core = pipe_.core();
  std::optional<Message> message = core->Read(pipe_.side());
  if (!message) {
    if (core->IsDrainedAndPeerClosed(pipe_.side())) {
      // Fetched before the reset, while the router still holds its end of the pipe.
      std::optional<DisconnectReason> reason =
          core->PeerCloseReason(pipe_.side());
      pipe_.core()->SetListener(pipe_.side(), {});
      pipe_.reset();
      Disconnect(reason);
    }
    return;
  }
  // One message a task: the next waits for its own.
  if (core->HasMessages(pipe_.side()) || core->IsPeerClosed(pipe_.side())) {
    notifier_->Notify();
  }
  Dispatch(std::move(*message));
}

void Router::Dispatch(Message message) {
  uint32_t id = message.interface_id();
  if (id == kControlInterfaceId) {
    HandleControl(message);
    return;
  }
  auto waiting = waiting_.find(id);
  auto endpoint = endpoints_.find(id);
  // A message also queues when the endpoint is attached but older ones still wait; delivering it
  // directly would overtake them.
  if (endpoint == endpoints_.end() || waiting != waiting_.end()) {
    // Kept only for an interface the peer asked to bind; others are gone.
    if (pending_ids_.count(id) || endpoint != endpoints_.end()) {
      waiting_[id].push_back(std::move(message));
    }
    return;
  }
  if (!endpoint->second->OnMessage(std::move(message))) {
    CloseWithReason(std::nullopt);
  }
}

// Delivers one queued message and posts itself again, so the queue empties in order. A disconnect
// or the peer's closing is reported once no message is left ahead of it.
void Router::FlushWaiting(uint32_t interface_id) {
  scoped_refptr<Router> keep_alive(this);
  auto endpoint = endpoints_.find(interface_id);
  if (endpoint == endpoints_.end()) {
    return;
  }
  auto waiting = waiting_.find(interface_id);
  if (waiting != waiting_.end()) {
    // Taken out of the queue before OnMessage(), which may detach the endpoint and erase the
    // entry.
    Message message = std::move(waiting->second.front());
    waiting->second.pop_front();
    if (waiting->second.empty()) {
      waiting_.erase(waiting);
    }
    base::SequencedTaskRunner::GetCurrentDefault()->PostTask(
        FROM_HERE, base::BindOnce(&Router::FlushWaiting,
                                  weak_factory_.GetWeakPtr(), interface_id));
    if (!endpoint->second->OnMessage(std::move(message))) {
      CloseWithReason(std::nullopt);
    }
    return;
  }
  if (disconnected_) {
    endpoint->second->OnDisconnect(std::nullopt);
    return;
  }
  auto closed = closed_by_peer_.find(interface_id);
  if (closed != closed_by_peer_.end()) {
    endpoint->second->OnDisconnect(closed->second);
  }
}

void Router::HandleControl(const Message& message) {
  std::optional<Control> control = ReadControl(message);
  // Neither reserved id can name an associated interface, so either one closes the pipe, as does
  // an unreadable payload.
  if (!control || control->id == kPrimaryInterfaceId ||
      control->id == kControlInterfaceId) {
    // The peer breaks the router's own protocol.
    CloseWithReason(std::nullopt);
    return;
  }
  if (message.name() == kControlBindAssociated) {
    // `next_id_` keeps its parity, so it tells whose id this is: on end 0 it is odd, so a peer
    // asking to bind 3 closes the pipe while 4 is accepted.
    if (control->id % 2 == next_id_ % 2) {
      // Ids of this side's numbering are this side's to give.
      CloseWithReason(std::nullopt);
      return;
    }
    // A repeated request, or one that arrives with no binder set, is ignored rather than treated
    // as an error.
    if (endpoints_.count(control->id) || pending_ids_.count(control->id) ||
        !associated_binder_) {
      return;
    }
    // Inserted before the binder runs, since the binder may close the id at once through
    // ClosePendingInterface(), which erases it.
    pending_ids_.insert(control->id);
    associated_binder_.Run(control->text, control->id);
    return;
  }
  if (message.name() == kControlInterfaceClosed) {
    pending_ids_.erase(control->id);
    std::optional<DisconnectReason> reason;
    // Code 0 with empty text is what Detach() sends when it has no reason.
    if (control->code || !control->text.empty()) {
      reason = DisconnectReason{control->code, control->text};
    }
    auto endpoint = endpoints_.find(control->id);
    if (endpoint == endpoints_.end() || waiting_.count(control->id)) {
      if (endpoint != endpoints_.end() || waiting_.count(control->id)) {
        // The closure must not overtake queued messages. With two waiting, FlushWaiting() delivers
        // both and then reports this stored reason.
        closed_by_peer_[control->id] = reason;
      }
      return;
    }
    closed_by_peer_[control->id] = reason;
    endpoint->second->OnDisconnect(reason);
  }
}

void Router::Disconnect(const std::optional<DisconnectReason>& reason) {
  if (disconnected_) {
    return;
  }
  disconnected_ = true;
  // Handlers may detach endpoints and so change the map, hence the copied ids and the fresh
  // lookup. With ids 0 and 2, if the handler of 0 detaches 2, the lookup of 2 fails and it is
  // skipped.
  std::vector<uint32_t> ids;
  for (const auto& [id, endpoint] : endpoints_) {
    ids.push_back(id);
  }
  for (uint32_t id : ids) {
    auto endpoint = endpoints_.find(id);
    if (endpoint != endpoints_.end()) {
      endpoint->second->OnDisconnect(reason);
    }
  }
}

}  // namespace mojo
