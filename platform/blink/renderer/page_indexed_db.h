#ifndef PLATFORM_BLINK_RENDERER_PAGE_INDEXED_DB_H_
#define PLATFORM_BLINK_RENDERER_PAGE_INDEXED_DB_H_

#include <v8-context.h>
#include <v8-function-callback.h>
#include <v8-object.h>
#include <v8-persistent-handle.h>

#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/functional/callback.h"
#include "platform/base/memory/weak_ptr.h"
#include "platform/blink/public/common/indexed_db/indexed_db_ipc.h"
#include "platform/blink/renderer/worker_indexed_db_service.h"
#include "platform/mojo/bindings/associated.h"

namespace blink {

class WebLocalFrame;

// The document's IndexedDB, in each of its worlds: `indexedDB` and the
// `IDB*` interfaces, made on first use by the IndexedDB bundle run in the
// world itself (over the world's own timer and DOMException as they were
// before any page script), with natives that clone values, read a database
// of the origin from the browser (the one blocking call, once per open) and
// hand it each committed transaction in order without waiting. The browser
// decides the origin, the document's for every world; a document of an
// opaque origin gets a SecurityError from `open`. Each world holds its own
// copy of the databases it opened, as another document would. Lives with
// its frame, on its thread.
class PageIndexedDB : public WorkerIndexedDBService {
 public:
  explicit PageIndexedDB(WebLocalFrame* frame);
  PageIndexedDB(const PageIndexedDB&) = delete;
  PageIndexedDB& operator=(const PageIndexedDB&) = delete;
  ~PageIndexedDB() override;

  // Puts the interfaces, made on first use, on the global of `context`,
  // a world of the frame's current document.
  void Install(v8::Local<v8::Context> context);
  // The document's contexts go, and its interface with them.
  void Reset();

  // The bundle's source and the globals its interfaces object holds, for
  // a dedicated worker's world (see WorkerIndexedDB).
  static std::string_view BundleSource();
  // A stored database as the bundle's open reads it: {version, schema,
  // records: [store, bytes, ...]}.
  // The bundle's `deserialize` native: a stored value's bytes back as a
  // value of the calling context (a worker's too).
  static void Deserialize(const v8::FunctionCallbackInfo<v8::Value>& info);
  static v8::Local<v8::Object> StoredDatabaseToV8(
      v8::Local<v8::Context> context,
      const mojom::IndexedDBStoredDatabase& database);
  static std::span<const char* const> InterfaceNames();

  // WorkerIndexedDBService: what a dedicated worker of the document
  // (`worker`, its owner's key) asks for its own world, on this thread:
  // the same calls the natives make, for the document's origin.
  bool OpenForWorker(const std::string& name,
                     mojom::IndexedDBStoredDatabase* database) override;
  std::vector<mojom::IndexedDBDatabaseInfo> ListForWorker() override;
  void CommitForWorker(uint64_t base,
                       uint64_t version,
                       const std::string& name,
                       const std::string& schema,
                       std::vector<mojom::IndexedDBWrite> writes) override;
  void RemoveForWorker(const std::string& name) override;
  void HoldForWorker(int worker,
                     const std::string& name,
                     uint64_t connections) override;
  // The document's other worlds hear the version change first.
  void UpgradeForWorker(const std::string& name,
                        uint64_t old_version,
                        uint64_t new_version,
                        base::OnceClosure done,
                        int worker) override;
  void ListenForWorker(int worker, WorkerEvents events) override;
  // The worker ended: what it held is let go.
  void DropWorker(int worker);

 private:
  // What one world holds.
  struct World {
    v8::Global<v8::Context> context;
    v8::Global<v8::Value> set_timeout;
    v8::Global<v8::Value> dom_exception;
    v8::Global<v8::Object> interfaces;
    // The bundle's listener of the browser's events.
    v8::Global<v8::Function> on_event;
    // The connections the world holds open, by database.
    std::map<std::string, uint64_t> held;
    // A dedicated worker's world: its key, and where its events go.
    int worker = 0;
    WorkerEvents worker_events;
  };
  World* WorkerWorld(int worker);

  // The world of `context`; null for a context this does not serve.
  World* WorldOf(v8::Local<v8::Context> context);
  // The IndexedDB of the frame whose world made `context`; null once the
  // frame released it.
  static PageIndexedDB* From(v8::Local<v8::Context> context);
  static void InterfaceGetter(v8::Local<v8::Name> name,
                              const v8::PropertyCallbackInfo<v8::Value>& info);
  // The bundle's interfaces object, made on first use; empty, with an
  // exception pending, when it could not be.
  v8::MaybeLocal<v8::Object> Interfaces(v8::Local<v8::Context> context);
  v8::Local<v8::Object> Natives(v8::Local<v8::Context> context);

  // Serializes `value` for storage; false, with the standard's
  // DataCloneError thrown, when it cannot be.
  static bool SerializeOrThrow(v8::Local<v8::Context> context,
                               v8::Local<v8::Value> value,
                               std::vector<uint8_t>* bytes);

  // The natives.
  static void Allowed(const v8::FunctionCallbackInfo<v8::Value>& info);
  static void Clone(const v8::FunctionCallbackInfo<v8::Value>& info);
  static void Serialize(const v8::FunctionCallbackInfo<v8::Value>& info);
  static void Open(const v8::FunctionCallbackInfo<v8::Value>& info);
  static void Commit(const v8::FunctionCallbackInfo<v8::Value>& info);
  static void Remove(const v8::FunctionCallbackInfo<v8::Value>& info);
  static void List(const v8::FunctionCallbackInfo<v8::Value>& info);
  // hold(name, connections), upgrade(name, old, new, done), events(fn).
  static void Hold(const v8::FunctionCallbackInfo<v8::Value>& info);
  static void Upgrade(const v8::FunctionCallbackInfo<v8::Value>& info);
  static void Events(const v8::FunctionCallbackInfo<v8::Value>& info);

  // Tells the browser how many connections the document's worlds hold
  // open to `name`.
  void SendHeld(const std::string& name);
  void AwaitEvent();
  // Hands an event to every world but `skip`.
  void Dispatch(mojom::IndexedDB::EventKind kind,
                const std::string& name,
                uint64_t old_version,
                uint64_t new_version,
                const World* skip);
  // A world of the page upgrades: the document's workers hear it.
  void DispatchToWorkers(const std::string& name,
                         uint64_t old_version,
                         uint64_t new_version);
  void OnEvent(mojom::IndexedDB::EventKind kind,
               const std::string& name,
               uint64_t old_version,
               uint64_t new_version);
  void OnUpgraded(v8::Global<v8::Context> context,
                  v8::Global<v8::Function> done);

  bool OriginIsOpaque() const;
  // The browser's interface; null when the frame has none.
  mojom::IndexedDB* Service();

  WebLocalFrame* const frame_;
  std::vector<std::unique_ptr<World>> worlds_;
  mojo::AssociatedRemote<mojom::IndexedDB> service_;
  bool awaiting_ = false;
  base::WeakPtrFactory<PageIndexedDB> weak_factory_{this};
};

}  // namespace blink

#endif  // PLATFORM_BLINK_RENDERER_PAGE_INDEXED_DB_H_
