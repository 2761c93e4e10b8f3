/*
 * Runs the scripts of one document: the parsed ones from a queue, and those inserted or written
 * later from a table keyed by id. RunNext works through the queue until a step has to wait for a
 * load or the code cache; that step's callback moves next_ on and calls RunNext again, and done_
 * runs once the queue is used up. Queued modules, inserted modules and dynamic imports share one
 * module map, filled by FetchModule and AddModule, while CheckGraphs tells waiters when a root's
 * imports have arrived or failed. Running a script may replace the document and delete the runner,
 * so the queue and table steps hold a weak pointer to themselves across such calls.
 */
#include "platform/blink/renderer/document_script_runner.h"

#include <v8-container.h>
#include <v8-exception.h>
#include <v8-function.h>
#include <v8-primitive.h>
#include <v8-promise.h>

#include <utility>

#include "platform/base/functional/bind.h"
#include "platform/base/location.h"
#include "platform/base/task/single_thread_task_runner.h"
#include "platform/blink/public/common/loader/url_loader_factory_bundle.h"
#include "platform/blink/public/platform/web_cache.h"
#include "platform/blink/renderer/cross_origin_reads.h"
#include "platform/blink/renderer/document_realm.h"
#include "platform/blink/renderer/dom_world.h"
#include "platform/blink/renderer/module_types.h"
#include "platform/blink/renderer/page_code_cache.h"
#include "platform/blink/renderer/page_document.h"
#include "platform/blink/renderer/page_performance_timeline.h"
#include "platform/blink/renderer/script_eval_policy.h"
#include "platform/blink/renderer/subresource_integrity.h"
#include "platform/blink/renderer/web_local_frame.h"
#include "platform/network/public/cpp/simple_url_loader.h"
#include "platform/network/url/origin.h"

namespace blink {
namespace {

// The document's script elements in document order, with what decides when
// and how each runs.
constexpr char kScriptElementsSource[] = R"((function(document) {
  return [...document.querySelectorAll('script')].map((element) => ({
    element,
    type: (element.getAttribute('type') || '').trim().toLowerCase(),
    language: (element.getAttribute('language') || '').trim().toLowerCase(),
    deferred: element.hasAttribute('src') &&
        (element.hasAttribute('defer') || element.hasAttribute('async')),
    integrity: element.getAttribute('integrity') || '',
    referrerPolicy: (element.getAttribute('referrerpolicy') || '').trim(),
    crossOrigin: element.getAttribute('crossorigin'),
  }));
}))";

// Fires `type` at a script element; a handler written as its attribute
// runs as the engine's attribute handlers do, when no property handler
// stands in its place.
constexpr char kFireEventSource[] = R"((function(element, type) {
  const name = 'on' + type;
  const text = element.getAttribute(name);
  if (text !== null && typeof element[name] !== 'function') {
    element[name] = new Function('event', text);
  }
  element.dispatchEvent(new element.ownerDocument.defaultView.Event(type));
}))";

// KindOf compares these with the type attribute after trimming and lower-casing. The empty string
// stands for an element with no type, or a blank one.
constexpr const char* kClassicTypes[] = {
    "",
    "text/javascript",
    "application/javascript",
    "application/ecmascript",
    "application/x-ecmascript",
    "application/x-javascript",
    "text/ecmascript",
    "text/javascript1.0",
    "text/javascript1.1",
    "text/javascript1.2",
    "text/javascript1.3",
    "text/javascript1.4",
    "text/javascript1.5",
    "text/jscript",
    "text/livescript",
    "text/x-ecmascript",
    "text/x-javascript",
};

// Makes an inline module's key in the module map from its document's URL.
constexpr char kInlineModuleSuffix[] = "#inline-module-";
// Makes an inline classic script's code-cache key from its document's URL.
constexpr char kInlineScriptSuffix[] = "#inline-script-";

// kNone marks an element whose type names no script, such as a block of data; CollectScripts
// leaves it out of the queue.
enum class ScriptKind { kClassic, kModule, kImportMap, kNone };

// Expects both strings trimmed and in lower case, as kScriptElementsSource delivers them. The
// match is on the whole string, so "text/javascript" is classic while "text/javascript;
// charset=utf-8" falls through to kNone.
ScriptKind KindOf(const std::string& type, const std::string& language) {
  if (type == "module") {
    return ScriptKind::kModule;
  }
  if (type == "importmap") {
    return ScriptKind::kImportMap;
  }
  if (type.empty() && !language.empty()) {
    return ScriptKind::kClassic;
  }
  for (const char* classic : kClassicTypes) {
    if (type == classic) {
      return ScriptKind::kClassic;
    }
  }
  return ScriptKind::kNone;
}

// The length is passed along, so the text needs no terminating zero. ToLocalChecked ends the
// process if V8 cannot make the string, for instance because it is too long.
v8::Local<v8::String> V8Text(v8::Isolate* isolate, std::string_view text) {
  return v8::String::NewFromUtf8(isolate, text.data(),
                                 v8::NewStringType::kNormal,
                                 static_cast<int>(text.size()))
      .ToLocalChecked();
}

// Gives an empty string when the conversion to a string throws. Undefined and null convert to the
// words "undefined" and "null", so a caller for whom absence matters tests the value first, as
// CollectScripts does with crossOrigin.
std::string TextOf(v8::Isolate* isolate, v8::Local<v8::Value> value) {
  v8::String::Utf8Value text(isolate, value);
  return *text ? std::string(*text, text.length()) : std::string();
}

// Reads a property without failing: a non-object or a getter that throws gives undefined. The
// exception of such a getter is left to the caller's TryCatch, and the handle returned belongs to
// the caller's HandleScope.
v8::Local<v8::Value> Property(v8::Local<v8::Context> context,
                              v8::Local<v8::Value> object,
                              const char* name) {
  v8::Local<v8::Value> value;
  if (!object->IsObject() ||
      !object.As<v8::Object>()
           ->Get(context, V8Text(context->GetIsolate(), name))
           .ToLocal(&value)) {
    return v8::Undefined(context->GetIsolate());
  }
  return value;
}

// V8 passes no user data to this callback, so the runner is found through the context's frame. V8
// expects an exception to be pending whenever the result is empty, hence the throw when frame or
// runner is gone.
v8::MaybeLocal<v8::Module> ResolveModuleCallback(
    v8::Local<v8::Context> context,
    v8::Local<v8::String> specifier,
    v8::Local<v8::FixedArray> import_assertions,
    v8::Local<v8::Module> referrer) {
  WebLocalFrame* frame = WebLocalFrame::FrameForContext(context);
  DocumentScriptRunner* runner = frame ? frame->script_runner() : nullptr;
  if (!runner) {
    v8::Isolate* isolate = context->GetIsolate();
    isolate->ThrowException(
        v8::Exception::TypeError(V8Text(isolate, "the document is gone")));
    return {};
  }
  return runner->ResolveModule(context, specifier, import_assertions, referrer);
}

}  // namespace

DocumentScriptRunner::DocumentScriptRunner(WebLocalFrame* frame,
                                           base::OnceClosure done)
    : frame_(frame),
      done_(std::move(done)),
      code_cache_(std::make_unique<PageCodeCache>(frame)) {}

// The page's realm can hold the sink function, and with it the cell, for longer than this runner
// lives. Clearing the pointer makes OnScriptInserted return early instead of calling into a
// deleted object.
DocumentScriptRunner::~DocumentScriptRunner() {
  if (!inserted_cell_.IsEmpty()) {
    v8::HandleScope handle_scope(frame_->isolate());
    inserted_cell_.Get(frame_->isolate())
        ->SetAlignedPointerInInternalField(0, nullptr);
  }
}

// Watches for scripts inserted later but leaves the document's own uncollected, and does not run
// done_. Use either this or Start on a runner: both make a new cell, and the destructor clears
// just the latest one.
void DocumentScriptRunner::WatchInserted() {
  ApplyDocumentEvalPolicy(frame_);
  WatchInsertedScripts();
}

