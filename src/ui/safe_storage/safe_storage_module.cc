/*
 * Gives scripts string encryption and decryption on top of os_crypt. When the binding is
 * initialised, FillSafeStorageExports hangs free functions on the exports object; they keep no
 * state of their own between calls. Encryption turns text into a new Node.js Buffer, and
 * decryption takes such bytes back to text. Both test availability before anything else, and both
 * report a failure by raising a script error and returning a placeholder, undefined for encryption
 * and an empty string for decryption.
 */
#include "src/ui/safe_storage/safe_storage_module.h"

#include <node.h>
#include <node_buffer.h>
#include <v8.h>

#include <span>
#include <string>

#include "platform/gin/converter.h"
#include "platform/os_crypt/os_crypt.h"
#include "src/bridge/js_error_raiser.h"
#include "src/bridge/module_binding.h"
#include "src/bridge/node_helpers.h"
#include "src/browser/app_lifecycle.h"
#include "src/ui/safe_storage/safe_storage_names.h"

namespace vireo {
namespace {

namespace names = safe_storage_names;

// A missing lifecycle counts as not ready, so this can be asked at any stage of startup.
bool IsAppReady() {
  AppLifecycle* lifecycle = AppLifecycle::Get();
  return lifecycle && lifecycle->IsReady();
}

bool SafeStorageIsAvailable() {
  return os_crypt::IsEncryptionAvailable();
}

v8::Local<v8::Value> SafeStorageEncrypt(v8::Isolate* isolate,
                                        const std::string& plaintext) {
  JsErrorRaiser errors(isolate);
  // Availability alone decides whether to stop here. Readiness only picks the message: kNotReady
  // before the app is ready, the key message afterwards.
  if (!os_crypt::IsEncryptionAvailable()) {
    errors.RaiseError(IsAppReady() ? names::kEncryptionUnavailable
                                   : names::kNotReady);
    return v8::Undefined(isolate);
  }
  std::string ciphertext;
  if (!os_crypt::EncryptString(plaintext, &ciphertext)) {
    errors.RaiseError(names::kEncryptionFailed);
    return v8::Undefined(isolate);
  }
  v8::Local<v8::Object> buffer;
  {
    // Holds back whatever V8 throws while the Buffer is made. The scope closes before the
    // RaiseError below, so this catch does not swallow the module's own error.
    v8::TryCatch try_catch(isolate);
    if (CopyToNodeBuffer(isolate, std::span(reinterpret_cast<const uint8_t*>(
                                                ciphertext.data()),
                                            ciphertext.size()))
            .ToLocal(&buffer)) {
      return buffer;
    }
  }
  // A buffer that cannot be made is the script's failure, not the process's.
  errors.RaiseError(names::kEncryptionFailed);
  return v8::Undefined(isolate);
}

std::string SafeStorageDecrypt(v8::Isolate* isolate,
                               v8::Local<v8::Value> value) {
  JsErrorRaiser errors(isolate);
  if (!os_crypt::IsEncryptionAvailable()) {
    errors.RaiseError(IsAppReady() ? names::kDecryptionUnavailable
                                   : names::kNotReady);
    return {};
  }
  // Node.js accepts any ArrayBuffer view here, not just a Buffer, and Data and Length below work
  // on all of them.
  if (!node::Buffer::HasInstance(value)) {
    errors.RaiseError(names::kNotABuffer);
    return {};
  }
  std::string data(node::Buffer::Data(value), node::Buffer::Length(value));
  // Empty input gives an empty string and no error. This must come before the prefix check, which
  // would reject it.
  if (data.empty()) {
    return {};
  }
  if (!data.starts_with(names::kVersion10) &&
      !data.starts_with(names::kVersion11)) {
    errors.RaiseError(names::kNoVersionPrefix);
    return {};
  }
  std::string plaintext;
  if (!os_crypt::DecryptString(data, &plaintext)) {
    errors.RaiseError(names::kDecryptionFailed);
    return {};
  }
  return plaintext;
}

// Plain-text storage is another platform's choice; here it changes nothing.
void SetUsePlainTextEncryption(bool /*use*/) {}

void FillSafeStorageExports(v8::Isolate* isolate,
                            v8::Local<v8::Context> /*context*/,
                            v8::Local<v8::Object> exports) {
  SetExportMethod(isolate, exports, names::kDecryptString, &SafeStorageDecrypt);
  SetExportMethod(isolate, exports, names::kEncryptString, &SafeStorageEncrypt);
  SetExportMethod(isolate, exports, names::kIsEncryptionAvailable,
                  &SafeStorageIsAvailable);
  SetExportMethod(isolate, exports, names::kSetUsePlainTextEncryption,
                  &SetUsePlainTextEncryption);
}

node::node_module g_safe_storage_module = VIREO_MODULE_BINDING_RECORD(
    names::kModuleName,
    InitializeModuleBinding<&FillSafeStorageExports>);

}  // namespace

void RegisterSafeStorageModule() {
  RegisterModuleBinding(&g_safe_storage_module);
}

}  // namespace vireo
