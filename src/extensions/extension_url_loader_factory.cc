/*
 * Answers the extension scheme's requests for one requester. CreateLoaderAndStart finds the
 * enabled extension named by the URL's host, asks MayRead whether this requester may have the
 * path, then takes the first source that fits: the generated background page, the viewer's page,
 * the executable's resources or a file under the extension's folder. Bodies held in memory go out
 * through RespondWithBytes, files on disk through the platform's file loader, and early failures
 * through Refuse. MayRead has to stay ahead of the sources, as it is the one place that weighs the
 * requester's origin against the extension.
 */
#include "src/extensions/extension_url_loader_factory.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "platform/base/functional/bind.h"
#include "platform/base/memory/raw_ptr.h"
#include "platform/base/task/sequenced_task_runner.h"
#include "platform/base/time/time.h"
#include "platform/content/public/browser/file_url_loader.h"
#include "platform/content/public/browser/render_frame_host.h"
#include "platform/extensions/browser/extension_registry.h"
#include "platform/extensions/browser/process_map.h"
#include "platform/extensions/common/extension.h"
#include "platform/extensions/common/file_util.h"
#include "platform/extensions/common/manifest_constants.h"
#include "platform/extensions/extensions_client.h"
#include "platform/mojo/bindings/remote.h"
#include "platform/network/net/base/filename_util.h"
#include "platform/network/net/base/mime_util.h"
#include "platform/network/net/base/net_errors.h"
#include "platform/network/net/http/http_response_headers.h"
#include "platform/network/public/cpp/self_deleting_url_loader_factory.h"
#include "platform/network/url/origin.h"
#include "platform/network/url/url_util.h"
#include "platform/ui/base/resource/resource_bundle.h"
#include "src/browser/app_browser_context.h"
#include "src/common/url_constants.h"
#include "src/extensions/app_extensions_browser_client.h"
#include "src/extensions/extension_names.h"
#include "src/extensions/pdf_stream_handoff.h"

namespace vireo {

namespace {

using network::mojom::URLLoaderClient;
using network::mojom::URLLoaderCompletionStatus;

// Ends a request with `error` alone, with no response head before it. The client is moved in and
// its remote closes on return, so callers must return right after.
void Refuse(mojo::PendingRemote<URLLoaderClient> pending_client, int error) {
  mojo::Remote<URLLoaderClient> client(std::move(pending_client));
  client->OnComplete(URLLoaderCompletionStatus(error));
}

// Works in one pass, so the `&` of an entity it has just written is not escaped again: `a"b&c`
// becomes `a&quot;b&amp;c`. Single quotes pass unchanged, so the result belongs between double
// quotes.
std::string EscapeHtmlAttribute(const std::string& text) {
  std::string escaped;
  for (char c : text) {
    switch (c) {
      case '&':
        escaped += "&amp;";
        break;
      case '"':
        escaped += "&quot;";
        break;
      case '<':
        escaped += "&lt;";
        break;
      case '>':
        escaped += "&gt;";
        break;
      default:
        escaped += c;
    }
  }
  return escaped;
}

void RespondWithBytes(mojo::PendingRemote<URLLoaderClient> pending_client,
                      std::string mime_type,
                      std::string html) {
  mojo::Remote<URLLoaderClient> client(std::move(pending_client));
  mojo::MojoCreateDataPipeOptions options;
  // The pipe gets at least the body's size, because the body is written here in one call with no
  // wait for the reader to drain it.
  options.capacity_num_bytes = static_cast<uint32_t>(
      std::max<size_t>(html.size(), mojo::kDefaultDataPipeCapacity));
  mojo::ScopedDataPipeProducerHandle producer;
  mojo::ScopedDataPipeConsumerHandle consumer;
  // Without a pipe no head has been sent yet, so the client sees just the error.
  if (mojo::CreateDataPipe(&options, producer, consumer) !=
      mojo::MOJO_RESULT_OK) {
    client->OnComplete(
        URLLoaderCompletionStatus(net::ERR_INSUFFICIENT_RESOURCES));
    return;
  }
  auto head = std::make_unique<network::mojom::URLResponseHead>();
  head->headers =
      base::MakeRefCounted<net::HttpResponseHeaders>("HTTP/1.1 200 OK");
  head->headers->AddHeader("Content-Type", mime_type);
  head->mime_type = mime_type;
  if (mime_type.starts_with("text/")) {
    head->charset = "utf-8";
  }
  head->content_length = static_cast<int64_t>(html.size());
  // The consumer end leaves with the head before the body is written; from here on a failure can
  // be told only through OnComplete.
  client->OnReceiveResponse(std::move(head), std::move(consumer));
  size_t size = html.size();
  // An empty body skips the write and counts as written, so it ends with net::OK and zero lengths.
  const bool written = size == 0 || producer.WriteData(html.data(), &size) ==
                                        mojo::MOJO_RESULT_OK;
  // Closing the producer marks the end of the body; while it stayed open the reader would keep
  // waiting for more.
  producer.reset();
  URLLoaderCompletionStatus status(written ? net::OK : net::ERR_FAILED);
  if (written) {
    status.encoded_data_length = static_cast<int64_t>(html.size());
    status.encoded_body_length = status.encoded_data_length;
    status.decoded_body_length = status.encoded_data_length;
  }
  status.completion_time = base::TimeTicks::Now();
  client->OnComplete(status);
}

// The browser client maps the URL to both a resource id and a relative path: the id fetches the
// bytes, the path serves to tell the MIME type. If either the path or the bytes are lacking, the
// request ends as file not found.
void RespondWithComponentResource(const extensions::Extension& extension,
                                  const network::ResourceRequest& request,
                                  mojo::PendingRemote<URLLoaderClient> client) {
  auto* extensions_client = static_cast<AppExtensionsBrowserClient*>(
      extensions::ExtensionsBrowserClient::Get());
  int resource_id = 0;
  base::FilePath relative =
      extensions_client ? extensions_client->GetBundleResourcePath(
                              request.url, extension.path(), &resource_id)
                        : base::FilePath();
  std::optional<std::string> bytes;
  if (resource_id && ui::ResourceBundle::HasSharedInstance()) {
    bytes = ui::ResourceBundle::GetSharedInstance().LoadDataResourceBytes(
        resource_id);
  }
  if (relative.empty() || !bytes) {
    Refuse(std::move(client), net::ERR_FILE_NOT_FOUND);
    return;
  }
  std::string mime_type;
  if (!net::GetMimeTypeFromFile(relative, &mime_type)) {
    mime_type = "application/octet-stream";
  }
  RespondWithBytes(std::move(client), std::move(mime_type), std::move(*bytes));
}

// Keeps the requester's identity for all its requests but looks the extension up anew for each, so
// one that is disabled after the factory was made is no longer served.
class ExtensionUrlLoaderFactory : public network::SelfDeletingURLLoaderFactory {
 public:
  ExtensionUrlLoaderFactory(
      mojo::PendingReceiver<network::mojom::URLLoaderFactory> receiver,
      content::BrowserContext* context,
      int render_process_id,
      int frame_id)
      : SelfDeletingURLLoaderFactory(std::move(receiver)),
        context_(context),
        render_process_id_(render_process_id),
        frame_id_(frame_id) {}

