/*
 * Wraps each embedded script text in a static `ScriptBundle` and finds bundles by id. The texts
 * are linked in as generated arrays, the bundles point into them, and `GetScriptBundleMap` indexes
 * the bundles on first use. `FindScriptBundle` is the lookup on top; in testing builds it first
 * consults a second, lock-guarded table that `ScopedScriptBundleForTesting` fills and empties.
 */
#include "src/bridge/script_bundles.h"

#include "platform/base/check.h"
#include "platform/base/no_destructor.h"

#if defined(VIREO_TESTING)
#include "platform/base/synchronization/lock.h"
#endif

// The texts, generated at build time from src/bundles/*.js.
namespace vireo::bundles {
// For `browser_main_startup` this declares `browser_main_startup_text` and
// `browser_main_startup_size`; the size is separate because an array declared without a bound has
// no `sizeof` here.
#define VIREO_DECLARE_BUNDLE_TEXT(name) \
  extern const char name##_text[];      \
  extern const size_t name##_size;
VIREO_DECLARE_BUNDLE_TEXT(browser_main_startup)
VIREO_DECLARE_BUNDLE_TEXT(renderer_node_bootstrap)
VIREO_DECLARE_BUNDLE_TEXT(worker_node_start)
VIREO_DECLARE_BUNDLE_TEXT(sandboxed_renderer_bootstrap)
VIREO_DECLARE_BUNDLE_TEXT(isolated_world_bridge)
VIREO_DECLARE_BUNDLE_TEXT(utility_node_bootstrap)
VIREO_DECLARE_BUNDLE_TEXT(script_runtime_start)
VIREO_DECLARE_BUNDLE_TEXT(common_api_registry)
VIREO_DECLARE_BUNDLE_TEXT(service_worker_preload)
#undef VIREO_DECLARE_BUNDLE_TEXT
}  // namespace vireo::bundles

namespace vireo {
namespace {

#define VIREO_BUNDLE_TEXT(name) \
  std::string_view(bundles::name##_text, bundles::name##_size)

// Not const: V8 caches the data pointer inside each resource.
ScriptBundle g_browser_bundle(kBrowserBundleId,
                              VIREO_BUNDLE_TEXT(browser_main_startup));
ScriptBundle g_renderer_bundle(kRendererBundleId,
                               VIREO_BUNDLE_TEXT(renderer_node_bootstrap));
ScriptBundle g_worker_bundle(kWorkerBundleId,
                             VIREO_BUNDLE_TEXT(worker_node_start));
ScriptBundle g_sandboxed_renderer_bundle(
    kSandboxedRendererBundleId,
    VIREO_BUNDLE_TEXT(sandboxed_renderer_bootstrap));
ScriptBundle g_isolated_world_bundle(kIsolatedWorldBundleId,
                                     VIREO_BUNDLE_TEXT(isolated_world_bridge));
ScriptBundle g_utility_bundle(kUtilityBundleId,
                              VIREO_BUNDLE_TEXT(utility_node_bootstrap));
ScriptBundle g_script_runtime_bundle(kScriptRuntimeBundleId,
                                     VIREO_BUNDLE_TEXT(script_runtime_start));
ScriptBundle g_common_bundle(kCommonBundleId,
                             VIREO_BUNDLE_TEXT(common_api_registry));
ScriptBundle g_service_worker_preload_bundle(
    kServiceWorkerPreloadBundleId,
    VIREO_BUNDLE_TEXT(service_worker_preload));

#undef VIREO_BUNDLE_TEXT

#if defined(VIREO_TESTING)
base::Lock& TestBundlesLock() {
  static base::NoDestructor<base::Lock> lock;
  return *lock;
}

// Guarded by `TestBundlesLock()`.
ScriptBundleMap& TestBundles() {
  static base::NoDestructor<ScriptBundleMap> bundles;
  return *bundles;
}
#endif  // defined(VIREO_TESTING)

}  // namespace

const ScriptBundleMap& GetScriptBundleMap() {
  // C++ runs a local static's initializer once even when threads race here, so building the map
  // needs no lock.
  static const base::NoDestructor<ScriptBundleMap> map([] {
    ScriptBundleMap bundles;
    for (const ScriptBundle* bundle :
         {&g_browser_bundle, &g_renderer_bundle, &g_worker_bundle,
          &g_sandboxed_renderer_bundle, &g_isolated_world_bundle,
          &g_utility_bundle, &g_script_runtime_bundle, &g_common_bundle,
          &g_service_worker_preload_bundle}) {
      // `emplace` keeps the first entry on a duplicate id and returns false; without the CHECK the
      // second bundle would be silently lost.
      bool added = bundles.emplace(bundle->id(), bundle).second;
      CHECK(added) << "two script bundles share the id " << bundle->id();
    }
    return bundles;
  }());
  return *map;
}

const ScriptBundle* FindScriptBundle(std::string_view id) {
#if defined(VIREO_TESTING)
  {
    base::AutoLock lock(TestBundlesLock());
    // The lock covers the lookup only: the returned pointer is good just as long as the test
    // object that registered it.
    if (auto it = TestBundles().find(id); it != TestBundles().end()) {
      return it->second;
    }
  }
#endif
  const ScriptBundleMap& bundles = GetScriptBundleMap();
  if (auto it = bundles.find(id); it != bundles.end()) {
    return it->second;
  }
  return nullptr;
}

#if defined(VIREO_TESTING)
// `bundle_` is declared last and views the `id_` and `text_` copies, so the caller's views need
// not outlive the constructor.
ScopedScriptBundleForTesting::ScopedScriptBundleForTesting(
    std::string_view id,
    std::string_view text)
    : id_(id), text_(text), bundle_(id_, text_) {
  base::AutoLock lock(TestBundlesLock());
  // Two live test bundles may not share an id, but one may reuse a runtime id, since that table is
  // separate.
  bool added = TestBundles().emplace(id_, &bundle_).second;
  CHECK(added);
}

ScopedScriptBundleForTesting::~ScopedScriptBundleForTesting() {
  // Runs before the members are destroyed, so the table is not left with a pointer to a dead
  // `bundle_`.
  base::AutoLock lock(TestBundlesLock());
  TestBundles().erase(id_);
}
#endif  // defined(VIREO_TESTING)

}  // namespace vireo
