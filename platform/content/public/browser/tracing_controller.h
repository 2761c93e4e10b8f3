#ifndef PLATFORM_CONTENT_PUBLIC_BROWSER_TRACING_CONTROLLER_H_
#define PLATFORM_CONTENT_PUBLIC_BROWSER_TRACING_CONTROLLER_H_

#include <cstddef>
#include <memory>
#include <set>
#include <string>

#include "platform/base/files/file_path.h"
#include "platform/base/functional/callback.h"
#include "platform/base/memory/ref_counted.h"
#include "platform/base/memory/scoped_refptr.h"
#include "platform/base/task/task_traits.h"
#include "platform/base/threading/thread_checker.h"
#include "platform/base/trace_event/trace_config.h"

namespace content {

// The engine's tracing: one process-wide recording at a time. This build
// records no events; a stopped recording writes an empty trace, holding its
// configuration, to its endpoint. Answers arrive later: the category list
// on a thread-pool thread, everything else as a task posted to the calling
// thread. Lives on the UI thread.
class TracingController {
 public:
  using GetCategoriesDoneCallback =
      base::OnceCallback<void(const std::set<std::string>& categories)>;
  using StartTracingDoneCallback = base::OnceClosure;
  using GetTraceBufferUsageCallback =
      base::OnceCallback<void(float percent_full, size_t approximate_count)>;
  // The whole trace, as JSON in the trace event format.
  using CompletionCallback =
      base::OnceCallback<void(std::unique_ptr<std::string> trace)>;

  // Where a stopped recording goes.
  class TraceDataEndpoint
      : public base::RefCountedThreadSafe<TraceDataEndpoint> {
   public:
    TraceDataEndpoint(const TraceDataEndpoint&) = delete;
    TraceDataEndpoint& operator=(const TraceDataEndpoint&) = delete;

   private:
    friend class base::RefCountedThreadSafe<TraceDataEndpoint>;
    friend class TracingController;
    TraceDataEndpoint(base::FilePath path, base::OnceClosure done);
    explicit TraceDataEndpoint(CompletionCallback received);
    ~TraceDataEndpoint();

    // Empty for an endpoint that takes the trace as a string.
    const base::FilePath path_;
    base::OnceClosure done_;
    CompletionCallback received_;
  };

  static TracingController* GetInstance();

  TracingController(const TracingController&) = delete;
  TracingController& operator=(const TracingController&) = delete;

  // The endpoint writes the trace to `path`, then runs `done` on a
  // thread-pool thread.
  static scoped_refptr<TraceDataEndpoint> CreateFileEndpoint(
      const base::FilePath& path,
      base::OnceClosure done,
      base::TaskPriority priority);

  // The endpoint hands the trace to `received` on a thread-pool thread.
  static scoped_refptr<TraceDataEndpoint> CreateStringEndpoint(
      CompletionCallback received);

  bool GetCategories(GetCategoriesDoneCallback callback);
  // False, and `callback` dropped, while a recording runs.
  bool StartTracing(const base::trace_event::TraceConfig& config,
                    StartTracingDoneCallback callback);
  // False when nothing is recording.
  bool StopTracing(const scoped_refptr<TraceDataEndpoint>& endpoint);
  bool GetTraceBufferUsage(GetTraceBufferUsageCallback callback);
  bool IsTracing() const;

#if defined(VIREO_TESTING)
  void SetCategoriesForTesting(std::set<std::string> categories);
  // The next stop is refused, while the recording goes on.
  void RefuseNextStopForTesting() {
    refuse_next_stop_ = true;
  }
  // The configuration of the running or last recording.
  std::string LastConfigForTesting() const {
    return last_config_;
  }
#endif

 private:
  TracingController();
  ~TracingController();

  THREAD_CHECKER(thread_checker_);
  bool tracing_ = false;
  bool refuse_next_stop_ = false;
  std::string last_config_;
  std::set<std::string> categories_;
};

}  // namespace content

#endif  // PLATFORM_CONTENT_PUBLIC_BROWSER_TRACING_CONTROLLER_H_