void DocumentScriptRunner::Start() {
  // The head's policies are parsed before any script runs.
  ApplyDocumentEvalPolicy(frame_);
  // Watching has to begin before the queue runs, or a script that the first one inserts would go
  // unnoticed.
  WatchInsertedScripts();
  // A document sandboxed without allow-scripts runs none of its own.
  if (frame_->PageScriptsAllowed()) {
    CollectScripts();
  }
  // Called even when nothing was collected: with an empty queue it goes straight to done_, so the
  // owner hears of the end for a sandboxed document too.
  RunNext();
}

// Pairs the parser's list of scripts with the elements found in the document, by index. If the
// query fails or the two counts differ, the pairing would attach attributes to the wrong scripts,
// so elements stays empty and the entries carry just src and text, in document order.
void DocumentScriptRunner::CollectScripts() {
  PageDocument* document = frame_->document();
  v8::Isolate* isolate = frame_->isolate();
  v8::HandleScope handle_scope(isolate);
  v8::Local<v8::Context> context = document->context();
  v8::Context::Scope context_scope(context);
  v8::TryCatch try_catch(isolate);
  const std::vector<PageDocument::Script>& scripts = document->scripts();
  v8::Local<v8::Value> collect =
      frame_->RunInContext(context, kScriptElementsSource, "engine");
  v8::Local<v8::Value> argv[] = {document->document()};
  v8::Local<v8::Value> list;
  v8::Local<v8::Array> elements;
  if (!collect.IsEmpty() && collect->IsFunction() &&
      collect.As<v8::Function>()
          ->Call(context, v8::Undefined(isolate), 1, argv)
          .ToLocal(&list) &&
      list->IsArray() && list.As<v8::Array>()->Length() == scripts.size()) {
    elements = list.As<v8::Array>();
  }
  SetCurrentScript(nullptr);
  std::vector<Entry> deferred;
  bool module_seen = false;
  // Deferred scripts move behind all the others and keep their order. With A classic, B external
  // with defer, C a module and D classic, the queue becomes A, D, B, C.
  for (size_t i = 0; i < scripts.size(); ++i) {
    Entry entry;
    entry.src = scripts[i].src;
    entry.text = scripts[i].text;
    bool defer = false;
    if (!elements.IsEmpty()) {
      v8::Local<v8::Value> item;
      if (!elements->Get(context, static_cast<uint32_t>(i)).ToLocal(&item)) {
        continue;
      }
      ScriptKind kind =
          KindOf(TextOf(isolate, Property(context, item, "type")),
                 TextOf(isolate, Property(context, item, "language")));
      if (kind == ScriptKind::kNone) {
        continue;
      }
      entry.module = kind == ScriptKind::kModule;
      entry.import_map = kind == ScriptKind::kImportMap;
      // Modules are moved to the end of the queue but import maps are not, so a map written after
      // a module would be reached before it. The flag records the document order: with a module at
      // 0 and a map at 1, the map is handled first yet is late, and AddImportMap ignores it.
      entry.late = entry.import_map && module_seen;
      module_seen = module_seen || entry.module;
      // The page-side flag is set for defer or async together with src, so an inline classic
      // script with a defer attribute keeps its place.
      defer = entry.module || Property(context, item, "deferred")->IsTrue();
      entry.integrity = TextOf(isolate, Property(context, item, "integrity"));
      entry.referrer_policy =
          TextOf(isolate, Property(context, item, "referrerPolicy"));
      v8::Local<v8::Value> cross_origin =
          Property(context, item, "crossOrigin");
      // An absent attribute arrives as null and leaves cross_origin unset, whereas an empty one
      // gives an empty string. FetchTyped tells the two apart: any value, even an empty one, turns
      // on cors mode.
      if (cross_origin->IsString()) {
        entry.cross_origin = TextOf(isolate, cross_origin);
      }
      v8::Local<v8::Value> element = Property(context, item, "element");
      if (element->IsObject()) {
        entry.element.Reset(isolate, element.As<v8::Object>());
      }
    }
    (defer ? deferred : queue_).push_back(std::move(entry));
  }
  // The queue does not grow after this, so indices and references to its entries stay valid while
  // scripts run.
  for (Entry& entry : deferred) {
    queue_.push_back(std::move(entry));
  }
}

// Handles entries in a loop as long as they finish at once. Where an entry has to wait, the method
// returns with next_ still on that entry, and the callback that finishes it advances next_ and
// calls here again, so one queued script is in progress at a time.
void DocumentScriptRunner::RunNext() {
  base::WeakPtr<DocumentScriptRunner> self = weak_factory_.GetWeakPtr();
  while (true) {
    // FinishInserted lowers this count and calls RunNext again once it reaches zero and
    // waiting_for_written_ is set.
    if (blocking_inserted_ > 0) {
      // A script the document wrote loads: the parse waits for it.
      waiting_for_written_ = true;
      return;
    }
    if (next_ >= queue_.size()) {
      break;
    }
    Entry& entry = queue_[next_];
    if (entry.import_map) {
      // Advanced before the call because AddImportMap takes next_ - 1 as this entry's index.
      ++next_;
      AddImportMap(entry);
      if (!self) {
        return;
      }
      continue;
    }
    if (entry.module) {
      StartModuleGraph(entry);
      return;
    }
    if (entry.src.is_valid()) {
      Fetch(entry.src,
            base::BindOnce(&DocumentScriptRunner::OnClassicFetched,
                           weak_factory_.GetWeakPtr()),
            {entry.integrity, entry.referrer_policy, entry.cross_origin});
      return;
    }
    // Kept by the document's URL and the script's place in it; what is
    // kept holds to the text it was made of.
    const GURL key(frame_->GetDocumentUrl().GetWithoutRef().spec() +
                   kInlineScriptSuffix + std::to_string(next_inline_script_++));
    // The counter in the key has already moved on, whatever MayKeep answers, so a script's key
    // depends on its place among the inline scripts reached and not on whether earlier ones could
    // be kept.
    if (PageCodeCache::MayKeep(key, entry.text)) {
      code_cache_->Fetch(key, entry.text,
                         base::BindOnce(&DocumentScriptRunner::RunFetchedInline,
                                        weak_factory_.GetWeakPtr(), key));
      return;
    }
    ++next_;
    SetCurrentScript(&entry);
    {
      v8::HandleScope handle_scope(frame_->isolate());
      frame_->RunInContext(frame_->MainWorldScriptContext(), entry.text,
                           frame_->GetDocumentUrl().spec());
    }
    // The script may have deleted this runner; nothing of it, frame_ included, may be touched
    // before this check.
    if (!self) {
      return;
    }
    SetCurrentScript(nullptr);
  }
  // Running the closure empties it. RunInserted reads that as a sign that the queue is finished
  // and no written script has to hold it up any more.
  if (done_) {
    // May delete this runner.
    std::move(done_).Run();
  }
}

// A missing text means that the load failed or the integrity check refused it: the element gets an
// error event and the queue goes on with the next entry. An empty text is a successful load and is
// run.
void DocumentScriptRunner::OnClassicFetched(std::optional<std::string> text) {
  if (!text) {
    base::WeakPtr<DocumentScriptRunner> self = weak_factory_.GetWeakPtr();
    FireElementEvent(queue_[next_++], "error");
    if (self) {
      RunNext();
    }
    return;
  }
  // The text waits with its entry for what the browser kept of it.
  Entry& entry = queue_[next_];
  entry.text = std::move(*text);
  code_cache_->Fetch(entry.src, entry.text,
                     base::BindOnce(&DocumentScriptRunner::RunFetchedClassic,
                                    weak_factory_.GetWeakPtr()));
}

// The index is copied out since next_ moves on before the script runs. The load event follows a
// script that threw or did not compile as well, because it reports the load and not the outcome of
// the run.
void DocumentScriptRunner::RunFetchedClassic(ScriptCodeCache cache) {
  base::WeakPtr<DocumentScriptRunner> self = weak_factory_.GetWeakPtr();
  const size_t index = next_++;
  SetCurrentScript(&queue_[index]);
  RunWithCodeCache(queue_[index].src, queue_[index].src, queue_[index].text,
                   cache);
  if (!self) {
    return;
  }
  // A queued script runs once, so its text, which may be large, is released while the entry itself
  // stays for its element.
  queue_[index].text = std::string();
  SetCurrentScript(nullptr);
  FireElementEvent(queue_[index], "load");
  if (self) {
    RunNext();
  }
}

