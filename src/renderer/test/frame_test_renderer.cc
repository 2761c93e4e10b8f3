/*
 * Lets a test drive frames and service workers in a renderer process through text messages.
 * DeliverMessage picks a handler by channel name; where a payload has several fields, the first
 * line holds them and the rest is a document or script. Results return as "event" messages through
 * Report, which needs the connection that Start makes, so Start comes first. Frames live in
 * frames_ by id, with their parents in parents_, and the two maps change together. Work for a
 * service worker is posted to its global scope, and the answer is posted back to the host's own
 * thread.
 */
#include "src/renderer/test/frame_test_renderer.h"

#include <v8-exception.h>
#include <v8-json.h>
#include <v8-primitive.h>
#include <v8-script.h>

#include <sstream>
#include <utility>
#include <vector>

#include "platform/base/functional/bind.h"
#include "platform/base/location.h"
#include "platform/base/no_destructor.h"
#include "platform/base/strings/utf_string_conversions.h"
#include "platform/base/task/single_thread_task_runner.h"
#include "platform/blink/public/common/loader/url_loader_factory_bundle.h"
#include "platform/blink/test/page_document_test_controls.h"
#include "platform/content/public/child/child_thread.h"
#include "platform/content/public/common/web_preferences.h"
#include "src/bridge/script_bundles.h"
#include "src/common/mojom/interface_names.h"
#include "src/renderer/preload_realm.h"
#include "src/renderer/test/suggestion_recorder.h"
#include "src/renderer/test/test_file_loader_factory.h"

