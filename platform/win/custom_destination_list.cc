/*
 * Imitates the shell's jump-list objects in memory. A caller begins a list, appends categories and
 * tasks to a pending copy, and commits it, which publishes the pending entries in the shared state
 * under the list's app id; aborting drops them instead. Most calls first ask `Injected` whether a
 * test wants them to fail, and do so before changing anything, so a failed call leaves the list as
 * it was.
 */
#include "platform/win/custom_destination_list.h"

#include <sys/stat.h>

#include <utility>

#include "platform/base/no_destructor.h"
#include "platform/base/platform_journal.h"
#include "platform/base/strings/utf_string_conversions.h"

namespace {

// The shell's state; UI thread only, as the shell's list object is.
struct ShellState {
  // Committed lists by app id; the empty string is the key when no id was set.
  std::map<std::u16string, std::vector<JumpListCategory>> lists;
  std::map<std::string, HRESULT> failures;
  // Handed out by each `BeginList` and not used up by it.
  std::vector<ShellObject> removed;
  UINT min_slots = 10;
};

ShellState& State() {
  static base::NoDestructor<ShellState> state;
  return *state;
}

// The injected failure of `call`, once; S_OK when none.
HRESULT Injected(const std::string& call) {
  // The entry is erased before returning, so the next call of that name works again. A success
  // code planted here is used up and journalled too, but the caller's FAILED test lets the call go
  // on.
  auto found = State().failures.find(call);
  if (found == State().failures.end()) {
    return S_OK;
  }
  HRESULT result = found->second;
  State().failures.erase(found);
  base::PlatformJournal::Record("win." + call + "(failed)");
  return result;
}

}  // namespace

HRESULT IObjectCollection::AddObject(const ShellObject& object) {
  if (HRESULT failure = Injected("AddObject"); FAILED(failure)) {
    return failure;
  }
  objects_.push_back(object);
  return S_OK;
}

HRESULT IObjectCollection::GetCount(UINT* count) const {
  if (HRESULT failure = Injected("GetCount"); FAILED(failure)) {
    return failure;
  }
  *count = static_cast<UINT>(objects_.size());
  return S_OK;
}

HRESULT IObjectCollection::GetAt(UINT index, ShellObject* object) const {
  // Leaves `*object` untouched when the index is out of range. This call takes no injected
  // failure.
  if (index >= objects_.size()) {
    return E_INVALIDARG;
  }
  *object = objects_[index];
  return S_OK;
}

HRESULT CreateObjectCollection(std::unique_ptr<IObjectCollection>* out) {
  if (HRESULT failure = Injected("CreateObjectCollection"); FAILED(failure)) {
    return failure;
  }
  *out = std::make_unique<IObjectCollection>();
  return S_OK;
}

HRESULT SHCreateItemFromParsingName(LPCWSTR path, ShellObject* item) {
  if (HRESULT failure = Injected("SHCreateItemFromParsingName");
      FAILED(failure)) {
    return failure;
  }
  struct stat info;
  // A null path is treated like an empty one. The path must exist when the item is made, and
  // `*item` is written only on success.
  std::u16string text = path ? path : u"";
  if (text.empty() || stat(base::UTF16ToUTF8(text).c_str(), &info) != 0) {
    return E_INVALIDARG;
  }
  *item = ShellObject();
  item->kind = ShellObject::Kind::kItem;
  item->path = text;
  return S_OK;
}

HRESULT CreateShellLink(ShellObject* link) {
  if (HRESULT failure = Injected("CreateShellLink"); FAILED(failure)) {
    return failure;
  }
  *link = ShellObject();
  return S_OK;
}

HRESULT ICustomDestinationList::SetAppID(LPCWSTR app_id) {
  if (HRESULT failure = Injected("SetAppID"); FAILED(failure)) {
    return failure;
  }
  // Read only on commit, so an id set after `BeginList` still decides where the list is stored.
  app_id_ = app_id ? app_id : u"";
  return S_OK;
}