  void CreateLoaderAndStart(
      mojo::PendingReceiver<network::mojom::URLLoader> loader,
      int32_t /*request_id*/,
      uint32_t /*options*/,
      const network::ResourceRequest& request,
      mojo::PendingRemote<URLLoaderClient> client,
      int32_t /*traffic_annotation*/) override {
    // The context may have gone since the factory was made.
    auto* app_context = static_cast<AppBrowserContext*>(context_);
    // Has to come before the registry lookup and MayRead, which both use `context_`.
    if (!AppBrowserContext::IsRegistered(app_context) ||
        !request.url.SchemeIs(kRuntimeScheme)) {
      Refuse(std::move(client), net::ERR_FAILED);
      return;
    }
    extensions::ExtensionRegistry* registry =
        extensions::ExtensionRegistry::Get(context_);
    const extensions::Extension* extension =
        registry ? registry->enabled_extension(request.url.host()) : nullptr;
    if (!extension) {
      Refuse(std::move(client), net::ERR_FILE_NOT_FOUND);
      return;
    }
    // The slashes are stripped after decoding, so any that decoding brings to the front go too:
    // `/a/b.js` becomes `a/b.js`. MayRead, the page names and the file lookup all use this one
    // form, so the path that was checked is the path that is served.
    std::string relative = url::DecodeURLEscapeSequences(request.url.path());
    while (!relative.empty() && relative.front() == '/') {
      relative.erase(0, 1);
    }
    if (!MayRead(*extension, relative, request)) {
      Refuse(std::move(client), net::ERR_ACCESS_DENIED);
      return;
    }
    // Comes before the component and file branches because this page is built from the manifest's
    // script list. An extension that lists no scripts falls through, and the name is then treated
    // like any other path.
    if (relative == extension_names::kGeneratedBackgroundPageName &&
        !extension->background().scripts.empty()) {
      RespondWithBytes(std::move(client), "text/html",
                       MakeBackgroundPageHtml(*extension));
      return;
    }
    // The viewer's page in its guest frame is drawn from the stream of
    // the frame embedding it.
    if (render_process_id_ < 0 && extension->id() == kPdfViewerExtensionId) {
      // Only the path the manifest names as its handler gets the stream's page. Without a stream
      // for the frame `page` stays empty, and the request goes on to the ordinary sources below.
      const std::string* handler = extension->manifest().FindString(
          extensions::manifest_keys::kMimeTypesHandler);
      std::optional<std::string> page = handler && relative == *handler
                                            ? ViewerPageFor(frame_id_)
                                            : std::nullopt;
      if (page) {
        RespondWithBytes(std::move(client), "text/html", std::move(*page));
        return;
      }
    }
    // Component files come from the executable's resources.
    if (extension->is_component()) {
      RespondWithComponentResource(*extension, request, std::move(client));
      return;
    }
    base::FilePath file =
        extensions::file_util::ResolveInsideRoot(extension->path(), relative);
    // An empty result means that the path did not resolve to something inside the extension's
    // folder.
    if (file.empty()) {
      Refuse(std::move(client), net::ERR_FILE_NOT_FOUND);
      return;
    }
    // The copy keeps the request's other fields, such as its headers, and only the URL changes to
    // the file's.
    network::ResourceRequest file_request = request;
    file_request.url = net::FilePathToFileURL(file);
    // Pages the extension opens its files to may read them.
    scoped_refptr<net::HttpResponseHeaders> extra;
    if (extension->IsResourceWebAccessible(relative, GURL())) {
      extra = base::MakeRefCounted<net::HttpResponseHeaders>("HTTP/1.1 200 OK");
      extra->AddHeader("Access-Control-Allow-Origin", "*");
    }
    // This loader makes no access checks of its own, so it may be reached only after MayRead and
    // ResolveInsideRoot have passed. It takes over both pipe ends, so nothing here may answer the
    // client afterwards.
    content::CreateFileURLLoaderBypassingSecurityChecks(
        file_request, std::move(loader), std::move(client), std::move(extra));
  }

