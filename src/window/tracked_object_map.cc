/*
 * Maps window ids to script objects without keeping those objects alive. An entry owns a weak
 * handle whose callback parameter is the entry itself, so removal by hand first cancels the
 * callback, while a collection removes the entry from the map it points back to. The static
 * lookups use one process-wide map to get from an id, or from the id a native window carries, to
 * the live wrapper.
 */
#include "src/window/tracked_object_map.h"

#include "src/bridge/numbered_object_base.h"
#include "src/window/host_window.h"
#include "src/window/window_wrapper.h"

namespace vireo {

TrackedObjectMap::TrackedObjectMap() {
  entries_.max_load_factor(1.0f);
}

TrackedObjectMap::~TrackedObjectMap() {
  Clear();
}

// static
TrackedObjectMap* TrackedObjectMap::GetWindows() {
  static TrackedObjectMap* const windows = new TrackedObjectMap();
  return windows;
}

void TrackedObjectMap::Insert(v8::Isolate* isolate,
                              int32_t id,
                              v8::Local<v8::Object> object) {
  Erase(id);
  auto entry = std::make_unique<Entry>();
  entry->map = this;
  entry->id = id;
  entry->object.Reset(isolate, object);
  // The parameter is the heap entry, whose address stays the same when its owning pointer moves
  // into the map below.
  entry->object.SetWeak(entry.get(), &TrackedObjectMap::OnCollected,
                        v8::WeakCallbackType::kParameter);
  entries_[id] = std::move(entry);
}

void TrackedObjectMap::Erase(int32_t id) {
  auto it = entries_.find(id);
  if (it == entries_.end()) {
    return;
  }
  // Cancelled before the entry is freed, or a later collection would hand OnCollected a dangling
  // entry.
  it->second->object.ClearWeak();
  it->second->object.Reset();
  entries_.erase(it);
}

void TrackedObjectMap::Clear() {
  for (auto& [id, entry] : entries_) {
    entry->object.ClearWeak();
    entry->object.Reset();
  }
  entries_.clear();
}

std::vector<v8::Local<v8::Value>> TrackedObjectMap::GetAll(
    v8::Isolate* isolate) const {
  std::vector<v8::Local<v8::Value>> objects;
  for (const auto& [id, entry] : entries_) {
    objects.push_back(entry->object.Get(isolate));
  }
  return objects;
}

// static
WindowWrapper* TrackedObjectMap::FindById(v8::Isolate* isolate, int32_t id) {
  TrackedObjectMap* windows = GetWindows();
  auto it = windows->entries_.find(id);
  if (it == windows->entries_.end() || it->second->object.IsEmpty()) {
    return nullptr;
  }
  return WindowWrapper::FromV8(isolate, it->second->object.Get(isolate));
}

// static
v8::Local<v8::Object> TrackedObjectMap::GetWrapperFromUserData(
    v8::Isolate* isolate,
    HostWindow* window) {
  WindowWrapper* wrapper =
      FindById(isolate, NumberedObjectBase::GetIdFromUserData(window));
  return wrapper ? wrapper->CurrentWrapper() : v8::Local<v8::Object>();
}

// static
void TrackedObjectMap::OnCollected(const v8::WeakCallbackInfo<Entry>& info) {
  Entry* entry = info.GetParameter();
  // V8 requires a weak callback to reset its handle; the erase then frees `entry`, so nothing may
  // read it afterwards.
  entry->object.Reset();
  entry->map->entries_.erase(entry->id);
}

}  // namespace vireo
