#ifndef SRC_BRIDGE_SCRIPT_BUNDLES_H_
#define SRC_BRIDGE_SCRIPT_BUNDLES_H_

#include <v8-primitive.h>

#include <cstddef>
#include <map>
#include <string>
#include <string_view>

// The runtime's own JavaScript: nine script bundles embedded into the
// executable as one-byte texts (src/bundles/*.js), each run as a function by
// `RunBootstrapFunction`. Their ids lie outside Node's built-in ids: the
// build refuses a bundle id that Node's library also uses, so Node's own
// built-ins always keep their ids.

namespace vireo {

// The ids, in table order.
// Browser process: receives (process, require) and loads the application's
// main script.
inline constexpr std::string_view kBrowserBundleId =
    "vireo/browser/main_startup";
static_assert(kBrowserBundleId.size() == 26);
// A renderer's per-context start of Node.js.
inline constexpr std::string_view kRendererBundleId =
    "vireo/renderer/node_bootstrap";
static_assert(kRendererBundleId.size() == 29);
// A page worker's start of Node.js.
inline constexpr std::string_view kWorkerBundleId = "vireo/worker/node_start";
static_assert(kWorkerBundleId.size() == 23);
// The preload set-up of a sandboxed renderer (no Node.js).
inline constexpr std::string_view kSandboxedRendererBundleId =
    "vireo/sandboxed_renderer/bootstrap";
static_assert(kSandboxedRendererBundleId.size() == 34);
// The guest-support script of a page with guest-frame support, run in its
// main world with the guest support object.
inline constexpr std::string_view kIsolatedWorldBundleId =
    "vireo/isolated_world/bridge";
static_assert(kIsolatedWorldBundleId.size() == 27);
// A utility process's start of its Node service.
inline constexpr std::string_view kUtilityBundleId =
    "vireo/utility/node_bootstrap";
static_assert(kUtilityBundleId.size() == 28);
// Script-runtime mode's own start-up.
inline constexpr std::string_view kScriptRuntimeBundleId =
    "vireo/script_runtime/start";
static_assert(kScriptRuntimeBundleId.size() == 26);
// Module code every process shares (the registry of the runtime's modules).
inline constexpr std::string_view kCommonBundleId = "vireo/common/api_registry";
static_assert(kCommonBundleId.size() == 25);

// A service worker's preload realm: its preload set-up, without Node.js.
inline constexpr std::string_view kServiceWorkerPreloadBundleId =
    "vireo/service_worker/preload";
static_assert(kServiceWorkerPreloadBundleId.size() == 28);

inline constexpr size_t kScriptBundleCount = 9;

// One bundle: its id and an external one-byte string resource over its
// text, which V8 reads in place and never copies. It outlives every string
// made of it (the runtime's bundles are static), so V8 never deletes it, and
// several strings (one per compile) may share it.
class ScriptBundle final : public v8::String::ExternalOneByteStringResource {
 public:
  ScriptBundle(std::string_view id, std::string_view text)
      : id_(id), text_(text) {}
  ScriptBundle(const ScriptBundle&) = delete;
  ScriptBundle& operator=(const ScriptBundle&) = delete;

  std::string_view id() const { return id_; }
  std::string_view text() const { return text_; }

  // v8::String::ExternalOneByteStringResource:
  const char* data() const override { return text_.data(); }
  size_t length() const override { return text_.size(); }

 protected:
  // Static storage: nothing to free when V8 drops a string of it.
  void Dispose() override {}

 private:
  const std::string_view id_;
  const std::string_view text_;
};

// Bundle ids to bundles. Filled once on first use and never changed, so any
// thread may read it without a lock.
using ScriptBundleMap = std::map<std::string, const ScriptBundle*, std::less<>>;
const ScriptBundleMap& GetScriptBundleMap();

// The bundle under `id`, or null. Any thread.
const ScriptBundle* FindScriptBundle(std::string_view id);

#if defined(VIREO_TESTING)
// Makes `FindScriptBundle` find `text` under `id` while it lives, so that a
// test runs a bundle of its own, or one in place of a runtime bundle.
class ScopedScriptBundleForTesting {
 public:
  ScopedScriptBundleForTesting(std::string_view id, std::string_view text);
  ScopedScriptBundleForTesting(const ScopedScriptBundleForTesting&) = delete;
  ScopedScriptBundleForTesting& operator=(const ScopedScriptBundleForTesting&) =
      delete;
  // Strings of the bundle must be gone (their isolate disposed) by then.
  ~ScopedScriptBundleForTesting();

 private:
  const std::string id_;
  const std::string text_;
  ScriptBundle bundle_;
};
#endif  // defined(VIREO_TESTING)

// Adds `bundles` to a built-in loader's `sources`: an id already present
// keeps its entry (the loader's own built-ins win), every other id is added.
template <typename Map>
void MergeRuntimeBundles(const Map& bundles, Map* sources) {
  for (const auto& [id, source] : bundles) {
    sources->try_emplace(id, source);
  }
}

}  // namespace vireo

#endif  // SRC_BRIDGE_SCRIPT_BUNDLES_H_