// Errors are reported under the document's URL, while the code cache uses the script's own key, as
// several inline scripts share that URL. Inline scripts get no load event.
void DocumentScriptRunner::RunFetchedInline(const GURL& key,
                                            ScriptCodeCache cache) {
  base::WeakPtr<DocumentScriptRunner> self = weak_factory_.GetWeakPtr();
  const size_t index = next_++;
  SetCurrentScript(&queue_[index]);
  RunWithCodeCache(frame_->GetDocumentUrl(), key, queue_[index].text, cache);
  if (!self) {
    return;
  }
  SetCurrentScript(nullptr);
  RunNext();
}

// Compiles with whatever code the cache delivered, runs the script and then tells the cache about
// it. The name is what V8 shows for the script in errors; the key is the cache's slot. They are
// equal for external scripts and differ for inline ones.
void DocumentScriptRunner::RunWithCodeCache(const GURL& name,
                                            const GURL& key,
                                            const std::string& text,
                                            const ScriptCodeCache& cache) {
  v8::Isolate* isolate = frame_->isolate();
  v8::HandleScope handle_scope(isolate);
  v8::Local<v8::Context> context = frame_->MainWorldScriptContext();
  if (context.IsEmpty()) {
    return;
  }
  v8::Context::Scope context_scope(context);
  v8::TryCatch try_catch(isolate);
  PageCodeCache::CompileKind kind = PageCodeCache::CompileKind::kFromSource;
  v8::Local<v8::Script> script;
  if (!PageCodeCache::Compile(context, name, text, cache, &kind)
           .ToLocal(&script)) {
    // A terminated execution is not an error of the page, and V8 gives no usable exception object
    // for it, so just ordinary exceptions are reported.
    if (try_catch.HasCaught() && !try_catch.HasTerminated()) {
      frame_->ReportException(context, try_catch.Exception());
    }
    return;
  }
  base::WeakPtr<DocumentScriptRunner> self = weak_factory_.GetWeakPtr();
  if (script->Run(context).IsEmpty() && try_catch.HasCaught() &&
      !try_catch.HasTerminated()) {
    frame_->ReportException(context, try_catch.Exception());
  }
  // A script may have committed a new document, and so deleted this.
  if (self) {
    code_cache_->DidRun(script, key, cache, kind);
  }
}

// Sets what the document shows as its running script; a null entry, or one without an element,
// sets null. The call is made in the document's own context, where the stored element handles
// belong, and a failure in it is swallowed so that it cannot stop the script.
void DocumentScriptRunner::SetCurrentScript(const Entry* entry) {
  PageDocument* document = frame_->document();
  if (!document) {
    return;
  }
  v8::Isolate* isolate = frame_->isolate();
  v8::HandleScope handle_scope(isolate);
  v8::Local<v8::Context> context = document->context();
  v8::Context::Scope context_scope(context);
  v8::TryCatch try_catch(isolate);
  v8::Local<v8::Value> argv[] = {
      document->document(), entry && !entry->element.IsEmpty()
                                ? entry->element.Get(isolate).As<v8::Value>()
                                : v8::Null(isolate).As<v8::Value>()};
  document->realm()
      ->Call("setCurrentScript", 2, argv)
      .FromMaybe(v8::Local<v8::Value>());
}

// The stored element belongs to the document's context while the page's handlers live in the main
// world, so ToWorld first finds the element's counterpart there. An entry without an element gets
// no event. An attribute that does not parse, say onload="(", makes the helper throw before it
// dispatches, and that error is reported like one of the page's own.
void DocumentScriptRunner::FireElementEvent(const Entry& entry,
                                            const char* type) {
  if (entry.element.IsEmpty()) {
    return;
  }
  v8::Isolate* isolate = frame_->isolate();
  v8::HandleScope handle_scope(isolate);
  v8::Local<v8::Context> context = frame_->MainWorldScriptContext();
  if (context.IsEmpty()) {
    return;
  }
  v8::Context::Scope context_scope(context);
  v8::Local<v8::Value> fire =
      frame_->RunInContext(context, kFireEventSource, "engine");
  if (fire.IsEmpty() || !fire->IsFunction()) {
    return;
  }
  DomWorld* world = DomWorld::From(context);
  v8::Local<v8::Value> element;
  if (!world || !world->ToWorld(entry.element.Get(isolate)).ToLocal(&element)) {
    return;
  }
  v8::TryCatch try_catch(isolate);
  v8::Local<v8::Value> argv[] = {element, V8Text(isolate, type)};
  if (fire.As<v8::Function>()
          ->Call(context, v8::Undefined(isolate), 2, argv)
          .IsEmpty() &&
      try_catch.HasCaught() && !try_catch.HasTerminated()) {
    frame_->ReportException(context, try_catch.Exception());
  }
}

// Drops the MIME type: classic scripts run whatever type the server names, while modules go
// through FetchTyped and have theirs checked.
void DocumentScriptRunner::Fetch(const GURL& url,
                                 FetchCallback done,
                                 const ScriptFetchOptions& options) {
  FetchTyped(url,
             base::BindOnce(
                 [](FetchCallback done, std::optional<std::string> body,
                    std::string /*mime_type*/) {
                   std::move(done).Run(std::move(body));
                 },
                 std::move(done)),
             options);
}

// Delivers the body or nullopt to the callback, together with the response's MIME type. The
// callback is expected after this method has returned, even when no loader exists; callers rely on
// that, as they finish their own bookkeeping after the call.
void DocumentScriptRunner::FetchTyped(const GURL& url,
                                      TypedFetchCallback done,
                                      const ScriptFetchOptions& options) {
  URLLoaderFactoryBundle* factories = frame_->subresource_loader_factories();
  network::mojom::URLLoaderFactory* factory = factories;
  if (!factory) {
    frame_->AddConsoleMessage(
        ConsoleMessageLevel::kError,
        "Failed to load resource: " + url.spec() + " (no loader serves it)", 0,
        url.spec());
    // Still later, as a load that failed would be.
    base::SingleThreadTaskRunner::GetCurrentDefault()->PostTask(
        FROM_HERE,
        base::BindOnce(std::move(done), std::nullopt, std::string()));
    return;
  }
  auto request = std::make_unique<network::ResourceRequest>();
  request->url = url;
  frame_->SetRequestReferrer(request.get(), options.referrer_policy);
  request->request_initiator =
      url::Origin::Create(frame_->GetDocumentUrl()).Serialize();
  std::string integrity = options.integrity;
  // With the attribute present, "use-credentials" sends credentials to other origins too, while ""
  // and "anonymous" send them to the same origin alone. Without it the request's mode is left at
  // its default.
  if (options.cross_origin) {
    request->mode = *RequestModeFromString("cors");
    request->credentials_mode = *CredentialsModeFromString(
        *options.cross_origin == "use-credentials" ? "include" : "same-origin");
  } else if (!integrity.empty() && url::Origin::Create(url).Serialize() !=
                                       request->request_initiator) {
    // Another origin's body is checked only when it was read in cors
    // mode: this one may not be.
    integrity = kNoDigestMatches;
  }
  request->headers.SetHeader("Accept", "*/*");
  // The engine's destination number of a script.
  request->destination = 13;
  std::unique_ptr<network::SimpleURLLoader> loader =
      network::SimpleURLLoader::Create(std::move(request), 0);
  network::SimpleURLLoader* raw = loader.get();
  const int id = next_fetch_id_++;
  // The map owns the loader while it runs, so deleting the runner cancels the load. The raw
  // pointer is needed because the unique_ptr has been moved away by the time the download starts.
  fetches_[id] = std::move(loader);
  raw->DownloadToString(
      factory, base::BindOnce(&DocumentScriptRunner::OnFetched,
                              weak_factory_.GetWeakPtr(), id, std::move(done),
                              std::move(integrity)));
}

