#ifndef PLATFORM_CONTENT_PUBLIC_BROWSER_NAVIGATION_CONTROLLER_H_
#define PLATFORM_CONTENT_PUBLIC_BROWSER_NAVIGATION_CONTROLLER_H_

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/memory/weak_ptr.h"
#include "platform/content/public/browser/render_frame_host.h"
#include "platform/content/public/common/referrer.h"
#include "platform/network/public/cpp/resource_request_body.h"
#include "platform/network/url/gurl.h"
#include "platform/network/url/origin.h"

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
  // The page's saved state (form contents, scroll position) in the
  // engine's own encoding; empty when there is none.
  const std::string& GetPageState() const { return page_state_; }
  void SetPageState(std::string page_state) {
    page_state_ = std::move(page_state);
  }
  // The entry a fresh contents starts with, before its first navigation.
  bool IsInitialEntry() const { return initial_entry_; }
  void set_initial_entry(bool initial) { initial_entry_ = initial; }
  void SetIsOverridingUserAgent(bool overriding) {
    overriding_user_agent_ = overriding;
  }
  bool GetIsOverridingUserAgent() const { return overriding_user_agent_; }
  // Entries of one document share the number: moving between them stays
  // in the document.
  int64_t document_sequence_number() const { return document_sequence_; }
  void set_document_sequence_number(int64_t number) {
    document_sequence_ = number;
  }

 private:
  GURL url_;
  std::u16string title_;
  uint32_t transition_;
  std::string page_state_;
  bool initial_entry_ = false;
  bool overriding_user_agent_ = false;
  int64_t document_sequence_ = 0;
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
  enum class RestoreType { kRestored = 0, kNotRestored = 1 };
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
    // The origin of the document that asked for a renderer-initiated
    // navigation; unset for the embedder's own.
    std::optional<url::Origin> initiator_origin;
    // That document's frame.
    std::optional<GlobalRenderFrameHostToken> initiator_frame_token;
    // The type of `post_data` when a page's form sends it.
    std::string post_content_type;
    // A POST body the embedder gives whole; sent instead of `post_data`.
    scoped_refptr<network::ResourceRequestBody> post_body;
    // The committed entry takes the current one's place.
    bool should_replace_current_entry = false;
    // The page has already moved inside its document: the history records
    // it, nothing loads. `page_state` is the new entry's.
    bool is_same_document_from_page = false;
    std::string page_state;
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

  // History. Indexes count from 0; a fresh contents holds its initial
  // entry. Navigations these start arrive later, like any other.
  // The pending entry's index while a history navigation is pending, else
  // the last committed one's; -1 for none.
  virtual int GetCurrentEntryIndex() const = 0;
  virtual int GetLastCommittedEntryIndex() const = 0;
  // Null outside the entries.
  virtual NavigationEntry* GetEntryAtIndex(int index) = 0;
  virtual bool CanGoBack() const = 0;
  virtual bool CanGoForward() const = 0;
  virtual bool CanGoToOffset(int offset) const = 0;
  virtual void GoBack() = 0;
  virtual void GoForward() = 0;
  virtual void GoToOffset(int offset) = 0;
  // `index` must lie inside the entries.
  virtual void GoToIndex(int index) = 0;
  // Loads the current entry again.
  virtual void Reload(ReloadType reload_type, bool check_for_repost) = 0;
  // Refuses (false) the last committed and the pending entry.
  virtual bool RemoveEntryAtIndex(int index) = 0;
  virtual bool CanPruneAllButLastCommitted() = 0;
  // Keeps only the last committed entry.
  virtual void PruneAllButLastCommitted() = 0;
  // Replaces a contents' history before its first navigation with
  // `entries` (taken), `selected_index` the current one (inside them).
  // Nothing loads until `LoadIfNecessary`.
  virtual void Restore(
      int selected_index,
      RestoreType type,
      std::vector<std::unique_ptr<NavigationEntry>>* entries) = 0;
  // Loads the current entry when a restore left it unloaded.
  virtual void LoadIfNecessary() = 0;

  // True while the controller itself starts the navigation to its pending
  // entry.
  virtual bool in_navigate_to_pending_entry() const = 0;
};

}  // namespace content

#endif  // PLATFORM_CONTENT_PUBLIC_BROWSER_NAVIGATION_CONTROLLER_H_
