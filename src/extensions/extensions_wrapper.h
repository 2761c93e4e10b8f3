#ifndef SRC_EXTENSIONS_EXTENSIONS_WRAPPER_H_
#define SRC_EXTENSIONS_EXTENSIONS_WRAPPER_H_

#include <v8-isolate.h>
#include <v8-local-handle.h>
#include <v8-object.h>
#include <v8-promise.h>

#include <string>
#include <utility>

#include "platform/base/files/file_path.h"
#include "platform/base/memory/raw_ptr.h"
#include "platform/content/public/browser/browser_context.h"
#include "platform/extensions/browser/extension_registry.h"
#include "platform/gin/arguments.h"
#include "platform/gin/wrapper_info.h"
#include "src/bridge/wrapped_object_base.h"

namespace vireo {

// A session's extensions object: loads unpacked extensions into the
// session's persistent context, removes them, finds them, and emits the
// registry's loaded, unloaded and ready notices. UI thread.
class ExtensionsWrapper : public WrappedObjectBase,
                          public extensions::ExtensionRegistryObserver {
 public:
  static gin::WrapperInfo kWrapperInfo;

  using Created = std::pair<v8::Local<v8::Object>, ExtensionsWrapper*>;

  // Both members empty when no wrapper could be made.
  static Created Create(v8::Isolate* isolate,
                        content::BrowserContext* browser_context);
  // The maker the session object calls.
  static v8::Local<v8::Object> MakeForSession(
      v8::Isolate* isolate,
      content::BrowserContext* browser_context);

  // The description object of `extension`; empty when V8 cannot make it.
  static v8::Local<v8::Value> ConvertExtension(
      v8::Isolate* isolate,
      const extensions::Extension* extension);

  ExtensionsWrapper(const ExtensionsWrapper&) = delete;
  ExtensionsWrapper& operator=(const ExtensionsWrapper&) = delete;

  // WrappedObjectBase:
  gin::ObjectTemplateBuilder MakeTemplateBuilder(v8::Isolate* isolate) override;
  const char* GetTypeName() override;

  // extensions::ExtensionRegistryObserver:
  void OnExtensionLoaded(content::BrowserContext* context,
                         const extensions::Extension* extension) override;
  void OnExtensionUnloaded(content::BrowserContext* context,
                           const extensions::Extension* extension,
                           extensions::UnloadedExtensionReason reason) override;
  void OnExtensionReady(content::BrowserContext* context,
                        const extensions::Extension* extension) override;

 private:
  explicit ExtensionsWrapper(content::BrowserContext* browser_context);
  ~ExtensionsWrapper() override;

  v8::Local<v8::Promise> LoadExtension(v8::Isolate* isolate,
                                       const base::FilePath& path,
                                       gin::Arguments* args);
  void RemoveExtension(const std::string& id);
  v8::Local<v8::Value> GetExtension(v8::Isolate* isolate,
                                    const std::string& id);
  v8::Local<v8::Value> GetAllExtensions(v8::Isolate* isolate);

  void EmitExtensionEvent(const char* name,
                          const extensions::Extension* extension);

  raw_ptr<content::BrowserContext> browser_context_;
};

}  // namespace vireo

#endif  // SRC_EXTENSIONS_EXTENSIONS_WRAPPER_H_