HRESULT ICustomDestinationList::BeginList(
    UINT* min_slots,
    std::unique_ptr<IObjectCollection>* removed) {
  if (HRESULT failure = Injected("BeginList"); FAILED(failure)) {
    return failure;
  }
  // Beginning again without a commit or abort drops what was pending.
  begun_ = true;
  pending_.clear();
  *min_slots = State().min_slots;
  *removed = std::make_unique<IObjectCollection>();
  for (const ShellObject& object : State().removed) {
    (*removed)->AddObject(object);
  }
  return S_OK;
}

HRESULT ICustomDestinationList::AppendCategory(
    LPCWSTR name,
    const IObjectCollection* objects) {
  if (HRESULT failure = Injected("AppendCategory"); FAILED(failure)) {
    return failure;
  }
  // Appending needs an open list, so after a commit or an abort the caller must call `BeginList`
  // again.
  if (!begun_ || !name || !objects) {
    return E_INVALIDARG;
  }
  pending_.push_back({base::UTF16ToUTF8(name), objects->objects()});
  return S_OK;
}

HRESULT ICustomDestinationList::AppendKnownCategory(
    KNOWNDESTCATEGORY category) {
  if (HRESULT failure = Injected("AppendKnownCategory"); FAILED(failure)) {
    return failure;
  }
  if (!begun_) {
    return E_INVALIDARG;
  }
  // Any category but KDC_FREQUENT is recorded as recent. It carries no objects, as the shell
  // itself fills known categories.
  pending_.push_back({category == KDC_FREQUENT ? "frequent" : "recent", {}});
  return S_OK;
}

HRESULT ICustomDestinationList::AddUserTasks(const IObjectCollection* objects) {
  if (HRESULT failure = Injected("AddUserTasks"); FAILED(failure)) {
    return failure;
  }
  if (!begun_ || !objects) {
    return E_INVALIDARG;
  }
  // Tasks share the pending list with the categories and keep their place in the order of calls.
  pending_.push_back({"tasks", objects->objects()});
  return S_OK;
}

HRESULT ICustomDestinationList::CommitList() {
  if (HRESULT failure = Injected("CommitList"); FAILED(failure)) {
    return failure;
  }
  if (!begun_) {
    return E_INVALIDARG;
  }
  begun_ = false;
  // Replaces the whole earlier list of this app id rather than merging; with nothing pending, an
  // empty list is stored. An injected failure returns before this point, so the commit can be
  // tried again.
  State().lists[app_id_] = std::move(pending_);
  pending_.clear();
  return S_OK;
}

HRESULT ICustomDestinationList::AbortList() {
  if (HRESULT failure = Injected("AbortList"); FAILED(failure)) {
    return failure;
  }
  // Touches only pending entries: the list committed earlier stays. It also succeeds when no list
  // was begun.
  begun_ = false;
  pending_.clear();
  return S_OK;
}

HRESULT ICustomDestinationList::DeleteList(LPCWSTR app_id) {
  if (HRESULT failure = Injected("DeleteList"); FAILED(failure)) {
    return failure;
  }
  // Removes the committed list only, and succeeds as well when there is none for the id.
  State().lists.erase(app_id ? app_id : u"");
  return S_OK;
}

HRESULT CreateCustomDestinationList(
    std::unique_ptr<ICustomDestinationList>* out) {
  if (HRESULT failure = Injected("CreateCustomDestinationList");
      FAILED(failure)) {
    return failure;
  }
  *out = std::make_unique<ICustomDestinationList>();
  return S_OK;
}

#if defined(VIREO_TESTING)
void JumpListShellForTesting::FailNextCall(const std::string& call,
                                           HRESULT result) {
  // Holds one failure per name, so a second call replaces the first. `call` must match the string
  // given to `Injected` exactly, or it never takes effect.
  State().failures[call] = result;
}

void JumpListShellForTesting::SetRemovedDestinations(
    std::vector<ShellObject> removed) {
  State().removed = std::move(removed);
}

void JumpListShellForTesting::SetMinSlots(UINT slots) {
  State().min_slots = slots;
}

// Refers to the live state, so later commits, deletions and `Reset` show through it; copy it to
// compare before and after.
const std::map<std::u16string, std::vector<JumpListCategory>>&
JumpListShellForTesting::Lists() {
  return State().lists;
}

void JumpListShellForTesting::Reset() {
  // Also drops unused failures and brings the slot count back to 10.
  State() = ShellState();
}
#endif
