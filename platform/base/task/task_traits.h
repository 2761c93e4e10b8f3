#ifndef PLATFORM_BASE_TASK_TASK_TRAITS_H_
#define PLATFORM_BASE_TASK_TASK_TRAITS_H_

#include <cstdint>
#include <type_traits>

namespace base {

// Higher runs first when the pool has a choice.
enum class TaskPriority : uint8_t {
  BEST_EFFORT,
  USER_VISIBLE,
  USER_BLOCKING,
};

// What `ThreadPoolInstance::Shutdown` does with a task.
enum class TaskShutdownBehavior : uint8_t {
  // Dropped if not started; a running one is not waited for.
  CONTINUE_ON_SHUTDOWN,
  // Dropped if not started; a running one is waited for.
  SKIP_ON_SHUTDOWN,
  // Shutdown waits until it has run.
  BLOCK_SHUTDOWN,
};

// The task may block (file or network input and output).
struct MayBlock {};
// The task may wait on synchronization primitives.
struct WithBaseSyncPrimitives {};

namespace internal {
template <typename T>
inline constexpr bool kIsTaskTrait =
    std::is_same_v<T, MayBlock> || std::is_same_v<T, WithBaseSyncPrimitives> ||
    std::is_same_v<T, TaskPriority> || std::is_same_v<T, TaskShutdownBehavior>;
}  // namespace internal

// How the pool treats a task, from any mix of the traits above:
// `{base::MayBlock(), base::TaskPriority::USER_VISIBLE}`. Unset ones default
// to USER_VISIBLE and SKIP_ON_SHUTDOWN.
class TaskTraits {
 public:
  constexpr TaskTraits() = default;
  template <typename... Args>
  requires(sizeof...(Args) > 0 && (internal::kIsTaskTrait<Args> &&
                                   ...)) constexpr TaskTraits(Args... args) {
    (Apply(args), ...);
  }

  constexpr TaskPriority priority() const { return priority_; }
  constexpr TaskShutdownBehavior shutdown_behavior() const {
    return shutdown_behavior_;
  }
  constexpr bool may_block() const { return may_block_; }
  constexpr bool with_base_sync_primitives() const {
    return with_base_sync_primitives_;
  }

 private:
  constexpr void Apply(MayBlock) { may_block_ = true; }
  constexpr void Apply(WithBaseSyncPrimitives) {
    with_base_sync_primitives_ = true;
  }
  constexpr void Apply(TaskPriority priority) { priority_ = priority; }
  constexpr void Apply(TaskShutdownBehavior behavior) {
    shutdown_behavior_ = behavior;
  }

  TaskPriority priority_ = TaskPriority::USER_VISIBLE;
  TaskShutdownBehavior shutdown_behavior_ =
      TaskShutdownBehavior::SKIP_ON_SHUTDOWN;
  bool may_block_ = false;
  bool with_base_sync_primitives_ = false;
};

}  // namespace base

#endif  // PLATFORM_BASE_TASK_TASK_TRAITS_H_
