/*
 * Records which extensions each renderer process hosts, as a multiset of (extension id, process
 * id) pairs kept on the browser context. The number of equal pairs works as a reference count, so
 * each insertion needs its own removal, unless the process ends and all its pairs are cleared at
 * once.
 */
#include "platform/extensions/browser/process_map.h"

#include <memory>

#include "platform/base/functional/bind.h"

namespace extensions {

namespace {

const char kProcessMapKey = 0;

}  // namespace

ProcessMap::ProcessMap() = default;
ProcessMap::~ProcessMap() = default;

// static
ProcessMap* ProcessMap::Get(content::BrowserContext* context) {
  return static_cast<ProcessMap*>(context->GetKeyedService(
      &kProcessMapKey,
      base::BindOnce([]() -> std::unique_ptr<content::KeyedService> {
        return std::make_unique<ProcessMap>();
      })));
}

void ProcessMap::Insert(std::string_view extension_id, int process_id) {
  items_.emplace(std::string(extension_id), process_id);
}

bool ProcessMap::Remove(std::string_view extension_id, int process_id) {
  auto it = items_.find({std::string(extension_id), process_id});
  if (it == items_.end()) {
    return false;
  }
  // Erasing by iterator drops one pair; erasing by value would drop all equal ones and end the
  // count early.
  items_.erase(it);
  return true;
}

int ProcessMap::RemoveAllFromProcess(int process_id) {
  int removed = 0;
  for (auto it = items_.begin(); it != items_.end();) {
    if (it->second == process_id) {
      // The erased iterator cannot be advanced, so the loop goes on from the one `erase` returns.
      it = items_.erase(it);
      ++removed;
    } else {
      ++it;
    }
  }
  return removed;
}

bool ProcessMap::Contains(std::string_view extension_id, int process_id) const {
  return items_.count({std::string(extension_id), process_id}) > 0;
}

bool ProcessMap::Contains(int process_id) const {
  // Pairs sort by extension id first, so a search by process alone has to scan them.
  for (const auto& [id, process] : items_) {
    if (process == process_id) {
      return true;
    }
  }
  return false;
}

std::set<std::string> ProcessMap::GetExtensionsInProcess(int process_id) const {
  // The set folds repeated pairs into one id.
  std::set<std::string> ids;
  for (const auto& [id, process] : items_) {
    if (process == process_id) {
      ids.insert(id);
    }
  }
  return ids;
}

}  // namespace extensions
