#ifndef PLATFORM_CONTENT_PUBLIC_BROWSER_NAVIGATION_CONTROLLER_H_
#define PLATFORM_CONTENT_PUBLIC_BROWSER_NAVIGATION_CONTROLLER_H_

#include <cstdint>
#include <string>

#include "platform/base/memory/weak_ptr.h"
#include "platform/content/public/common/referrer.h"
#include "platform/network/url/gurl.h"

namespace content {

class NavigationHandle;

// One entry of a contents' history.
class NavigationEntry {
 public:
  NavigationEntry(const GURL& url, uint32_t transition)
      : url_(url), transition_(transition) {}

  const GURL& GetURL() const { return url_; }
  const std::u16string& GetTitle() const { return title_; }
  void SetTitle(std::u16string title) { title_ = std::move(title); }
  // The engine's page transition bits.
  uint32_t GetTransitionType() const { return transition_; }

 private:
  GURL url_;
  std::u16string title_;
  uint32_t transition_;
};

// What a committed history entry reports.
struct LoadCommittedDetails {
  NavigationEntry* entry = nullptr;
  bool is_same_document = false;
  bool did_replace_entry = false;
  bool is_main_frame = true;
};

// The history of one contents and the door to loading in it. UI thread.
class NavigationController {
 public:
  enum LoadURLType {
    LOAD_TYPE_DEFAULT = 0,
    LOAD_TYPE_HTTP_POST = 1,
    LOAD_TYPE_DATA = 2,
  };
  enum class ReloadType { NONE = 0, NORMAL = 1, BYPASSING_CACHE = 2 };
  enum UserAgentOverrideOption {
    UA_OVERRIDE_INHERIT = 0,
    UA_OVERRIDE_FALSE = 1,
    UA_OVERRIDE_TRUE = 2,
  };

  struct LoadURLParams {
    explicit LoadURLParams(const GURL& url) : url(url) {}

    GURL url;
    Referrer referrer;
    uint32_t transition_type = 0;
    std::string extra_headers;
    LoadURLType load_type = LOAD_TYPE_DEFAULT;
    std::string post_data;
    GURL base_url_for_data_url;
    ReloadType reload_type = ReloadType::NONE;
    UserAgentOverrideOption override_user_agent = UA_OVERRIDE_INHERIT;
    bool is_renderer_initiated = false;
    bool has_user_gesture = false;
    // The frame to navigate; -1 for the main frame.
    int frame_tree_node_id = -1;
  };

  virtual ~NavigationController() = default;

  // Starts a navigation; its events arrive later as posted tasks. The
  // handle lives until the navigation finishes.
  virtual base::WeakPtr<NavigationHandle> LoadURLWithParams(
      const LoadURLParams& params) = 0;
  // Drops the entry of a navigation that has not committed.
  virtual void DiscardNonCommittedEntries() = 0;
  virtual NavigationEntry* GetLastCommittedEntry() = 0;
  virtual NavigationEntry* GetPendingEntry() = 0;
  virtual int GetEntryCount() const = 0;
  // True while the controller itself starts the navigation to its pending
  // entry.
  virtual bool in_navigate_to_pending_entry() const = 0;
};

}  // namespace content

#endif  // PLATFORM_CONTENT_PUBLIC_BROWSER_NAVIGATION_CONTROLLER_H_
