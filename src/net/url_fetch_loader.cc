/*
 * Runs a second request on behalf of a requester and relays what it gets over mojo pipes. Start
 * configures the fetch; its head arrives in HandleResponseStarted, which opens the data pipe, and
 * its body in OnDataReceived, which writes a piece and posts HandleChunkWritten to let the fetch
 * go on. Success, failure and disconnection meet in Complete, which reports one status, cuts the
 * links and schedules the object's deletion.
 */
#include "src/net/url_fetch_loader.h"

#include <utility>

#include "platform/base/functional/bind.h"
#include "platform/base/location.h"
#include "platform/base/task/sequenced_task_runner.h"
#include "platform/network/net/base/net_errors.h"
#include "src/net/protocol_names.h"

namespace vireo {

namespace names = protocol_names;

// static
base::WeakPtr<UrlFetchLoader> UrlFetchLoader::Create(
    mojo::PendingReceiver<network::mojom::URLLoader> loader,
    mojo::PendingRemote<network::mojom::URLLoaderClient> client) {
  // Nothing holds an owning pointer: the object lasts until Complete posts its deletion, and the
  // returned weak pointer turns null as soon as Complete has run.
  auto* fetch_loader = new UrlFetchLoader(std::move(loader), std::move(client));
  return fetch_loader->weak_factory_.GetWeakPtr();
}

UrlFetchLoader::UrlFetchLoader(
    mojo::PendingReceiver<network::mojom::URLLoader> loader,
    mojo::PendingRemote<network::mojom::URLLoaderClient> client)
    : receiver_(this, std::move(loader)), client_(std::move(client)) {
  receiver_.set_disconnect_handler(base::BindOnce(
      [](base::WeakPtr<UrlFetchLoader> self) {
        if (self) {
          self->Complete(net::ERR_FAILED);
        }
      },
      weak_factory_.GetWeakPtr()));
}

UrlFetchLoader::~UrlFetchLoader() = default;

void UrlFetchLoader::Start(network::mojom::URLLoaderFactory* factory,
                           std::unique_ptr<network::ResourceRequest> request,
                           int32_t traffic_annotation,
                           base::Value::Dict upload) {
  fetch_ =
      network::SimpleURLLoader::Create(std::move(request), traffic_annotation);
  // The requester reads an error status as its response.
  fetch_->SetAllowHttpErrorResults(true);
  fetch_->SetOnResponseStartedCallback(base::BindOnce(
      &UrlFetchLoader::HandleResponseStarted, weak_factory_.GetWeakPtr()));
  const std::string* data = upload.FindString(names::kAnswerData);
  const std::string* content_type =
      upload.FindString(names::kUploadDataContentType);
  // Both strings are needed: with one missing, no body is attached and the request goes out as
  // given.
  if (data && content_type) {
    fetch_->AttachStringForUpload(*data, *content_type);
  }
  fetch_->DownloadAsStream(factory, this);
}

void UrlFetchLoader::HandleResponseStarted(
    const GURL& /*final_url*/,
    const network::mojom::URLResponseHead& head) {
  mojo::ScopedDataPipeConsumerHandle consumer;
  // The pipe exists from the head on, so a piece that came earlier would find producer_ invalid
  // and count as not written.
  if (mojo::CreateDataPipe(nullptr, producer_, consumer) !=
      mojo::MOJO_RESULT_OK) {
    Complete(net::ERR_INSUFFICIENT_RESOURCES);
    return;
  }
  client_->OnReceiveResponse(
      std::make_unique<network::mojom::URLResponseHead>(head),
      std::move(consumer));
}

void UrlFetchLoader::OnDataReceived(std::string_view data,
                                    base::OnceClosure resume) {
  // The piece is copied: the view is gone once this returns.
  size_t size = data.size();
  const bool written =
      producer_.is_valid() &&
      producer_.WriteData(data.data(), &size) == mojo::MOJO_RESULT_OK;
  // A write's completion always comes as a task of its own.
  base::SequencedTaskRunner::GetCurrentDefault()->PostTask(
      FROM_HERE,
      base::BindOnce(&UrlFetchLoader::HandleChunkWritten,
                     weak_factory_.GetWeakPtr(), std::move(resume), written));
}

void UrlFetchLoader::HandleChunkWritten(base::OnceClosure resume,
                                        bool written) {
  if (!written) {
    Complete(net::ERR_FAILED);
    return;
  }
  std::move(resume).Run();
}

void UrlFetchLoader::OnComplete(bool /*success*/) {
  // NetError gives 0 for success, so the flag adds nothing; a 404 also ends with 0, since error
  // statuses are allowed as results.
  Complete(fetch_->NetError());
}

void UrlFetchLoader::Complete(int error) {
  // The client is unbound once this has run, so a second end, such as the fetch finishing before
  // the posted deletion, is ignored and the object is deleted once.
  if (!client_.is_bound()) {
    return;
  }
  client_->OnComplete(network::mojom::URLLoaderCompletionStatus(error));
  // The fetch may be the caller; it is deleted after it returns.
  weak_factory_.InvalidateWeakPtrs();
  producer_.reset();
  receiver_.reset();
  client_.reset();
  base::SequencedTaskRunner::GetCurrentDefault()->DeleteSoon(FROM_HERE, this);
}

}  // namespace vireo