void DocumentScriptRunner::OnFetched(int id,
                                     TypedFetchCallback done,
                                     std::string integrity,
                                     std::unique_ptr<std::string> body) {
  auto found = fetches_.find(id);
  if (found == fetches_.end()) {
    return;
  }
  // Taken out of the map into a local, which keeps the response head and final URL alive to the
  // end of this method even if the callback deletes the runner or starts further fetches.
  std::unique_ptr<network::SimpleURLLoader> loader = std::move(found->second);
  fetches_.erase(found);
  const network::mojom::URLResponseHead* head = loader->ResponseInfo();
  if (head) {
    // Reported for any load that got a response head, so a 404 shows up in the timeline as well.
    ReportResourceTiming(frame_, "script", *loader);
  }
  // A head without a status line (a file's, say) answers like a 200.
  const int code = head && head->headers && head->headers->response_code() > 0
                       ? head->headers->response_code()
                       : 200;
  // Success needs a body, no network error and a status from 200 to 299; a 204 passes, a 304 does
  // not. In the message a network error takes precedence over the status.
  if (!body || loader->NetError() != 0 || code < 200 || code > 299) {
    const GURL& url = loader->GetFinalURL();
    frame_->AddConsoleMessage(
        ConsoleMessageLevel::kError,
        "Failed to load resource: " + url.spec() +
            (loader->NetError() != 0
                 ? " (error " + std::to_string(loader->NetError()) + ")"
                 : " (status " + std::to_string(code) + ")"),
        0, url.spec());
    std::move(done).Run(std::nullopt, std::string());
    return;
  }
  // The string is either the digest list asked for or kNoDigestMatches, which FetchTyped puts in
  // its place for a body it may not check. A refused body is reported to the caller as a failed
  // load.
  if (!MatchesIntegrity(integrity, *body)) {
    frame_->AddConsoleMessage(
        ConsoleMessageLevel::kError,
        IntegrityErrorMessage(loader->GetFinalURL().spec(), *body), 0,
        loader->GetFinalURL().spec());
    std::move(done).Run(std::nullopt, std::string());
    return;
  }
  // Recorded under the URL after redirects, and just for bodies that passed the checks above.
  WebCache::Record(WebCache::Kind::kScript, loader->GetFinalURL().spec(),
                   body->size(), 0);
  std::move(done).Run(std::move(*body), head ? head->mime_type : std::string());
}

// Reached from RunNext and, for inline maps alone, from RunInserted. The branch for a map with a
// src therefore belongs to the queue, where next_ has just moved past the entry; the posted task
// takes its index from that.
void DocumentScriptRunner::AddImportMap(const Entry& entry) {
  if (entry.src.is_valid()) {
    // Import maps come inline only.
    base::SingleThreadTaskRunner::GetCurrentDefault()->PostTask(
        FROM_HERE,
        base::BindOnce(
            [](base::WeakPtr<DocumentScriptRunner> runner, size_t index) {
              if (runner) {
                runner->FireElementEvent(runner->queue_[index], "error");
              }
            },
            weak_factory_.GetWeakPtr(), next_ - 1));
    return;
  }
  const std::string source = frame_->GetDocumentUrl().spec();
  // A map added once modules have started could make a specifier resolve differently when
  // AddModule loads it and when ResolveModule links it, so the link would miss the module that was
  // loaded.
  if (modules_started_ || entry.late) {
    frame_->AddConsoleMessage(
        ConsoleMessageLevel::kWarning,
        "An import map is added after module script load was triggered: it "
        "is ignored.",
        0, source);
    return;
  }
  // Relative addresses in the map are resolved against the document's base URL. Warnings go to the
  // console and do not count as failure; a non-empty error_name does, and is reported as a script
  // error.
  const ImportMap::ParseResult result =
      import_map_.Add(entry.text, frame_->document()->base_url());
  for (const std::string& warning : result.warnings) {
    frame_->AddConsoleMessage(ConsoleMessageLevel::kWarning, warning, 0,
                              source);
  }
  if (result.error_name.empty()) {
    return;
  }
  v8::Isolate* isolate = frame_->isolate();
  v8::HandleScope handle_scope(isolate);
  v8::Local<v8::Context> context = frame_->MainWorldScriptContext();
  if (context.IsEmpty()) {
    return;
  }
  v8::Context::Scope context_scope(context);
  v8::Local<v8::String> message = V8Text(isolate, result.error_message);
  frame_->ReportException(context, result.error_name == "SyntaxError"
                                       ? v8::Exception::SyntaxError(message)
                                       : v8::Exception::TypeError(message));
}

// Puts the entry's root module on its way and waits for its whole graph. One graph_root_ is enough
// because RunNext stops at a module until OnScriptGraphLoaded has dealt with it.
void DocumentScriptRunner::StartModuleGraph(const Entry& entry) {
  modules_started_ = true;
  if (entry.src.is_valid()) {
    graph_root_ = entry.src.spec();
    // Module scripts load in cors mode; the root's element says how.
    module_options_[entry.src.spec()] = {
        entry.integrity, entry.referrer_policy,
        entry.cross_origin.value_or("anonymous")};
    FetchModule(entry.src, kJavaScriptModuleType);
  } else {
    // An inline module is a module of its own, resolving against the
    // document's base URL.
    GURL url = frame_->document()->base_url();
    // With a base URL ending in /app/ and the counter at 2, the key ends in /app/#inline-module-2.
    // ResolveSpecifier and MetaUrlOfModule cut the suffix off again.
    graph_root_ = url.spec() + kInlineModuleSuffix +
                  std::to_string(next_inline_module_++);
    // Loading until what the browser kept of its code is here; kept by its
    // key in the module map.
    const GURL key(graph_root_);
    fetching_modules_.insert(graph_root_);
    code_cache_->Fetch(
        key, entry.text,
        base::BindOnce(&DocumentScriptRunner::OnModuleCodeCacheFetched,
                       weak_factory_.GetWeakPtr(), key, entry.text));
  }
  // The answer comes in a later task even if the whole graph is already in the module map, for
  // instance because another element used the same module.
  WaitForGraph(graph_root_,
               base::BindOnce(&DocumentScriptRunner::OnScriptGraphLoaded,
                              weak_factory_.GetWeakPtr()));
}

// Loads a module at most once per key: one that is present, under way or failed is left alone.
// This also ends import cycles, since a module that leads back to one already known starts nothing
// new. A failed module is not tried again.
void DocumentScriptRunner::FetchModule(const GURL& url,
                                       const std::string& type) {
  const std::string key = ModuleMapKey(url, type);
  if (failed_modules_.count(key) || modules_.count(key) ||
      fetching_modules_.count(key)) {
    return;
  }
  fetching_modules_.insert(key);
  // Options are stored for the modules that script elements name with src. One reached by an
  // import alone starts from the defaults.
  ScriptFetchOptions options = module_options_.count(url.spec())
                                   ? module_options_[url.spec()]
                                   : ScriptFetchOptions();
  // A module its element gives no integrity takes the import maps'.
  if (options.integrity.empty()) {
    options.integrity = import_map_.IntegrityFor(url);
  }
  FetchTyped(url,
             base::BindOnce(&DocumentScriptRunner::OnModuleFetched,
                            weak_factory_.GetWeakPtr(), url, type),
             options);
}

