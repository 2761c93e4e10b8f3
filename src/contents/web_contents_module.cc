#include "src/contents/web_contents_module.h"

#include <node.h>
#include <v8-container.h>
#include <v8-context.h>
#include <v8-function.h>

#include "platform/base/check.h"
#include "platform/base/functional/bind.h"
#include "platform/base/memory/scoped_refptr.h"
#include "platform/content/public/browser/devtools_agent_host.h"
#include "platform/content/public/browser/media_stream_request.h"
#include "platform/content/public/browser/render_frame_host.h"
#include "platform/content/public/browser/web_contents.h"
#include "platform/gin/converter.h"
#include "src/bridge/module_binding.h"
#include "src/browser/app_browser_client.h"
#include "src/browser/file_access_permission_store_factory.h"
#include "src/contents/content_converters.h"
#include "src/contents/contents_names.h"
#include "src/contents/file_system_access_host.h"
#include "src/contents/frame_wrapper.h"
#include "src/contents/guest_registry_module.h"
#include "src/contents/suggestion_handlers.h"
#include "src/contents/web_contents_helper_host.h"
#include "src/contents/web_contents_id_map.h"
#include "src/contents/web_contents_surface_names.h"
#include "src/contents/web_contents_wrapper.h"
#include "src/contents/window_relay.h"
#include "src/session/app_download_manager_delegate.h"
#include "src/session/session_permission_hooks.h"
#include "src/session/session_wrapper.h"

