#ifndef PLATFORM_CONTENT_TRACING_TRACING_SAMPLER_PROFILER_H_
#define PLATFORM_CONTENT_TRACING_TRACING_SAMPLER_PROFILER_H_

#include <memory>

namespace tracing {

// Samples the stack of one thread for tracing. This build has no tracing
// back end, so the profiler samples nothing; it exists so that its owner's
// lifetime is the engine's.
class TracingSamplerProfiler {
 public:
  static std::unique_ptr<TracingSamplerProfiler> CreateOnMainThread();
  ~TracingSamplerProfiler();

 private:
  TracingSamplerProfiler();
};

}  // namespace tracing

#endif  // PLATFORM_CONTENT_TRACING_TRACING_SAMPLER_PROFILER_H_