// Ends in one of three ways: the module is marked failed, a JSON or CSS module is put in the map
// at once, or JavaScript source goes on to the code cache and stays in fetching_modules_ until
// that answers.
void DocumentScriptRunner::OnModuleFetched(const GURL& url,
                                           const std::string& type,
                                           std::optional<std::string> text,
                                           std::string mime_type) {
  const std::string key = ModuleMapKey(url, type);
  const std::string refused =
      text ? CheckModuleMimeType(url, type, mime_type) : std::string();
  if (!refused.empty()) {
    frame_->AddConsoleMessage(ConsoleMessageLevel::kError, refused, 0,
                              url.spec());
  }
  if (!text || !refused.empty()) {
    fetching_modules_.erase(key);
    failed_modules_.insert(key);
    // CheckGraphs may run scripts and so delete this runner; here and in OnModuleCodeCacheFetched
    // it comes after all changes to the map and nothing follows it.
    CheckGraphs();
    return;
  }
  if (type != kJavaScriptModuleType) {
    // A JSON or CSS module: its value now, its module around it.
    fetching_modules_.erase(key);
    v8::Isolate* isolate = frame_->isolate();
    v8::HandleScope handle_scope(isolate);
    v8::Local<v8::Context> context = frame_->MainWorldScriptContext();
    v8::Local<v8::Value> value;
    bool made = false;
    if (!context.IsEmpty()) {
      v8::Context::Scope context_scope(context);
      v8::TryCatch try_catch(isolate);
      std::vector<v8::Local<v8::String>> exports = {V8Text(isolate, "default")};
      v8::Local<v8::Module> module;
      if (SyntheticModuleValue(context, type, *text).ToLocal(&value)) {
        // V8 calls EvaluateSyntheticModule when the module is evaluated. That method finds the
        // value again under the same key, so synthetic_values_ and modules_ have to be filled
        // together.
        module = v8::Module::CreateSyntheticModule(
            isolate, V8Text(isolate, url.spec()), exports,
            &DocumentScriptRunner::EvaluateSyntheticModule);
        synthetic_values_[key].Reset(isolate, value);
        modules_[key].Reset(isolate, module);
        // The subscript alone creates an empty import list: such a module depends on nothing.
        module_imports_[key];
        made = true;
      } else if (try_catch.HasCaught() && !try_catch.HasTerminated()) {
        // Kept so that a dynamic import of this module can be rejected with the original error.
        module_errors_[key].Reset(isolate, try_catch.Exception());
        frame_->ReportException(context, try_catch.Exception());
      }
    }
    // A missing context ends here too. Without the failed mark StateOfGraph would see the module
    // as loading for good, and its waiters would not be called.
    if (!made) {
      failed_modules_.insert(key);
    }
    CheckGraphs();
    return;
  }
  // Still fetching until what the browser kept of its code is here.
  const std::string& source = *text;
  code_cache_->Fetch(
      url, source,
      base::BindOnce(&DocumentScriptRunner::OnModuleCodeCacheFetched,
                     weak_factory_.GetWeakPtr(), url, source));
}

// Used for fetched and inline JavaScript modules alike. An inline module's root key has passed
// through a GURL on its way here, so its spelling must survive that unchanged for the lookups by
// root to succeed.
void DocumentScriptRunner::OnModuleCodeCacheFetched(const GURL& url,
                                                    const std::string& text,
                                                    ScriptCodeCache cache) {
  // FetchModule entered the key as ModuleMapKey gives it, while here and in AddModule the bare URL
  // is used: for JavaScript modules the two must be the same string.
  fetching_modules_.erase(url.spec());
  if (!AddModule(url, text, &cache)) {
    failed_modules_.insert(url.spec());
  }
  CheckGraphs();
}

// Compiles one module, puts it in the map and starts loading what it imports; each of those comes
// back through here in turn if it is JavaScript. When an import is bad the module is already in
// the map, but false makes the caller mark it failed, and StateOfGraph looks at that mark first.
bool DocumentScriptRunner::AddModule(const GURL& url,
                                     const std::string& text,
                                     const ScriptCodeCache* cache) {
  v8::Isolate* isolate = frame_->isolate();
  v8::HandleScope handle_scope(isolate);
  v8::Local<v8::Context> context = frame_->MainWorldScriptContext();
  if (context.IsEmpty()) {
    return false;
  }
  v8::Context::Scope context_scope(context);
  v8::TryCatch try_catch(isolate);
  v8::ScriptOrigin origin(isolate, V8Text(isolate, url.spec()), 0, 0, false, -1,
                          v8::Local<v8::Value>(), false, false,
                          /*is_module=*/true);
  const ScriptCodeCache none;
  PageCodeCache::CompileKind kind = PageCodeCache::CompileKind::kFromSource;
  v8::Local<v8::Module> module;
  if (!PageCodeCache::CompileModule(isolate, origin, V8Text(isolate, text),
                                    cache ? *cache : none, &kind)
           .ToLocal(&module)) {
    if (try_catch.HasCaught() && !try_catch.HasTerminated()) {
      module_errors_[url.spec()].Reset(isolate, try_catch.Exception());
      frame_->ReportException(context, try_catch.Exception());
    }
    return false;
  }
  if (cache) {
    code_cache_->DidCompileModule(module, url, *cache, kind);
  }
  // Stored before the imports are walked: the key has already left fetching_modules_, so a module
  // that imports itself would otherwise be fetched a second time.
  modules_[url.spec()].Reset(isolate, module);
  std::vector<std::string>& imports = module_imports_[url.spec()];
  v8::Local<v8::FixedArray> requests = module->GetModuleRequests();
  for (int i = 0; i < requests->Length(); ++i) {
    v8::Local<v8::ModuleRequest> request =
        requests->Get(context, i).As<v8::ModuleRequest>();
    std::string specifier = TextOf(isolate, request->GetSpecifier());
    const ImportMap::Resolution resolution = ResolveSpecifier(url, specifier);
    const GURL& target = resolution.url;
    // V8 lists the assertions of a static import as key, value and source offset, three entries
    // apiece, which is why positions are expected here.
    const std::string type = AssertedModuleType(
        context, request->GetImportAssertions(), /*with_positions=*/true);
    // One import that cannot be resolved, or that asks for an unknown type, fails the whole module
    // before any of its code runs.
    if (!target.is_valid() || !IsKnownModuleType(type)) {
      v8::Local<v8::Value> error = v8::Exception::TypeError(
          V8Text(isolate, target.is_valid()
                              ? "\"" + type + "\" is not a valid module type."
                              : resolution.error));
      module_errors_[url.spec()].Reset(isolate, error);
      frame_->ReportException(context, error);
      return false;
    }
    // A module imported twice appears twice in the list; the walk in StateOfGraph skips repeats.
    imports.push_back(ModuleMapKey(target, type));
    FetchModule(target, type);
  }
  return true;
}

// Registers a callback for the moment the graph under root is complete or has failed. The check is
// posted so that a graph already complete does not call back from inside this call. Several
// waiters may name the same root and are answered separately.
void DocumentScriptRunner::WaitForGraph(const std::string& root,
                                        GraphCallback done) {
  graphs_.emplace_back(root, std::move(done));
  base::SingleThreadTaskRunner::GetCurrentDefault()->PostTask(
      FROM_HERE, base::BindOnce(&DocumentScriptRunner::CheckGraphs,
                                weak_factory_.GetWeakPtr()));
}

// Works in two passes: settled graphs are first taken out of graphs_, then their callbacks run. A
// callback may run script that adds graphs or deletes the runner, either of which would upset the
// iteration if it happened during the first pass.
void DocumentScriptRunner::CheckGraphs() {
  std::vector<std::pair<GraphCallback, bool>> finished;
  for (auto graph = graphs_.begin(); graph != graphs_.end();) {
    const GraphState state = StateOfGraph(graph->first);
    if (state == GraphState::kLoading) {
      ++graph;
      continue;
    }
    finished.emplace_back(std::move(graph->second),
                          state == GraphState::kReady);
    graph = graphs_.erase(graph);
  }
  base::WeakPtr<DocumentScriptRunner> self = weak_factory_.GetWeakPtr();
  for (auto& [done, loaded] : finished) {
    if (!self) {
      return;
    }
    // May delete this runner (a script may commit a new document).
    std::move(done).Run(loaded);
  }
}

// Walks the imports from root, with seen ending cycles. A failure outweighs loading: if a imports
// b, which has failed, and c, which is not here yet, c is looked at first and sets loading, then b
// returns kFailed, so the waiter need not wait for c.
DocumentScriptRunner::GraphState DocumentScriptRunner::StateOfGraph(
    const std::string& root) const {
  bool loading = false;
  std::set<std::string> seen;
  std::vector<std::string> next = {root};
  while (!next.empty()) {
    std::string key = std::move(next.back());
    next.pop_back();
    if (!seen.insert(key).second) {
      continue;
    }
    if (failed_modules_.count(key)) {
      return GraphState::kFailed;
    }
    // A key neither failed nor in the map counts as loading. Something must be under way for it,
    // or the graph stays unsettled; AddModule keeps to this by calling FetchModule for each key it
    // lists.
    if (!modules_.count(key)) {
      loading = true;
      continue;
    }
    auto imports = module_imports_.find(key);
    if (imports != module_imports_.end()) {
      next.insert(next.end(), imports->second.begin(), imports->second.end());
    }
  }
  return loading ? GraphState::kLoading : GraphState::kReady;
}