namespace vireo {
namespace {

// The payload is the plain bytes of the text, not a serialised script value; TextMessage builds
// the same form.
std::string TextOf(const blink::CloneableMessage& message) {
  return {message.encoded_message.begin(), message.encoded_message.end()};
}

blink::CloneableMessage TextMessage(const std::string& text) {
  blink::CloneableMessage message;
  message.owned_encoded_message.assign(text.begin(), text.end());
  // Taken from the owned bytes, so these must be filled first.
  message.encoded_message = message.owned_encoded_message;
  return message;
}

// Splits off the first line of `text`.
std::string TakeLine(std::string* text) {
  // "a\nb" gives "a" and leaves "b". Without a newline the whole text is the line and nothing is
  // left, so absent later lines read as empty.
  size_t end = text->find('\n');
  std::string line = text->substr(0, end);
  text->erase(0, end == std::string::npos ? text->size() : end + 1);
  return line;
}

// The guest-support script of test pages leaves the guest support object
// on the main world's global, where a test reads it.
constexpr char kTestGuestSupportScript[] =
    "globalThis.guestHelper = guestHelper;";

// What `source` gives in `context`: its value as JSON, "undefined",
// "threw <text>" or "unserialisable".
std::string EvalText(v8::Isolate* isolate,
                     v8::Local<v8::Context> context,
                     const std::string& source) {
  // Examples: "1+1" gives 2, "void 0" gives undefined, and "throw 1" gives "threw 1". A string
  // comes back in JSON quotes, which keeps the text "undefined" apart from the value.
  v8::HandleScope handle_scope(isolate);
  v8::Context::Scope context_scope(context);
  v8::TryCatch try_catch(isolate);
  v8::Local<v8::Script> script;
  v8::Local<v8::Value> value;
  if (!v8::Script::Compile(
           context, v8::String::NewFromUtf8(isolate, source.data(),
                                            v8::NewStringType::kNormal,
                                            static_cast<int>(source.size()))
                        .ToLocalChecked())
           .ToLocal(&script) ||
      !script->Run(context).ToLocal(&value)) {
    // A source that does not compile ends here as well, with its syntax error as the text.
    v8::String::Utf8Value thrown(isolate, try_catch.Exception());
    return "threw " + std::string(*thrown ? *thrown : "", thrown.length());
  }
  if (value->IsUndefined()) {
    return "undefined";
  }
  v8::Local<v8::String> json;
  // An object that contains itself, for example, makes this fail.
  if (!v8::JSON::Stringify(context, value).ToLocal(&json)) {
    return "unserialisable";
  }
  v8::String::Utf8Value out(isolate, json);
  return std::string(*out, out.length());
}

}  // namespace

// Version 7 gives "vireo.test.ServiceWorker.7", so workers of different versions can be reached
// side by side on one channel.
std::string ServiceWorkerInterfaceName(int64_t version) {
  return "vireo.test.ServiceWorker." + std::to_string(version);
}

FrameTestHost::FrameTestHost(CommonRendererClient* client) : client_(client) {}

FrameTestHost::~FrameTestHost() {
  // The workers were given this host to report their console messages to, so they go while it is
  // still whole.
  service_workers_.clear();
  // Children before their parents.
  while (!frames_.empty()) {
    // Starts from the highest id, but the order is kept by Remove itself, which takes a frame's
    // children first. Each pass erases at least this id, so the loop ends.
    Remove(frames_.rbegin()->first);
  }
}

void FrameTestHost::Start() {
  // Kept for the process's life: the isolate may hold strings of it.
  static base::NoDestructor<ScopedScriptBundleForTesting> guest_support(
      kIsolatedWorldBundleId, kTestGuestSupportScript);
  mojo::AssociatedInterfaceChannel* channel =
      content::ChildThread::Get()->channel();
  // The handler holds a bare pointer, so the host must outlive its use by the channel. A new
  // connection replaces the earlier one.
  channel->AddInterface(
      kFrameTestControlName,
      base::BindRepeating(
          [](FrameTestHost* self, mojo::ScopedMessagePipeHandle pipe) {
            self->receiver_.reset();
            self->receiver_.Bind(
                mojo::PendingReceiver<mojom::MainToRendererIpc>(
                    std::move(pipe)));
          },
          base::Unretained(this)));
  // Comes before the report, which is sent over it. By the time a test sees "started", the control
  // interface is registered.
  channel->GetAssociatedInterface(&to_main_);
  Report("started");
}

void FrameTestHost::DeliverMessage(bool /*internal*/,
                                   const std::string& channel,
                                   blink::CloneableMessage payload) {
  // A channel name that matches no branch is ignored without a report.
  std::string text = TextOf(payload);
  if (channel == "frame") {
    Frame(text);
  } else if (channel == "eval") {
    Eval(text);
  } else if (channel == "remove") {
    // The payload is the bare id and must begin with a number for std::stoi.
    Remove(std::stoi(text));
  } else if (channel == "suggestion-recorder") {
    RecordSuggestions(text);
  } else if (channel == "crash") {
    blink::PageDocumentTestControls::Crash();
  } else if (channel == "sw-start") {
    StartServiceWorker(text);
  } else if (channel == "sw-stop") {
    service_workers_.erase(std::stoll(text));
  } else if (channel == "sw-eval") {
    EvalInServiceWorker(text);
  } else if (channel == "realm-template") {
    blink::PreloadRealmGlobalScope::SetGlobalTemplateAvailableForTesting(text ==
                                                                         "on");
  }
}

// The first line is "<version> <scope>", the second the script's URL, and what remains is the
// source.
void FrameTestHost::StartServiceWorker(const std::string& payload) {
  std::string text = payload;
  std::istringstream head(TakeLine(&text));
  blink::WorkerThread::Params params;
  params.kind = blink::ExecutionContextKind::kServiceWorker;
  std::string scope;
  head >> params.version_id >> scope;
  params.scope = GURL(scope);
  params.script_url = GURL(TakeLine(&text));
  params.source = text;
  // The worker asks the browser's interfaces of the test's channel.
  params.interface_provider = base::BindRepeating(
      [](const std::string& name, mojo::ScopedMessagePipeHandle pipe) {
        content::ChildThread::Get()->channel()->GetInterfaceByName(
            name, std::move(pipe));
      });
  // Read before params is moved into the worker.
  const int64_t version = params.version_id;
  auto worker = std::make_unique<blink::WorkerThread>(std::move(params), this);
  worker->Start();
  service_workers_[version] = std::move(worker);
  // The version is bound rather than the worker, so a request that comes after "sw-stop" finds no
  // entry and its pipe is closed.
  content::ChildThread::Get()->channel()->AddInterface(
      ServiceWorkerInterfaceName(version),
      base::BindRepeating(&FrameTestHost::BindServiceWorkerInterface,
                          weak_factory_.GetWeakPtr(), version));
}

void FrameTestHost::BindServiceWorkerInterface(
    int64_t version,
    mojo::ScopedMessagePipeHandle pipe) {
  auto found = service_workers_.find(version);
  if (found == service_workers_.end()) {
    return;
  }
  // Bound where the worker serves it; without a binder the end is dropped.
  found->second->PostTaskToGlobalScope(base::BindOnce(
      [](mojo::ScopedMessagePipeHandle pipe, blink::WorkerGlobalScope* scope) {
        // Runs in the worker's global scope, which is why the pipe was moved into the task.
        scope->proxy()->TryBindInterface(mojom::kMainToRendererIpcName,
                                         std::move(pipe));
      },
      std::move(pipe)));
}

// The first line is "<version> <where>", and the source follows. "realm" evaluates in the preload
// realm that belongs to the worker's context; any other word, or none, uses the worker's context
// itself.
void FrameTestHost::EvalInServiceWorker(const std::string& payload) {
  std::string text = payload;
  std::istringstream head(TakeLine(&text));
  int64_t version = 0;
  std::string where;
  head >> version >> where;
  auto found = service_workers_.find(version);
  if (found == service_workers_.end()) {
    Report("sw-eval no worker");
    return;
  }
  found->second->PostTaskToGlobalScope(base::BindOnce(
      [](scoped_refptr<base::SingleThreadTaskRunner> reply_runner,
         base::WeakPtr<FrameTestHost> host, bool in_realm, std::string source,
         blink::WorkerGlobalScope* scope) {
        v8::Local<v8::Context> context =
            in_realm ? FindPreloadRealmOf(scope->context()) : scope->context();
        // An empty context becomes an answer too, so the test gets a reply instead of waiting.
        const std::string answer =
            context.IsEmpty() ? "no realm"
                              : EvalText(scope->isolate(), context, source);
        // The weak pointer is merely carried through the worker's task; it must be tested on the
        // host's thread, where the host may have gone by then.
        reply_runner->PostTask(
            FROM_HERE,
            base::BindOnce(
                [](base::WeakPtr<FrameTestHost> host, std::string answer) {
                  if (host) {
                    host->Report("sw-eval " + answer);
                  }
                },
                host, answer));
      },
      base::SingleThreadTaskRunner::GetCurrentDefault(),
      weak_factory_.GetWeakPtr(), where == "realm", text));
}

void FrameTestHost::DidAddWorkerConsoleMessage(
    blink::ConsoleMessageLevel /*level*/,
    const std::string& message,
    int /*line*/,
    const std::string& /*source*/) {
  Report("console " + message);
}

// The first line is "<id> <parent> <index> <switches>", the second the URL, and the rest the
// document. A known id loads the new document into the existing frame, and its parent, index and
// switches are then ignored.
void FrameTestHost::Frame(const std::string& payload) {
  std::string text = payload;
  std::istringstream head(TakeLine(&text));
  int id = 0;
  int parent = 0;
  int index = 0;
  std::string switches;
  head >> id >> parent >> index >> switches;
  const std::string url = TakeLine(&text);
  auto found = frames_.find(id);
  if (found == frames_.end()) {
    content::WebPreferences prefs;
    std::istringstream names(switches);
    std::string name;
    while (std::getline(names, name, ',')) {
      // "a,b" sets the fields a and b to true; "-" stands for no switches.
      if (!name.empty() && name != "-") {
        prefs.embedder_fields.emplace_back(name, true);
      }
    }
    // An id not in frames_ makes this a frame without a parent, though parents_ still records the
    // number given.
    auto parent_frame = frames_.find(parent);
    std::unique_ptr<content::RenderFrameImpl> frame =
        content::RenderFrameImpl::Create(parent_frame == frames_.end()
                                             ? nullptr
                                             : parent_frame->second.get(),
                                         id, std::move(prefs));
    // The index, the loader factories and the console callback are set before LoadDocument, so the
    // document's own scripts and files already have them.
    frame->set_index_in_parent(index);
    // No browser hands these frames factories: their files load here.
    blink::PendingURLLoaderFactoryBundle factories;
    factories.scheme_specific_factories["file"] = CreateTestFileLoaderFactory();
    frame->GetWebFrame()->SetSubresourceLoaderFactories(
        std::make_unique<blink::URLLoaderFactoryBundle>(std::move(factories)));
    frame->set_console_callback(base::BindRepeating(
        [](FrameTestHost* self, blink::ConsoleMessageLevel,
           const std::string& message) { self->Report("console " + message); },
        base::Unretained(this)));
    // Remove finds a frame's children through this entry.
    parents_[id] = parent;
    found = frames_.emplace(id, std::move(frame)).first;
  }
  std::string error;
  // After a failure the frame stays in the map, so the same id can be loaded again.
  if (!found->second->LoadDocument(GURL(url), text, &error)) {
    Report("failed " + error);
  }
}

// The first line is "<id> <world>", and the source follows: "3 999" with the source "1+1" reports
// "eval 2" when frame 3 has that world. A missing world number reads as 0.
void FrameTestHost::Eval(const std::string& payload) {
  std::string text = payload;
  std::istringstream head(TakeLine(&text));
  int id = 0;
  int world = 0;
  head >> id >> world;
  auto found = frames_.find(id);
  if (found == frames_.end()) {
    Report("eval no frame");
    return;
  }
  blink::WebLocalFrame* frame = found->second->GetWebFrame();
  v8::Isolate* isolate = frame->isolate();
  // Needed although EvalText opens a scope of its own, because the context handle is made before
  // that call.
  v8::HandleScope handle_scope(isolate);
  v8::Local<v8::Context> context =
      world == blink::kMainWorldId ? frame->MainWorldScriptContext()
                                   : frame->GetScriptContextFromWorldId(world);
  if (context.IsEmpty()) {
    Report("eval no context");
    return;
  }
  Report("eval " + EvalText(isolate, context, text));
}

void FrameTestHost::Remove(int id) {
  // Collected first because the recursive calls erase from parents_, which would break a loop
  // still walking it.
  std::vector<int> children;
  for (const auto& [child, parent] : parents_) {
    // The second test keeps a frame listed as its own parent from recursing without end.
    if (parent == id && child != id) {
      children.push_back(child);
    }
  }
  for (int child : children) {
    Remove(child);
  }
  // An id without a frame is harmless here, but frames recorded under it as their parent have
  // already been removed above.
  frames_.erase(id);
  parents_.erase(id);
}

// The payload is an id, optionally followed by "none". With "none" the frame stops offering the
// suggestion interface; otherwise a recorder is registered, and a pick is reported as "suggestion
// <id> <value>".
void FrameTestHost::RecordSuggestions(const std::string& payload) {
  std::istringstream words(payload);
  int id = 0;
  std::string none;
  words >> id >> none;
  auto found = frames_.find(id);
  if (found == frames_.end()) {
    return;
  }
  if (none == "none") {
    found->second->GetAssociatedInterfaceRegistry()->RemoveInterface(
        mojom::SuggestionAgentIpc::Name_);
    return;
  }
  SuggestionRecorder::RegisterFor(
      found->second.get(), base::BindRepeating(
                               [](base::WeakPtr<FrameTestHost> host, int id,
                                  const std::u16string& value) {
                                 if (host) {
                                   // The id is bound with the callback, so picks of several frames
                                   // can be told apart.
                                   host->Report("suggestion " +
                                                std::to_string(id) + " " +
                                                base::UTF16ToUTF8(value));
                                 }
                               },
                               weak_factory_.GetWeakPtr(), id));
}

void FrameTestHost::DeliverTransferable(
    const std::string& /*channel*/,
    blink::TransferableMessage /*payload*/) {}

void FrameTestHost::WriteHeapSnapshot(base::File /*file*/,
                                      WriteHeapSnapshotCallback callback) {
  // Writes nothing, but still runs the callback so the caller is not left waiting.
  std::move(callback).Run(false, 0);
}

// Sent as a non-internal message on the "event" channel; the first word of the text tells the
// kinds of event apart.
void FrameTestHost::Report(const std::string& event) {
  to_main_->SendMessage(false, "event", TextMessage(event));
}

}  // namespace vireo
