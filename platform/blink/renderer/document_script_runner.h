#ifndef PLATFORM_BLINK_RENDERER_DOCUMENT_SCRIPT_RUNNER_H_
#define PLATFORM_BLINK_RENDERER_DOCUMENT_SCRIPT_RUNNER_H_

#include <v8-context.h>
#include <v8-function.h>
#include <v8-local-handle.h>
#include <v8-persistent-handle.h>
#include <v8-promise.h>
#include <v8-script.h>

#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/functional/callback.h"
#include "platform/base/memory/weak_ptr.h"
#include "platform/blink/renderer/import_map.h"
#include "platform/network/url/gurl.h"

namespace network {
class SimpleURLLoader;
}

namespace blink {

class PageCodeCache;
class WebLocalFrame;
struct ScriptCodeCache;

// Runs a document's scripts as the engine runs parser-inserted ones: the
// classic scripts that block parsing first, in document order, then the
// deferred, async and module scripts, in document order; an external
// script waits for its load (through the frame's subresource factories)
// and the scripts after it wait too. An external script that loaded fires
// "load" at its element after it ran; one that did not fires "error" and
// the document goes on. Module scripts load their whole import graph
// first; `document.currentScript` is the classic script running. When the
// last script has run, `done` runs. Owned by its frame,
// for one document; deleting it drops its loads.
class DocumentScriptRunner {
 public:
  DocumentScriptRunner(WebLocalFrame* frame, base::OnceClosure done);
  DocumentScriptRunner(const DocumentScriptRunner&) = delete;
  DocumentScriptRunner& operator=(const DocumentScriptRunner&) = delete;
  ~DocumentScriptRunner();

  // Runs what runs at once; the rest follows as loads arrive. The runner
  // may be deleted inside (a script may commit a new document).
  void Start();
  // Only the scripts inserted or written from now on (an initial empty
  // document's, until `Start`).
  void WatchInserted();

  // The module `specifier` names from `referrer` (as the type its
  // `assertions` give), once its graph loaded.
  v8::MaybeLocal<v8::Module> ResolveModule(v8::Local<v8::Context> context,
                                           v8::Local<v8::String> specifier,
                                           v8::Local<v8::FixedArray> assertions,
                                           v8::Local<v8::Module> referrer);

  // `import(specifier)` from a script or module at `base`, in the main
  // world `context`: loads the graph into the module map, runs it, and
  // settles the promise with its namespace or its error.
  // `type` is the module type its options assert.
  v8::MaybeLocal<v8::Promise> ImportDynamically(v8::Local<v8::Context> context,
                                                const GURL& base,
                                                const std::string& specifier,
                                                const std::string& type);
  // `import.meta.url` of a module of this document; empty for another.
  std::string MetaUrlOfModule(v8::Local<v8::Module> module) const;

  // The URL a module at `base` names with `specifier`, through the
  // document's import map; a URL or relative reference the map does not
  // name stands for itself. Otherwise the TypeError's message.
  ImportMap::Resolution ResolveSpecifier(const GURL& base,
                                         const std::string& specifier) const;

 private:
  struct Entry {
    GURL src;  // Invalid for an inline script.
    std::string text;
    bool module = false;
    bool import_map = false;
    // An import map the document gave after a module script.
    bool late = false;
    v8::Global<v8::Object> element;  // Empty when it was not found.
    // The element's integrity and referrerpolicy attributes, and its
    // crossorigin one when it has it.
    std::string integrity;
    std::string referrer_policy;
    std::optional<std::string> cross_origin;
  };
  // How a script loads: what its body must match, the referrer policy it
  // asks for, and whether it loads in cors mode (with credentials only
  // for "use-credentials").
  struct ScriptFetchOptions {
    std::string integrity;
    std::string referrer_policy;
    std::optional<std::string> cross_origin;
  };
  using FetchCallback = base::OnceCallback<void(std::optional<std::string>)>;
  // The body with the answer's MIME type.
  using TypedFetchCallback =
      base::OnceCallback<void(std::optional<std::string>, std::string)>;

  void CollectScripts();
  void RunNext();