// Finishes the queue entry that StartModuleGraph left in place, then moves the queue on. The error
// event tells of a graph that failed to load or parse; an error thrown while the module runs is
// reported by RunModule instead.
void DocumentScriptRunner::OnScriptGraphLoaded(bool loaded) {
  base::WeakPtr<DocumentScriptRunner> self = weak_factory_.GetWeakPtr();
  const size_t index = next_++;
  auto root = modules_.find(graph_root_);
  if (!loaded || root == modules_.end()) {
    FireElementEvent(queue_[index], "error");
  } else {
    {
      v8::HandleScope handle_scope(frame_->isolate());
      RunModule(root->second.Get(frame_->isolate()));
    }
    // An external module gets its load event even if its code threw; an inline one gets none.
    if (self && queue_[index].src.is_valid()) {
      FireElementEvent(queue_[index], "load");
    }
  }
  if (self) {
    RunNext();
  }
}

// Returns a promise at once and settles it in OnImportGraphLoaded. A bad specifier or type rejects
// the promise rather than throwing, and the result is empty just when no promise could be made.
// The caller's context must be entered, as V8 does when it asks for an import.
v8::MaybeLocal<v8::Promise> DocumentScriptRunner::ImportDynamically(
    v8::Local<v8::Context> context,
    const GURL& base,
    const std::string& specifier,
    const std::string& type) {
  v8::Isolate* isolate = frame_->isolate();
  v8::EscapableHandleScope handle_scope(isolate);
  v8::Local<v8::Promise::Resolver> resolver;
  if (!v8::Promise::Resolver::New(context).ToLocal(&resolver)) {
    return {};
  }
  // Set before the specifier is resolved, so even an import that fails shuts out later import
  // maps.
  modules_started_ = true;
  const ImportMap::Resolution resolution = ResolveSpecifier(base, specifier);
  const GURL& target = resolution.url;
  if (!target.is_valid()) {
    (void)resolver
        ->Reject(context,
                 v8::Exception::TypeError(V8Text(isolate, resolution.error)))
        .IsNothing();
    return handle_scope.Escape(resolver->GetPromise());
  }
  if (!IsKnownModuleType(type)) {
    (void)resolver
        ->Reject(context,
                 v8::Exception::TypeError(V8Text(
                     isolate, "\"" + type + "\" is not a valid module type.")))
        .IsNothing();
    return handle_scope.Escape(resolver->GetPromise());
  }
  const int id = next_import_id_++;
  // A local handle ends with this call, so the resolver is kept in a table and the callback
  // carries its id.
  imports_[id].Reset(isolate, resolver);
  FetchModule(target, type);
  const std::string key = ModuleMapKey(target, type);
  WaitForGraph(key, base::BindOnce(&DocumentScriptRunner::OnImportGraphLoaded,
                                   weak_factory_.GetWeakPtr(), id, key));
  return handle_scope.Escape(resolver->GetPromise());
}

// Runs the imported module, if it has not run yet, and settles the promise made by
// ImportDynamically.
void DocumentScriptRunner::OnImportGraphLoaded(int id,
                                               const std::string& root,
                                               bool loaded) {
  auto found = imports_.find(id);
  if (found == imports_.end()) {
    return;
  }
  v8::Isolate* isolate = frame_->isolate();
  v8::HandleScope handle_scope(isolate);
  v8::Local<v8::Promise::Resolver> resolver = found->second.Get(isolate);
  // Removed before any module code runs, as that code may import again and change the table. The
  // local handle keeps the resolver alive for the rest of this method.
  imports_.erase(found);
  v8::Local<v8::Context> context = frame_->MainWorldScriptContext();
  if (context.IsEmpty()) {
    return;
  }
  v8::Context::Scope context_scope(context);
  auto module_entry = modules_.find(root);
  // The reason is the error stored for the root itself, such as a syntax error in it, if there is
  // one; otherwise a TypeError naming the root's key.
  if (!loaded || module_entry == modules_.end()) {
    auto error = module_errors_.find(root);
    v8::Local<v8::Value> reason =
        error != module_errors_.end()
            ? error->second.Get(isolate)
            : v8::Exception::TypeError(V8Text(
                  isolate,
                  "Failed to fetch dynamically imported module: " + root));
    (void)resolver->Reject(context, reason).IsNothing();
    return;
  }
  v8::Local<v8::Module> module = module_entry->second.Get(isolate);
  v8::TryCatch try_catch(isolate);
  v8::Local<v8::Value> evaluated;
  // A module that an earlier script or import has already linked is not linked again, and
  // evaluating it once more does not run its body a second time.
  if ((module->GetStatus() == v8::Module::kUninstantiated &&
       !module->InstantiateModule(context, &ResolveModuleCallback)
            .FromMaybe(false)) ||
      !module->Evaluate(context).ToLocal(&evaluated)) {
    if (try_catch.HasCaught() && !try_catch.HasTerminated()) {
      (void)resolver->Reject(context, try_catch.Exception()).IsNothing();
    }
    return;
  }
  if (module->GetStatus() == v8::Module::kErrored) {
    (void)resolver->Reject(context, module->GetException()).IsNothing();
    return;
  }
  // The namespace once the module's evaluation (top-level awaits
  // included) settled; its rejection rejects the import.
  v8::Local<v8::Function> to_namespace;
  v8::Local<v8::Promise> settled;
  // The callback is a plain function and cannot capture anything, so the namespace travels as its
  // data. With no rejection handler given to Then, a rejected evaluation passes through to the
  // import. If the chain cannot be built, the import resolves with the namespace at once.
  if (!evaluated->IsPromise() ||
      !v8::Function::New(
           context,
           [](const v8::FunctionCallbackInfo<v8::Value>& info) {
             info.GetReturnValue().Set(info.Data());
           },
           module->GetModuleNamespace())
           .ToLocal(&to_namespace) ||
      !evaluated.As<v8::Promise>()
           ->Then(context, to_namespace)
           .ToLocal(&settled)) {
    (void)resolver->Resolve(context, module->GetModuleNamespace()).IsNothing();
    return;
  }
  (void)resolver->Resolve(context, settled).IsNothing();
}

// Links and evaluates a module whose graph has been loaded; linking calls ResolveModule for the
// imports and loads nothing itself. The caller has to hold a HandleScope, as this method opens
// none.
void DocumentScriptRunner::RunModule(v8::Local<v8::Module> module) {
  v8::Isolate* isolate = frame_->isolate();
  v8::Local<v8::Context> context = frame_->MainWorldScriptContext();
  if (context.IsEmpty()) {
    return;
  }
  v8::Context::Scope context_scope(context);
  v8::TryCatch try_catch(isolate);
  v8::Local<v8::Value> result;
  // Two elements can name the same module, or an import may have run it before; linking is for the
  // first use.
  if (module->GetStatus() == v8::Module::kUninstantiated &&
      !module->InstantiateModule(context, &ResolveModuleCallback)
           .FromMaybe(false)) {
    if (try_catch.HasCaught() && !try_catch.HasTerminated()) {
      frame_->ReportException(context, try_catch.Exception());
    }
    return;
  }
  if (!module->Evaluate(context).ToLocal(&result)) {
    if (try_catch.HasCaught() && !try_catch.HasTerminated()) {
      frame_->ReportException(context, try_catch.Exception());
    }
    return;
  }
  // An error thrown before the first top-level await shows up as a promise that is already
  // rejected. A module still waiting at such an await is pending here and passes without a report.
  if (result->IsPromise() &&
      result.As<v8::Promise>()->State() == v8::Promise::kRejected) {
    frame_->ReportException(context, result.As<v8::Promise>()->Result());
  }
}

// Answers V8 during linking from the map alone. It has to arrive at the key AddModule stored, so
// base, specifier, type and import map must give the same result as they did then.
v8::MaybeLocal<v8::Module> DocumentScriptRunner::ResolveModule(
    v8::Local<v8::Context> context,
    v8::Local<v8::String> specifier,
    v8::Local<v8::FixedArray> assertions,
    v8::Local<v8::Module> referrer) {
  v8::Isolate* isolate = frame_->isolate();
  const std::string text = TextOf(isolate, specifier);
  const GURL target = ResolveSpecifier(UrlOfModule(referrer), text).url;
  const std::string type =
      AssertedModuleType(context, assertions, /*with_positions=*/true);
  auto found = target.is_valid() ? modules_.find(ModuleMapKey(target, type))
                                 : modules_.end();
  if (found == modules_.end()) {
    isolate->ThrowException(v8::Exception::TypeError(V8Text(
        isolate, "Failed to resolve module specifier \"" + text + "\"")));
    return {};
  }
  return found->second.Get(isolate);
}

