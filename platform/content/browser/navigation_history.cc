// The history half of the stand-in's navigation controller.

#include <memory>
#include <utility>
#include <vector>

#include "platform/base/check.h"
#include "platform/content/browser/web_contents_impl.h"

namespace content {

// A pending step to an existing entry counts as current, so a second GoBack during a pending one
// moves on from there: committed at 3 and pending at 2, it aims for 1.
int WebContentsImpl::GetCurrentEntryIndex() const {
  return pending_entry_index_ >= 0 ? pending_entry_index_
                                   : last_committed_index_;
}

int WebContentsImpl::GetLastCommittedEntryIndex() const {
  return last_committed_index_;
}

NavigationEntry* WebContentsImpl::GetEntryAtIndex(int index) {
  if (index < 0 || index >= GetEntryCount()) {
    return nullptr;
  }
  return entries_[static_cast<size_t>(index)].get();
}

bool WebContentsImpl::CanGoBack() const {
  return CanGoToOffset(-1);
}

bool WebContentsImpl::CanGoForward() const {
  return CanGoToOffset(1);
}

bool WebContentsImpl::CanGoToOffset(int offset) const {
  // Widened before adding, since an int sum could overflow with a huge offset. At index 2 of three
  // entries, -2 gives 0 and is allowed, while 1 gives 3 and is refused.
  const long long index =
      static_cast<long long>(GetCurrentEntryIndex()) + offset;
  return offset != 0 && index >= 0 && index < GetEntryCount();
}

void WebContentsImpl::GoBack() {
  GoToOffset(-1);
}

void WebContentsImpl::GoForward() {
  GoToOffset(1);
}

void WebContentsImpl::GoToOffset(int offset) {
  if (!CanGoToOffset(offset)) {
    return;
  }
  GoToIndex(GetCurrentEntryIndex() + offset);
}

// Unlike GoToOffset, which ignores an impossible step, a bad index here ends the process.
void WebContentsImpl::GoToIndex(int index) {
  CHECK(index >= 0 && index < GetEntryCount());
  NavigateToEntry(index, ReloadType::NONE);
}

void WebContentsImpl::Reload(ReloadType reload_type,
                             bool /*check_for_repost*/) {
  NavigationEntry* entry = GetEntryAtIndex(GetCurrentEntryIndex());
  // The initial entry stands for no page yet, so there is nothing to reload.
  if (!entry || entry->IsInitialEntry()) {
    return;
  }
  NavigateToEntry(GetCurrentEntryIndex(), reload_type);
}

bool WebContentsImpl::RemoveEntryAtIndex(int index) {
  // The committed and pending entries are in use and cannot go.
  if (index < 0 || index >= GetEntryCount() || index == last_committed_index_ ||
      index == pending_entry_index_) {
    return false;
  }
  entries_.erase(entries_.begin() + index);
  // Entries behind the removed one move down, so both indexes must follow: removing entry 1 while
  // 3 is committed makes it 2. A value of -1 is never above a valid index and stays.
  if (last_committed_index_ > index) {
    --last_committed_index_;
  }
  if (pending_entry_index_ > index) {
    --pending_entry_index_;
  }
  return true;
}

bool WebContentsImpl::CanPruneAllButLastCommitted() {
  // A pending index would point past the single entry left, so pruning has to wait for that step
  // to finish.
  return last_committed_index_ >= 0 && pending_entry_index_ < 0;
}

void WebContentsImpl::PruneAllButLastCommitted() {
  CHECK(CanPruneAllButLastCommitted());
  // Taken out before the clear, which would otherwise destroy it with the rest.
  std::unique_ptr<NavigationEntry> kept =
      std::move(entries_[static_cast<size_t>(last_committed_index_)]);
  entries_.clear();
  entries_.push_back(std::move(kept));
  last_committed_index_ = 0;
}

void WebContentsImpl::Restore(
    int selected_index,
    RestoreType /*type*/,
    std::vector<std::unique_ptr<NavigationEntry>>* entries) {
  CHECK(entries && !entries->empty());
  CHECK(selected_index >= 0 &&
        selected_index < static_cast<int>(entries->size()));
  // Restoring is only for contents still at their initial entry, as the whole list is replaced.
  CHECK(GetLastCommittedEntry() && GetLastCommittedEntry()->IsInitialEntry());
  entries_ = std::move(*entries);
  entries->clear();
  last_committed_index_ = selected_index;
  // Nothing loads yet; the selected entry is fetched by the first LoadIfNecessary.
  needs_reload_ = true;
}

void WebContentsImpl::LoadIfNecessary() {
  if (!needs_reload_) {
    return;
  }
  // Cleared before navigating, so a call made during the load does not start a second one.
  needs_reload_ = false;
  NavigateToEntry(last_committed_index_, ReloadType::NONE);
}

void WebContentsImpl::NavigateToEntry(int index, ReloadType reload_type) {
  NavigationEntry* entry = GetEntryAtIndex(index);
  CHECK(entry);
  LoadURLParams params(entry->GetURL());
  params.transition_type = entry->GetTransitionType();
  params.reload_type = reload_type;
  params.override_user_agent =
      entry->GetIsOverridingUserAgent() ? UA_OVERRIDE_TRUE : UA_OVERRIDE_FALSE;
  NavigationEntry* last = GetLastCommittedEntry();
  // A step stays in the document only if it is no reload, goes to another entry and both share a
  // nonzero sequence number. Two zeros are not taken as a match.
  const bool same_document =
      reload_type == ReloadType::NONE && last &&
      index != last_committed_index_ &&
      entry->document_sequence_number() != 0 &&
      last->document_sequence_number() == entry->document_sequence_number();
  base::WeakPtr<NavigationHandle> handle = LoadURLWithParams(params);
  // The load may have been refused or already be over; the pending state is then left alone.
  if (!handle || !root_->navigation_) {
    return;
  }
  // Between entries of one document the page stays; it hears the step.
  root_->navigation_->same_document_ = same_document;
  // The new-entry navigation becomes one to the existing entry.
  pending_entry_.reset();
  // Set only once the navigation is known to be running, so a failed start leaves no pending index
  // behind to block pruning.
  pending_entry_index_ = index;
  root_->navigation_->history_index_ = index;
  root_->navigation_->entry_ = entry;
}

}  // namespace content
