#ifndef PLATFORM_MOJO_CORE_SHARED_MEMORY_REGION_H_
#define PLATFORM_MOJO_CORE_SHARED_MEMORY_REGION_H_

#include "platform/base/memory/unsafe_shared_memory_region.h"

namespace mojo {

// Shared memory as it travels in messages: the region itself.
using SharedMemoryRegion = base::UnsafeSharedMemoryRegion;

}  // namespace mojo

#endif  // PLATFORM_MOJO_CORE_SHARED_MEMORY_REGION_H_
