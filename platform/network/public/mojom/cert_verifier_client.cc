/*
 * Carries a certificate verification request and its answer as messages. The proxy packs the
 * default verdict, the presented chain and the host name into a request; the stub unpacks them and
 * calls the implementation with a callback that owns the responder, so the answer may come after
 * Accept has returned. Both ends address fields by the byte offsets in the definition tables, so a
 * table must change together with its reads and writes. Of a verify result, just the verified
 * chain and the known-root flag cross.
 */
#include "platform/network/public/mojom/cert_verifier_client.h"

#include <string>
#include <utility>
#include <vector>

#include "platform/base/functional/bind.h"
#include "platform/mojo/bindings/payload.h"
#include "platform/mojo/core/message.h"

namespace network::mojom {
namespace {

using mojo::FieldDefinition;
using mojo::FieldKind;
using mojo::StructDefinition;

// Certificates travel as their DER, leaf first: an empty list is none.
constexpr FieldDefinition kVerifyFields[] = {
    {8, FieldKind::kUint32},       {12, FieldKind::kBool},
    {16, FieldKind::kString},      {24, FieldKind::kStringArray},
    {32, FieldKind::kStringArray},
};
// The first field sits at 8 and the last, an 8-byte pointer, at 32, which gives 40. The proxy must
// allocate this same size.
constexpr StructDefinition kVerify{40, kVerifyFields, 5};

// The uint32 at 8 carries a signed error: its four bytes are written and read as int32_t, so a
// negative code keeps its sign.
constexpr FieldDefinition kReplyFields[] = {
    {8, FieldKind::kUint32},
    {12, FieldKind::kBool},
    {16, FieldKind::kStringArray},
};
constexpr StructDefinition kReply{24, kReplyFields, 3};

constexpr mojo::MethodDefinition kMethods[] = {
    {"Verify", CertVerifierClient::kVerifyId, 0, &kVerify, &kReply},
};
constexpr mojo::InterfaceDefinition kDefinition{CertVerifierClient::Name_,
                                                kMethods, 1};

// Inverse of CertificateOf: null gives an empty list, which turns back into null, and a leaf with
// two intermediates gives three strings.
std::vector<std::string> ChainOf(
    const scoped_refptr<net::X509Certificate>& certificate) {
  std::vector<std::string> chain;
  if (!certificate) {
    return chain;
  }
  const auto text = [](const net::X509Certificate::Bytes& der) {
    return std::string(der.begin(), der.end());
  };
  chain.push_back(text(certificate->cert_buffer()));
  for (const net::X509Certificate::Bytes& der :
       certificate->intermediate_buffers()) {
    chain.push_back(text(der));
  }
  return chain;
}

scoped_refptr<net::X509Certificate> CertificateOf(
    const std::vector<std::string>& chain) {
  if (chain.empty()) {
    return nullptr;
  }
  std::vector<net::X509Certificate::Bytes> intermediates;
  // Starts at 1 because entry 0 is the leaf: of three entries, 1 and 2 become intermediates, and a
  // chain of one leaves the list empty.
  for (size_t i = 1; i < chain.size(); ++i) {
    intermediates.emplace_back(chain[i].begin(), chain[i].end());
  }
  return net::X509Certificate::CreateFromBuffer(
      net::X509Certificate::Bytes(chain[0].begin(), chain[0].end()),
      std::move(intermediates));
}

// Accept binds this with the responder as the implementation's callback, so it runs at most once,
// whenever the implementation answers.
void SendReply(std::unique_ptr<mojo::MessageResponder> responder,
               int32_t error,
               const net::CertVerifyResult& result) {
  mojo::Message reply = responder->MakeReply();
  mojo::PayloadBuilder builder(&reply.payload());
  size_t params = builder.AllocateStruct(24);
  builder.Write<int32_t>(params + 8, error);
  builder.SetBool(params + 12, result.is_issued_by_known_root);
  builder.SetPointer(params + 16,
                     builder.WriteStringArray(ChainOf(result.verified_cert)));
  responder->Send(std::move(reply));
}

}  // namespace

// static
const mojo::InterfaceDefinition& CertVerifierClient::Definition_() {
  return kDefinition;
}

void CertVerifierClient::Proxy_::Verify(
    int32_t default_error,
    const net::CertVerifyResult& default_result,
    const scoped_refptr<net::X509Certificate>& certificate,
    const std::string& hostname,
    VerifyCallback callback) {
  mojo::Message message =
      client_->MakeRequest(kVerifyId, mojo::kMessageExpectsResponse);
  mojo::PayloadBuilder builder(&message.payload());
  size_t params = builder.AllocateStruct(40);
  builder.Write<int32_t>(params + 8, default_error);
  builder.SetBool(params + 12, default_result.is_issued_by_known_root);
  builder.SetPointer(params + 16, builder.WriteString(hostname));
  builder.SetPointer(params + 24,
                     builder.WriteStringArray(ChainOf(certificate)));
  builder.SetPointer(params + 32, builder.WriteStringArray(
                                      ChainOf(default_result.verified_cert)));
  client_->SendWithReply(
      std::move(message),
      base::BindOnce(
          [](VerifyCallback callback, mojo::Message* reply) {
            mojo::PayloadReader reader(reply->payload());
            std::vector<std::string> chain;
            // Returning false here drops the callback without running it, so an unreadable chain
            // is not passed on as a missing certificate.
            if (!reader.ReadStringArray(16, &chain)) {
              return false;
            }
            net::CertVerifyResult result;
            result.is_issued_by_known_root = reader.ReadBool(12);
            result.verified_cert = CertificateOf(chain);
            std::move(callback).Run(reader.Read<int32_t>(8), result);
            return true;
          },
          std::move(callback)));
}

bool CertVerifierClient::Stub_::Accept(
    mojo::Message* message,
    std::unique_ptr<mojo::MessageResponder> responder) {
  // Verify has to be answered, so a request that came without a responder is refused before
  // anything is read.
  if (message->name() != kVerifyId || !responder) {
    return false;
  }
  mojo::PayloadReader reader(message->payload());
  std::string hostname;
  std::vector<std::string> presented;
  std::vector<std::string> verified;
  if (!reader.ReadString(16, &hostname) ||
      !reader.ReadStringArray(24, &presented) ||
      !reader.ReadStringArray(32, &verified)) {
    return false;
  }
  net::CertVerifyResult result;
  result.is_issued_by_known_root = reader.ReadBool(12);
  result.verified_cert = CertificateOf(verified);
  // The result, certificate and host name are passed by reference to objects that end with this
  // call, so an implementation that answers later must keep its own copies.
  impl_->Verify(reader.Read<int32_t>(8), result, CertificateOf(presented),
                hostname, base::BindOnce(&SendReply, std::move(responder)));
  return true;
}

}  // namespace network::mojom
