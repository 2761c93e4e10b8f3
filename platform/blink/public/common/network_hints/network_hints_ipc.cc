/*
 * Carries DNS prefetch and preconnect hints from a proxy to an implementation as one-way mojo
 * messages. The proxy flattens its arguments into a payload; the stub picks a decoder by the
 * message's name, which rebuilds the URLs and calls the implementation only once they have been
 * checked. The definition tables, the proxy's writes and the decoders' reads repeat the same byte
 * offsets, so a change to one must be made in all three.
 */
#include "platform/blink/public/common/network_hints/network_hints_ipc.h"

#include <string>
#include <utility>

#include "platform/mojo/bindings/payload.h"

namespace blink::mojom {
namespace {

using mojo::FieldDefinition;
using mojo::FieldKind;
using mojo::StructDefinition;

// Three parallel lists: schemes, hosts and ports. The ports travel as the raw bytes of a string
// field, two for each host.
constexpr FieldDefinition kPrefetchFields[] = {
    {8, FieldKind::kStringArray},
    {16, FieldKind::kStringArray},
    {24, FieldKind::kString},
};
constexpr StructDefinition kPrefetch{32, kPrefetchFields, 3};

constexpr FieldDefinition kSchemeHostPortFields[] = {
    {8, FieldKind::kString},
    {16, FieldKind::kString},
    {24, FieldKind::kUint32},
};
constexpr StructDefinition kSchemeHostPort{32, kSchemeHostPortFields, 3};
constexpr FieldDefinition kPreconnectFields[] = {
    {8, FieldKind::kStruct, false, &kSchemeHostPort},
    {16, FieldKind::kBool},
};
constexpr StructDefinition kPreconnect{24, kPreconnectFields, 2};

constexpr mojo::MethodDefinition kMethods[] = {
    {"PrefetchDNS", NetworkHintsHandler::kPrefetchDnsId, 0, &kPrefetch,
     nullptr},
    {"Preconnect", NetworkHintsHandler::kPreconnectId, 0, &kPreconnect,
     nullptr},
};
constexpr mojo::InterfaceDefinition kDefinition{NetworkHintsHandler::Name_,
                                                kMethods, 2};

bool AcceptPrefetch(const mojo::PayloadReader& reader,
                    NetworkHintsHandler* impl) {
  std::vector<std::string> schemes;
  std::vector<std::string> hosts;
  std::vector<uint8_t> ports;
  // The lists must agree in length before the loop indexes them: three hosts need three schemes
  // and six port bytes. Empty lists pass and give a call with no URLs.
  if (!reader.ReadStringArray(8, &schemes) ||
      !reader.ReadStringArray(16, &hosts) || !reader.ReadBytes(24, &ports) ||
      schemes.size() != hosts.size() || ports.size() != 2 * hosts.size()) {
    return false;
  }
  std::vector<url::SchemeHostPort> urls;
  for (size_t i = 0; i < hosts.size(); ++i) {
    // Low byte first: port 443 is 0x01BB, arrives as 0xBB, 0x01 and becomes 0xBB | 0x0100.
    const uint16_t port =
        static_cast<uint16_t>(ports[2 * i] | (ports[2 * i + 1] << 8));
    url::SchemeHostPort url(schemes[i], hosts[i], port);
    // One invalid entry refuses the whole message; the implementation has not been called yet, so
    // it never sees part of a list.
    if (!url.IsValid()) {
      return false;
    }
    urls.push_back(std::move(url));
  }
  impl->PrefetchDNS(urls);
  return true;
}

bool AcceptPreconnect(const mojo::PayloadReader& reader,
                      NetworkHintsHandler* impl) {
  // Field offsets of the nested structure count from where it starts, so they are added to the
  // position that Follow returns.
  std::optional<size_t> url = reader.Follow(8);
  std::string scheme;
  std::string host;
  if (!url || !reader.ReadString(*url + 8, &scheme) ||
      !reader.ReadString(*url + 16, &host)) {
    return false;
  }
  const uint32_t port = reader.Read<uint32_t>(*url + 24);
  url::SchemeHostPort origin(scheme, host, static_cast<uint16_t>(port));
  // The range is tested on the full 32-bit value, since the cast above drops the high bits: 65979
  // would otherwise pass as port 443.
  if (port > 0xffff || !origin.IsValid()) {
    return false;
  }
  impl->Preconnect(origin, reader.ReadBool(16));
  return true;
}

}  // namespace

// static
const mojo::InterfaceDefinition& NetworkHintsHandler::Definition_() {
  return kDefinition;
}

void NetworkHintsHandler::Proxy_::PrefetchDNS(
    const std::vector<url::SchemeHostPort>& urls) {
  std::vector<std::string> schemes;
  std::vector<std::string> hosts;
  std::vector<uint8_t> ports;
  for (const url::SchemeHostPort& url : urls) {
    schemes.push_back(url.scheme());
    hosts.push_back(url.host());
    ports.push_back(static_cast<uint8_t>(url.port() & 0xff));
    ports.push_back(static_cast<uint8_t>(url.port() >> 8));
  }
  mojo::Message message = client_->MakeRequest(kPrefetchDnsId, 0);
  mojo::PayloadBuilder builder(&message.payload());
  size_t params = builder.AllocateStruct(32);
  builder.SetPointer(params + 8, builder.WriteStringArray(schemes));
  builder.SetPointer(params + 16, builder.WriteStringArray(hosts));
  builder.SetPointer(params + 24,
                     builder.WriteBytes(ports.data(), ports.size()));
  client_->Send(std::move(message));
}

void NetworkHintsHandler::Proxy_::Preconnect(const url::SchemeHostPort& url,
                                             bool allow_credentials) {
  mojo::Message message = client_->MakeRequest(kPreconnectId, 0);
  mojo::PayloadBuilder builder(&message.payload());
  size_t params = builder.AllocateStruct(24);
  // `params` and `origin` are offsets, not addresses, so they can still be used after later writes
  // make the payload grow.
  size_t origin = builder.AllocateStruct(32);
  builder.SetPointer(params + 8, origin);
  builder.SetPointer(origin + 8, builder.WriteString(url.scheme()));
  builder.SetPointer(origin + 16, builder.WriteString(url.host()));
  builder.Write<uint32_t>(origin + 24, url.port());
  builder.SetBool(params + 16, allow_credentials);
  client_->Send(std::move(message));
}

bool NetworkHintsHandler::Stub_::Accept(
    mojo::Message* message,
    std::unique_ptr<mojo::MessageResponder> /*responder*/) {
  mojo::PayloadReader reader(message->payload());
  if (message->name() == kPrefetchDnsId) {
    return AcceptPrefetch(reader, impl_);
  }
  if (message->name() == kPreconnectId) {
    return AcceptPreconnect(reader, impl_);
  }
  return false;
}

}  // namespace blink::mojom
