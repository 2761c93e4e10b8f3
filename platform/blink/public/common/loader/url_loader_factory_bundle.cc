/*
 * Routes loads to the factories bound from a pending bundle: the one for the URL's scheme if there
 * is one, else the default. Two kinds of load reach no factory: a data URL without a "data"
 * factory, which is decoded and answered on the spot, and a URL that nothing serves, which gets an
 * error. Both are answered through the client's own pipe, as a remote factory would answer.
 */
#include "platform/blink/public/common/loader/url_loader_factory_bundle.h"

#include <algorithm>
#include <string>
#include <utility>

#include "platform/mojo/core/data_pipe.h"
#include "platform/network/net/base/data_url.h"
#include "platform/network/net/base/net_errors.h"

namespace blink {
namespace {

// Answers a data URL in place, as the engine's renderer does: the payload
// whole in a pipe of its size.
void AnswerDataUrl(const GURL& url,
                   mojo::Remote<network::mojom::URLLoaderClient> client) {
  std::string mime_type;
  std::string charset;
  std::string data;
  mojo::MojoCreateDataPipeOptions options;
  // Undoing percent escapes or base64 does not make the data longer than its URL, so this capacity
  // holds the whole body: "data:,Hi" gives 8 bytes for a body of 2. The floor of 1 keeps the
  // capacity above zero.
  options.capacity_num_bytes =
      static_cast<uint32_t>(std::max<size_t>(1, url.spec().size()));
  mojo::ScopedDataPipeProducerHandle producer;
  mojo::ScopedDataPipeConsumerHandle consumer;
  // Failing to create the pipe is reported with the same error as a URL that does not parse, and
  // the client gets no response head in either case.
  if (!net::DataURL::Parse(url, &mime_type, &charset, &data) ||
      mojo::CreateDataPipe(&options, producer, consumer) !=
          mojo::MOJO_RESULT_OK) {
    client->OnComplete(
        network::mojom::URLLoaderCompletionStatus(net::ERR_INVALID_URL));
    return;
  }
  auto head = std::make_unique<network::mojom::URLResponseHead>();
  head->headers =
      base::MakeRefCounted<net::HttpResponseHeaders>("HTTP/1.1 200 OK");
  // With a charset the value reads like "text/html;charset=utf-8"; without one it is the bare MIME
  // type.
  head->headers->AddHeader(
      "Content-Type",
      charset.empty() ? mime_type : mime_type + ";charset=" + charset);
  head->mime_type = mime_type;
  head->charset = charset;
  head->content_length = static_cast<int64_t>(data.size());
  client->OnReceiveResponse(std::move(head), std::move(consumer));
  size_t written = data.size();
  if (written > 0) {
    // All or none: the body goes in as one piece, with no wait for the client to drain the pipe.
    producer.WriteData(data.data(), &written,
                       mojo::MOJO_WRITE_DATA_FLAG_ALL_OR_NONE);
  }
  // Closing the producer marks the end of the body; a reader would otherwise go on waiting for
  // more bytes.
  producer.reset();
  network::mojom::URLLoaderCompletionStatus status;
  status.encoded_data_length = static_cast<int64_t>(url.spec().size());
  status.encoded_body_length = status.encoded_data_length;
  status.decoded_body_length = static_cast<int64_t>(data.size());
  client->OnComplete(status);
}

}  // namespace

PendingURLLoaderFactoryBundle::PendingURLLoaderFactoryBundle() = default;
PendingURLLoaderFactoryBundle::PendingURLLoaderFactoryBundle(
    PendingURLLoaderFactoryBundle&&) = default;
PendingURLLoaderFactoryBundle& PendingURLLoaderFactoryBundle::operator=(
    PendingURLLoaderFactoryBundle&&) = default;
PendingURLLoaderFactoryBundle::~PendingURLLoaderFactoryBundle() = default;

URLLoaderFactoryBundle::URLLoaderFactoryBundle(
    PendingURLLoaderFactoryBundle pending) {
  if (pending.default_factory.is_valid()) {
    default_factory_.Bind(std::move(pending.default_factory));
  }
  // An invalid remote leaves no map entry, so loads of its scheme fall through to the default
  // factory.
  for (auto& [scheme, factory] : pending.scheme_specific_factories) {
    if (factory.is_valid()) {
      scheme_specific_factories_[scheme].Bind(std::move(factory));
    }
  }
}

URLLoaderFactoryBundle::~URLLoaderFactoryBundle() = default;

network::mojom::URLLoaderFactory* URLLoaderFactoryBundle::GetFactory(
    const GURL& url) {
  // A scheme's own entry wins over the default. The pointer returned belongs to the bundle and
  // must not outlive it.
  auto found = scheme_specific_factories_.find(url.scheme());
  if (found != scheme_specific_factories_.end()) {
    return found->second.get();
  }
  return default_factory_ ? default_factory_.get() : nullptr;
}

void URLLoaderFactoryBundle::CreateLoaderAndStart(
    mojo::PendingReceiver<network::mojom::URLLoader> loader,
    int32_t request_id,
    uint32_t options,
    const network::ResourceRequest& request,
    mojo::PendingRemote<network::mojom::URLLoaderClient> client,
    int32_t traffic_annotation) {
  // Tested before GetFactory, which would return the default factory for a data URL whenever one
  // is bound.
  if (request.url.SchemeIs("data") &&
      !scheme_specific_factories_.count("data")) {
    AnswerDataUrl(request.url, mojo::Remote<network::mojom::URLLoaderClient>(
                                   std::move(client)));
    return;
  }
  network::mojom::URLLoaderFactory* factory = GetFactory(request.url);
  if (!factory) {
    // Through the client's pipe: the answer arrives as a task of its own.
    mojo::Remote<network::mojom::URLLoaderClient> answer(std::move(client));
    answer->OnComplete(
        network::mojom::URLLoaderCompletionStatus(net::ERR_UNKNOWN_URL_SCHEME));
    return;
  }
  factory->CreateLoaderAndStart(std::move(loader), request_id, options, request,
                                std::move(client), traffic_annotation);
}

void URLLoaderFactoryBundle::Clone(
    mojo::PendingReceiver<network::mojom::URLLoaderFactory> /*receiver*/) {}

}  // namespace blink
