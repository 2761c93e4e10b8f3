/*
 * Gives one renderer process a loader factory for local files that asks the child process security
 * policy about each URL before serving it. Create makes the pipe, gives the receiving end to a new
 * factory and returns the other end. The factory keeps the process id it was made for, and each
 * request is judged by that id.
 */
#include "src/browser/process_guarded_file_loader_factory.h"

#include <utility>

#include "platform/content/public/browser/child_process_security_policy.h"
#include "platform/content/public/browser/file_url_loader.h"
#include "platform/mojo/bindings/remote.h"
#include "platform/network/net/base/net_errors.h"

namespace vireo {

// static
mojo::PendingRemote<network::mojom::URLLoaderFactory>
ProcessGuardedFileLoaderFactory::Create(int32_t render_process_id) {
  mojo::PendingRemote<network::mojom::URLLoaderFactory> remote;
  // The pointer is dropped on purpose: the object owns itself.
  new ProcessGuardedFileLoaderFactory(remote.InitWithNewPipeAndPassReceiver(),
                                      render_process_id);
  return remote;
}

ProcessGuardedFileLoaderFactory::ProcessGuardedFileLoaderFactory(
    mojo::PendingReceiver<network::mojom::URLLoaderFactory> receiver,
    int32_t render_process_id)
    : SelfDeletingURLLoaderFactory(std::move(receiver)),
      render_process_id_(render_process_id) {}

void ProcessGuardedFileLoaderFactory::CreateLoaderAndStart(
    mojo::PendingReceiver<network::mojom::URLLoader> loader,
    int32_t /*request_id*/,
    uint32_t /*options*/,
    const network::ResourceRequest& request,
    mojo::PendingRemote<network::mojom::URLLoaderClient> client,
    int32_t /*traffic_annotation*/) {
  if (content::ChildProcessSecurityPolicy::GetInstance()->CanRequestURL(
          render_process_id_, request.url)) {
    // This loader makes no security checks, so the policy test has to come before it.
    content::CreateFileURLLoaderBypassingSecurityChecks(
        request, std::move(loader), std::move(client), nullptr);
    return;
  }
  // A refused client still gets a completion, so it is not left waiting.
  mojo::Remote<network::mojom::URLLoaderClient> refused(std::move(client));
  refused->OnComplete(
      network::mojom::URLLoaderCompletionStatus(net::ERR_ACCESS_DENIED));
}

}  // namespace vireo
