/*
 * Keeps binders by name and, when a pipe arrives for a name, posts the matching binder to the task
 * runner it was added with instead of running it on the caller's stack.
 */
#include "platform/mojo/bindings/binder_map.h"

#include "platform/base/functional/bind.h"
#include "platform/base/location.h"

namespace mojo {

BinderMap::BinderMap() = default;
BinderMap::~BinderMap() = default;

void BinderMap::Add(const std::string& name,
                    Binder binder,
                    scoped_refptr<base::SingleThreadTaskRunner> task_runner) {
  entries_.try_emplace(name, Entry{std::move(binder), std::move(task_runner)});
}

bool BinderMap::TryBind(const std::string& name,
                        ScopedMessagePipeHandle pipe) const {
  auto it = entries_.find(name);
  if (it == entries_.end()) {
    return false;
  }
  // The task holds its own copy of the binder, so removing the name before it runs does not cancel
  // it.
  it->second.task_runner->PostTask(
      FROM_HERE, base::BindOnce(
                     [](Binder binder, ScopedMessagePipeHandle pipe) {
                       binder.Run(std::move(pipe));
                     },
                     it->second.binder, std::move(pipe)));
  return true;
}

}  // namespace mojo
