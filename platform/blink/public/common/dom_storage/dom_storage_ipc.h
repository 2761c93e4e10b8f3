#ifndef PLATFORM_BLINK_PUBLIC_COMMON_DOM_STORAGE_DOM_STORAGE_IPC_H_
#define PLATFORM_BLINK_PUBLIC_COMMON_DOM_STORAGE_DOM_STORAGE_IPC_H_

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/base/functional/callback.h"
#include "platform/mojo/bindings/endpoint_client.h"
#include "platform/mojo/bindings/validation.h"

namespace blink::mojom {

// Which of a document's two storage areas: the origin's lasting one, or
// the one of its window.
enum class StorageKind : uint32_t {
  kLocal = 0,
  kSession = 1,
};
inline constexpr uint32_t kStorageKindCount = 2;

// What an origin may keep in one area, in UTF-16 units of its keys and
// values together.
inline constexpr size_t kStorageQuotaUnits = 5 * 1024 * 1024;

// The items of an area, keyed and sorted by their UTF-16 keys.
using StorageItems = std::map<std::u16string, std::u16string>;

// A change another document of the area made: a set (`key` and
// `new_value`, with `old_value` when the key was there), a removal (`key`
// and `old_value`) or a clearing (neither). `url` is the changing
// document's.
//
// Or, with `from_this_document`, the browser's receipt of one of this
// document's own changes, in the order they were made: nothing else, or,
// when the browser `refused` a set (the area over its quota), the key and
// the value the browser keeps for it (none when it keeps none).
struct StorageChange {
  StorageKind kind = StorageKind::kLocal;
  std::optional<std::u16string> key;
  std::optional<std::u16string> old_value;
  std::optional<std::u16string> new_value;
  std::string url;
  bool from_this_document = false;
  bool refused = false;
};

// The items as one run of 16-bit units: per item the key's and then the
// value's length (two units, high first) each followed by its units.
std::u16string PackStorageItems(const StorageItems& items);
// False when `packed` is not such a run.
bool UnpackStorageItems(const std::u16string& packed, StorageItems* items);

// From a renderer frame to the browser, channel-associated and asked in
// the frame's name, one per document. The browser decides the origin from
// the frame's committed document when the frame asks, never from what the
// renderer says; keys and values travel as UTF-16.
//
//   0 OpenArea(StorageKind kind) => (bool allowed, uint16[] packed_items)
//   1 SetItem(StorageKind kind, uint16[] key, uint16[] value)
//   2 RemoveItem(StorageKind kind, uint16[] key)
//   3 Clear(StorageKind kind)
//   4 AwaitChange() => (StorageChange change)
//
// `OpenArea` has a blocking form: a page's first access reads the area
// synchronously. `allowed` is false for a document of an opaque origin.
// The frame keeps one change request outstanding: each answer carries the
// oldest change of its areas not yet told (others' changes and receipts of
// its own, in the order the browser made them), and the frame asks again.
class DomStorage {
 public:
  static constexpr const char* Name_ = "blink.mojom.DomStorage";
  static const mojo::InterfaceDefinition& Definition_();
  class Proxy_;
  class Stub_;

  static constexpr uint32_t kOpenAreaId =
      mojo::HashMethodId("blink.mojom.DomStorage.OpenArea");
  static constexpr uint32_t kSetItemId =
      mojo::HashMethodId("blink.mojom.DomStorage.SetItem");
  static constexpr uint32_t kRemoveItemId =
      mojo::HashMethodId("blink.mojom.DomStorage.RemoveItem");
  static constexpr uint32_t kClearId =
      mojo::HashMethodId("blink.mojom.DomStorage.Clear");
  static constexpr uint32_t kAwaitChangeId =
      mojo::HashMethodId("blink.mojom.DomStorage.AwaitChange");

  using OpenAreaCallback =
      base::OnceCallback<void(bool allowed, const StorageItems& items)>;
  using ChangeCallback = base::OnceCallback<void(const StorageChange&)>;

  virtual ~DomStorage() = default;

  virtual void OpenArea(StorageKind kind, OpenAreaCallback callback) = 0;
  // The blocking form, which only a proxy offers: false (the outputs
  // untouched) when the browser side went or answered badly.
  virtual bool OpenArea(StorageKind kind, bool* allowed, StorageItems* items);
  virtual void SetItem(StorageKind kind,
                       const std::u16string& key,
                       const std::u16string& value) = 0;
  virtual void RemoveItem(StorageKind kind, const std::u16string& key) = 0;
  virtual void Clear(StorageKind kind) = 0;
  virtual void AwaitChange(ChangeCallback callback) = 0;
};

class DomStorage::Proxy_ : public DomStorage {
 public:
  explicit Proxy_(mojo::EndpointClient* client) : client_(client) {}

  void OpenArea(StorageKind kind, OpenAreaCallback callback) override;
  bool OpenArea(StorageKind kind, bool* allowed, StorageItems* items) override;
  void SetItem(StorageKind kind,
               const std::u16string& key,
               const std::u16string& value) override;
  void RemoveItem(StorageKind kind, const std::u16string& key) override;
  void Clear(StorageKind kind) override;
  void AwaitChange(ChangeCallback callback) override;

 private:
  mojo::EndpointClient* const client_;  // Outlives the proxy.
};

class DomStorage::Stub_ : public mojo::EndpointClient::Stub {
 public:
  explicit Stub_(DomStorage* impl) : impl_(impl) {}
  DomStorage* impl() const { return impl_; }

  bool Accept(mojo::Message* message,
              std::unique_ptr<mojo::MessageResponder> responder) override;

 private:
  DomStorage* const impl_;  // Outlives the stub's bindings.
};

}  // namespace blink::mojom

#endif  // PLATFORM_BLINK_PUBLIC_COMMON_DOM_STORAGE_DOM_STORAGE_IPC_H_
