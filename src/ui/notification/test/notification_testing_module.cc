// The toast platform's test controls for script-level tests of the
// notification module: shown toasts, their events fired on a thread of
// their own, the notifiers' journal and failing steps. Test builds only.

#include <node.h>
#include <v8.h>

#include <map>
#include <string>
#include <vector>

#include "platform/base/strings/utf_string_conversions.h"
#include "platform/gin/converter.h"
#include "platform/win/toast_notifications.h"
#include "src/bridge/module_binding.h"
#include "src/bridge/script_dictionary.h"
#include "src/ui/notification/notification_wrapper.h"

namespace vireo {
namespace {

std::vector<std::string> ShownTags() {
  std::vector<std::string> tags;
  for (const std::u16string& tag : win::ShownToastTagsForTesting()) {
    tags.push_back(base::UTF16ToUTF8(tag));
  }
  return tags;
}

bool FireActivated(const std::string& tag) {
  return win::FireToastActivatedForTesting(base::UTF8ToUTF16(tag));
}

bool FireDismissed(const std::string& tag) {
  return win::FireToastDismissedForTesting(base::UTF8ToUTF16(tag));
}

bool FireFailed(const std::string& tag, int32_t code) {
  return win::FireToastFailedForTesting(base::UTF8ToUTF16(tag), code);
}

// Every request to the notifiers and the history: method, tag, group,
// application id.
v8::Local<v8::Value> Journal(v8::Isolate* isolate) {
  std::vector<v8::Local<v8::Value>> entries;
  for (const win::ToastRequest& request : win::ToastJournalForTesting()) {
    ScriptDictionary entry = ScriptDictionary::CreateEmpty(isolate);
    entry.Set("method", request.method);
    entry.Set("tag", request.tag);
    entry.Set("group", request.group);
    entry.Set("applicationId", request.application_id);
    entry.Set("xml", request.xml);
    entries.push_back(entry.GetHandle());
  }
  return gin::ConvertToV8(isolate, entries);
}

// Makes the named step fail with `result`; false for an unknown name.
bool FailStep(const std::string& name, int32_t result) {
  static const std::map<std::string, win::ToastStep> kSteps = {
      {"managerFactory", win::ToastStep::kManagerFactory},
      {"createNotifier", win::ToastStep::kCreateNotifier},
      {"show", win::ToastStep::kShow},
  };
  auto it = kSteps.find(name);
  if (it == kSteps.end()) {
    return false;
  }
  win::FailToastStepForTesting(it->second, result);
  return true;
}

void FillNotificationTestingExports(v8::Isolate* isolate,
                                    v8::Local<v8::Context> /*context*/,
                                    v8::Local<v8::Object> exports) {
  SetExportMethod(isolate, exports, "shownTags", &ShownTags);
  SetExportMethod(isolate, exports, "fireActivated", &FireActivated);
  SetExportMethod(isolate, exports, "fireDismissed", &FireDismissed);
  SetExportMethod(isolate, exports, "fireFailed", &FireFailed);
  SetExportMethod(isolate, exports, "journal", &Journal);
  SetExportMethod(isolate, exports, "failStep", &FailStep);
  SetExportMethod(isolate, exports, "clearFailures",
                  &win::ClearToastFailuresForTesting);
}

node::node_module g_notification_testing_module = VIREO_MODULE_BINDING_RECORD(
    "notification_test",
    InitializeModuleBinding<&FillNotificationTestingExports>);

}  // namespace

void RegisterNotificationTestingModule() {
  RegisterModuleBinding(&g_notification_testing_module);
}

}  // namespace vireo
