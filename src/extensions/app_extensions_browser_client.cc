#include "src/extensions/app_extensions_browser_client.h"

#include <utility>

#include "platform/base/functional/bind.h"
#include "platform/base/path_service.h"
#include "platform/base/task/single_thread_task_runner.h"
#include "platform/content/public/browser/browser_thread.h"
#include "platform/content/public/common/content_paths.h"
#include "platform/extensions/browser/event_router.h"
#include "platform/extensions/browser/extension_registry.h"
#include "platform/extensions/browser/extension_system.h"
#include "platform/extensions/common/permissions/permissions_data.h"
#include "src/browser/app_browser_client.h"
#include "src/browser/app_browser_context.h"
#include "src/browser/app_lifecycle.h"
#include "src/devtools/devtools_front_end_host.h"
#include "src/devtools/devtools_names.h"
#include "src/extensions/app_extension_delegates.h"
#include "src/extensions/app_extension_system.h"
#include "src/extensions/app_extension_web_contents_observer.h"
#include "src/extensions/extension_renderer_link.h"
#include "src/extensions/extension_url_loader_factory.h"
#include "src/extensions/extensions_wrapper.h"
#include "src/extensions/pdf_stream_handoff.h"
#include "src/extensions/plugin_info_host.h"
#include "src/session/session_wrapper.h"

