#ifndef PLATFORM_BLINK_RENDERER_WORKER_MODULES_H_
#define PLATFORM_BLINK_RENDERER_WORKER_MODULES_H_

#include <v8-context.h>
#include <v8-isolate.h>
#include <v8-local-handle.h>
#include <v8-persistent-handle.h>
#include <v8-promise.h>
#include <v8-script.h>

#include <map>
#include <string>

#include "platform/blink/renderer/import_map.h"
#include "platform/network/url/gurl.h"

namespace blink {

class WorkerGlobalScope;

// A dedicated worker's module map: a module worker's script and the
// modules it imports, statically or with `import()` (classic workers may
// import too). Each module is loaded once, by its URL, through the worker's
// owner (see WorkerGlobalScope::LoadModuleScript); the worker waits for
// each load, as importScripts does. Specifiers resolve as a page's do
// without an import map: the page's map is not the worker's. Lives on the
// worker's thread, owned by its scope.
class WorkerModules {
 public:
  // `scope` owns this.
  explicit WorkerModules(WorkerGlobalScope* scope);
  WorkerModules(const WorkerModules&) = delete;
  WorkerModules& operator=(const WorkerModules&) = delete;
  ~WorkerModules();

  // The engine's `import()` and `import.meta` for the worker's contexts.
  static void InstallCallbacks(v8::Isolate* isolate);

  // Runs `source` as the worker's module at `url`, once its imports
  // loaded; errors are the worker's uncaught ones.
  void RunRoot(v8::Local<v8::Context> context,
               const GURL& url,
               const std::string& source);

  // `import(specifier)` from a script or module at `base`.
  v8::MaybeLocal<v8::Promise> Import(v8::Local<v8::Context> context,
                                     const GURL& base,
                                     const std::string& specifier,
                                     const std::string& type);

  // The module `specifier` names from `referrer` (as the type its
  // `assertions` give), once loaded.
  v8::MaybeLocal<v8::Module> Resolve(v8::Local<v8::Context> context,
                                     v8::Local<v8::String> specifier,
                                     v8::Local<v8::FixedArray> assertions,
                                     v8::Local<v8::Module> referrer);

  // A JSON module's evaluation: sets its default export.
  static v8::MaybeLocal<v8::Value> EvaluateJsonModule(
      v8::Local<v8::Context> context,
      v8::Local<v8::Module> module);

  // The URL a module of this map came from; invalid for another.
  GURL UrlOf(v8::Local<v8::Module> module) const;

 private:
  // Loads (once) the module at `url` as `type` and every module it
  // imports; with `source`, that is its text. Empty, with an exception
  // thrown, when any did not load or compile.
  v8::MaybeLocal<v8::Module> Load(v8::Local<v8::Context> context,
                                  const GURL& url,
                                  const std::string& type,
                                  const std::string* source);
  // Loads, instantiates and evaluates the graph under `url`: the
  // evaluation's promise, or empty with an exception thrown.
  v8::MaybeLocal<v8::Value> Evaluate(v8::Local<v8::Context> context,
                                     const GURL& url,
                                     const std::string& type,
                                     const std::string* source,
                                     v8::Local<v8::Module>* module);

  WorkerGlobalScope* const scope_;
  // No map: URLs and relative references only.
  const ImportMap no_map_;
  // By their keys (see ModuleMapKey).
  std::map<std::string, v8::Global<v8::Module>> modules_;
  // JSON modules' values, by their keys.
  std::map<std::string, v8::Global<v8::Value>> json_values_;
};

}  // namespace blink

#endif  // PLATFORM_BLINK_RENDERER_WORKER_MODULES_H_
