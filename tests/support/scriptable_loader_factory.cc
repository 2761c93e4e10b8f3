/*
 * Plays the network side of URL loading under the control of a test. A pipe from `Bind` or `Clone`
 * leads to the same factory object, and `CreateLoaderAndStart` turns each request on it into a
 * `Load` appended to `loads`. Nothing is answered on its own: the test picks a load and calls
 * `Redirect`, `Respond` and `Complete`, which go to that load's client. What the client side asks
 * of the load in return is written to its `journal`.
 */
#include "tests/support/scriptable_loader_factory.h"

#include <utility>

#include "platform/mojo/core/data_pipe.h"

namespace vireo::test {

network::mojom::URLResponseHeadPtr MakeResponseHead(const std::string& raw) {
  auto head = std::make_unique<network::mojom::URLResponseHead>();
  head->headers = base::MakeRefCounted<net::HttpResponseHeaders>(raw);
  return head;
}

ScriptableLoaderFactory::Load::Load() = default;
ScriptableLoaderFactory::Load::~Load() = default;

void ScriptableLoaderFactory::Load::FollowRedirect(
    const std::vector<std::string>& removed_headers,
    const net::HttpRequestHeaders& modified_headers,
    const net::HttpRequestHeaders& /*modified_cors_exempt_headers*/,
    const std::optional<GURL>& /*new_url*/) {
  // Removing A and B and setting X to 1 is recorded as "follow [A,B] [X=1]"; with no header
  // changes the entry is "follow [] []".
  std::string entry = "follow";
  std::string removed;
  for (const std::string& name : removed_headers) {
    removed += (removed.empty() ? "" : ",") + name;
  }
  std::string modified;
  for (const auto& header : modified_headers.GetHeaderVector()) {
    modified += (modified.empty() ? "" : ",") + header.key + "=" + header.value;
  }
  journal.push_back(entry + " [" + removed + "] [" + modified + "]");
}

void ScriptableLoaderFactory::Load::SetPriority(int32_t priority,
                                                int32_t /*intra_priority*/) {
  journal.push_back("priority " + std::to_string(priority));
}

void ScriptableLoaderFactory::Load::Respond(const std::string& raw_headers,
                                            const std::string& body) {
  mojo::ScopedDataPipeProducerHandle producer;
  mojo::ScopedDataPipeConsumerHandle consumer;
  // The body is written before the client receives the reading end. The producer closes when this
  // function returns, which marks the end of the body; an empty body gives a pipe that ends
  // without data. The load stays open until the test calls `Complete`.
  mojo::CreateDataPipe(nullptr, producer, consumer);
  size_t size = body.size();
  if (size) {
    producer.WriteData(body.data(), &size);
  }
  client->OnReceiveResponse(MakeResponseHead(raw_headers), std::move(consumer));
}

void ScriptableLoaderFactory::Load::Redirect(int status,
                                             const std::string& method,
                                             const GURL& url) {
  // Status 302 yields the status line "HTTP/1.1 302 Moved" and a Location header with the spec of
  // `url`, matching the fields set here.
  net::RedirectInfo redirect;
  redirect.status_code = status;
  redirect.new_method = method;
  redirect.new_url = url;
  redirect.new_site_for_cookies = url;
  client->OnReceiveRedirect(
      redirect, MakeResponseHead("HTTP/1.1 " + std::to_string(status) +
                                 " Moved\r\nLocation: " + url.spec() + "\r\n"));
}

void ScriptableLoaderFactory::Load::Complete(int error) {
  client->OnComplete(network::mojom::URLLoaderCompletionStatus(error));
}

ScriptableLoaderFactory::ScriptableLoaderFactory() = default;
ScriptableLoaderFactory::~ScriptableLoaderFactory() = default;

mojo::PendingRemote<network::mojom::URLLoaderFactory>
ScriptableLoaderFactory::Bind() {
  // Held by pointer because a `mojo::Receiver` cannot be moved when the vector grows. Remotes from
  // earlier calls stay connected.
  receivers_.push_back(
      std::make_unique<mojo::Receiver<network::mojom::URLLoaderFactory>>(this));
  return receivers_.back()->BindNewPipeAndPassRemote();
}

void ScriptableLoaderFactory::set_header_client(
    mojo::PendingRemote<network::mojom::TrustedURLLoaderHeaderClient>
        header_client) {
  // A bound remote must be reset before it can be bound again.
  header_client_.reset();
  header_client_.Bind(std::move(header_client));
}

void ScriptableLoaderFactory::AnnouncePreflight(const GURL& url) {
  auto remote =
      std::make_unique<mojo::Remote<network::mojom::TrustedHeaderClient>>();
  network::ResourceRequest preflight;
  preflight.method = "OPTIONS";
  preflight.url = url;
  // Needs a header client from `set_header_client`, as there is no check here, unlike in
  // `CreateLoaderAndStart`.
  header_client_->OnLoaderForCorsPreflightCreated(
      preflight, remote->BindNewPipeAndPassReceiver());
  preflights.push_back(std::move(remote));
}

void ScriptableLoaderFactory::Disconnect() {
  // Only the factory pipes go: existing loads have pipes of their own and can still be answered.
  receivers_.clear();
}

void ScriptableLoaderFactory::CreateLoaderAndStart(
    mojo::PendingReceiver<network::mojom::URLLoader> loader,
    int32_t network_request_id,
    uint32_t options,
    const network::ResourceRequest& request,
    mojo::PendingRemote<network::mojom::URLLoaderClient> client,
    int32_t /*traffic_annotation*/) {
  // Allocated on the heap since `receiver` is built with the load's own address, which must not
  // change while `loads` grows.
  auto load = std::make_unique<Load>();
  load->network_request_id = network_request_id;
  load->options = options;
  load->request = request;
  load->receiver.Bind(std::move(loader));
  load->client.Bind(std::move(client));
  if (header_client_) {
    header_client_->OnLoaderCreated(
        network_request_id, load->header_client.BindNewPipeAndPassReceiver());
  }
  loads.push_back(std::move(load));
}

void ScriptableLoaderFactory::Clone(
    mojo::PendingReceiver<network::mojom::URLLoaderFactory> receiver) {
  // Loads made through the clone land in the same `loads`, in order of arrival.
  receivers_.push_back(
      std::make_unique<mojo::Receiver<network::mojom::URLLoaderFactory>>(
          this, std::move(receiver)));
}

}  // namespace vireo::test