  // Scripts a page script inserts after the parse (see
  // tools/dom-bundle/script-elements.js): an inline classic one runs at
  // once, inside the insertion; one with a src when it loaded (in order
  // of insertion when not async); a module when its graph loaded. Each
  // holds the document's load event until it ran or failed.
  struct Inserted {
    Entry entry;
    bool ordered = false;
    // Written by the document while it parsed: the parse waits for it.
    bool blocking = false;
    bool ready = false;
    bool failed = false;
  };
  void WatchInsertedScripts();
  static void OnScriptInserted(const v8::FunctionCallbackInfo<v8::Value>& info);
  void RunInserted(v8::Local<v8::Object> element,
                   int kind,
                   v8::Local<v8::Value> src,
                   std::string text,
                   bool ordered,
                   bool blocking);
  void OnInsertedFetched(int id, std::optional<std::string> text);
  void RunReadyInserted();
  void FinishInserted(int id, bool run);
  void OnInsertedGraphLoaded(int id, std::string root, bool loaded);
  void OnClassicFetched(std::optional<std::string> text);
  // Runs the fetched classic script next in the queue, from what the
  // browser kept of its code cache when it kept any.
  void RunFetchedClassic(ScriptCodeCache cache);
  // The same for the inline script next in the queue, kept under `key`.
  void RunFetchedInline(const GURL& key, ScriptCodeCache cache);
  // Runs `text` named `name`; its code is kept under `key`.
  void RunWithCodeCache(const GURL& name,
                        const GURL& key,
                        const std::string& text,
                        const ScriptCodeCache& cache);
  void FireElementEvent(const Entry& entry, const char* type);
  // A script element's integrity, referrerpolicy and crossorigin.
  ScriptFetchOptions OptionsOf(v8::Local<v8::Object> element);
  // `entry`'s element as `document.currentScript`; null without one.
  void SetCurrentScript(const Entry* entry);
  // Loads `url` through the frame's factories; `done` gets the body of a
  // successful (2xx) answer, or none.
  // A body that does not match `options.integrity` counts as none, with a
  // console error; so does any body of another origin's load in no-cors
  // mode that has an integrity to match.
  void Fetch(const GURL& url,
             FetchCallback done,
             const ScriptFetchOptions& options = {});
  void FetchTyped(const GURL& url,
                  TypedFetchCallback done,
                  const ScriptFetchOptions& options = {});
  void OnFetched(int id,
                 TypedFetchCallback done,
                 std::string integrity,
                 std::unique_ptr<std::string> body);

  enum class GraphState { kLoading, kReady, kFailed };
  using GraphCallback = base::OnceCallback<void(bool loaded)>;

  // Merges an inline import map into the document's, unless modules
  // already started to load.
  void AddImportMap(const Entry& entry);
  void StartModuleGraph(const Entry& entry);
  // Fetches `url` as a module of `type` into the module map, once.
  void FetchModule(const GURL& url, const std::string& type);
  void OnModuleFetched(const GURL& url,
                       const std::string& type,
                       std::optional<std::string> text,
                       std::string mime_type);
  // A JSON or CSS module's evaluation: sets its default export.
  static v8::MaybeLocal<v8::Value> EvaluateSyntheticModule(
      v8::Local<v8::Context> context,
      v8::Local<v8::Module> module);
  void OnModuleCodeCacheFetched(const GURL& url,
                                const std::string& text,
                                ScriptCodeCache cache);
  // Compiles `text` as the module at `url` (from `cache` when it holds
  // code V8 takes) and fetches its imports.
  bool AddModule(const GURL& url,
                 const std::string& text,
                 const ScriptCodeCache* cache = nullptr);
  // `done` runs (later, never inside the call) once the graph under `root`
  // has loaded or any module of it failed.
  void WaitForGraph(const std::string& root, GraphCallback done);
  void CheckGraphs();
  GraphState StateOfGraph(const std::string& root) const;
  void OnScriptGraphLoaded(bool loaded);
  void OnImportGraphLoaded(int id, const std::string& root, bool loaded);
  void RunModule(v8::Local<v8::Module> module);
  // The URL a module of this document was loaded from; invalid otherwise.
  GURL UrlOfModule(v8::Local<v8::Module> module) const;

  WebLocalFrame* const frame_;  // Owns the runner.
  base::OnceClosure done_;
  // The scripts' code caches.
  std::unique_ptr<PageCodeCache> code_cache_;
  std::vector<Entry> queue_;
  size_t next_ = 0;
  int next_fetch_id_ = 1;
  std::map<int, std::unique_ptr<network::SimpleURLLoader>> fetches_;
  ImportMap import_map_;
  // Set once any module started to load: import maps after it are ignored.
  bool modules_started_ = false;
  // The document's module map, by URL.
  std::map<std::string, v8::Global<v8::Module>> modules_;
  std::set<std::string> fetching_modules_;
  std::set<std::string> failed_modules_;
  // Each module's imports, by their keys in `modules_`.
  std::map<std::string, std::vector<std::string>> module_imports_;
  // The default exports of JSON and CSS modules, by their keys.
  std::map<std::string, v8::Global<v8::Value>> synthetic_values_;
  // The error a module's text did not compile with.
  std::map<std::string, v8::Global<v8::Value>> module_errors_;
  // The graphs being waited for, by their roots.
  std::vector<std::pair<std::string, GraphCallback>> graphs_;
  // The document script whose graph loads.
  std::string graph_root_;
  // How the module scripts of the document's elements load, by URL.
  std::map<std::string, ScriptFetchOptions> module_options_;
  int next_inline_module_ = 1;
  // Inline classic scripts are kept by their place in the document.
  int next_inline_script_ = 1;
  // The promises of `import()` calls whose graphs load.
  std::map<int, v8::Global<v8::Promise::Resolver>> imports_;
  int next_import_id_ = 1;
  // The scripts inserted after the parse that have not finished, by id,
  // and the ids of the ordered ones in their order.
  std::map<int, Inserted> inserted_;
  std::vector<int> ordered_inserted_;
  int next_inserted_id_ = 1;
  int blocking_inserted_ = 0;
  bool waiting_for_written_ = false;
  // What the realm's hook calls reach this runner through; cleared when
  // the runner goes.
  v8::Global<v8::Object> inserted_cell_;
  base::WeakPtrFactory<DocumentScriptRunner> weak_factory_{this};
};

}  // namespace blink

#endif  // PLATFORM_BLINK_RENDERER_DOCUMENT_SCRIPT_RUNNER_H_
