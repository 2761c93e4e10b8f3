#ifndef TESTS_SUPPORT_SCRIPTABLE_LOADER_FACTORY_H_
#define TESTS_SUPPORT_SCRIPTABLE_LOADER_FACTORY_H_

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/mojo/bindings/receiver.h"
#include "platform/mojo/bindings/remote.h"
#include "platform/network/public/mojom/trusted_header_client.h"
#include "platform/network/public/mojom/url_loader.h"

namespace vireo::test {

// A stand-in network for loader tests: a URL-loader factory whose loads
// the test answers by hand (canned heads, bodies through data pipes,
// redirects, errors), optionally announcing each load and preflight to a
// header client and asking its questions there. Records what the loads
// are told (`FollowRedirect`, `SetPriority`). One sequence.
class ScriptableLoaderFactory : public network::mojom::URLLoaderFactory {
 public:
  // One load that reached the factory.
  class Load : public network::mojom::URLLoader {
   public:
    Load();
    ~Load() override;

    // network::mojom::URLLoader:
    void FollowRedirect(
        const std::vector<std::string>& removed_headers,
        const net::HttpRequestHeaders& modified_headers,
        const net::HttpRequestHeaders& modified_cors_exempt_headers,
        const std::optional<GURL>& new_url) override;
    void SetPriority(int32_t priority, int32_t intra_priority) override;

    // Answers as the network would.
    void Respond(const std::string& raw_headers, const std::string& body);
    void Redirect(int status, const std::string& method, const GURL& url);
    void Complete(int error);

    int32_t network_request_id = 0;
    uint32_t options = 0;
    network::ResourceRequest request;
    mojo::Receiver<network::mojom::URLLoader> receiver{this};
    mojo::Remote<network::mojom::URLLoaderClient> client;
    // "follow <removed,...> <modified,...>", "priority <n>": in order.
    std::vector<std::string> journal;
    // The header client the load was given, when the factory has one.
    mojo::Remote<network::mojom::TrustedHeaderClient> header_client;
  };

  ScriptableLoaderFactory();
  ~ScriptableLoaderFactory() override;

  mojo::PendingRemote<network::mojom::URLLoaderFactory> Bind();
  // Loads get their header client from `header_client` (announced with
  // their network request id) from now on.
  void set_header_client(
      mojo::PendingRemote<network::mojom::TrustedURLLoaderHeaderClient>
          header_client);
  network::mojom::TrustedURLLoaderHeaderClient* header_client() {
    return header_client_.get();
  }
  // Announces a preflight for `url`; the header client it gets is kept in
  // `preflights`.
  void AnnouncePreflight(const GURL& url);
  // Drops the factory's pipes, as a network that went away.
  void Disconnect();

  // network::mojom::URLLoaderFactory:
  void CreateLoaderAndStart(
      mojo::PendingReceiver<network::mojom::URLLoader> loader,
      int32_t network_request_id,
      uint32_t options,
      const network::ResourceRequest& request,
      mojo::PendingRemote<network::mojom::URLLoaderClient> client,
      int32_t traffic_annotation) override;
  void Clone(mojo::PendingReceiver<network::mojom::URLLoaderFactory> receiver)
      override;

  std::vector<std::unique_ptr<Load>> loads;
  std::vector<
      std::unique_ptr<mojo::Remote<network::mojom::TrustedHeaderClient>>>
      preflights;

 private:
  std::vector<std::unique_ptr<mojo::Receiver<network::mojom::URLLoaderFactory>>>
      receivers_;
  mojo::Remote<network::mojom::TrustedURLLoaderHeaderClient> header_client_;
};

// A response head parsed from `raw` ("HTTP/1.1 200 OK\r\nA: b\r\n").
network::mojom::URLResponseHeadPtr MakeResponseHead(const std::string& raw);

}  // namespace vireo::test

#endif  // TESTS_SUPPORT_SCRIPTABLE_LOADER_FACTORY_H_
