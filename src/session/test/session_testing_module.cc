// Test controls of the browser contexts behind sessions, for script-level
// tests: how many contexts exist, and what a session's context holds (its
// network context's TLS settings, its media salt, a string preference).
// Test builds only.

#include <node.h>
#include <v8.h>

#include <string>
#include <vector>

#include "platform/base/prefs/pref_service.h"
#include "platform/content/public/browser/storage_partition.h"
#include "src/bridge/module_binding.h"
#include "src/bridge/script_dictionary.h"
#include "src/browser/app_browser_context.h"
#include "src/browser/browser_context_names.h"
#include "src/browser/media_id_salt_record.h"
#include "src/session/session_module.h"
#include "src/session/session_wrapper.h"

namespace vireo {
namespace {

int ContextCount() {
  return static_cast<int>(AppBrowserContext::ListAll().size());
}

// The TLS settings the session's network context holds now.
v8::Local<v8::Value> NetworkSslConfig(v8::Isolate* isolate,
                                      SessionWrapper* session) {
  const network::mojom::SSLConfig& config = session->browser_context()
                                                ->GetDefaultStoragePartition()
                                                ->GetNetworkContext()
                                                ->ssl_config();
  ScriptDictionary dict = ScriptDictionary::CreateEmpty(isolate);
  dict.Set("minVersion", static_cast<int>(config.version_min));
  dict.Set("maxVersion", static_cast<int>(config.version_max));
  std::vector<int> suites(config.disabled_cipher_suites.begin(),
                          config.disabled_cipher_suites.end());
  dict.Set("disabledCipherSuites", suites);
  return dict.GetHandle();
}

std::string MediaSalt(SessionWrapper* session) {
  return session->browser_context()->GetMediaSalt();
}

void ResetMediaSalt(SessionWrapper* session) {
  MediaIdSaltRecord::Reset(session->browser_context()->prefs());
}

void SetStringPref(SessionWrapper* session, const std::string& value) {
  session->browser_context()->prefs()->SetString(
      browser_context_names::kDevToolsLastOpenedDirectory, value);
}

std::string GetStringPref(SessionWrapper* session) {
  return session->browser_context()->prefs()->GetString(
      browser_context_names::kDevToolsLastOpenedDirectory);
}

void FillSessionTestingExports(v8::Isolate* isolate,
                               v8::Local<v8::Context> /*context*/,
                               v8::Local<v8::Object> exports) {
  SetExportMethod(isolate, exports, "contextCount", &ContextCount);
  SetExportMethod(isolate, exports, "networkSslConfig", &NetworkSslConfig);
  SetExportMethod(isolate, exports, "mediaSalt", &MediaSalt);
  SetExportMethod(isolate, exports, "resetMediaSalt", &ResetMediaSalt);
  SetExportMethod(isolate, exports, "setStringPref", &SetStringPref);
  SetExportMethod(isolate, exports, "getStringPref", &GetStringPref);
}

node::node_module g_session_testing_module = VIREO_MODULE_BINDING_RECORD(
    "session_test",
    InitializeModuleBinding<&FillSessionTestingExports>);

}  // namespace

void RegisterSessionTestingModule() {
  RegisterModuleBinding(&g_session_testing_module);
}

}  // namespace vireo