// static
v8::MaybeLocal<v8::Value> DocumentScriptRunner::EvaluateSyntheticModule(
    v8::Local<v8::Context> context,
    v8::Local<v8::Module> module) {
  // V8 hands over just the context and the module. The runner comes from the context's frame, and
  // the value is found by comparing the module with those in the map to learn its key.
  v8::Isolate* isolate = context->GetIsolate();
  WebLocalFrame* frame = WebLocalFrame::FrameForContext(context);
  DocumentScriptRunner* runner = frame ? frame->script_runner() : nullptr;
  if (runner) {
    for (const auto& [key, record] : runner->modules_) {
      auto value = runner->synthetic_values_.find(key);
      if (record.Get(isolate) == module &&
          value != runner->synthetic_values_.end()) {
        if (module
                ->SetSyntheticModuleExport(isolate, V8Text(isolate, "default"),
                                           value->second.Get(isolate))
                .IsNothing()) {
          return {};
        }
        // V8 expects the evaluation of a synthetic module to return a promise; as there is nothing
        // to wait for, it is already resolved.
        v8::Local<v8::Promise::Resolver> resolver;
        if (!v8::Promise::Resolver::New(context).ToLocal(&resolver) ||
            resolver->Resolve(context, v8::Undefined(isolate)).IsNothing()) {
          return {};
        }
        return resolver->GetPromise();
      }
    }
  }
  isolate->ThrowException(v8::Exception::TypeError(
      V8Text(isolate, "The module's document is gone")));
  return {};
}

// Gives the URL a module sees as its own, or an empty string if the module is not in the map. A
// key ending in /app/#inline-module-2 becomes the URL ending in /app/.
std::string DocumentScriptRunner::MetaUrlOfModule(
    v8::Local<v8::Module> module) const {
  GURL url = UrlOfModule(module);
  if (!url.is_valid()) {
    return std::string();
  }
  // An inline module's URL is its document's base URL.
  std::string spec = url.spec();
  const size_t inline_at = spec.rfind(kInlineModuleSuffix);
  if (inline_at != std::string::npos) {
    spec.resize(inline_at);
  }
  return spec;
}

// Loading, linking and dynamic imports all resolve through here, which keeps their answers in
// agreement.
ImportMap::Resolution DocumentScriptRunner::ResolveSpecifier(
    const GURL& base,
    const std::string& specifier) const {
  // An inline module resolves against its document's base URL.
  const size_t inline_at = base.spec().rfind(kInlineModuleSuffix);
  if (inline_at != std::string::npos) {
    return import_map_.Resolve(specifier,
                               GURL(base.spec().substr(0, inline_at)));
  }
  return import_map_.Resolve(specifier, base);
}

// Searches the whole map for the module, since V8 gives back just a handle. A module that is not
// there gives an empty, invalid URL.
GURL DocumentScriptRunner::UrlOfModule(v8::Local<v8::Module> module) const {
  v8::Isolate* isolate = frame_->isolate();
  for (const auto& [url, record] : modules_) {
    if (record.Get(isolate) == module) {
      return GURL(url);
    }
  }
  return GURL();
}

}  // namespace blink

