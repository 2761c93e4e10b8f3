// Test controls of the browser contexts behind sessions, for script-level
// tests: how many contexts exist, and what a session's context holds (its
// network context's TLS settings, its media salt, a string preference),
// the device questions its permission manager answers, the data types
// removals of browsing data fail, and a save path set while a download's
// name is being made.
// Test builds only.

#include <node.h>
#include <v8.h>

#include <string>
#include <vector>

#include "platform/base/functional/bind.h"
#include "platform/base/functional/callback_helpers.h"
#include "platform/base/prefs/pref_service.h"
#include "platform/base/strings/utf_string_conversions.h"
#include "platform/base/values.h"
#include "platform/content/public/browser/browsing_data_remover.h"
#include "platform/content/public/browser/media_devices_controller.h"
#include "platform/content/public/browser/render_process_host.h"
#include "platform/content/public/browser/service_worker_context.h"
#include "platform/content/public/browser/storage_partition.h"
#include "platform/network/url/gurl.h"
#include "src/bridge/converters/value_converters.h"
#include "src/bridge/module_binding.h"
#include "src/bridge/pending_promise.h"
#include "src/bridge/scoped_browser_locker.h"
#include "src/bridge/script_dictionary.h"
#include "src/bridge/shared_js_function.h"
#include "src/browser/app_browser_context.h"
#include "src/browser/app_permission_manager.h"
#include "src/browser/browser_context_names.h"
#include "src/browser/media_id_salt_record.h"
#include "src/session/app_download_manager_delegate.h"
#include "src/session/download_item_wrapper.h"
#include "src/session/session_module.h"
#include "src/session/session_wrapper.h"