namespace vireo {

namespace {

// The cast is unchecked: the caller must pass a context that really is an AppBrowserContext.
AppBrowserContext* AsAppContext(content::BrowserContext* context) {
  return static_cast<AppBrowserContext*>(context);
}

// The front end's entry for each enabled extension of `context` that names
// a developer-tools page.
base::Value::List DevToolsPageEntries(content::BrowserContext* context) {
  base::Value::List entries;
  extensions::ExtensionRegistry* registry =
      extensions::ExtensionRegistry::Get(context);
  if (!registry) {
    return entries;
  }
  for (const auto& [id, extension] : registry->enabled_extensions()) {
    if (extension->devtools_page().empty()) {
      continue;
    }
    const bool file_access =
        extension->creation_flags() & extensions::kAllowFileAccess;
    const extensions::PermissionsData& grants =
        extensions::PermissionsData::Shared(extension->api_permissions(),
                                            extension->host_permissions(),
                                            file_access);
    base::Value::Dict entry;
    entry.Set(devtools_names::kExtensionStartPageKey,
              extension->GetResourceURL(extension->devtools_page()).spec());
    entry.Set(devtools_names::kExtensionNameKey, extension->name());
    entry.Set(devtools_names::kExtensionExposeExperimentalKey,
              grants.HasAPIPermission(extensions::kScriptingPermissionId));
    entry.Set(devtools_names::kExtensionFileAccessKey, file_access);
    entries.Append(std::move(entry));
  }
  return entries;
}

}  // namespace

AppExtensionsBrowserClient::AppExtensionsBrowserClient() = default;

AppExtensionsBrowserClient::~AppExtensionsBrowserClient() {
  // Destroys the messaging delegate ahead of the other members; by declaration order it would go
  // after the other delegates.
  messaging_delegate_.reset();
}

void AppExtensionsBrowserClient::Init() {
  process_manager_delegate_ = std::make_unique<AppProcessManagerDelegate>();
  messaging_delegate_ = std::make_unique<AppMessagingDelegate>();
  initialized_ = true;
}

extensions::ProcessManagerDelegate*
AppExtensionsBrowserClient::GetProcessManagerDelegate() {
  return process_manager_delegate_.get();
}

extensions::KioskDelegate* AppExtensionsBrowserClient::GetKioskDelegate() {
  if (!kiosk_delegate_) {
    kiosk_delegate_ = std::make_unique<AppKioskDelegate>();
  }
  return kiosk_delegate_.get();
}

extensions::ExtensionSystemProvider*
AppExtensionsBrowserClient::GetExtensionSystemFactory() {
  return AppExtensionSystemFactory::GetInstance();
}

void AppExtensionsBrowserClient::CreateExtensionWebContentsObserver(
    content::WebContents* contents) {
  AttachExtensionWebContentsObserver(contents);
}

content::BrowserContext* AppExtensionsBrowserClient::GetOriginalContext(
    content::BrowserContext* context) {
  // Any off-the-record context is answered with the context that DefaultWithOptions gives for
  // empty options, whichever one was asked about; others are their own original. The context must
  // not be null.
  if (context->IsOffTheRecord()) {
    return AppBrowserContext::DefaultWithOptions(base::Value::Dict());
  }
  return context;
}

bool AppExtensionsBrowserClient::IsValidContext(
    content::BrowserContext* context) {
  return AppBrowserContext::IsRegistered(AsAppContext(context));
}

bool AppExtensionsBrowserClient::IsShuttingDown() {
  // With no lifecycle object the answer is false, not shutting down.
  AppLifecycle* lifecycle = AppLifecycle::Get();
  return lifecycle && lifecycle->shutdown_begun();
}

bool AppExtensionsBrowserClient::IsSameContext(
    content::BrowserContext* first,
    content::BrowserContext* second) const {
  // Plain identity: an off-the-record context and the one GetOriginalContext gives for it count as
  // different.
  return first == second;
}

content::BrowserContext*
AppExtensionsBrowserClient::GetContextRedirectedToOriginal(
    content::BrowserContext* context) {
  return GetOriginalContext(context);
}

content::BrowserContext* AppExtensionsBrowserClient::GetContextOwnInstance(
    content::BrowserContext* context) {
  // Unlike GetContextRedirectedToOriginal, this does not fall back to another context, so callers
  // must handle null.
  return context->IsOffTheRecord() ? nullptr : context;
}

base::FilePath AppExtensionsBrowserClient::GetBundleResourcePath(
    const GURL& url,
    const base::FilePath& extension_path,
    int* resource_id) const {
  *resource_id = 0;
  // The id is already 0 at this point, so each early return below reports "no resource" in both
  // the path and the id.
  base::FilePath resources;
  // IsParent is strict: an extension path equal to the resources folder itself does not count as
  // inside it.
  if (!base::PathService::Get(content::DIR_RESOURCES, &resources) ||
      !resources.IsParent(extension_path)) {
    return base::FilePath();
  }
  std::string relative = url.path();
  // A URL path begins with a slash, which would make the file path absolute. All leading slashes
  // go, so "//a/b.js" becomes "a/b.js".
  while (!relative.empty() && relative.front() == '/') {
    relative.erase(0, 1);
  }
  base::FilePath relative_path = base::FilePath::FromUTF8Unsafe(relative);
  // Until a lookup function is set every id is 0, and no URL resolves to a component resource.
  int id = component_resource_lookup_
               ? component_resource_lookup_(extension_path, relative_path)
               : 0;
  if (id == 0) {
    return base::FilePath();
  }
  *resource_id = id;
  return relative_path;
}

std::unique_ptr<AppRuntimeApiDelegate>
AppExtensionsBrowserClient::CreateRuntimeAPIDelegate(
    content::BrowserContext* context) const {
  return std::make_unique<AppRuntimeApiDelegate>(context);
}

AppExtensionWebContentsObserver*
AppExtensionsBrowserClient::GetExtensionWebContentsObserver(
    content::WebContents* contents) const {
  return AppExtensionWebContentsObserver::FromWebContents(contents);
}

AppMessagingDelegate* AppExtensionsBrowserClient::GetMessagingDelegate() {
  // Serves callers that come before Init. The client keeps ownership, and a later Init replaces
  // this delegate.
  if (!messaging_delegate_) {
    messaging_delegate_ = std::make_unique<AppMessagingDelegate>();
  }
  return messaging_delegate_.get();
}

void AppExtensionsBrowserClient::BroadcastEventToRenderers(
    int histogram_value,
    const std::string& event_name,
    base::Value::List args,
    bool dispatch_to_off_the_record) {
  scoped_refptr<base::SingleThreadTaskRunner> ui =
      content::GetUIThreadTaskRunner();
  // Off the UI thread the method posts itself with the same arguments; the second run finds itself
  // on the UI thread and goes on to the loop. With no task runner it carries on in the calling
  // thread.
  if (ui && !ui->BelongsToCurrentThread()) {
    // The unretained pointer requires this client to outlive the posted task. `args` is moved into
    // the task, so it must not be used after this in the first run.
    ui->PostTask(
        FROM_HERE,
        base::BindOnce(&AppExtensionsBrowserClient::BroadcastEventToRenderers,
                       base::Unretained(this), histogram_value, event_name,
                       std::move(args), dispatch_to_off_the_record));
    return;
  }
  for (AppBrowserContext* context : AppBrowserContext::ListAll()) {
    // An in-memory context has no system of its own and gets no events:
    // its extensions' events reach the context they belong to once.
    if (!extensions::ExtensionSystem::Get(context)) {
      continue;
    }
    if (extensions::EventRouter* router =
            extensions::EventRouter::Get(context)) {
      // Each event takes its own argument list, so the list is cloned and the original stays whole
      // for the next context.
      router->BroadcastEvent(std::make_unique<extensions::Event>(
          histogram_value, event_name, args.Clone()));
    }
  }
}

std::string AppExtensionsBrowserClient::GetApplicationLocale() const {
  AppBrowserClient* client = AppBrowserClient::Get();
  return client ? client->GetApplicationLocale() : std::string();
}

void EnsureExtensionServiceFactories() {
  AppExtensionSystemFactory::GetInstance();
  SessionWrapper::SetExtensionsObjectMaker(&ExtensionsWrapper::MakeForSession);
  AppBrowserClient::SetExtensionUrlLoaderFactoryMaker(
      &CreateExtensionUrlLoaderFactory);
  AppBrowserClient::SetExtensionFrameHostBinder(&ExtensionFrameHost::Bind);
  AppBrowserClient::SetPluginInfoHostBinder(&PluginInfoHost::Bind);
  AppBrowserClient::SetRendererReadyHook([](content::RenderProcessHost* host) {
    ExtensionRendererUpdater::Get().OnProcessReady(host);
  });
  AppBrowserClient::SetResponseInterceptor(&InterceptPdfResponse);
  AppBrowserClient::SetChildFrameUrlChooser(&ViewerFrameUrl);
  AppBrowserClient::SetGuestMenuHandler(&HandleViewerContextMenu);
  DevToolsFrontEndHost::SetExtensionLister(&DevToolsPageEntries);
  // Contexts the main script made before start-up finished.
  for (AppBrowserContext* context : AppBrowserContext::ListAll()) {
    if (context->IsOffTheRecord()) {
      continue;
    }
    AppExtensionSystem* system = AppExtensionSystem::Get(context);
    if (system && !system->loader()) {
      system->InitForRegularProfile(/*extensions_enabled=*/true);
      system->FinishInitialization();
    }
  }
}

}  // namespace vireo