namespace blink {

void DocumentScriptRunner::WatchInsertedScripts() {
  PageDocument* document = frame_->document();
  if (!document) {
    return;
  }
  v8::Isolate* isolate = frame_->isolate();
  v8::HandleScope handle_scope(isolate);
  v8::Local<v8::Context> context = document->context();
  v8::Context::Scope context_scope(context);
  v8::TryCatch try_catch(isolate);
  v8::Local<v8::ObjectTemplate> cell_template =
      v8::ObjectTemplate::New(isolate);
  // The one internal field holds the pointer to this runner. The sink gets the cell as its data
  // instead of the bare pointer, so the destructor can clear it in one place.
  cell_template->SetInternalFieldCount(1);
  v8::Local<v8::Object> cell;
  v8::Local<v8::Function> sink;
  if (!cell_template->NewInstance(context).ToLocal(&cell) ||
      !v8::Function::New(context, &DocumentScriptRunner::OnScriptInserted, cell)
           .ToLocal(&sink)) {
    return;
  }
  cell->SetAlignedPointerInInternalField(0, this);
  // Kept for the destructor, which has to reach the cell again to clear it.
  inserted_cell_.Reset(isolate, cell);
  v8::Local<v8::Value> argv[] = {document->document(), sink};
  document->realm()
      ->Call("watchScripts", 2, argv)
      .FromMaybe(v8::Local<v8::Value>());
}

// static
void DocumentScriptRunner::OnScriptInserted(
    const v8::FunctionCallbackInfo<v8::Value>& info) {
  // The arguments are the element, the kind number, the src or a non-string when there is none,
  // the text, whether order matters and, optionally, whether the document wrote the script. Calls
  // that do not fit, or that come after the runner is gone, are ignored.
  auto* runner = static_cast<DocumentScriptRunner*>(
      info.Data().As<v8::Object>()->GetAlignedPointerFromInternalField(0));
  if (!runner || info.Length() < 5 || !info[0]->IsObject() ||
      !info[1]->IsInt32()) {
    return;
  }
  runner->RunInserted(info[0].As<v8::Object>(),
                      info[1].As<v8::Int32>()->Value(), info[2],
                      TextOf(info.GetIsolate(), info[3]), info[4]->IsTrue(),
                      info.Length() > 5 && info[5]->IsTrue());
}

// Inline classic scripts and inline import maps are dealt with on the spot. Everything else gets
// an id in inserted_ and ends in FinishInserted, which fires the event and lets the document's
// load event go on.
void DocumentScriptRunner::RunInserted(v8::Local<v8::Object> element,
                                       int kind,
                                       v8::Local<v8::Value> src,
                                       std::string text,
                                       bool ordered,
                                       bool blocking) {
  PageDocument* document = frame_->document();
  if (!document || !frame_->PageScriptsAllowed()) {
    return;
  }
  v8::Isolate* isolate = frame_->isolate();
  Entry entry;
  entry.element.Reset(isolate, element);
  // The page side counts 0 as classic, 1 as a module and 2 as an import map.
  entry.module = kind == 1;
  entry.import_map = kind == 2;
  // Stays true for an empty src, which is how that case is told from an element without the
  // attribute.
  const bool external = src->IsString();
  if (external) {
    // An empty src is an error, not the document's own URL.
    const std::string reference = TextOf(isolate, src);
    if (!reference.empty()) {
      entry.src = ResolvePageUrl(document->base_url(), reference);
    }
  }
  // The exception keeps written scripts in order: if the document writes an external script and
  // then an inline one, the count is 1 when the second arrives, and it waits in the table. Nothing
  // of the runner is used after the run, as the script may have deleted it.
  if (!external && kind == 0 && !(blocking && blocking_inserted_ > 0)) {
    // Inside the insertion: the page's script goes on after it.
    v8::HandleScope handle_scope(isolate);
    frame_->RunInContext(frame_->MainWorldScriptContext(), text,
                         frame_->GetDocumentUrl().spec());
    return;
  }
  if (entry.import_map && !external) {
    entry.text = std::move(text);
    AddImportMap(entry);
    return;
  }
  const int id = next_inserted_id_++;
  // Balanced by ResumeLoadEvent in FinishInserted, so each path from here on must lead there or
  // the load event would be held back.
  document->DelayLoadEvent();
  Inserted& inserted = inserted_[id];
  inserted.ordered = ordered;
  // A written script holds up the queue just while the queue is unfinished, that is, while done_
  // has not been run.
  inserted.blocking = blocking && static_cast<bool>(done_);
  if (inserted.blocking) {
    ++blocking_inserted_;
  }
  if (ordered) {
    ordered_inserted_.push_back(id);
  }
  if (external && (!entry.src.is_valid() || entry.import_map)) {
    // An empty or bad src, or an import map asked to load: an error,
    // later.
    inserted.entry = std::move(entry);
    // Ready and failed together make RunReadyInserted fire the error event without running
    // anything. The task is posted so that the inserting code can finish first, and an error
    // handler it attaches after the insertion is still in time.
    inserted.ready = true;
    inserted.failed = true;
    base::SingleThreadTaskRunner::GetCurrentDefault()->PostTask(
        FROM_HERE, base::BindOnce(&DocumentScriptRunner::RunReadyInserted,
                                  weak_factory_.GetWeakPtr()));
    return;
  }
  if (entry.module) {
    modules_started_ = true;
    std::string root;
    if (external) {
      root = entry.src.spec();
      ScriptFetchOptions options = OptionsOf(element);
      // Module scripts load in cors mode, so a missing attribute counts as "anonymous", as it does
      // in StartModuleGraph.
      if (!options.cross_origin) {
        options.cross_origin = "anonymous";
      }
      module_options_[root] = std::move(options);
      FetchModule(entry.src, kJavaScriptModuleType);
    } else {
      // Shares its counter with StartModuleGraph, so parsed and inserted inline modules cannot end
      // up with the same key.
      root = document->base_url().spec() + kInlineModuleSuffix +
             std::to_string(next_inline_module_++);
      const GURL key(root);
      fetching_modules_.insert(root);
      code_cache_->Fetch(
          key, text,
          base::BindOnce(&DocumentScriptRunner::OnModuleCodeCacheFetched,
                         weak_factory_.GetWeakPtr(), key, text));
    }
    inserted.entry = std::move(entry);
    WaitForGraph(root,
                 base::BindOnce(&DocumentScriptRunner::OnInsertedGraphLoaded,
                                weak_factory_.GetWeakPtr(), id, root));
    return;
  }
  if (!external) {
    // Written after a script the document wrote that still loads: it
    // runs after that one.
    entry.text = std::move(text);
    inserted.entry = std::move(entry);
    // Nothing is scheduled for it here; RunReadyInserted picks it up when it next runs, for
    // example when the script ahead of it arrives.
    inserted.ready = true;
    return;
  }
  // Copied out because the entry is moved into the table before the fetch needs the URL.
  const GURL url = entry.src;
  inserted.entry = std::move(entry);
  Fetch(url,
        base::BindOnce(&DocumentScriptRunner::OnInsertedFetched,
                       weak_factory_.GetWeakPtr(), id),
        OptionsOf(element));
}

// Reads the fetch attributes by calling the element's getAttribute in the document's context.
// Without a document, or if that method is missing, the defaults are returned.
DocumentScriptRunner::ScriptFetchOptions DocumentScriptRunner::OptionsOf(
    v8::Local<v8::Object> element) {
  ScriptFetchOptions options;
  PageDocument* document = frame_->document();
  if (!document) {
    return options;
  }
  v8::Isolate* isolate = frame_->isolate();
  v8::HandleScope handle_scope(isolate);
  v8::Local<v8::Context> context = document->context();
  v8::Context::Scope context_scope(context);
  v8::TryCatch try_catch(isolate);
  v8::Local<v8::Value> get;
  if (!element->Get(context, V8Text(isolate, "getAttribute")).ToLocal(&get) ||
      !get->IsFunction()) {
    return options;
  }
  // An absent attribute comes back as null and gives nullopt, as does a call that throws; an empty
  // attribute gives an empty string. The difference matters for crossorigin, where an empty value
  // already asks for cors.
  auto attribute = [&](const char* name) -> std::optional<std::string> {
    v8::Local<v8::Value> argv[] = {V8Text(isolate, name)};
    v8::Local<v8::Value> value;
    if (!get.As<v8::Function>()
             ->Call(context, element, 1, argv)
             .ToLocal(&value) ||
        !value->IsString()) {
      return std::nullopt;
    }
    return TextOf(isolate, value);
  };
  options.integrity = attribute("integrity").value_or(std::string());
  options.referrer_policy = attribute("referrerpolicy").value_or(std::string());
  options.cross_origin = attribute("crossorigin");
  return options;
}

// Records the outcome and leaves it to RunReadyInserted whether the script's turn has come: an
// ordered script that arrives early stays in the table until those before it are done.
void DocumentScriptRunner::OnInsertedFetched(int id,
                                             std::optional<std::string> text) {
  auto found = inserted_.find(id);
  if (found == inserted_.end()) {
    return;
  }
  found->second.ready = true;
  found->second.failed = !text;
  if (text) {
    found->second.entry.text = std::move(*text);
  }
  RunReadyInserted();
}

// The ids are gathered before any script runs, because running one removes it from the tables and
// may insert others.
void DocumentScriptRunner::RunReadyInserted() {
  base::WeakPtr<DocumentScriptRunner> self = weak_factory_.GetWeakPtr();
  // The async ones that are ready, then the ordered ones up to the first
  // still loading.
  std::vector<int> ready;
  for (const auto& [id, inserted] : inserted_) {
    // A module that loaded is run by OnInsertedGraphLoaded and skipped here; one marked failed at
    // insertion has no graph to wait for and is finished here.
    if (!inserted.ordered && inserted.ready &&
        (!inserted.entry.module || inserted.failed)) {
      ready.push_back(id);
    }
  }
  // With ids 3, 5 and 7 in order and 5 still loading, 3 is taken and the loop stops, so 7 waits
  // although it is ready.
  for (int id : ordered_inserted_) {
    auto found = inserted_.find(id);
    if (found == inserted_.end() || !found->second.ready) {
      break;
    }
    ready.push_back(id);
  }
  for (int id : ready) {
    if (!self) {
      return;
    }
    // Looked up again because a script run earlier in this loop may have led to this one being
    // finished already.
    auto found = inserted_.find(id);
    if (found != inserted_.end()) {
      FinishInserted(id, !found->second.failed);
    }
  }
}

// Runs a classic script if asked to, fires the element's event and undoes what RunInserted set up.
// The entry leaves both tables first, so a nested call triggered by the script cannot run it
// twice.
void DocumentScriptRunner::FinishInserted(int id, bool run) {
  auto found = inserted_.find(id);
  if (found == inserted_.end()) {
    return;
  }
  base::WeakPtr<DocumentScriptRunner> self = weak_factory_.GetWeakPtr();
  Inserted inserted = std::move(found->second);
  inserted_.erase(found);
  std::erase(ordered_inserted_, id);
  // A module has already been run by OnInsertedGraphLoaded, so just its event and the counts
  // remain.
  if (run && !inserted.entry.module) {
    SetCurrentScript(&inserted.entry);
    {
      v8::HandleScope handle_scope(frame_->isolate());
      frame_->RunInContext(frame_->MainWorldScriptContext(),
                           inserted.entry.text, inserted.entry.src.spec());
    }
    if (!self) {
      return;
    }
    SetCurrentScript(nullptr);
  }
  // The load event is for scripts with a src; the error event goes to inline ones as well, such as
  // an inline module whose import failed.
  if (inserted.entry.src.is_valid() || !run) {
    FireElementEvent(inserted.entry, run ? "load" : "error");
  }
  if (self && frame_->document()) {
    frame_->document()->ResumeLoadEvent();
  }
  // With two written scripts loading, the count goes from 2 to 1 without effect and from 1 to 0 at
  // the second, which restarts the queue if it had stopped for them. The flag is cleared before
  // RunNext, which may set it again.
  if (self && inserted.blocking && --blocking_inserted_ == 0 &&
      waiting_for_written_) {
    waiting_for_written_ = false;
    RunNext();
  }
}

// Runs the module as soon as its own graph is complete, then lets FinishInserted do the rest. A
// module that loaded but threw while running still counts as loaded and gets the load event.
void DocumentScriptRunner::OnInsertedGraphLoaded(int id,
                                                 std::string root,
                                                 bool loaded) {
  auto found = inserted_.find(id);
  if (found == inserted_.end()) {
    return;
  }
  auto module = modules_.find(root);
  if (loaded && module != modules_.end()) {
    base::WeakPtr<DocumentScriptRunner> self = weak_factory_.GetWeakPtr();
    {
      v8::HandleScope handle_scope(frame_->isolate());
      RunModule(module->second.Get(frame_->isolate()));
    }
    // If the module's code deleted the runner, its tables are gone too and there is nothing left
    // to finish.
    if (!self) {
      return;
    }
  }
  FinishInserted(id, loaded && module != modules_.end());
}

}  // namespace blink