namespace vireo {
namespace {

// Reads the list anew at each call, so a test can compare the number before and after it makes a
// session. The unsigned size is cast to int for the script side.
int ContextCount() {
  return static_cast<int>(AppBrowserContext::ListAll().size());
}

// The TLS settings the session's network context holds now.
v8::Local<v8::Value> NetworkSslConfig(v8::Isolate* isolate,
                                      SessionWrapper* session) {
  // The values are copied out at the time of the call: an object already returned keeps the old
  // settings when the configuration changes, and a test has to ask again.
  const network::mojom::SSLConfig& config = session->browser_context()
                                                ->GetDefaultStoragePartition()
                                                ->GetNetworkContext()
                                                ->ssl_config();
  ScriptDictionary dict = ScriptDictionary::CreateEmpty(isolate);
  dict.Set("minVersion", static_cast<int>(config.version_min));
  dict.Set("maxVersion", static_cast<int>(config.version_max));
  // Copied element by element into ints, so that script gets an array of plain numbers; an empty
  // list gives an empty array.
  std::vector<int> suites(config.disabled_cipher_suites.begin(),
                          config.disabled_cipher_suites.end());
  dict.Set("disabledCipherSuites", suites);
  return dict.GetHandle();
}

// Asks the context itself, while `ResetMediaSalt` works on the context's preferences, so a read
// after a reset shows whether the context picks up the change.
std::string MediaSalt(SessionWrapper* session) {
  return session->browser_context()->GetMediaSalt();
}

// Hands the record only the preferences; the context object is not told of the reset here.
void ResetMediaSalt(SessionWrapper* session) {
  MediaIdSaltRecord::Reset(session->browser_context()->prefs());
}

// Writes under one fixed key that `GetStringPref` reads back. Whatever the context held under that
// key is overwritten.
void SetStringPref(SessionWrapper* session, const std::string& value) {
  session->browser_context()->prefs()->SetString(
      browser_context_names::kDevToolsLastOpenedDirectory, value);
}

std::string GetStringPref(SessionWrapper* session) {
  return session->browser_context()->prefs()->GetString(
      browser_context_names::kDevToolsLastOpenedDirectory);
}

// The device, USB-class and pairing questions as the device delegates ask
// them of the session's permission manager.
bool QueryDeviceAccess(v8::Isolate* isolate,
                       SessionWrapper* session,
                       int device_type,
                       const std::string& origin,
                       v8::Local<v8::Value> device) {
  // The permission manager takes a dictionary, not a script value, so the device is converted
  // first and no script handle reaches the manager.
  base::Value::Dict record;
  ConvertV8ToDictionaryValue(isolate, device, &record);
  return session->browser_context()->GetPermissionManager()->QueryDeviceAccess(
      device_type, origin, record);
}

// Takes the same type, origin and device as `QueryDeviceAccess` and converts the device the same
// way, so a test can record a grant and then ask about it with identical arguments.
void RecordDeviceGrant(v8::Isolate* isolate,
                       SessionWrapper* session,
                       int device_type,
                       const std::string& origin,
                       v8::Local<v8::Value> device) {
  base::Value::Dict record;
  ConvertV8ToDictionaryValue(isolate, device, &record);
  session->browser_context()->GetPermissionManager()->RecordDeviceGrant(
      device_type, origin, record);
}

std::vector<int> FilterUsbClasses(SessionWrapper* session,
                                  const std::vector<int>& classes) {
  // Each class code is narrowed to one byte, which keeps the value modulo 256: 8 stays 8, but 264
  // also becomes 8. Tests should pass codes from 0 to 255.
  std::vector<uint8_t> codes(classes.begin(), classes.end());
  std::vector<uint8_t> allowed = session->browser_context()
                                     ->GetPermissionManager()
                                     ->FilterProtectedUsbClasses(codes);
  // Widened back to int, so the answer has the same element type as the list that came in.
  return std::vector<int>(allowed.begin(), allowed.end());
}

// `done` hears the pairing's answer, whenever it comes.
void Pair(v8::Isolate* isolate,
          SessionWrapper* session,
          v8::Local<v8::Value> details,
          v8::Local<v8::Function> done) {
  base::Value::Dict record;
  ConvertV8ToDictionaryValue(isolate, details, &record);
  // The local handle `done` is valid only during this call, while the answer may come later, so
  // the callback keeps the function through a `SharedJsFunction`.
  session->browser_context()->GetPermissionManager()->HandlePairingRequest(
      record, base::BindOnce(
                  [](v8::Isolate* isolate, SharedJsFunction done,
                     base::Value::Dict answer) {
                    // The answer may arrive with no script on the stack. The locker and handle
                    // scope must therefore be in place before any handle is made, and the
                    // function's context is entered before the answer is converted.
                    ScopedBrowserLocker locker(isolate);
                    v8::HandleScope handle_scope(isolate);
                    // With no function left to call, the answer is dropped.
                    if (!done.HasFunction()) {
                      return;
                    }
                    v8::Local<v8::Function> function =
                        done.LocalFunction(isolate);
                    v8::Local<v8::Context> context =
                        function->GetCreationContextChecked();
                    v8::Context::Scope context_scope(context);
                    v8::Local<v8::Value> argv[] = {ConvertBaseValueToV8(
                        isolate, base::Value(std::move(answer)))};
                    // V8 declares the result of `Call` as one that must be used, and `IsEmpty`
                    // does that. A returned value and a throw both end the callback here.
                    function->Call(context, function, 1, argv).IsEmpty();
                  },
                  isolate, SharedJsFunction::Create(isolate, done)));
}

// The machine's capture devices from now on: `[{type, id, name}]`.
void SetMediaDevices(v8::Isolate* isolate, v8::Local<v8::Value> list) {
  base::Value value;
  content::MediaStreamDevices devices;
  // A value that does not convert, or is not a list, leaves `devices` empty, and that empty list
  // is still handed on below.
  if (ConvertV8ToBaseValueInto(isolate, list, &value) && value.is_list()) {
    for (const base::Value& item : value.GetList()) {
      // An item that is not an object is skipped without ending the loop, so the valid items after
      // it still count.
      if (!item.is_dict()) {
        continue;
      }
      const base::Value::Dict& dict = item.GetDict();
      const std::string* id = dict.FindString("id");
      const std::string* name = dict.FindString("name");
      // A missing field, or one of the wrong type, falls back to a default: `{id: "mic"}` becomes
      // type 0, id "mic" and an empty name.
      devices.push_back(
          {dict.FindInt("type").value_or(0), id ? *id : "", name ? *name : ""});
    }
  }
  // No session is involved: the list goes to the shared controller, so a test that sets it can
  // affect tests that run later in the same process.
  content::MediaDevicesController::GetInstance()->SetDevicesForTesting(
      std::move(devices));
}

// The service worker helpers below go through here and so act on the default storage partition; a
// worker in another partition is out of their reach.
content::ServiceWorkerContext* WorkersOf(SessionWrapper* session) {
  return session->browser_context()
      ->GetDefaultStoragePartition()
      ->GetServiceWorkerContext();
}

// Registers `source` as the script at `script_url` for `scope`, as a
// page's registration that passed the engine's rules does; resolves with
// the registration's id once its version installed, rejects when the
// worker did not start or install.
v8::Local<v8::Promise> RegisterServiceWorker(v8::Isolate* isolate,
                                             SessionWrapper* session,
                                             const std::string& scope,
                                             const std::string& script_url,
                                             const std::string& source) {
  PendingPromise promise(isolate);
  // Taken before `promise` is moved into the callback, since the moved-from object can no longer
  // supply it.
  v8::Local<v8::Promise> handle = promise.PromiseObject();
  // The first callback does nothing; the promise is settled by the second alone.
  WorkersOf(session)->RegisterServiceWorker(
      GURL(scope), GURL(script_url), source, base::DoNothing(),
      base::BindOnce(
          [](PendingPromise promise, content::ServiceWorkerStatusCode status,
             int64_t registration_id) {
            // Every status but `kOk` rejects with the same text, so a test learns that the
            // registration failed but not at which stage.
            if (status != content::ServiceWorkerStatusCode::kOk) {
              promise.RejectWithErrorText("The service worker did not start");
              return;
            }
            // Script numbers are doubles, which hold every integer up to 2^53 exactly, so an id
            // within that range arrives unchanged.
            promise.ResolveWith(static_cast<double>(registration_id));
          },
          std::move(promise)));
  return handle;
}

// How long idle workers and requests with the default timeout live.
void SetServiceWorkerTimeouts(SessionWrapper* session,
                              double idle_ms,
                              double request_ms) {
  // Both timeouts are set in one call, so a test that changes one has to repeat the other.
  // Fractions count: 0.5 gives 500 microseconds.
  WorkersOf(session)->SetTimeoutsForTesting(base::Milliseconds(idle_ms),
                                            base::Milliseconds(request_ms));
}

// Ends the renderer child that runs the version; false when none does.
bool KillServiceWorkerRenderer(SessionWrapper* session, double version_id) {
  const content::ServiceWorkerVersionInfo* info =
      WorkersOf(session)->GetLiveVersionInfo(static_cast<int64_t>(version_id));
  // Either lookup can miss: a version that is not live has no info, and its process id may belong
  // to no host. Both cases leave `host` null, and the check below then answers false without
  // calling `Shutdown`.
  content::RenderProcessHost* host =
      info ? content::RenderProcessHost::FromID(info->process_id) : nullptr;
  return host && host->Shutdown(9);
}

// A console message of the version with any source and level.
void ReportServiceWorkerConsoleMessage(SessionWrapper* session,
                                       double version_id,
                                       int source,
                                       int level,
                                       const std::string& text) {
  // The source and level go through as given, with no range check; fields not assigned here keep
  // the values the structure starts with.
  content::ConsoleMessage message;
  message.source = source;
  message.level = level;
  // Script text arrives as UTF-8, while the message holds UTF-16.
  message.message = base::UTF8ToUTF16(text);
  WorkersOf(session)->ReportConsoleMessage(static_cast<int64_t>(version_id),
                                           message);
}

// The data types (remover bits, as a number) later removals of browsing
// data report failed; 0 for none.
void FailBrowsingDataTypes(double mask) {
  // Bits add up: 1 + 4 = 5 selects both types. The mask must not be negative, because converting a
  // negative double to an unsigned integer is undefined; script's `|` yields a signed 32-bit
  // number, so high bits are better added. The setting is static and thus not bound to one
  // session, and a test should put it back to 0.
  content::BrowsingDataRemover::SetFailingDataTypesForTesting(
      static_cast<uint64_t>(mask));
}

// The display-capture devices given to pages, oldest first:
// `[{type, id, name, surface, cursor, logical, zoom}]`.
v8::Local<v8::Value> DisplayMediaJournal(v8::Isolate* isolate) {
  base::Value::List list;
  for (const content::MediaStreamDevice& device :
       content::DisplayMediaJournalForTesting()) {
    base::Value::Dict entry;
    entry.Set("type", device.type);
    entry.Set("id", device.id);
    entry.Set("name", device.name);
    // Only devices with display information get these four keys. For the others the keys are
    // absent, so script reads undefined rather than null.
    if (device.display_media_info) {
      entry.Set("surface", device.display_media_info->display_surface);
      entry.Set("cursor", device.display_media_info->cursor);
      entry.Set("logical", device.display_media_info->logical_surface);
      entry.Set("zoom", device.display_media_info->initial_zoom_level);
    }
    list.Append(std::move(entry));
  }
  return ConvertBaseValueToV8(isolate, base::Value(std::move(list)));
}

// The next download whose name is made for its save dialog gets `path` as
// its save path while the name is being made.
void SetSavePathWhileNaming(const std::string& path) {
  AppDownloadManagerDelegate::SetNameGenerationHookForTesting(
      base::BindRepeating(
          [](const base::FilePath& path, download::DownloadItem* item) {
            AppDownloadManagerDelegate::SetNameGenerationHookForTesting({});
            if (DownloadItemWrapper* wrapper =
                    DownloadItemWrapper::Lookup(item)) {
              wrapper->SetSavePath(path);
            }
          },
          base::FilePath(path)));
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
  SetExportMethod(isolate, exports, "queryDeviceAccess", &QueryDeviceAccess);
  SetExportMethod(isolate, exports, "recordDeviceGrant", &RecordDeviceGrant);
  SetExportMethod(isolate, exports, "filterUsbClasses", &FilterUsbClasses);
  SetExportMethod(isolate, exports, "pair", &Pair);
  SetExportMethod(isolate, exports, "setMediaDevices", &SetMediaDevices);
  SetExportMethod(isolate, exports, "registerServiceWorker",
                  &RegisterServiceWorker);
  SetExportMethod(isolate, exports, "setServiceWorkerTimeouts",
                  &SetServiceWorkerTimeouts);
  SetExportMethod(isolate, exports, "killServiceWorkerRenderer",
                  &KillServiceWorkerRenderer);
  SetExportMethod(isolate, exports, "reportServiceWorkerConsoleMessage",
                  &ReportServiceWorkerConsoleMessage);
  SetExportMethod(isolate, exports, "failBrowsingDataTypes",
                  &FailBrowsingDataTypes);
  SetExportMethod(isolate, exports, "displayMediaJournal",
                  &DisplayMediaJournal);
  SetExportMethod(isolate, exports, "setSavePathWhileNaming",
                  &SetSavePathWhileNaming);
}

// Kept at namespace scope because registration passes on its address, so the record must outlive
// that call.
node::node_module g_session_testing_module = VIREO_MODULE_BINDING_RECORD(
    "session_test",
    InitializeModuleBinding<&FillSessionTestingExports>);

}  // namespace

// Stands outside the unnamed namespace so that start-up code elsewhere can link to it. It hands
// over the record and does not itself fill the exports.
void RegisterSessionTestingModule() {
  RegisterModuleBinding(&g_session_testing_module);
}

}  // namespace vireo
