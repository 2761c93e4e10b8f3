#include "src/renderer/test/frame_test_renderer.h"

#include <v8-exception.h>
#include <v8-json.h>
#include <v8-primitive.h>
#include <v8-script.h>

#include <sstream>
#include <utility>
#include <vector>

#include "platform/base/functional/bind.h"
#include "platform/base/no_destructor.h"
#include "platform/blink/test/page_document_test_controls.h"
#include "platform/content/public/child/child_thread.h"
#include "platform/content/public/common/web_preferences.h"
#include "src/bridge/script_bundles.h"

namespace vireo {
namespace {

std::string TextOf(const blink::CloneableMessage& message) {
  return {message.encoded_message.begin(), message.encoded_message.end()};
}

blink::CloneableMessage TextMessage(const std::string& text) {
  blink::CloneableMessage message;
  message.owned_encoded_message.assign(text.begin(), text.end());
  message.encoded_message = message.owned_encoded_message;
  return message;
}

// Splits off the first line of `text`.
std::string TakeLine(std::string* text) {
  size_t end = text->find('\n');
  std::string line = text->substr(0, end);
  text->erase(0, end == std::string::npos ? text->size() : end + 1);
  return line;
}

// The guest-support script of test pages leaves the guest support object
// on the main world's global, where a test reads it.
constexpr char kTestGuestSupportScript[] =
    "globalThis.guestHelper = guestHelper;";

}  // namespace

FrameTestHost::FrameTestHost(CommonRendererClient* client) : client_(client) {}

FrameTestHost::~FrameTestHost() {
  // Children before their parents.
  while (!frames_.empty()) {
    Remove(frames_.rbegin()->first);
  }
}

void FrameTestHost::Start() {
  // Kept for the process's life: the isolate may hold strings of it.
  static base::NoDestructor<ScopedScriptBundleForTesting> guest_support(
      kIsolatedWorldBundleId, kTestGuestSupportScript);
  mojo::AssociatedInterfaceChannel* channel =
      content::ChildThread::Get()->channel();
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
  channel->GetAssociatedInterface(&to_main_);
  Report("started");
}

void FrameTestHost::DeliverMessage(bool /*internal*/,
                                   const std::string& channel,
                                   blink::CloneableMessage payload) {
  std::string text = TextOf(payload);
  if (channel == "frame") {
    Frame(text);
  } else if (channel == "eval") {
    Eval(text);
  } else if (channel == "remove") {
    Remove(std::stoi(text));
  } else if (channel == "crash") {
    blink::PageDocumentTestControls::Crash();
  }
}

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
      if (!name.empty() && name != "-") {
        prefs.embedder_fields.emplace_back(name, true);
      }
    }
    auto parent_frame = frames_.find(parent);
    std::unique_ptr<content::RenderFrameImpl> frame =
        content::RenderFrameImpl::Create(parent_frame == frames_.end()
                                             ? nullptr
                                             : parent_frame->second.get(),
                                         id, std::move(prefs));
    frame->set_index_in_parent(index);
    frame->set_console_callback(base::BindRepeating(
        [](FrameTestHost* self, blink::ConsoleMessageLevel,
           const std::string& message) { self->Report("console " + message); },
        base::Unretained(this)));
    parents_[id] = parent;
    found = frames_.emplace(id, std::move(frame)).first;
  }
  std::string error;
  if (!found->second->LoadDocument(GURL(url), text, &error)) {
    Report("failed " + error);
  }
}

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
  v8::HandleScope handle_scope(isolate);
  v8::Local<v8::Context> context =
      world == blink::kMainWorldId ? frame->MainWorldScriptContext()
                                   : frame->GetScriptContextFromWorldId(world);
  if (context.IsEmpty()) {
    Report("eval no context");
    return;
  }
  v8::Context::Scope context_scope(context);
  v8::TryCatch try_catch(isolate);
  v8::Local<v8::Script> script;
  v8::Local<v8::Value> value;
  if (!v8::Script::Compile(
           context, v8::String::NewFromUtf8(isolate, text.data(),
                                            v8::NewStringType::kNormal,
                                            static_cast<int>(text.size()))
                        .ToLocalChecked())
           .ToLocal(&script) ||
      !script->Run(context).ToLocal(&value)) {
    v8::String::Utf8Value thrown(isolate, try_catch.Exception());
    Report("eval threw " +
           std::string(*thrown ? *thrown : "", thrown.length()));
    return;
  }
  if (value->IsUndefined()) {
    Report("eval undefined");
    return;
  }
  v8::Local<v8::String> json;
  if (!v8::JSON::Stringify(context, value).ToLocal(&json)) {
    Report("eval unserialisable");
    return;
  }
  v8::String::Utf8Value out(isolate, json);
  Report("eval " + std::string(*out, out.length()));
}

void FrameTestHost::Remove(int id) {
  std::vector<int> children;
  for (const auto& [child, parent] : parents_) {
    if (parent == id && child != id) {
      children.push_back(child);
    }
  }
  for (int child : children) {
    Remove(child);
  }
  frames_.erase(id);
  parents_.erase(id);
}

void FrameTestHost::DeliverTransferable(
    const std::string& /*channel*/,
    blink::TransferableMessage /*payload*/) {}

void FrameTestHost::WriteHeapSnapshot(base::File /*file*/,
                                      WriteHeapSnapshotCallback callback) {
  std::move(callback).Run(false);
}

void FrameTestHost::Report(const std::string& event) {
  to_main_->SendMessage(false, "event", TextMessage(event));
}

}  // namespace vireo
