#ifndef PLATFORM_BLINK_RENDERER_PAGE_STORAGE_H_
#define PLATFORM_BLINK_RENDERER_PAGE_STORAGE_H_

#include <v8-context.h>
#include <v8-function-callback.h>
#include <v8-object.h>
#include <v8-persistent-handle.h>
#include <v8-template.h>

#include <cstddef>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <utility>

#include "platform/base/memory/weak_ptr.h"
#include "platform/blink/public/common/dom_storage/dom_storage_ipc.h"
#include "platform/mojo/bindings/associated.h"

namespace blink {

class WebLocalFrame;

// The document's Web Storage: `localStorage` and `sessionStorage` in each
// world of the frame's document, native `Storage` objects made in that
// world's own context (no world's built-ins take part, and no world sees
// another's objects), over one cache per area that reads synchronously.
// An area is read from the browser on its first use (the one blocking
// call); changes go to the browser in order without waiting, and the
// changes other documents make come back as `storage` events on every
// world's window. The browser decides the document's origin; a document of
// an opaque origin gets a SecurityError. Lives with its frame, on its
// thread.
class PageStorage {
 public:
  explicit PageStorage(WebLocalFrame* frame);
  PageStorage(const PageStorage&) = delete;
  PageStorage& operator=(const PageStorage&) = delete;
  ~PageStorage();

  // Puts `Storage`, `localStorage` and `sessionStorage` on the global of
  // `context`, a world of the frame's current document.
  void Install(v8::Local<v8::Context> context, int world_id);
  // The document's contexts go: its areas and interface with them.
  void Reset();

 private:
  struct Area {
    bool loaded = false;
    bool allowed = false;
    mojom::StorageItems items;
    size_t units = 0;
    // Where `key(n)` last looked, for walks in order.
    std::optional<std::pair<uint32_t, mojom::StorageItems::const_iterator>>
        cursor;
    // The document's own changes the browser has yet to receipt, oldest
    // first: the key set or removed, or none for a clearing.
    std::deque<std::optional<std::u16string>> pending;
  };
  struct World {
    v8::Global<v8::Context> context;
    v8::Global<v8::Object> storage[mojom::kStorageKindCount];
  };

  // The storage of the frame whose world made `context` or `object`; null
  // once the frame released that world. Objects may outlive their frame
  // (another frame's script can hold them), so callbacks look it up.
  static PageStorage* StorageOf(v8::Local<v8::Context> context);
  static PageStorage* StorageOf(v8::Local<v8::Object> object);
  static mojom::StorageKind KindOf(v8::Local<v8::Object> storage);
  // The open area of a storage object (see `OpenArea`); null without
  // an exception when its frame is gone.
  static Area* OpenAreaOf(v8::Isolate* isolate, v8::Local<v8::Object> storage);

  // Accessors of the global.
  static void LocalStorageGetter(
      const v8::FunctionCallbackInfo<v8::Value>& info);
  static void SessionStorageGetter(
      const v8::FunctionCallbackInfo<v8::Value>& info);
  static void GetStorage(mojom::StorageKind kind,
                         const v8::FunctionCallbackInfo<v8::Value>& info);
  void GetStorageOf(mojom::StorageKind kind,
                    World* world,
                    const v8::FunctionCallbackInfo<v8::Value>& info);

  // `Storage.prototype`.
  static void GetItemMethod(const v8::FunctionCallbackInfo<v8::Value>& info);
  static void SetItemMethod(const v8::FunctionCallbackInfo<v8::Value>& info);
  static void RemoveItemMethod(const v8::FunctionCallbackInfo<v8::Value>& info);
  static void ClearMethod(const v8::FunctionCallbackInfo<v8::Value>& info);
  static void KeyMethod(const v8::FunctionCallbackInfo<v8::Value>& info);
  static void LengthGetter(const v8::FunctionCallbackInfo<v8::Value>& info);

  // The items as named properties of a storage object.
  static void NamedGetter(v8::Local<v8::Name> name,
                          const v8::PropertyCallbackInfo<v8::Value>& info);
  static void NamedSetter(v8::Local<v8::Name> name,
                          v8::Local<v8::Value> value,
                          const v8::PropertyCallbackInfo<v8::Value>& info);
  static void NamedQuery(v8::Local<v8::Name> name,
                         const v8::PropertyCallbackInfo<v8::Integer>& info);
  static void NamedDeleter(v8::Local<v8::Name> name,
                           const v8::PropertyCallbackInfo<v8::Boolean>& info);
  static void NamedEnumerator(const v8::PropertyCallbackInfo<v8::Array>& info);
  static void IndexedGetter(uint32_t index,
                            const v8::PropertyCallbackInfo<v8::Value>& info);
  static void IndexedSetter(uint32_t index,
                            v8::Local<v8::Value> value,
                            const v8::PropertyCallbackInfo<v8::Value>& info);
  static void IndexedQuery(uint32_t index,
                           const v8::PropertyCallbackInfo<v8::Integer>& info);
  static void IndexedDeleter(uint32_t index,
                             const v8::PropertyCallbackInfo<v8::Boolean>& info);
  static void IndexedEnumerator(
      const v8::PropertyCallbackInfo<v8::Array>& info);

  v8::Local<v8::FunctionTemplate> StorageTemplate();
  // Whether the browser may give the document storage at all.
  bool OriginIsOpaque() const;
  bool EnsureService();
  void AwaitChange();
  void OnChange(const mojom::StorageChange& change);
  // Brings the area's copy to another document's change, except where a
  // change of the document's own is on the way (it comes after).
  static void FollowChange(Area* area, const mojom::StorageChange& change);
  // Sets `key` to `value` in the copy, or removes it for none.
  static void PutItem(Area* area,
                      const std::u16string& key,
                      const std::optional<std::u16string>& value);
  // The browser's receipt of the area's oldest pending change.
  static void TakeReceipt(Area* area, const mojom::StorageChange& receipt);
  void DispatchStorageEvent(World* world, const mojom::StorageChange& change);
  // The world's storage object of `kind`, made on first use.
  v8::Local<v8::Object> StorageObject(World* world,
                                      v8::Local<v8::Context> context,
                                      mojom::StorageKind kind);

  // The area of `kind`, read on first use; null, with a SecurityError
  // thrown, when the browser gives the document none.
  Area* OpenArea(v8::Isolate* isolate, mojom::StorageKind kind);
  // The item operations; each throws (and answers false) where the
  // standard does.
  bool SetItem(v8::Isolate* isolate,
               mojom::StorageKind kind,
               const std::u16string& key,
               const std::u16string& value);
  void RemoveItem(mojom::StorageKind kind,
                  Area* area,
                  const std::u16string& key);

  WebLocalFrame* const frame_;
  // The frame's own template, where the isolate keeps none.
  v8::Global<v8::FunctionTemplate> storage_template_;
  mojo::AssociatedRemote<mojom::DomStorage> service_;
  Area areas_[mojom::kStorageKindCount];
  std::map<int, World> worlds_;  // By world id.
  base::WeakPtrFactory<PageStorage> weak_factory_{this};
};

}  // namespace blink

#endif  // PLATFORM_BLINK_RENDERER_PAGE_STORAGE_H_
