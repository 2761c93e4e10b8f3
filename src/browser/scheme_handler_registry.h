#ifndef SRC_BROWSER_SCHEME_HANDLER_REGISTRY_H_
#define SRC_BROWSER_SCHEME_HANDLER_REGISTRY_H_

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "platform/base/functional/callback.h"
#include "platform/mojo/bindings/pending.h"
#include "platform/network/public/mojom/url_loader.h"

namespace gin {
class Arguments;
}

namespace vireo {

// Runs once with the arguments of the script's answer to one request.
using ProtocolAnswerCallback = base::OnceCallback<void(gin::Arguments*)>;
// A script handler: called with each request and its one-shot answer.
using SchemeHandlerCallback =
    base::RepeatingCallback<void(const network::ResourceRequest&,
                                 ProtocolAnswerCallback)>;

// What the registry keeps per scheme. The kind says how the protocol
// module reads the handler's answers; the registry never reads it.
struct ProtocolHandlerEntry {
  uint32_t kind = 0;
  SchemeHandlerCallback handler;
};

using ProtocolHandlerMap =
    std::map<std::string, ProtocolHandlerEntry, std::less<>>;
using SchemeLoaderFactoryMap =
    std::map<std::string,
             mojo::PendingRemote<network::mojom::URLLoaderFactory>>;

// The protocol handlers of one browser context, owned by it: those that
// serve a scheme of the application's and those that take over a scheme
// the engine serves. Lives on the UI thread.
class SchemeHandlerRegistry {
 public:
  using FileFactoryMaker =
      mojo::PendingRemote<network::mojom::URLLoaderFactory> (*)();
  using HandlerFactoryMaker =
      mojo::PendingRemote<network::mojom::URLLoaderFactory> (*)(
          uint32_t kind,
          const SchemeHandlerCallback& handler);

  // The loader factories live with the protocol module; it hands their
  // makers in at start-up. Without them no factory is made.
  static void SetLoaderFactoryMakers(FileFactoryMaker file_maker,
                                     HandlerFactoryMaker handler_maker);

  // `grants_file_privileges` is build flag 8: whether "file" gets the
  // runtime's own factory.
  explicit SchemeHandlerRegistry(bool grants_file_privileges);
  SchemeHandlerRegistry(const SchemeHandlerRegistry&) = delete;
  SchemeHandlerRegistry& operator=(const SchemeHandlerRegistry&) = delete;
  ~SchemeHandlerRegistry();

  // False, the map unchanged, when the scheme has an entry already.
  bool RegisterProtocol(const std::string& scheme,
                        uint32_t kind,
                        SchemeHandlerCallback handler);
  bool UnregisterProtocol(const std::string& scheme);
  // Null when absent; valid until the entry is erased.
  const ProtocolHandlerEntry* FindHandler(std::string_view scheme) const;
  bool InterceptProtocol(const std::string& scheme,
                         uint32_t kind,
                         SchemeHandlerCallback handler);
  bool UninterceptProtocol(const std::string& scheme);
  const ProtocolHandlerEntry* FindInterceptHandler(
      std::string_view scheme) const;

  // Adds the "file" factory (replacing one present, or when absent and
  // `add_file_when_absent`) and one factory per registered scheme that has
  // none in `factories` yet.
  void RegisterUrlLoaderFactories(SchemeLoaderFactoryMap* factories,
                                  bool add_file_when_absent) const;
  // The factory for one scheme; empty when nothing serves it here.
  mojo::PendingRemote<network::mojom::URLLoaderFactory>
  CreateLoaderFactoryForScheme(std::string_view scheme) const;

  // Lent to the proxying factories of this context, which only read it.
  const ProtocolHandlerMap& intercept_handlers() const {
    return intercept_handlers_;
  }

 private:
  const bool grants_file_privileges_;
  ProtocolHandlerMap registered_handlers_;
  ProtocolHandlerMap intercept_handlers_;
};

}  // namespace vireo

#endif  // SRC_BROWSER_SCHEME_HANDLER_REGISTRY_H_
