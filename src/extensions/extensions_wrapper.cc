/*
 * Gives script a session's extension calls and turns the registry's notices into events. Creating
 * the object registers it as a registry observer, and its destructor takes it off again. Loading
 * is asynchronous: LoadExtension hands its promise to the extension system, and
 * SettleLoadExtensionPromise settles it later without needing the wrapper. Lookups, load results
 * and events all describe an extension through ConvertExtension, which can come back empty. The
 * browser context is the one piece of state, and the registry and extension system are looked up
 * from it on each use.
 */
#include "src/extensions/extensions_wrapper.h"

#include <v8.h>

#include <utility>
#include <vector>

#include "platform/base/functional/bind.h"
#include "platform/extensions/browser/extension_system.h"
#include "platform/extensions/common/extension_set.h"
#include "platform/gin/converter.h"
#include "src/bridge/converters/basic_converters.h"
#include "src/bridge/converters/value_converters.h"
#include "src/bridge/emit_on_wrapper.h"
#include "src/bridge/emitter_template_builder.h"
#include "src/bridge/method_binding.h"
#include "src/bridge/node_helpers.h"
#include "src/bridge/pending_promise.h"
#include "src/bridge/script_dictionary.h"
#include "src/extensions/extension_names.h"

namespace vireo {

namespace {

namespace names = extension_names;

// Check ends the process if the property cannot be set, so this is meant for plain objects made by
// the caller.
void SetKey(v8::Isolate* isolate,
            v8::Local<v8::Object> object,
            std::string_view key,
            v8::Local<v8::Value> value) {
  object
      ->Set(isolate->GetCurrentContext(), gin::StringToV8(isolate, key), value)
      .Check();
}

// The text has two meanings: with no extension it is the error that rejects the promise, and with
// one it is a warning, emitted only if not empty, after which the promise still resolves.
void SettleLoadExtensionPromise(
    PendingPromise promise,
    scoped_refptr<const extensions::Extension> extension,
    std::string text) {
  v8::Isolate* isolate = promise.isolate();
  if (!extension) {
    promise.RejectWithErrorText(text);
    return;
  }
  if (!text.empty()) {
    EmitProcessWarning(isolate, text, names::kLoadWarningType);
  }
  PromiseResolutionScope scope(promise);
  v8::Local<v8::Value> description =
      ExtensionsWrapper::ConvertExtension(isolate, extension.get());
  // A failed description resolves to undefined, so the promise does not stay pending after a
  // successful load.
  if (description.IsEmpty()) {
    description = v8::Undefined(isolate);
  }
  promise.ResolverHandle()->Resolve(scope.context(), description).Check();
}

}  // namespace

// gin tells wrapped types apart by this object's address, so EnsureWrapper and the template
// builder must be given the same one.
gin::WrapperInfo ExtensionsWrapper::kWrapperInfo = {};

// static
ExtensionsWrapper::Created ExtensionsWrapper::Create(
    v8::Isolate* isolate,
    content::BrowserContext* browser_context) {
  auto* extensions = new ExtensionsWrapper(browser_context);
  v8::Local<v8::Object> wrapper =
      extensions->EnsureWrapper(isolate, &kWrapperInfo);
  if (wrapper.IsEmpty()) {
    return {};
  }
  return {wrapper, extensions};
}

// static
v8::Local<v8::Object> ExtensionsWrapper::MakeForSession(
    v8::Isolate* isolate,
    content::BrowserContext* browser_context) {
  return Create(isolate, browser_context).first;
}

// static
v8::Local<v8::Value> ExtensionsWrapper::ConvertExtension(
    v8::Isolate* isolate,
    const extensions::Extension* extension) {
  v8::EscapableHandleScope scope(isolate);
  v8::Local<v8::Object> object = v8::Object::New(isolate);
  SetKey(isolate, object, names::kIdKey,
         gin::StringToV8(isolate, extension->id()));
  SetKey(isolate, object, names::kNameKey,
         gin::StringToV8(isolate, extension->name()));
  SetKey(isolate, object, names::kVersionKey,
         gin::StringToV8(isolate, extension->version()));
  SetKey(isolate, object, names::kDescriptionKey,
         gin::StringToV8(isolate, extension->description()));
  SetKey(isolate, object, names::kPathKey,
         gin::StringToV8(isolate, extension->path().AsUTF8Unsafe()));
  SetKey(isolate, object, names::kUrlKey,
         gin::StringToV8(isolate, extension->url().spec()));
  v8::Local<v8::Value> manifest =
      ConvertBaseValueToV8(isolate, base::Value(extension->manifest().Clone()));
  // A manifest that cannot be converted gives up the whole description, so callers get an empty
  // handle and not an object that lacks its manifest.
  if (manifest.IsEmpty()) {
    return {};
  }
  SetKey(isolate, object, names::kManifestKey, manifest);
  return scope.Escape(object);
}

ExtensionsWrapper::ExtensionsWrapper(content::BrowserContext* browser_context)
    : browser_context_(browser_context) {
  if (extensions::ExtensionRegistry* registry =
          extensions::ExtensionRegistry::Get(browser_context_)) {
    registry->AddObserver(this);
  }
}

ExtensionsWrapper::~ExtensionsWrapper() {
  // The registry calls its observers through plain pointers, so leaving without RemoveObserver
  // would have it call a destroyed object.
  if (extensions::ExtensionRegistry* registry =
          extensions::ExtensionRegistry::Get(browser_context_)) {
    registry->RemoveObserver(this);
  }
  browser_context_ = nullptr;
}

gin::ObjectTemplateBuilder ExtensionsWrapper::MakeTemplateBuilder(
    v8::Isolate* isolate) {
  const MethodBindingOptions options{true, names::kTypeName};
  return MakeEmitterTemplateBuilder(isolate, &kWrapperInfo, names::kTypeName)
      .SetValue(names::kLoadExtension,
                CreateMethodTemplate(isolate, &ExtensionsWrapper::LoadExtension,
                                     options))
      .SetValue(names::kRemoveExtension,
                CreateMethodTemplate(
                    isolate, &ExtensionsWrapper::RemoveExtension, options))
      .SetValue(names::kGetExtension,
                CreateMethodTemplate(isolate, &ExtensionsWrapper::GetExtension,
                                     options))
      .SetValue(names::kGetAllExtensions,
                CreateMethodTemplate(
                    isolate, &ExtensionsWrapper::GetAllExtensions, options));
}

const char* ExtensionsWrapper::GetTypeName() {
  return names::kTypeName;
}

v8::Local<v8::Promise> ExtensionsWrapper::LoadExtension(
    v8::Isolate* isolate,
    const base::FilePath& path,
    gin::Arguments* args) {
  PendingPromise promise(isolate);
  // Taken now because the promise is moved into the load callback below, while script needs its
  // handle as the return value. The failures found here reject this promise instead of throwing.
  v8::Local<v8::Promise> result = promise.PromiseObject();
  if (!path.IsAbsolute()) {
    promise.RejectWithErrorText(names::kPathNotAbsolute);
    return result;
  }
  // An off-the-record context is treated as having no extension system, so an in-memory session
  // and a missing system are refused with the same text.
  extensions::ExtensionSystem* system =
      browser_context_->IsOffTheRecord()
          ? nullptr
          : extensions::ExtensionSystem::Get(browser_context_);
  if (!system) {
    promise.RejectWithErrorText(names::kInMemorySession);
    return result;
  }
  int flags = extensions::kFollowSymlinksAnywhere;
  v8::Local<v8::Value> options;
  ScriptDictionary dictionary = ScriptDictionary::CreateEmpty(isolate);
  // Options may be left out: a missing or unconvertible argument leaves the default flags, and
  // file access is added only when the option reads as true.
  if (args->GetNext(&options) &&
      ConvertToDictionary(isolate, options, &dictionary)) {
    bool allow_file_access = false;
    if (dictionary.Get(names::kAllowFileAccessOption, &allow_file_access) &&
        allow_file_access) {
      flags |= extensions::kAllowFileAccess;
    }
  }
  system->LoadExtension(
      path, flags,
      base::BindOnce(&SettleLoadExtensionPromise, std::move(promise)));
  return result;
}

void ExtensionsWrapper::RemoveExtension(const std::string& id) {
  if (extensions::ExtensionSystem* system =
          extensions::ExtensionSystem::Get(browser_context_)) {
    system->RemoveExtension(id);
  }
}

v8::Local<v8::Value> ExtensionsWrapper::GetExtension(v8::Isolate* isolate,
                                                     const std::string& id) {
  extensions::ExtensionRegistry* registry =
      extensions::ExtensionRegistry::Get(browser_context_);
  // kEverything looks beyond the enabled extensions. Component extensions are not filtered out
  // here, though GetAllExtensions skips them, so an id can be found that the list does not show.
  const extensions::Extension* extension =
      registry ? registry->GetExtensionById(
                     id, extensions::ExtensionRegistry::kEverything)
               : nullptr;
  if (!extension) {
    return v8::Null(isolate);
  }
  return ConvertExtension(isolate, extension);
}

v8::Local<v8::Value> ExtensionsWrapper::GetAllExtensions(v8::Isolate* isolate) {
  extensions::ExtensionRegistry* registry =
      extensions::ExtensionRegistry::Get(browser_context_);
  // Without a registry the list is empty. One extension that cannot be described makes the whole
  // answer undefined, so script does not take a shortened list for a full one.
  std::vector<v8::Local<v8::Value>> items;
  if (registry) {
    for (const auto& [id, extension] :
         registry->GenerateInstalledExtensionsSet()) {
      if (extension->is_component()) {
        continue;
      }
      v8::Local<v8::Value> item = ConvertExtension(isolate, extension.get());
      if (item.IsEmpty()) {
        return v8::Undefined(isolate);
      }
      items.push_back(item);
    }
  }
  return v8::Array::New(isolate, items.data(), items.size());
}

void ExtensionsWrapper::OnExtensionLoaded(
    content::BrowserContext* /*context*/,
    const extensions::Extension* extension) {
  EmitExtensionEvent(names::kLoadedEvent, extension);
}

// The reason is dropped, so script gets the same event for each kind of unload.
void ExtensionsWrapper::OnExtensionUnloaded(
    content::BrowserContext* /*context*/,
    const extensions::Extension* extension,
    extensions::UnloadedExtensionReason /*reason*/) {
  EmitExtensionEvent(names::kUnloadedEvent, extension);
}

void ExtensionsWrapper::OnExtensionReady(
    content::BrowserContext* /*context*/,
    const extensions::Extension* extension) {
  EmitExtensionEvent(names::kReadyEvent, extension);
}

void ExtensionsWrapper::EmitExtensionEvent(
    const char* name,
    const extensions::Extension* extension) {
  v8::Isolate* isolate = GetMainIsolate();
  // The registry calls its observers from native code, where no handle scope need be open, so the
  // handles made here get one of their own.
  v8::HandleScope handle_scope(isolate);
  v8::Local<v8::Value> description = ConvertExtension(isolate, extension);
  if (description.IsEmpty()) {
    return;
  }
  // The prevented flag changes nothing.
  (void)EmitOnWrapper(this, name, description);
}

}  // namespace vireo
