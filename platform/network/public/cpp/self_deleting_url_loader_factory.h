/*
 * Ties a factory's lifetime to its set of bound pipes. The constructor binds the first pipe
 * through Clone, later clones add more under fresh ids, and each pipe's disconnect handler removes
 * its own entry. Removing the last entry deletes the object, so derived classes are created with
 * new and are not owned by anyone else.
 */
#ifndef PLATFORM_NETWORK_PUBLIC_CPP_SELF_DELETING_URL_LOADER_FACTORY_H_
#define PLATFORM_NETWORK_PUBLIC_CPP_SELF_DELETING_URL_LOADER_FACTORY_H_

#include <cstdint>
#include <map>
#include <memory>
#include <utility>

#include "platform/base/functional/bind.h"
#include "platform/mojo/bindings/pending.h"
#include "platform/mojo/bindings/receiver.h"
#include "platform/network/public/mojom/url_loader.h"

namespace network {

// A factory that owns itself: it serves every pipe bound to it and deletes
// itself when the last one closes. Lives on the sequence that made it.
class SelfDeletingURLLoaderFactory : public mojom::URLLoaderFactory {
 public:
  SelfDeletingURLLoaderFactory(const SelfDeletingURLLoaderFactory&) = delete;
  SelfDeletingURLLoaderFactory& operator=(const SelfDeletingURLLoaderFactory&) =
      delete;

  // mojom::URLLoaderFactory:
  void Clone(mojo::PendingReceiver<mojom::URLLoaderFactory> receiver) override {
    const uint64_t id = next_id_++;
    // The receiver owns the handler and receivers_ owns the receiver, so the unretained pointer
    // cannot outlive this object.
    auto bound = std::make_unique<mojo::Receiver<mojom::URLLoaderFactory>>(
        this, std::move(receiver));
    bound->set_disconnect_handler(
        base::BindOnce(&SelfDeletingURLLoaderFactory::OnDisconnect,
                       base::Unretained(this), id));
    receivers_[id] = std::move(bound);
  }

  size_t receiver_count() const { return receivers_.size(); }

 protected:
  explicit SelfDeletingURLLoaderFactory(
      mojo::PendingReceiver<mojom::URLLoaderFactory> receiver) {
    // During construction this call reaches this class's Clone, not an override in a derived
    // class.
    Clone(std::move(receiver));
  }
  ~SelfDeletingURLLoaderFactory() override = default;

 private:
  void OnDisconnect(uint64_t id) {
    // With pipes 1 and 2 bound, losing 1 leaves {2} and the factory lives on; losing 2 empties the
    // map and deletes it. No member may be touched after the delete.
    receivers_.erase(id);
    if (receivers_.empty()) {
      delete this;
    }
  }

  uint64_t next_id_ = 1;
  std::map<uint64_t, std::unique_ptr<mojo::Receiver<mojom::URLLoaderFactory>>>
      receivers_;
};

}  // namespace network

#endif  // PLATFORM_NETWORK_PUBLIC_CPP_SELF_DELETING_URL_LOADER_FACTORY_H_