 private:
  // Settles who is asking, then leaves the rest to the extension's web-accessible rules. A
  // requester that belongs to the extension returns early and may read all its files.
  bool MayRead(const extensions::Extension& extension,
               const std::string& relative,
               const network::ResourceRequest& request) const {
    GURL requester;
    if (render_process_id_ >= 0) {
      extensions::ProcessMap* map = extensions::ProcessMap::Get(context_);
      // The process map is asked first, so a process that hosts the extension needs no live frame
      // to pass.
      if (map && map->Contains(extension.id(), render_process_id_)) {
        return true;
      }
      content::RenderFrameHost* frame =
          content::RenderFrameHost::FromID(render_process_id_, frame_id_);
      // If the frame is already gone `requester` stays empty, and the rules below judge the
      // request without a page to name.
      if (frame) {
        requester = GURL(frame->GetLastCommittedOrigin().Serialize());
      }
    } else {
      // Navigations the embedder starts, and workers, carry no initiator.
      if (request.request_initiator.empty()) {
        return true;
      }
      requester = GURL(request.request_initiator);
      // Scheme and host must both match: the host is the extension's id, so another extension's
      // page goes on to the web-accessible rules.
      if (requester.SchemeIs(kRuntimeScheme) &&
          requester.host() == extension.id()) {
        return true;
      }
    }
    return extension.IsResourceWebAccessible(relative, requester);
  }

  raw_ptr<content::BrowserContext> context_;
  const int render_process_id_;
  const int frame_id_;
};

}  // namespace

mojo::PendingRemote<network::mojom::URLLoaderFactory>
CreateExtensionUrlLoaderFactory(content::BrowserContext* context,
                                int render_process_id,
                                int frame_id) {
  mojo::PendingRemote<network::mojom::URLLoaderFactory> remote;
  // The pointer is dropped on purpose, as the factory deletes itself. It holds the receiving end
  // of the new pipe, and the caller gets the other end.
  new ExtensionUrlLoaderFactory(remote.InitWithNewPipeAndPassReceiver(),
                                context, render_process_id, frame_id);
  return remote;
}

// The scripts become plain script elements, with neither async nor defer, so the parser runs them
// one after another in manifest order and later ones may rely on what earlier ones set up.
std::string MakeBackgroundPageHtml(const extensions::Extension& extension) {
  std::string html = "<!DOCTYPE html>\n<html><head>\n";
  for (const std::string& script : extension.background().scripts) {
    html += "<script src=\"" +
            EscapeHtmlAttribute(extension.GetResourceURL(script).spec()) +
            "\"></script>\n";
  }
  html += "</head><body></body></html>\n";
  return html;
}

}  // namespace vireo
