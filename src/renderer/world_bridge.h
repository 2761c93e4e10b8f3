#ifndef SRC_RENDERER_WORLD_BRIDGE_H_
#define SRC_RENDERER_WORLD_BRIDGE_H_

#include <v8-context.h>
#include <v8-function-callback.h>
#include <v8-isolate.h>
#include <v8-local-handle.h>
#include <v8-object.h>
#include <v8-value.h>

#include <string>
#include <vector>

namespace blink {
class WebLocalFrame;
}

namespace gin {
class Arguments;
}

namespace content {
class RenderFrame;
}

namespace vireo {

// Where an error raised while carrying a value is thrown.
enum class CarryErrorSide {
  kThrowInSource = 0,
  kThrowInDestination = 1,
};

// The one road values take between two script contexts of a renderer
// (the page's main world and the isolated worlds of preload scripts):
// primitives as they are, functions as proxies that call back into their
// home world, promises as new promises that follow the source, errors as
// new errors, arrays and plain objects as member-by-member copies, and
// everything else as a structured clone. On the isolate's thread, inside
// the caller's handle scope.
class WorldBridge {
 public:
  // Source object -> the value already made for it in the destination
  // context, for one pass. Holds local handles: lives inside the pass's
  // handle scope. Keyed by identity hash, open addressing.
  class CopyMemo {
   public:
    CopyMemo();
    CopyMemo(const CopyMemo&) = delete;
    CopyMemo& operator=(const CopyMemo&) = delete;
    ~CopyMemo();

    void Remember(v8::Local<v8::Value> from, v8::Local<v8::Value> to);
    v8::MaybeLocal<v8::Value> Recall(v8::Local<v8::Value> from) const;

   private:
    struct Slot {
      int hash = 0;
      v8::Local<v8::Object> from;
      v8::Local<v8::Value> to;
    };
    void Grow();

    std::vector<Slot> slots_;
    size_t used_ = 0;
  };

  // The value in `destination`, or empty: then an exception is pending in
  // the error side's context (or, rarely, nothing could be made). Without
  // `memo` the call makes its own.
  static v8::MaybeLocal<v8::Value> CarryValue(
      v8::Local<v8::Context> source,
      v8::Local<v8::Context> destination,
      v8::Local<v8::Value> value,
      v8::Local<v8::Value> parent,
      bool support_dynamic_properties,
      CarryErrorSide error_side,
      CopyMemo* memo = nullptr);

  // The recursive core; `depth` is 0 at the entry point.
  static v8::MaybeLocal<v8::Value> CarryValueStep(
      v8::Isolate* source_isolate,
      v8::Local<v8::Context> source,
      v8::Isolate* destination_isolate,
      v8::Local<v8::Context> destination,
      v8::Local<v8::Value> value,
      v8::Local<v8::Value> parent,
      CopyMemo* memo,
      bool support_dynamic_properties,
      int depth,
      CarryErrorSide error_side);

  // A plain-object copy of `object` in `destination`, member by member.
  static v8::MaybeLocal<v8::Value> CreateProxyForObject(
      v8::Isolate* source_isolate,
      v8::Local<v8::Object> object,
      v8::Local<v8::Context> source,
      v8::Isolate* destination_isolate,
      v8::Local<v8::Context> destination,
      CopyMemo* memo,
      bool support_dynamic_properties,
      int depth,
      CarryErrorSide error_side);

  // The native callback of every proxy function.
  static void ProxiedFunctionCallback(
      const v8::FunctionCallbackInfo<v8::Value>& info);

  // The bridge module's functions (the script names are in
  // world_bridge_names.h), on the calling context's thread.
  // Runs a function's source text in another world of the calling frame.
  static v8::Local<v8::Value> RunFunctionInWorld(v8::Isolate* isolate,
                                                 int32_t world_id,
                                                 gin::Arguments* args);
  // Defines `key` on another world's global object, frozen unless the
  // writable-publish feature is on.
  static void PublishInWorld(v8::Isolate* isolate,
                             int32_t world_id,
                             const std::string& key,
                             v8::Local<v8::Value> value,
                             gin::Arguments* args);
  static void ReplaceMainWorldGlobal(v8::Isolate* isolate,
                                     const std::vector<std::string>& key_path,
                                     v8::Local<v8::Object> value,
                                     bool support_dynamic_properties);
  static bool RedefineMainWorldGlobal(v8::Isolate* isolate,
                                      const std::vector<std::string>& key_path,
                                      v8::Local<v8::Object> getter,
                                      v8::Local<v8::Value> setter,
                                      gin::Arguments* args);

  // The context of `world_id` for the calling context's frame, or empty.
  static v8::MaybeLocal<v8::Context> ResolveWorldContext(v8::Isolate* isolate,
                                                         int world_id);
  // Freezes `object` and what its string keys reach; `path` holds the
  // identity hashes of the objects being frozen above it.
  static bool FreezeAll(v8::Local<v8::Object> object,
                        v8::Local<v8::Context> context,
                        std::vector<int> path);

  // Values nested this deep fail to carry.
  static constexpr int kMaxDepth = 1000;

 private:
  static v8::MaybeLocal<v8::Value> CarryFunction(
      v8::Isolate* source_isolate,
      v8::Local<v8::Context> source,
      v8::Isolate* destination_isolate,
      v8::Local<v8::Context> destination,
      v8::Local<v8::Function> function,
      v8::Local<v8::Value> parent,
      CopyMemo* memo,
      bool support_dynamic_properties);
  static v8::Local<v8::Value> ForwardPromise(v8::Isolate* source_isolate,
                                             v8::Local<v8::Context> source,
                                             v8::Isolate* destination_isolate,
                                             v8::Local<v8::Context> destination,
                                             v8::Local<v8::Promise> promise,
                                             CopyMemo* memo);
};

// The render frame of `object`'s creation context, or null.
content::RenderFrame* GetRenderFrameForObject(v8::Isolate* isolate,
                                              v8::Local<v8::Object> object);

// Registers the bridge module; once per renderer process, before Node.js
// starts.
void RegisterWorldBridgeModule();

}  // namespace vireo

#endif  // SRC_RENDERER_WORLD_BRIDGE_H_
