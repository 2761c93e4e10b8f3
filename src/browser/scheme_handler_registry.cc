/*
 * Keeps two separate maps from scheme to script handler, one for registered and one for
 * intercepted schemes, and turns registered entries into URL loader factories. The factories come
 * from two process-wide maker functions; while these are unset, the remotes returned are empty.
 * The runtime's own "file" factory is made only when the registry grants file privileges.
 * Intercept entries are just stored and looked up here.
 */
#include "src/browser/scheme_handler_registry.h"

#include <utility>

namespace vireo {
namespace {

// Shared by all registries of the process, so a change of makers affects every later factory.
SchemeHandlerRegistry::FileFactoryMaker g_file_maker = nullptr;
SchemeHandlerRegistry::HandlerFactoryMaker g_handler_maker = nullptr;

constexpr char kFileScheme[] = "file";

mojo::PendingRemote<network::mojom::URLLoaderFactory> MakeFileFactory() {
  return g_file_maker ? g_file_maker()
                      : mojo::PendingRemote<network::mojom::URLLoaderFactory>();
}

mojo::PendingRemote<network::mojom::URLLoaderFactory> MakeHandlerFactory(
    const ProtocolHandlerEntry& entry) {
  // The handler is lent, not moved, so one entry can make many factories.
  return g_handler_maker
             ? g_handler_maker(entry.kind, entry.handler)
             : mojo::PendingRemote<network::mojom::URLLoaderFactory>();
}

bool Insert(ProtocolHandlerMap* map,
            const std::string& scheme,
            uint32_t kind,
            SchemeHandlerCallback handler) {
  // try_emplace leaves an existing entry alone and reports false, so the first handler stays until
  // it is erased. The temporary entry takes the handler beforehand, so a refused handler is used
  // up as well.
  return map
      ->try_emplace(scheme, ProtocolHandlerEntry{kind, std::move(handler)})
      .second;
}

const ProtocolHandlerEntry* Find(const ProtocolHandlerMap& map,
                                 std::string_view scheme) {
  // The map's transparent std::less<> lets a string_view be looked up without building a string.
  auto it = map.find(scheme);
  return it == map.end() ? nullptr : &it->second;
}

}  // namespace

// static
void SchemeHandlerRegistry::SetLoaderFactoryMakers(
    FileFactoryMaker file_maker,
    HandlerFactoryMaker handler_maker) {
  g_file_maker = file_maker;
  g_handler_maker = handler_maker;
}

SchemeHandlerRegistry::SchemeHandlerRegistry(bool grants_file_privileges)
    : grants_file_privileges_(grants_file_privileges) {}

SchemeHandlerRegistry::~SchemeHandlerRegistry() {
  intercept_handlers_.clear();
  registered_handlers_.clear();
}

bool SchemeHandlerRegistry::RegisterProtocol(const std::string& scheme,
                                             uint32_t kind,
                                             SchemeHandlerCallback handler) {
  return Insert(&registered_handlers_, scheme, kind, std::move(handler));
}

bool SchemeHandlerRegistry::UnregisterProtocol(const std::string& scheme) {
  // Touches only this map: an intercept entry for the same scheme stays.
  return registered_handlers_.erase(scheme) > 0;
}

const ProtocolHandlerEntry* SchemeHandlerRegistry::FindHandler(
    std::string_view scheme) const {
  return Find(registered_handlers_, scheme);
}

bool SchemeHandlerRegistry::InterceptProtocol(const std::string& scheme,
                                              uint32_t kind,
                                              SchemeHandlerCallback handler) {
  return Insert(&intercept_handlers_, scheme, kind, std::move(handler));
}

bool SchemeHandlerRegistry::UninterceptProtocol(const std::string& scheme) {
  return intercept_handlers_.erase(scheme) > 0;
}

const ProtocolHandlerEntry* SchemeHandlerRegistry::FindInterceptHandler(
    std::string_view scheme) const {
  return Find(intercept_handlers_, scheme);
}

void SchemeHandlerRegistry::RegisterUrlLoaderFactories(
    SchemeLoaderFactoryMap* factories,
    bool add_file_when_absent) const {
  if (grants_file_privileges_) {
    // Comes before the loop below, so a "file" factory placed here keeps a registered "file"
    // handler from getting one.
    auto it = factories->find(kFileScheme);
    if (it != factories->end()) {
      it->second = MakeFileFactory();
    } else if (add_file_when_absent) {
      factories->emplace(kFileScheme, MakeFileFactory());
    }
  }
  for (const auto& [scheme, entry] : registered_handlers_) {
    // Factories already in the map win. Testing first also avoids making one that emplace would
    // throw away.
    if (!factories->contains(scheme)) {
      factories->emplace(scheme, MakeHandlerFactory(entry));
    }
  }
}

mojo::PendingRemote<network::mojom::URLLoaderFactory>
SchemeHandlerRegistry::CreateLoaderFactoryForScheme(
    std::string_view scheme) const {
  // "file" is settled here either way: without the privilege the answer is empty, and the
  // registered handlers are not consulted.
  if (scheme == kFileScheme) {
    return grants_file_privileges_
               ? MakeFileFactory()
               : mojo::PendingRemote<network::mojom::URLLoaderFactory>();
  }
  const ProtocolHandlerEntry* entry = FindHandler(scheme);
  return entry ? MakeHandlerFactory(*entry)
               : mojo::PendingRemote<network::mojom::URLLoaderFactory>();
}

}  // namespace vireo
