/*
 * Lets test scripts read local-state preferences as JSON, load URLs through the system network
 * manager's loader factory and end the network service. The preference read answers at once, while
 * a load answers with a promise. A load is one heap object holding its promise and its loader
 * client: control runs from Start through the client's completion callback to Report, which
 * settles the promise and schedules the object's deletion. Without a manager, Start rejects the
 * promise itself and Report does not run.
 */
#include "src/api/app/test/network_settings_test_controls.h"

#include <memory>
#include <string>
#include <utility>

#include "platform/base/functional/bind.h"
#include "platform/base/json/json_writer.h"
#include "platform/base/location.h"
#include "platform/base/prefs/pref_service.h"
#include "platform/base/task/sequenced_task_runner.h"
#include "platform/content/public/browser/browser_process.h"
#include "platform/content/public/browser/network_service_instance.h"
#include "platform/network/public/cpp/recording_url_loader_client.h"
#include "platform/network/public/mojom/url_loader.h"
#include "src/bridge/module_binding.h"
#include "src/bridge/pending_promise.h"
#include "src/bridge/script_dictionary.h"
#include "src/browser/app_browser_process.h"
#include "src/browser/system_network_manager.h"

namespace vireo {
namespace {

// The local state's value of the preference `name` as JSON; "" when the
// browser process has no local state.
std::string LocalStatePref(const std::string& name) {
  BrowserProcess* process = g_browser_process;
  PrefService* local_state = process ? process->local_state() : nullptr;
  std::string json;
  if (local_state) {
    base::JSONWriter::Write(local_state->GetValue(name), &json);
  }
  return json;
}

// One load through the system network context; deletes itself once it
// settled its promise with {error, status, body}.
class SystemContextLoad {
 public:
  explicit SystemContextLoad(v8::Isolate* isolate) : promise_(isolate) {}

  v8::Local<v8::Promise> Start(const std::string& url) {
    // Taken before anything can delete the object, since promise_ is gone after `delete this` and
    // the handle still has to be returned.
    v8::Local<v8::Promise> result = promise_.PromiseObject();
    SystemNetworkManager* manager = SystemNetworkManager::GetInstance();
    if (!manager) {
      std::ignore = promise_.RejectWithErrorText("no system network context");
      delete this;
      return result;
    }
    // Set before the client starts, so that no completion can come before its callback. Unretained
    // relies on the object staying alive until Report, which alone schedules the deletion from
    // here on.
    client_.set_on_done(
        base::BindOnce(&SystemContextLoad::Report, base::Unretained(this)));
    network::ResourceRequest request;
    request.url = GURL(url);
    client_.Start(manager->GetUrlLoaderFactory(), request);
    return result;
  }

 private:
  void Report() {
    {
      PromiseResolutionScope scope(promise_);
      ScriptDictionary record =
          ScriptDictionary::CreateEmpty(promise_.isolate());
      // 1 marks a load without a completion status. Network error codes are zero or negative, so
      // it cannot be mistaken for one.
      record.Set("error", client_.status() ? client_.status()->error_code : 1);
      // Without a response head `status` is absent from the record, not 0.
      if (const network::mojom::URLResponseHead* head = client_.head()) {
        record.Set("status", head->headers->response_code());
      }
      record.Set("body", client_.body());
      std::ignore = promise_.ResolverHandle()->Resolve(scope.context(),
                                                       record.GetHandle());
    }
    // Posted because Report runs inside client_'s own callback: deleting at once would destroy
    // client_ while its code is still on the stack.
    base::SequencedTaskRunner::GetCurrentDefault()->DeleteSoon(FROM_HERE, this);
  }

  PendingPromise promise_;
  network::RecordingURLLoaderClient client_;
};

v8::Local<v8::Promise> LoadFromSystemContext(v8::Isolate* isolate,
                                             const std::string& url) {
  return (new SystemContextLoad(isolate))->Start(url);  // Owns itself.
}

// Ends the network service as a crash would; the next use makes a new one.
void CrashNetworkService() {
  content::CrashNetworkServiceForTesting();
}

}  // namespace

void AddNetworkSettingsTestControls(v8::Isolate* isolate,
                                    v8::Local<v8::Object> exports) {
  SetExportMethod(isolate, exports, "localStatePref", &LocalStatePref);
  SetExportMethod(isolate, exports, "loadFromSystemContext",
                  &LoadFromSystemContext);
  SetExportMethod(isolate, exports, "crashNetworkService",
                  &CrashNetworkService);
}

}  // namespace vireo
