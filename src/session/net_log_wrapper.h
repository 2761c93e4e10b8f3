#ifndef SRC_SESSION_NET_LOG_WRAPPER_H_
#define SRC_SESSION_NET_LOG_WRAPPER_H_

#include <v8-isolate.h>
#include <v8-local-handle.h>
#include <v8-object.h>
#include <v8-promise.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>

#include "platform/base/files/file.h"
#include "platform/base/files/file_path.h"
#include "platform/base/memory/raw_ptr.h"
#include "platform/base/memory/scoped_refptr.h"
#include "platform/base/memory/weak_ptr.h"
#include "platform/base/task/sequenced_task_runner.h"
#include "platform/base/values.h"
#include "platform/gin/wrapper_info.h"
#include "platform/network/services/net_log_exporter.h"
#include "src/bridge/pending_promise.h"
#include "src/bridge/wrapped_object_base.h"
#include "src/browser/app_lifecycle_observer.h"

namespace gin {
class Arguments;
}

namespace vireo {

class AppBrowserContext;

// The network-log object of one session: records the network events of
// the session's default partition into a JSON file between a start and a
// stop. Lives on the UI thread; the file is made on a background sequence.
class NetLogWrapper : public WrappedObjectBase, public AppLifecycleObserver {
 public:
  static gin::WrapperInfo kWrapperInfo;

  // Empty when no wrapper could be made. `browser_context` outlives the
  // object.
  static v8::Local<v8::Object> Create(v8::Isolate* isolate,
                                      AppBrowserContext* browser_context);

  NetLogWrapper(const NetLogWrapper&) = delete;
  NetLogWrapper& operator=(const NetLogWrapper&) = delete;

  // WrappedObjectBase:
  gin::ObjectTemplateBuilder MakeTemplateBuilder(v8::Isolate* isolate) override;
  const char* GetTypeName() override;

  // AppLifecycleObserver: a start still making its file settles before
  // the main loop ends, so the script hears of it.
  void QuitStarted() override;

 private:
  using StartResult = std::pair<int, base::File::Error>;

  explicit NetLogWrapper(AppBrowserContext* browser_context);
  ~NetLogWrapper() override;

  bool IsLogging();
  v8::Local<v8::Value> StartLogging(gin::Arguments* args);
  v8::Local<v8::Promise> StopLogging(gin::Arguments* args);
  // The answer of a start, on the UI thread: the exporter's, or the error
  // of a file that could not be made.
  void OnExporterStarted(StartResult result);

  raw_ptr<AppBrowserContext> browser_context_;
  // Set from a start until a stop: the object is logging meanwhile.
  scoped_refptr<network::NetLogExporter> exporter_;
  std::optional<PendingPromise> pending_start_;
  // The pending start's answer, written on the file sequence; read at quit,
  // when its reply would come too late.
  std::shared_ptr<std::optional<StartResult>> start_result_;
  scoped_refptr<base::SequencedTaskRunner> file_task_runner_;
  base::WeakPtrFactory<NetLogWrapper> weak_factory_{this};
};

}  // namespace vireo

#endif  // SRC_SESSION_NET_LOG_WRAPPER_H_
