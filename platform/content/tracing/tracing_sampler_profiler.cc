/*
 * Hands its owner an object without state, whose creation and destruction do no work.
 */
#include "platform/content/tracing/tracing_sampler_profiler.h"

namespace tracing {

TracingSamplerProfiler::TracingSamplerProfiler() = default;
TracingSamplerProfiler::~TracingSamplerProfiler() = default;

std::unique_ptr<TracingSamplerProfiler>
TracingSamplerProfiler::CreateOnMainThread() {
  // `std::make_unique` could not reach the private constructor.
  return std::unique_ptr<TracingSamplerProfiler>(new TracingSamplerProfiler);
}

}  // namespace tracing
