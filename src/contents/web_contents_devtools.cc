// The developer tools of a web contents: opening, closing and the events
// its front-end host reports.

#include <v8-container.h>
#include <v8-object.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/base/strings/utf_string_conversions.h"
#include "platform/base/values.h"
#include "platform/content/public/browser/devtools_agent_host.h"
#include "platform/content/public/browser/web_contents.h"
#include "platform/gin/arguments.h"
#include "platform/gin/converter.h"
#include "src/bridge/script_dictionary.h"
#include "src/contents/web_contents_surface_names.h"
#include "src/contents/web_contents_wrapper.h"
#include "src/devtools/devtools_front_end_host.h"
#include "src/devtools/devtools_names.h"
#include "src/devtools/web_preferences_holder.h"

namespace vireo {

namespace surface = web_contents_surface_names;

// Opens, closes and targets the developer tools of one contents through `front_end_host_`.
// Opening, toggling and the first-worker inspections go through `ShowFrontEnd`, which makes this
// object the host's delegate before showing. `MakeFrontEndContents` supplies the page the tools
// run in, either one the script gave or a new one, and records it in `front_end_wrapper_` (weak)
// and `devtools_contents_` (the script object). The `HandleFrontEnd...` methods turn what the host
// reports into script events, and closing clears both records.
void WebContentsWrapper::OpenDevTools(gin::Arguments* args) {
  std::optional<ScriptDictionary> options;
  // Only a single object argument counts: two arguments keep the defaults.
  if (args->Length() == 1) {
    v8::Local<v8::Value> value = args->PeekNext();
    if (!value.IsEmpty() && value->IsObject()) {
      options.emplace(args->isolate(), value.As<v8::Object>());
    }
  }
  ShowFrontEnd(options ? &*options : nullptr);
}

// Does nothing for a `kExisting` contents, without a host, or while developer tools are disabled.
// `options` may be null, which keeps the defaults: an empty mode for a page in a window, the
// detached mode otherwise, activation on and an empty title.
void WebContentsWrapper::ShowFrontEnd(const ScriptDictionary* options) {
  DevToolsFrontEndHost* host = front_end_host_.get();
  if (kind_ == Kind::kExisting || !host || !devtools_enabled_) {
    return;
  }
  // A page in a window docks; a background page, a guest and a page shown
  // nowhere get a window of their own.
  std::string mode;
  if (kind_ == Kind::kBackgroundPage || kind_ == Kind::kGuest ||
      !owner_window_) {
    mode = devtools_names::kDetachEvent;
  }
  bool activate = true;
  std::string title;
  if (options) {
    // Read after the default is chosen, so a mode from the script wins even for a guest or a page
    // without a window.
    options->Get(surface::kDevToolsModeOption, &mode);
    options->Get(surface::kDevToolsActivateOption, &activate);
    options->Get(surface::kDevToolsTitleOption, &title);
  }
  // The delegate, dock state and title are all in place before `ShowDevTools`, so the front end
  // opens with them already set.
  host->set_delegate(this);
  host->SetDockState(mode);
  host->SetDevToolsTitle(base::UTF8ToUTF16(title));
  host->ShowDevTools(activate);
}

void WebContentsWrapper::CloseDevTools() {
  if (kind_ != Kind::kExisting && front_end_host_) {
    front_end_host_->CloseDevTools();
  }
}

bool WebContentsWrapper::IsDevToolsOpened() {
  return kind_ != Kind::kExisting && front_end_host_ &&
         front_end_host_->IsDevToolsViewShowing();
}

bool WebContentsWrapper::IsDevToolsFocused() {
  return kind_ != Kind::kExisting && front_end_host_ &&
         front_end_host_->IsDevToolsFocused();
}

void WebContentsWrapper::ToggleDevTools() {
  if (IsDevToolsOpened()) {
    CloseDevTools();
  } else {
    ShowFrontEnd(nullptr);
  }
}

// Gives an empty title both for a `kExisting` contents and when there is no host.
std::u16string WebContentsWrapper::GetDevToolsTitle() {
  if (kind_ == Kind::kExisting || !front_end_host_) {
    return std::u16string();
  }
  return front_end_host_->GetDevToolsTitle();
}

void WebContentsWrapper::SetDevToolsTitle(const std::u16string& title) {
  if (front_end_host_) {
    front_end_host_->SetDevToolsTitle(title);
  }
}

void WebContentsWrapper::InspectElement(int32_t /*x*/, int32_t /*y*/) {
  DevToolsFrontEndHost* host = front_end_host_.get();
  if (kind_ == Kind::kExisting || !host || !devtools_enabled_) {
    return;
  }
  if (!host->GetDevToolsWebContents()) {
    ShowFrontEnd(nullptr);
  }
  // The element at a point waits for the page's hit testing.
}

namespace {

// Every target of `type`, in the engine's order.
std::vector<scoped_refptr<content::DevToolsAgentHost>> TargetsOf(
    std::string_view type) {
  std::vector<scoped_refptr<content::DevToolsAgentHost>> targets;
  for (scoped_refptr<content::DevToolsAgentHost>& host :
       content::DevToolsAgentHost::GetAll()) {
    if (host->GetType() == type) {
      targets.push_back(std::move(host));
    }
  }
  return targets;
}

}  // namespace

// An id that matches no shared worker does nothing. Unlike `InspectFirstTarget`, this attaches
// without calling `ShowFrontEnd` first.
void WebContentsWrapper::InspectSharedWorkerById(const std::string& id) {
  if (kind_ == Kind::kExisting || !devtools_enabled_ || !front_end_host_) {
    return;
  }
  for (scoped_refptr<content::DevToolsAgentHost>& host :
       TargetsOf(content::DevToolsAgentHost::kTypeSharedWorker)) {
    if (host->GetId() == id) {
      front_end_host_->AttachTo(std::move(host));
      return;
    }
  }
}

v8::Local<v8::Value> WebContentsWrapper::GetAllSharedWorkers(
    v8::Isolate* isolate) {
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Array> list = v8::Array::New(isolate);
  // Script gets an empty array here rather than null, so it can iterate the result without a
  // check.
  if (kind_ == Kind::kExisting || !devtools_enabled_) {
    return list;
  }
  uint32_t index = 0;
  for (const scoped_refptr<content::DevToolsAgentHost>& host :
       TargetsOf(content::DevToolsAgentHost::kTypeSharedWorker)) {
    v8::Local<v8::Object> entry = v8::Object::New(isolate);
    if (entry
            ->CreateDataProperty(
                context, gin::StringToV8(isolate, surface::kWorkerIdKey),
                gin::StringToV8(isolate, host->GetId()))
            .FromMaybe(false) &&
        entry
            ->CreateDataProperty(
                context, gin::StringToV8(isolate, surface::kWorkerUrlKey),
                gin::StringToV8(isolate, host->GetURL().spec()))
            .FromMaybe(false)) {
      // The index moves on only for an entry that got both properties, so the array has no holes:
      // if the second of three workers fails, the other two land at 0 and 1.
      list->Set(context, index++, entry).Check();
    }
  }
  return list;
}

void WebContentsWrapper::InspectSharedWorker() {
  InspectFirstTarget(content::DevToolsAgentHost::kTypeSharedWorker);
}

void WebContentsWrapper::InspectServiceWorker() {
  InspectFirstTarget(content::DevToolsAgentHost::kTypeServiceWorker);
}

void WebContentsWrapper::InspectFirstTarget(std::string_view type) {
  if (kind_ == Kind::kExisting || !devtools_enabled_ || !front_end_host_) {
    return;
  }
  // Targets are collected before anything opens, so asking for a worker when none runs does not
  // bring up an empty front end.
  std::vector<scoped_refptr<content::DevToolsAgentHost>> targets =
      TargetsOf(type);
  if (targets.empty()) {
    return;
  }
  ShowFrontEnd(nullptr);
  // The member is tested again instead of reusing the earlier check, so a host that went away
  // while the front end was being shown is not dereferenced.
  if (front_end_host_) {
    front_end_host_->AttachTo(std::move(targets.front()));
  }
}

// Null until `MakeFrontEndContents` has stored an object, and null again once
// `HandleFrontEndClosed` has run.
v8::Local<v8::Value> WebContentsWrapper::GetDevToolsWebContents(
    v8::Isolate* isolate) {
  if (devtools_contents_.IsEmpty()) {
    return v8::Null(isolate);
  }
  return devtools_contents_.Get(isolate);
}

// Takes effect at the next `MakeFrontEndContents`. The call is ignored once this object has made a
// front end of its own, and a contents cannot serve as its own front end. Only a weak pointer is
// kept, so giving a contents here does not keep it alive.
void WebContentsWrapper::SetDevToolsWebContents(WebContentsWrapper* other) {
  if (kind_ == Kind::kExisting || !front_end_host_ || made_own_front_end_ ||
      other == this) {
    return;
  }
  given_front_end_ = other->GetWeakPtr();
}

// Returns the page the front end loads into, or null when this contents is gone or a new one
// cannot be made. A contents given by the script is used as long as it is still alive with a page;
// otherwise a fresh one is created in the same browser context as the inspected page.
content::WebContents* WebContentsWrapper::MakeFrontEndContents() {
  if (!web_contents_) {
    return nullptr;
  }
  if (WebContentsWrapper* given = given_front_end_.get();
      given && given->web_contents()) {
    front_end_wrapper_ = given_front_end_;
    // A persistent handle is set from a local one here, and the local needs a scope of its own
    // because the caller may be native code without one.
    v8::HandleScope handle_scope(isolate_);
    v8::Local<v8::Object> object =
        given->EnsureWrapper(isolate_, &kWrapperInfo);
    if (!object.IsEmpty()) {
      devtools_contents_.Reset(isolate_, object);
    }
    return given->web_contents();
  }
  std::unique_ptr<content::WebContents> contents = content::WebContents::Create(
      content::WebContents::CreateParams(web_contents_->GetBrowserContext()));
  if (!contents) {
    return nullptr;
  }
  // No options: sandboxed, without Node. The front end's only power is its
  // embedder binding.
  new WebPreferencesHolder(contents.get(), ScriptDictionary(isolate_));
  // Taken before ownership moves into `CreateForNewContents`, which leaves `contents` null.
  content::WebContents* raw = contents.get();
  v8::HandleScope handle_scope(isolate_);
  Created created =
      CreateForNewContents(isolate_, std::move(contents), Kind::kWindow);
  if (!created.second) {
    return nullptr;
  }
  made_own_front_end_ = true;
  front_end_wrapper_ = created.second->GetWeakPtr();
  // Kept alive while the front end is open, even without other holders.
  devtools_contents_.Reset(isolate_, created.first);
  return raw;
}

// Tells a front end made here from one the script gave. It is false when no front end is alive,
// including when both weak pointers have gone null.
bool WebContentsWrapper::MadeFrontEndContents() const {
  WebContentsWrapper* front_end = front_end_wrapper_.get();
  return front_end && front_end != given_front_end_.get();
}

void WebContentsWrapper::DestroyFrontEndContents(
    content::WebContents* contents) {
  WebContentsWrapper* front_end = front_end_wrapper_.get();
  // The script's contents stays: only the front end leaves it.
  if (front_end && front_end == given_front_end_.get()) {
    return;
  }
  // Destroys only the contents currently recorded as the front end; a call for some other page is
  // ignored.
  if (front_end && front_end->web_contents() == contents) {
    front_end->Destroy();
  }
}

void WebContentsWrapper::HandleFrontEndOpened() {
  v8::HandleScope handle_scope(isolate_);
  if (front_end_host_) {
    base::Value::List values;
    // The front end is told the id of the page it inspects.
    values.Append(id_);
    front_end_host_->CallClientFunction(devtools_names::kSetInspectedTabId,
                                        values);
  }
  // The front end follows the page's window's throttling.
  if (WebContentsWrapper* front_end = front_end_wrapper_.get();
      front_end && owner_window_ && !front_end->owner_window_) {
    // Skipped when the front end already has a window, so a contents the script placed elsewhere
    // stays there.
    front_end->AttachToHostWindow(owner_window_);
  }
  EmitWithArgs(surface::kDevToolsOpenedEvent, {});
}

// Both records are dropped before the event goes out, so a listener asking for the developer-tools
// contents already gets null. `given_front_end_` is kept, so the next opening uses the script's
// contents again if it is still alive.
void WebContentsWrapper::HandleFrontEndClosed() {
  devtools_contents_.Reset();
  front_end_wrapper_.reset();
  EmitWithArgs(surface::kDevToolsClosedEvent, {});
}

void WebContentsWrapper::HandleFrontEndFocused() {
  EmitWithArgs(surface::kDevToolsFocusedEvent, {});
}

void WebContentsWrapper::HandleFrontEndReloadRequested() {
  EmitWithArgs(surface::kDevToolsReloadEvent, {});
}

}  // namespace vireo
