/*
 * Sends a change of TLS settings to a network context as a one-way message. Proxy_ writes both
 * version bounds and the list of disabled suites into a 24-byte struct, and Stub_::Accept builds a
 * fresh SSLConfig from the same offsets and gives it to the implementation to own.
 */
#include "platform/network/public/mojom/ssl_config.h"

#include <string>
#include <utility>

#include "platform/mojo/bindings/payload.h"
#include "platform/mojo/core/message.h"

namespace network::mojom {
namespace {

using mojo::FieldDefinition;
using mojo::FieldKind;
using mojo::StructDefinition;

// kSSLVersionCount is the bound on the two enum fields: 0 and 1 are known, 2 is not. Accept casts
// the numbers without a test of its own, so the count must grow with the enum.
constexpr FieldDefinition kConfigFields[] = {
    {8, FieldKind::kEnum, false, nullptr, kSSLVersionCount},
    {12, FieldKind::kEnum, false, nullptr, kSSLVersionCount},
    {16, FieldKind::kUint16Array},
};
constexpr StructDefinition kConfig{24, kConfigFields, 3};
constexpr mojo::MethodDefinition kMethods[] = {
    {"OnSSLConfigUpdated", SSLConfigClient::kOnSSLConfigUpdatedId, 0, &kConfig,
     nullptr},
};
constexpr mojo::InterfaceDefinition kDefinition{SSLConfigClient::Name_,
                                                kMethods, 1};

}  // namespace

// static
const mojo::InterfaceDefinition& SSLConfigClient::Definition_() {
  return kDefinition;
}

void SSLConfigClient::Proxy_::OnSSLConfigUpdated(SSLConfigPtr config) {
  mojo::Message message = client_->MakeRequest(kOnSSLConfigUpdatedId, 0);
  mojo::PayloadBuilder builder(&message.payload());
  size_t params = builder.AllocateStruct(24);
  builder.Write<uint32_t>(params + 8,
                          static_cast<uint32_t>(config->version_min));
  builder.Write<uint32_t>(params + 12,
                          static_cast<uint32_t>(config->version_max));
  // A u16string serves as a plain list of 16-bit numbers here: suite 0x1301 is one unit, with no
  // text conversion.
  std::u16string suites(config->disabled_cipher_suites.begin(),
                        config->disabled_cipher_suites.end());
  builder.SetPointer(params + 16, builder.WriteUint16Array(suites));
  client_->Send(std::move(message));
}

bool SSLConfigClient::Stub_::Accept(
    mojo::Message* message,
    std::unique_ptr<mojo::MessageResponder> /*responder*/) {
  if (message->name() != kOnSSLConfigUpdatedId) {
    return false;
  }
  mojo::PayloadReader reader(message->payload());
  auto config = std::make_unique<SSLConfig>();
  config->version_min = static_cast<SSLVersion>(reader.Read<uint32_t>(8));
  config->version_max = static_cast<SSLVersion>(reader.Read<uint32_t>(12));
  std::u16string suites;
  if (!reader.ReadUint16Array(16, &suites)) {
    return false;
  }
  config->disabled_cipher_suites.assign(suites.begin(), suites.end());
  impl_->OnSSLConfigUpdated(std::move(config));
  return true;
}

}  // namespace network::mojom
