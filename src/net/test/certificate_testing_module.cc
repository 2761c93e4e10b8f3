// Test controls of TLS material for script-level tests: keys and
// certificates made as PEM (self-signed or signed by a test root; names,
// addresses, validity) and the roots that verification trusts besides the
// host's; the client identities of the store a server's certificate request
// is answered from, and holding their keys back. Test builds only.

#include "src/net/test/certificate_testing_module.h"

#include <node.h>
#include <v8.h>

#include <string>
#include <vector>

#include "platform/gin/arguments.h"
#include "platform/network/net/cert/test_root_certs.h"
#include "platform/network/net/ssl/client_cert_store.h"
#include "platform/network/net/test/test_certificate_maker.h"
#include "src/bridge/js_error_raiser.h"
#include "src/bridge/module_binding.h"
#include "src/bridge/script_dictionary.h"

namespace vireo {
namespace {

// "rsa" makes RSA-2048; anything else a P-256 key.
net::TestKeyType ReadKeyType(const std::string& name) {
  return name == "rsa" ? net::TestKeyType::kRsa2048 : net::TestKeyType::kEcP256;
}

// Milliseconds since the epoch, as a number or a Date; absent leaves null.
base::Time ReadTime(const ScriptDictionary& options, std::string_view key) {
  v8::Local<v8::Value> value;
  if (!options.Has(key) || !options.GetValue(key, &value)) {
    return base::Time();
  }
  double milliseconds = 0;
  if (value->IsDate()) {
    milliseconds = value.As<v8::Date>()->ValueOf();
  } else if (value->IsNumber()) {
    milliseconds = value.As<v8::Number>()->Value();
  } else {
    return base::Time();
  }
  return base::Time::FromSecondsSinceUnixEpoch(milliseconds / 1000);
}

// `{commonName, organizations, organizationUnits, dnsNames, ipAddresses,
// notBefore, notAfter, serial, authority, key, keyType, issuer: {certificate,
// key}}`, every key optional.
net::TestCertificateOptions ReadOptions(const ScriptDictionary& options) {
  net::TestCertificateOptions out;
  options.Get("commonName", &out.common_name);
  options.Get("organizations", &out.organizations);
  options.Get("organizationUnits", &out.organization_units);
  options.Get("dnsNames", &out.dns_names);
  options.Get("ipAddresses", &out.ip_addresses);
  out.not_before = ReadTime(options, "notBefore");
  out.not_after = ReadTime(options, "notAfter");
  double serial = 0;
  if (options.Get("serial", &serial) && serial >= 1 && serial < 9.0e15) {
    out.serial = static_cast<uint64_t>(serial);
  }
  options.Get("authority", &out.is_authority);
  options.Get("key", &out.key_pem);
  std::string key_type;
  if (options.Get("keyType", &key_type)) {
    out.key_type = ReadKeyType(key_type);
  }
  ScriptDictionary issuer(options.isolate());
  if (options.Get("issuer", &issuer)) {
    issuer.Get("certificate", &out.issuer_certificate_pem);
    issuer.Get("key", &out.issuer_key_pem);
  }
  return out;
}

std::string CreateKey(gin::Arguments* args) {
  std::string type;
  args->GetNext(&type);
  return net::MakeTestPrivateKeyPem(ReadKeyType(type));
}

// `{certificate, key}` as PEM; throws an Error naming what failed.
v8::Local<v8::Value> CreateCertificate(gin::Arguments* args) {
  v8::Isolate* isolate = args->isolate();
  std::optional<ScriptDictionary> options;
  ReadOptionalNextArgument(args, &options);
  net::TestCertificate made;
  std::string error;
  if (!net::MakeTestCertificate(
          options ? ReadOptions(*options) : net::TestCertificateOptions(),
          &made, &error)) {
    JsErrorRaiser(isolate).RaiseError("createCertificate: " + error);
    return v8::Undefined(isolate);
  }
  ScriptDictionary result = ScriptDictionary::CreateEmpty(isolate);
  result.Set("certificate", made.certificate_pem);
  result.Set("key", made.key_pem);
  return result.GetHandle();
}

// The number of certificates of the PEM text that became trusted.
uint32_t AddTrustedRoot(const std::string& pem) {
  return static_cast<uint32_t>(
      net::TestRootCerts::GetInstance()->AddFromPem(pem));
}

void ClearTrustedRoots() {
  net::TestRootCerts::GetInstance()->Clear();
}

std::vector<std::string> TrustedRoots() {
  return net::TestRootCerts::GetInstance()->GetPemList();
}

// False when the PEMs do not parse or the key is not the certificate's.
bool AddClientIdentity(const std::string& certificate_pem,
                       const std::string& key_pem) {
  return net::ClientCertStore::GetInstance()->AddIdentityForTesting(
      certificate_pem, key_pem);
}

void ClearClientIdentities() {
  net::ClientCertStore::GetInstance()->ClearForTesting();
}

void HoldPrivateKeys(bool hold) {
  net::ClientCertStore::GetInstance()->SetHoldKeysForTesting(hold);
}

// How many waiting key acquisitions were answered.
uint32_t ReleasePrivateKeys() {
  return static_cast<uint32_t>(
      net::ClientCertStore::GetInstance()->ReleaseHeldKeysForTesting());
}

uint32_t PrivateKeyAcquisitions() {
  return static_cast<uint32_t>(
      net::ClientCertStore::GetInstance()->key_acquisitions_for_testing());
}

void FillCertificateTestingExports(v8::Isolate* isolate,
                                   v8::Local<v8::Context> /*context*/,
                                   v8::Local<v8::Object> exports) {
  SetExportMethod(isolate, exports, "createKey", &CreateKey);
  SetExportMethod(isolate, exports, "createCertificate", &CreateCertificate);
  SetExportMethod(isolate, exports, "addTrustedRoot", &AddTrustedRoot);
  SetExportMethod(isolate, exports, "clearTrustedRoots", &ClearTrustedRoots);
  SetExportMethod(isolate, exports, "trustedRoots", &TrustedRoots);
  SetExportMethod(isolate, exports, "addClientIdentity", &AddClientIdentity);
  SetExportMethod(isolate, exports, "clearClientIdentities",
                  &ClearClientIdentities);
  SetExportMethod(isolate, exports, "holdPrivateKeys", &HoldPrivateKeys);
  SetExportMethod(isolate, exports, "releasePrivateKeys", &ReleasePrivateKeys);
  SetExportMethod(isolate, exports, "privateKeyAcquisitions",
                  &PrivateKeyAcquisitions);
}

node::node_module g_certificate_testing_module = VIREO_MODULE_BINDING_RECORD(
    "certificate_test",
    InitializeModuleBinding<&FillCertificateTestingExports>);

}  // namespace

void RegisterCertificateTestingModule() {
  RegisterModuleBinding(&g_certificate_testing_module);
}

}  // namespace vireo