namespace vireo {

namespace names = web_contents_surface_names;

namespace web_contents_module {
namespace {

// Both halves of the pair are set or neither is: a null wrapper and a script object that could not
// be made give the same empty pair. Callers therefore need to test only one half.
Handle HandleFor(v8::Isolate* isolate, WebContentsWrapper* wrapper) {
  if (!wrapper) {
    return {};
  }
  v8::Local<v8::Object> object =
      wrapper->EnsureWrapper(isolate, &WebContentsWrapper::kWrapperInfo);
  if (object.IsEmpty()) {
    return {};
  }
  return {object, wrapper};
}

}  // namespace

Handle FromId(v8::Isolate* isolate, int32_t id) {
  return HandleFor(isolate, WebContentsWrapper::FromId(id));
}

Handle FromFrame(v8::Isolate* isolate, FrameWrapper* frame) {
  // A null `frame` and one with no live host both go on as a null host, so the miss is settled in
  // one place, by HandleFor's null test.
  content::RenderFrameHost* host = frame ? frame->LiveFrameHost() : nullptr;
  return HandleFor(isolate,
                   WebContentsWrapper::FindFor(
                       content::WebContents::FromRenderFrameHost(host)));
}

Handle FromDevToolsTargetId(v8::Isolate* isolate, const std::string& id) {
  scoped_refptr<content::DevToolsAgentHost> host =
      content::DevToolsAgentHost::GetForId(id);
  if (!host) {
    return {};
  }
  // `inspected` is a raw pointer that owns nothing, so it is used at once and not kept beyond this
  // call.
  content::WebContents* inspected = host->GetWebContents();
  // The lookup's reference goes before the answer does.
  host = nullptr;
  return HandleFor(isolate, WebContentsWrapper::FindFor(inspected));
}

std::vector<Handle> GetAll(v8::Isolate* isolate) {
  std::vector<Handle> all;
  // The callback captures `all` and `isolate` by reference, which is sound only because the walk
  // ends before this function returns.
  WebContentsIdMap::Get().Walk(
      [&](int32_t /*id*/, WebContentsWrapper* wrapper) {
        // A wrapper whose script object could not be made is still added, as an empty pair.
        // GetAllExport depends on seeing that entry to tell a failure from a shorter list.
        all.push_back(HandleFor(isolate, wrapper));
      });
  return all;
}

}  // namespace web_contents_module

namespace {

v8::Local<v8::Value> ToValue(v8::Isolate* isolate,
                             const web_contents_module::Handle& handle) {
  // Testing the object alone is enough, since HandleFor never fills just one half.
  if (handle.first.IsEmpty()) {
    return v8::Undefined(isolate);
  }
  return handle.first;
}

// Lookups that find nothing leave undefined.
v8::Local<v8::Value> FromIdExport(v8::Isolate* isolate, int32_t id) {
  return ToValue(isolate, web_contents_module::FromId(isolate, id));
}

v8::Local<v8::Value> FromFrameExport(v8::Isolate* isolate,
                                     FrameWrapper* frame) {
  return ToValue(isolate, web_contents_module::FromFrame(isolate, frame));
}

v8::Local<v8::Value> FromDevToolsTargetIdExport(v8::Isolate* isolate,
                                                std::string id) {
  return ToValue(isolate,
                 web_contents_module::FromDevToolsTargetId(isolate, id));
}

// An array of the objects; undefined as a whole when one could not be
// made.
v8::Local<v8::Value> GetAllExport(v8::Isolate* isolate) {
  std::vector<web_contents_module::Handle> all =
      web_contents_module::GetAll(isolate);
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Array> array =
      v8::Array::New(isolate, static_cast<int>(all.size()));
  // One bad entry gives up the whole array, so script never sees a list with holes: with three
  // wrappers and the second one empty, the answer is undefined, not an array of two.
  for (size_t i = 0; i < all.size(); ++i) {
    if (all[i].first.IsEmpty() ||
        !array->Set(context, static_cast<uint32_t>(i), all[i].first)
             .FromMaybe(false)) {
      return v8::Undefined(isolate);
    }
  }
  return array;
}

}  // namespace

void FillWebContentsModuleExports(v8::Isolate* isolate,
                                  v8::Local<v8::Context> context,
                                  v8::Local<v8::Object> exports) {
  v8::Local<v8::Function> constructor =
      WebContentsWrapper::GetConstructor(isolate, context);
  // Without the constructor there is nothing useful to export, so this ends the process rather
  // than leave a module without its class.
  CHECK(!constructor.IsEmpty());
  if (!exports
           ->Set(context,
                 gin::StringToSymbol(isolate, contents_names::kClassName),
                 constructor)
           .FromMaybe(false)) {
    // The lookups are not added once the class could not be set.
    return;
  }
  SetExportMethod(isolate, exports, names::kFromIdExport, &FromIdExport);
  SetExportMethod(isolate, exports, names::kFromFrameExport, &FromFrameExport);
  SetExportMethod(isolate, exports, names::kFromDevToolsTargetIdExport,
                  &FromDevToolsTargetIdExport);
  SetExportMethod(isolate, exports, names::kGetAllExport, &GetAllExport);
}

namespace {

// Namespace scope gives the record static storage, so the pointer handed over in
// RegisterWebContentsModule stays valid for the life of the process.
node::node_module g_web_contents_module = VIREO_MODULE_BINDING_RECORD(
    names::kModuleName,
    InitializeModuleBinding<&FillWebContentsModuleExports>);

}  // namespace

void RegisterWebContentsModule() {
  RegisterModuleBinding(&g_web_contents_module);
  RegisterGuestRegistryModule();
  AppBrowserClient::SetWebContentsHelperBinder(&WebContentsHelperHost::Bind);
  AppBrowserClient::SetSuggestionDriverBinder(
      &SuggestionHandlerRegistry::BindForFrame);
  AppBrowserClient::SetFileSystemAccessBinder(&FileSystemAccessHost::Bind);
  AppBrowserClient::SetServiceWorkerFileSystemAccessBinder(
      &FileSystemAccessHost::BindForServiceWorker);
  AppBrowserClient::SetSharedWorkerFileSystemAccessBinder(
      &FileSystemAccessHost::BindForSharedWorker);
  FileAccessPermissionStoreFactory::SetRestrictedPrompt(
      &FileSystemAccessHost::PromptRestricted);
  SessionWrapper::SetWebContentsConverter(&ConvertWebContentsToV8);
  AppDownloadManagerDelegate::SetOwnerWindowGetter(
      [](content::WebContents* web_contents) -> HWND {
        WebContentsWrapper* wrapper = WebContentsWrapper::FindFor(web_contents);
        WindowRelay* window = wrapper ? wrapper->owner_window() : nullptr;
        return window ? window->GetAcceleratedWidget() : nullptr;
      });
  // The session's permission hooks show contents and permissions as ours.
  SetPermissionHookConverters(
      {&ConvertWebContentsToV8, &ConvertPermissionTypeToV8,
       [](v8::Isolate* isolate, const content::MediaStreamRequest& request) {
         content::RenderFrameHost* frame = content::RenderFrameHost::FromID(
             request.render_process_id, request.render_frame_id);
         PermissionRequestDetails details;
         details.render_process_id = request.render_process_id;
         details.render_frame_id = request.render_frame_id;
         details.security_origin = request.security_origin.spec();
         details.is_main_frame = frame && !frame->GetParent();
         details.has_user_gesture = request.user_gesture;
         return ConvertPermissionDetailsToV8(isolate, details);
       },
       &ConvertV8ToFrameMain, &SetLazyFrameProperty});
}

}  // namespace vireo
