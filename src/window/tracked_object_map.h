#ifndef SRC_WINDOW_TRACKED_OBJECT_MAP_H_
#define SRC_WINDOW_TRACKED_OBJECT_MAP_H_

#include <v8-isolate.h>
#include <v8-local-handle.h>
#include <v8-object.h>
#include <v8-persistent-handle.h>

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace vireo {

class HostWindow;
class WindowWrapper;

// Window ids to weak handles of the windows' script objects; an entry goes
// when its object is collected. One process-wide map lists every bound
// window; every window keeps one of its child windows. UI thread only.
class TrackedObjectMap {
 public:
  TrackedObjectMap();
  TrackedObjectMap(const TrackedObjectMap&) = delete;
  TrackedObjectMap& operator=(const TrackedObjectMap&) = delete;
  ~TrackedObjectMap();

  // The map of every bound window; made on first use, never freed.
  static TrackedObjectMap* GetWindows();

  // Enters `object` under `id`, replacing an earlier entry.
  void Insert(v8::Isolate* isolate, int32_t id, v8::Local<v8::Object> object);
  // Nothing for an absent id.
  void Erase(int32_t id);
  void Clear();
  // One handle per entry in the map's order; empty for a collected object.
  std::vector<v8::Local<v8::Value>> GetAll(v8::Isolate* isolate) const;

  // The live window of `id` in the process-wide map; null when none.
  static WindowWrapper* FindById(v8::Isolate* isolate, int32_t id);
  // The script object of the window whose id `window` carries; empty when
  // none.
  static v8::Local<v8::Object> GetWrapperFromUserData(v8::Isolate* isolate,
                                                      HostWindow* window);

 private:
  struct Entry {
    TrackedObjectMap* map;
    int32_t id;
    v8::Global<v8::Object> object;
  };

  static void OnCollected(const v8::WeakCallbackInfo<Entry>& info);

  std::unordered_map<int32_t, std::unique_ptr<Entry>> entries_;
};

}  // namespace vireo

#endif  // SRC_WINDOW_TRACKED_OBJECT_MAP_H_
