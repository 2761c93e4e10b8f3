#ifndef PLATFORM_BASE_THREADING_SEQUENCE_TOKEN_INTERNAL_H_
#define PLATFORM_BASE_THREADING_SEQUENCE_TOKEN_INTERNAL_H_

#include <cstdint>

namespace base::internal {

// Names the sequence the calling code runs on: a thread's own sequence, a
// pooled sequenced runner's, or one pooled parallel task's.
class SequenceToken {
 public:
  constexpr SequenceToken() = default;

  static SequenceToken Create();
  // The token of the running task's sequence, or the thread's own token.
  static SequenceToken GetForCurrentThread();

  bool IsValid() const { return id_ != 0; }
  bool operator==(const SequenceToken&) const = default;

 private:
  constexpr explicit SequenceToken(int64_t id) : id_(id) {}

  int64_t id_ = 0;
};

// Makes `token` the current sequence for its scope (while a pooled task runs,
// or for a thread whose queue was made elsewhere).
class ScopedSetSequenceTokenForCurrentThread {
 public:
  explicit ScopedSetSequenceTokenForCurrentThread(SequenceToken token);
  ScopedSetSequenceTokenForCurrentThread(
      const ScopedSetSequenceTokenForCurrentThread&) = delete;
  ScopedSetSequenceTokenForCurrentThread& operator=(
      const ScopedSetSequenceTokenForCurrentThread&) = delete;
  ~ScopedSetSequenceTokenForCurrentThread();

 private:
  SequenceToken previous_;
};

}  // namespace base::internal

#endif  // PLATFORM_BASE_THREADING_SEQUENCE_TOKEN_INTERNAL_H_
