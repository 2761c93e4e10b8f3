#ifndef SRC_RENDERER_RENDERER_MEMORY_H_
#define SRC_RENDERER_RENDERER_MEMORY_H_

#include <cstddef>

// How a renderer keeps its private memory small: a renderer hosts one page
// and lives as long as it, so the heaps sized for a long-lived process
// mostly hold pages it never needs again.

namespace vireo {

// The most the young generation of a renderer's isolate may grow to: the
// semi-spaces stay at their starting size, so a page's parse does not leave
// them grown (and touched) for the rest of the process.
inline constexpr size_t kRendererYoungGenerationBytes = 3 * 1024 * 1024;

// One malloc arena for the whole process: the engine's compiler threads
// would each keep an arena of freed zone memory otherwise. Call before
// threads start.
void LimitRendererMallocArenas();

// After a document finished loading, gives the allocator's free pages back
// to the system, once the current task is over; further requests before it
// ran share it.
void TrimRendererHeapSoon();

}  // namespace vireo

#endif  // SRC_RENDERER_RENDERER_MEMORY_H_
