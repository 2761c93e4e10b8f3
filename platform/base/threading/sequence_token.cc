/*
 * Hands out process-unique sequence ids and tracks the current one per thread, created on first
 * request and replaced for the length of a scope.
 */
#include <atomic>

#include "platform/base/threading/sequence_token_internal.h"

namespace base::internal {

namespace {

// Starts at 1 because id 0 means invalid.
std::atomic<int64_t> g_next_token_id{1};
thread_local SequenceToken g_current_token;

}  // namespace

// static
SequenceToken SequenceToken::Create() {
  return SequenceToken(g_next_token_id.fetch_add(1, std::memory_order_relaxed));
}

// static
SequenceToken SequenceToken::GetForCurrentThread() {
  // A thread is its own sequence until a task says otherwise.
  if (!g_current_token.IsValid()) {
    g_current_token = Create();
  }
  return g_current_token;
}

// Reading the previous token creates the thread's own if needed, so nested scopes unwind to a
// valid token.
ScopedSetSequenceTokenForCurrentThread::ScopedSetSequenceTokenForCurrentThread(
    SequenceToken token)
    : previous_(SequenceToken::GetForCurrentThread()) {
  g_current_token = token;
}

ScopedSetSequenceTokenForCurrentThread::
    ~ScopedSetSequenceTokenForCurrentThread() {
  g_current_token = previous_;
}

}  // namespace base::internal
