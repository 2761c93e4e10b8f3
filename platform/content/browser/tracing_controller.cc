/*
 * Runs tracing sessions that hold a configuration but record no events. StartTracing stores the
 * configuration and marks the session as running; StopTracing ends it and has WriteTrace deliver,
 * on the thread pool, a trace with an empty event list. An endpoint carries either a path with a
 * closure or a callback for the text, and the stop that uses it moves its callbacks out, so it
 * serves one successful stop. The tracing calls belong to one thread, but not all answers come
 * back on it.
 */
#include "platform/content/public/browser/tracing_controller.h"

#include <utility>

#include "platform/base/files/file_util.h"
#include "platform/base/functional/bind.h"
#include "platform/base/location.h"
#include "platform/base/platform_journal.h"
#include "platform/base/task/single_thread_task_runner.h"
#include "platform/base/task/thread_pool.h"

namespace content {
namespace {

// `endpoint` is kept alive until the trace is delivered.
void WriteTrace(
    scoped_refptr<TracingController::TraceDataEndpoint> /*endpoint*/,
    const base::FilePath& path,
    const std::string& config,
    base::OnceClosure done,
    TracingController::CompletionCallback received) {
  // `config` goes in unquoted, so it has to be JSON itself. For {} the trace reads
  // {"traceEvents":[],"metadata":{"trace-config":{}}}.
  auto trace = std::make_unique<std::string>(
      "{\"traceEvents\":[],\"metadata\":{\"trace-config\":" + config + "}}");
  // Set only by a string endpoint, and it decides where the trace goes: no file is written then.
  if (received) {
    std::move(received).Run(std::move(trace));
    return;
  }
  // As the engine's file endpoint: a file that cannot be written is not
  // reported.
  base::WriteFile(path, *trace);
  std::move(done).Run();
}

}  // namespace

TracingController::TraceDataEndpoint::TraceDataEndpoint(base::FilePath path,
                                                        base::OnceClosure done)
    : path_(std::move(path)), done_(std::move(done)) {}

TracingController::TraceDataEndpoint::TraceDataEndpoint(
    CompletionCallback received)
    : received_(std::move(received)) {}

TracingController::TraceDataEndpoint::~TraceDataEndpoint() = default;

// static
TracingController* TracingController::GetInstance() {
  // Never destroyed: answers may still be on their way at exit.
  static TracingController* instance = new TracingController;
  return instance;
}

TracingController::TracingController()
    : categories_({"blink", "cc", "gpu", "toplevel", "v8"}) {}

TracingController::~TracingController() = default;

// static
scoped_refptr<TracingController::TraceDataEndpoint>
TracingController::CreateFileEndpoint(const base::FilePath& path,
                                      base::OnceClosure done,
                                      base::TaskPriority /*priority*/) {
  return base::WrapRefCounted(new TraceDataEndpoint(path, std::move(done)));
}

// static
scoped_refptr<TracingController::TraceDataEndpoint>
TracingController::CreateStringEndpoint(CompletionCallback received) {
  return base::WrapRefCounted(new TraceDataEndpoint(std::move(received)));
}

bool TracingController::GetCategories(GetCategoriesDoneCallback callback) {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  // The callback runs on a pool thread with its own copy of the set, while StartTracing's comes
  // back on the caller's thread.
  base::ThreadPool::PostTask(FROM_HERE,
                             base::BindOnce(std::move(callback), categories_));
  return true;
}

bool TracingController::StartTracing(
    const base::trace_event::TraceConfig& config,
    StartTracingDoneCallback callback) {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  // Recorded ahead of the check below, so a refused start leaves an entry too.
  base::PlatformJournal::Record("content.TracingController.StartTracing(" +
                                config.ToString() + ")");
  if (tracing_) {
    // The callback is dropped without running; the false is the only answer.
    return false;
  }
  tracing_ = true;
  last_config_ = config.ToString();
  // Posted, so that the callback does not run inside this call.
  base::SingleThreadTaskRunner::GetCurrentDefault()->PostTask(
      FROM_HERE, std::move(callback));
  return true;
}

bool TracingController::StopTracing(
    const scoped_refptr<TraceDataEndpoint>& endpoint) {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  // `refuse_next_stop_` fails one stop and is then cleared. A running session stays running, and
  // the endpoint keeps its callbacks for another try.
  if (!tracing_ || refuse_next_stop_) {
    refuse_next_stop_ = false;
    return false;
  }
  // Cleared before the trace is delivered, so a new session may start while the old trace is still
  // being written; the task holds its own copy of the configuration.
  tracing_ = false;
  base::ThreadPool::PostTask(
      FROM_HERE, base::BindOnce(&WriteTrace, endpoint, endpoint->path_,
                                last_config_, std::move(endpoint->done_),
                                std::move(endpoint->received_)));
  return true;
}

bool TracingController::GetTraceBufferUsage(
    GetTraceBufferUsageCallback callback) {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  // Nothing is ever recorded into the buffer.
  base::SingleThreadTaskRunner::GetCurrentDefault()->PostTask(
      FROM_HERE, base::BindOnce(std::move(callback), 0.0f, size_t{0}));
  return true;
}

bool TracingController::IsTracing() const {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  return tracing_;
}

#if defined(VIREO_TESTING)
void TracingController::SetCategoriesForTesting(
    std::set<std::string> categories) {
  categories_ = std::move(categories);
}
#endif

}  // namespace content
