#ifndef PLATFORM_MOJO_BINDINGS_RECEIVER_SET_H_
#define PLATFORM_MOJO_BINDINGS_RECEIVER_SET_H_

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "platform/base/functional/bind.h"
#include "platform/mojo/bindings/endpoint_client.h"
#include "platform/mojo/bindings/receiver.h"

namespace mojo {

using ReceiverId = uint64_t;

// Many receivers of one interface, each with a context that the
// implementation reads while one of them dispatches. A receiver leaves the
// set when its pipe disconnects. Lives on one thread.
template <typename Interface, typename Context = int>
class ReceiverSet {
 public:
  ReceiverSet() = default;
  ReceiverSet(const ReceiverSet&) = delete;
  ReceiverSet& operator=(const ReceiverSet&) = delete;

  // `impl` is not owned and outlives its receiver.
  ReceiverId Add(Interface* impl,
                 PendingReceiver<Interface> pending,
                 Context context = {}) {
    ReceiverId id = next_id_++;
    auto entry = std::make_unique<Entry>(impl, std::move(context));
    entry->receiver.Bind(std::move(pending));
    entry->receiver.set_disconnect_handler(
        base::BindOnce(&ReceiverSet::Remove, base::Unretained(this), id));
    entries_[id] = std::move(entry);
    return id;
  }
  void Remove(ReceiverId id) { entries_.erase(id); }
  void Clear() { entries_.clear(); }
  size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }

  // The context of the receiver dispatching now; only during a dispatch.
  const Context& current_context() const {
    Entry* entry = Current();
    CHECK(entry) << "no receiver of the set is dispatching";
    return entry->context;
  }
  ReceiverId current_receiver() const {
    for (const auto& [id, entry] : entries_) {
      if (entry->receiver.endpoint_client() == EndpointClient::current()) {
        return id;
      }
    }
    return 0;
  }
  // The dispatching receiver's message was bad: `text` is reported and that
  // receiver closed.
  void ReportBadMessage(const std::string& text) {
    ReceiverId id = current_receiver();
    mojo::ReportBadMessage(text);
    entries_.erase(id);
  }

 private:
  struct Entry {
    Entry(Interface* impl, Context entry_context)
        : receiver(impl), context(std::move(entry_context)) {}
    Receiver<Interface> receiver;
    Context context;
  };

  Entry* Current() const {
    for (const auto& [id, entry] : entries_) {
      if (entry->receiver.endpoint_client() == EndpointClient::current()) {
        return entry.get();
      }
    }
    return nullptr;
  }

  ReceiverId next_id_ = 1;
  std::map<ReceiverId, std::unique_ptr<Entry>> entries_;
};

}  // namespace mojo

#endif  // PLATFORM_MOJO_BINDINGS_RECEIVER_SET_H_
