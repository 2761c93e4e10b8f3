#ifndef PLATFORM_MOJO_BINDINGS_BINDER_MAP_H_
#define PLATFORM_MOJO_BINDINGS_BINDER_MAP_H_

#include <map>
#include <string>
#include <utility>

#include "platform/base/functional/callback.h"
#include "platform/base/memory/scoped_refptr.h"
#include "platform/base/task/single_thread_task_runner.h"
#include "platform/mojo/core/handle.h"

namespace mojo {

// The interfaces a process exposes to its peer, by name: each binder runs
// on its task runner with the pipe of one receiver. Lives on the thread
// that fills it.
class BinderMap {
 public:
  using Binder = base::RepeatingCallback<void(ScopedMessagePipeHandle)>;
  struct Entry {
    Binder binder;
    scoped_refptr<base::SingleThreadTaskRunner> task_runner;
  };

  BinderMap();
  BinderMap(const BinderMap&) = delete;
  BinderMap& operator=(const BinderMap&) = delete;
  ~BinderMap();

  // Adding a name that is present keeps the first binder.
  void Add(const std::string& name,
           Binder binder,
           scoped_refptr<base::SingleThreadTaskRunner> task_runner);
  void Remove(const std::string& name) { entries_.erase(name); }
  bool Contains(const std::string& name) const {
    return entries_.count(name) != 0;
  }
  // Runs the binder of `name` on its task runner; false without one.
  bool TryBind(const std::string& name, ScopedMessagePipeHandle pipe) const;
  const std::map<std::string, Entry>& entries() const { return entries_; }

 private:
  std::map<std::string, Entry> entries_;
};

}  // namespace mojo

#endif  // PLATFORM_MOJO_BINDINGS_BINDER_MAP_H_
