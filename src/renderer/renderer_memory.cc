#include "src/renderer/renderer_memory.h"

#include <malloc.h>

#include "platform/base/functional/bind.h"
#include "platform/base/location.h"
#include "platform/base/task/single_thread_task_runner.h"

namespace vireo {
namespace {

bool g_trim_pending = false;

void TrimHeap() {
  g_trim_pending = false;
  malloc_trim(0);
}

}  // namespace

void LimitRendererMallocArenas() {
  mallopt(M_ARENA_MAX, 1);
}

void TrimRendererHeapSoon() {
  if (g_trim_pending || !base::SingleThreadTaskRunner::HasCurrentDefault()) {
    return;
  }
  g_trim_pending = true;
  base::SingleThreadTaskRunner::GetCurrentDefault()->PostTask(
      FROM_HERE, base::BindOnce(&TrimHeap));
}

}  // namespace vireo
