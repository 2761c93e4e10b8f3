/*
 * Tells renderer frames which plugin serves a URL and MIME type, and registers the built-in PDF
 * plugin that such a lookup can find. Request waits for the plugin service to load its list, then
 * PluginsLoaded checks the asking frame's origin and picks a match. A host keeps process and
 * routing ids instead of a frame pointer and looks the frame up again when it needs it. It is made
 * with new and deletes itself when its pipe closes, so its callbacks hold weak pointers.
 */
#include "src/extensions/plugin_info_host.h"

#include <utility>

#include "platform/base/functional/bind.h"
#include "platform/base/strings/string_util.h"
#include "platform/base/strings/utf_string_conversions.h"
#include "platform/content/public/browser/render_frame_host.h"
#include "platform/content/public/browser/render_process_host.h"
#include "platform/content/public/browser/web_contents.h"
#include "platform/extensions/browser/extension_registry.h"
#include "platform/network/url/gurl.h"
#include "platform/network/url/origin.h"
#include "src/common/url_constants.h"
#include "src/extensions/extension_names.h"

namespace vireo {

namespace names = extension_names;

namespace {

// The MIME types are spread over three parallel lists, where one index describes the same type in
// each. All three must therefore grow together in the loop. A type's extensions share one entry:
// "htm" and "html" become "htm,html".
mojom::WebPluginInfo ToMojom(const content::WebPluginInfo& info) {
  mojom::WebPluginInfo out;
  out.name = base::UTF16ToUTF8(info.name);
  out.path = info.path.AsUTF8Unsafe();
  out.version = base::UTF16ToUTF8(info.version);
  out.description = base::UTF16ToUTF8(info.desc);
  for (const content::WebPluginMimeType& type : info.mime_types) {
    out.mime_types.push_back(type.mime_type);
    out.mime_type_extensions.push_back(
        base::JoinString(type.file_extensions, ","));
    out.mime_type_descriptions.push_back(type.description);
  }
  out.type = static_cast<uint32_t>(info.type);
  out.background_color = info.background_color;
  return out;
}

// The origin a question names, serialized as the browser writes origins;
// "null" for an opaque one.
std::string RequestedOrigin(const mojom::RequestOrigin& origin) {
  // An empty scheme stands for an opaque origin; a default-made origin serializes as "null".
  if (origin.scheme.empty()) {
    return url::Origin().Serialize();
  }
  std::string spec = origin.scheme + "://" + origin.host;
  const bool default_port =
      origin.port == 0 ||
      (origin.port == 80 &&
       (origin.scheme == "http" || origin.scheme == "ws")) ||
      (origin.port == 443 &&
       (origin.scheme == "https" || origin.scheme == "wss"));
  if (!default_port) {
    spec += ":" + std::to_string(origin.port);
  }
  // Going through GURL and Origin gives the same canonical form as the frame's own origin, so the
  // two can be compared as strings. A spec that does not parse comes out as "null".
  return url::Origin::Create(GURL(spec + "/")).Serialize();
}

}  // namespace

content::WebPluginInfo MakeBuiltInPdfPluginInfo() {
  content::WebPluginInfo info;
  info.type = content::WebPluginInfo::kTypeBrowserPlugin;
  info.name = base::UTF8ToUTF16(names::kBuiltInPdfPluginName);
  // Not a file on disk: the extension id serves as the path, and PluginsLoaded compares against it
  // to recognise this plugin. Both places must change together.
  info.path = base::FilePath::FromUTF8Unsafe(kPdfViewerExtensionId);
  info.background_color = content::WebPluginInfo::kDefaultBackgroundColor;
  info.mime_types.push_back({names::kPdfMimeType,
                             {names::kPdfFileExtension},
                             names::kPdfMimeTypeDescription});
  return info;
}

void AppendBuiltInPdfPluginInfo(std::vector<content::WebPluginInfo>* plugins) {
  plugins->push_back(MakeBuiltInPdfPluginInfo());
}

void RegisterBuiltInPlugins() {
  content::PluginService* service = content::PluginService::GetInstance();
  service->RefreshPlugins();
  std::vector<content::WebPluginInfo> plugins;
  AppendBuiltInPdfPluginInfo(&plugins);
  for (const content::WebPluginInfo& plugin : plugins) {
    service->RegisterInternalPlugin(plugin, /*add_at_beginning=*/true);
  }
}

// static
void PluginInfoHost::Bind(content::RenderFrameHost* frame,
                          mojo::PendingAssociatedEndpoint endpoint) {
  if (!frame) {
    return;
  }
  // No one else keeps this pointer; the disconnect handler set in the constructor frees the host.
  auto* host = new PluginInfoHost(std::move(endpoint));
  host->process_id_ = frame->GetProcess()->GetID();
  host->routing_id_ = frame->GetRoutingID();
}

// static
void PluginInfoHost::BindForTesting(const std::string& frame_origin,
                                    mojo::PendingAssociatedEndpoint endpoint) {
  auto* host = new PluginInfoHost(std::move(endpoint));
  // A non-empty origin here makes FrameOrigin and SessionHasViewer answer without looking up a
  // frame, as the ids stay at -1.
  host->testing_origin_ = frame_origin;
}

// The disconnect handler deletes the host, so a host must be created with new and never on the
// stack or under another owner.
PluginInfoHost::PluginInfoHost(mojo::PendingAssociatedEndpoint endpoint) {
  receiver_.Bind(mojo::PendingAssociatedReceiver<mojom::RendererSyncRequestIpc>(
      std::move(endpoint)));
  receiver_.set_disconnect_handler(base::BindOnce(
      [](base::WeakPtr<PluginInfoHost> self) {
        if (self) {
          delete self.get();
        }
      },
      weak_factory_.GetWeakPtr()));
}

// Members are destroyed in reverse order, so `weak_factory_` goes first and pending callbacks see
// a null host before `receiver_` is torn down. Keep it the last member.
PluginInfoHost::~PluginInfoHost() = default;

// Each lookup tolerates a missing step before it, so a frame, contents or context that is gone
// gives false.
bool PluginInfoHost::SessionHasViewer() const {
  if (!testing_origin_.empty()) {
    return true;
  }
  content::RenderFrameHost* frame =
      content::RenderFrameHost::FromID(process_id_, routing_id_);
  content::WebContents* contents =
      frame ? content::WebContents::FromRenderFrameHost(frame) : nullptr;
  content::BrowserContext* context =
      contents ? contents->GetBrowserContext() : nullptr;
  return context &&
         extensions::ExtensionRegistry::Get(context)->enabled_extension(
             kPdfViewerExtensionId);
}

std::string PluginInfoHost::FrameOrigin() const {
  if (!testing_origin_.empty()) {
    return testing_origin_;
  }
  // Found again by its ids: the question may outlive the frame.
  content::RenderFrameHost* frame =
      content::RenderFrameHost::FromID(process_id_, routing_id_);
  return frame ? frame->GetLastCommittedOrigin().Serialize() : std::string();
}

void PluginInfoHost::Request(const std::string& url,
                             const mojom::RequestOrigin& origin,
                             const std::string& mime_type,
                             RequestCallback callback) {
  // Copies the arguments, since the references may not outlive this call while the answer comes
  // later.
  PendingRequest request{url, origin, mime_type};
  content::PluginService::GetInstance()->GetPlugins(base::BindOnce(
      [](base::WeakPtr<PluginInfoHost> self, PendingRequest request,
         RequestCallback callback,
         const std::vector<content::WebPluginInfo>& plugins) {
        // A host gone with its pipe answers nothing.
        if (self) {
          self->PluginsLoaded(request, std::move(callback), plugins);
        }
      },
      weak_factory_.GetWeakPtr(), std::move(request), std::move(callback)));
}

// The list passed in is not read: its arrival only shows that the plugins are loaded, and the
// lookup below asks the service again by URL and type.
void PluginInfoHost::PluginsLoaded(
    const PendingRequest& request,
    RequestCallback callback,
    const std::vector<content::WebPluginInfo>& /*plugins*/) {
  auto result = std::make_unique<mojom::PluginLookupReply>();
  // Filled in first so that each way out sends a reply with a plugin in it, blank when nothing
  // matches.
  result->plugin = ToMojom(content::WebPluginInfo());
  // The frame's page speaks for its own origin only.
  const std::string frame_origin = FrameOrigin();
  // RequestedOrigin never gives an empty string, so the explicit empty test mainly spells out the
  // case of a frame that is gone.
  if (frame_origin.empty() || frame_origin != RequestedOrigin(request.origin)) {
    std::move(callback).Run(std::move(result));
    return;
  }
  std::vector<content::WebPluginInfo> matching;
  std::vector<std::string> actual_types;
  content::PluginService::GetInstance()->GetPluginInfoArray(
      GURL(request.url), request.mime_type, /*allow_wildcard=*/true, &matching,
      &actual_types);
  // Entry i of `actual_types` belongs to entry i of `matching`; checking both sizes keeps either
  // index in range.
  for (size_t i = 0; i < matching.size() && i < actual_types.size(); ++i) {
    // The built-in viewer's plugin serves only sessions the viewer runs in
    // (none kept in memory).
    if (matching[i].path.AsUTF8Unsafe() == kPdfViewerExtensionId &&
        !SessionHasViewer()) {
      // Goes on rather than stopping, because a later plugin may serve the same type.
      continue;
    }
    result->plugin = ToMojom(matching[i]);
    result->actual_mime_type = actual_types[i];
    // The first match that is not skipped wins, so the service's order decides.
    break;
  }
  std::move(callback).Run(std::move(result));
}

}  // namespace vireo
