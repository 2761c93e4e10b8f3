/*
 * Maps the named browser threads to their task runners in one process-wide table behind a lock.
 * Registering fills a slot, unregistering empties it, and the public lookups read it through one
 * helper, so they can be called from different threads. An empty slot reads as a null runner.
 */
#include "platform/content/browser/browser_thread_impl.h"

#include <utility>

#include "platform/base/check.h"
#include "platform/base/no_destructor.h"
#include "platform/base/synchronization/lock.h"

namespace content {

namespace {

struct ThreadRegistry {
  base::Lock lock;
  // Guarded by `lock`.
  scoped_refptr<base::SingleThreadTaskRunner> runners[BrowserThread::ID_COUNT];
};

ThreadRegistry& GetRegistry() {
  static base::NoDestructor<ThreadRegistry> registry;
  return *registry;
}

scoped_refptr<base::SingleThreadTaskRunner> GetRunner(
    BrowserThread::ID identifier) {
  CHECK(identifier >= 0 && identifier < BrowserThread::ID_COUNT);
  ThreadRegistry& registry = GetRegistry();
  base::AutoLock hold(registry.lock);
  // Copied while the lock is held, so the caller's own reference keeps the runner alive even if
  // the slot is emptied right after.
  return registry.runners[identifier];
}

}  // namespace

// static
void BrowserThreadImpl::Register(
    BrowserThread::ID identifier,
    scoped_refptr<base::SingleThreadTaskRunner> runner) {
  CHECK(identifier >= 0 && identifier < BrowserThread::ID_COUNT);
  CHECK(runner);
  ThreadRegistry& registry = GetRegistry();
  base::AutoLock hold(registry.lock);
  // Registering the same identifier again replaces its earlier runner.
  registry.runners[identifier] = std::move(runner);
}

// static
void BrowserThreadImpl::Unregister(BrowserThread::ID identifier) {
  CHECK(identifier >= 0 && identifier < BrowserThread::ID_COUNT);
  // Declared outside the locked block because dropping the last reference can run a destructor,
  // and one that looked up a thread would wait on the lock held here.
  scoped_refptr<base::SingleThreadTaskRunner> runner;
  ThreadRegistry& registry = GetRegistry();
  {
    base::AutoLock hold(registry.lock);
    runner = std::move(registry.runners[identifier]);
  }
  // `runner` is released here, outside the lock.
}

// static
bool BrowserThread::IsThreadInitialized(ID identifier) {
  return GetRunner(identifier) != nullptr;
}

// static
bool BrowserThread::CurrentlyOn(ID identifier) {
  scoped_refptr<base::SingleThreadTaskRunner> runner = GetRunner(identifier);
  // Without a registered runner the answer is false on every thread, including the one about to be
  // registered.
  return runner && runner->BelongsToCurrentThread();
}

scoped_refptr<base::SingleThreadTaskRunner> GetUIThreadTaskRunner() {
  return GetRunner(BrowserThread::UI);
}

scoped_refptr<base::SingleThreadTaskRunner> GetIOThreadTaskRunner() {
  return GetRunner(BrowserThread::IO);
}

}  // namespace content
