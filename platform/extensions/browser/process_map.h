#ifndef PLATFORM_EXTENSIONS_BROWSER_PROCESS_MAP_H_
#define PLATFORM_EXTENSIONS_BROWSER_PROCESS_MAP_H_

#include <set>
#include <string>
#include <string_view>
#include <utility>

#include "platform/content/public/browser/browser_context.h"

namespace extensions {

// Which renderer processes (by child id) host which extensions' pages, in
// one browser context. A process appears here only while it hosts a page
// of the extension's own origin: the browser's answer to "may this
// process speak for this extension". UI thread.
class ProcessMap : public content::KeyedService {
 public:
  ProcessMap();
  ProcessMap(const ProcessMap&) = delete;
  ProcessMap& operator=(const ProcessMap&) = delete;
  ~ProcessMap() override;

  // The map of `context`, made on first use; null once the context's
  // services are gone.
  static ProcessMap* Get(content::BrowserContext* context);

  // Each insertion counts: a process hosting two pages of an extension is
  // inserted twice and stays until both are removed. False from `Remove`
  // when the pair is absent.
  void Insert(std::string_view extension_id, int process_id);
  bool Remove(std::string_view extension_id, int process_id);
  // Drops every entry of `process_id` (the process ended); how many.
  int RemoveAllFromProcess(int process_id);

  bool Contains(std::string_view extension_id, int process_id) const;
  // Whether `process_id` hosts any extension.
  bool Contains(int process_id) const;
  std::set<std::string> GetExtensionsInProcess(int process_id) const;
  size_t size() const { return items_.size(); }

 private:
  // (id, process) pairs, one per insertion.
  std::multiset<std::pair<std::string, int>> items_;
};

}  // namespace extensions

#endif  // PLATFORM_EXTENSIONS_BROWSER_PROCESS_MAP_H_
