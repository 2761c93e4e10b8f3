// The shell's opening calls: recorded, answered from the associations of
// the stand-in, never running anything.

#include <sys/stat.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/no_destructor.h"
#include "platform/base/platform_journal.h"
#include "platform/base/strings/utf_string_conversions.h"
#include "platform/base/threading/platform_thread.h"
#include "platform/base/win/com_apartment.h"
#include "platform/win/last_error.h"
#include "platform/win/shell.h"
#include "platform/win/windows_path.h"

namespace {

// What the shell calls answer from, shared by all threads. The two sets work in opposite senses: a
// scheme opens only when it is listed, while an extension opens unless it is listed.
struct ShellState {
  std::mutex lock;
  // Guarded by `lock`:
  std::set<std::string> handled_schemes = {"http", "https", "mailto"};
  // Lower-case extensions, with their dots.
  std::set<std::string> unassociated_types;
  HRESULT open_folder_result = S_OK;
#if defined(VIREO_TESTING)
  std::vector<win::ShellCallRecord> calls;
#endif
};

// Built on first use and never destroyed, so a call made late in shutdown still finds a live
// mutex.
ShellState& State() {
  static base::NoDestructor<ShellState> state;
  return *state;
}

std::u16string TextOf(LPCWSTR text) {
  return text ? std::u16string(text) : std::u16string();
}

// Folds ASCII letters only and ignores the locale, so the other bytes of UTF-8 text pass through
// unchanged.
std::string LowerAscii(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') {
      c = static_cast<char>(c - 'A' + 'a');
    }
  }
  return text;
}

#if defined(VIREO_TESTING)
bool InSingleThreadedApartment() {
  return base::win::GetComApartmentTypeForCurrentThread() ==
         base::win::ComApartmentType::kSingleThreaded;
}

// Must run on the thread that made the shell call, because the apartment and thread id are those
// of the current thread. It takes the state's lock itself, so the caller must not hold it:
// std::mutex cannot be locked twice by one thread.
void Remember(win::ShellCallRecord record) {
  record.in_sta = InSingleThreadedApartment();
  record.thread = base::PlatformThread::CurrentId();
  ShellState& state = State();
  std::lock_guard<std::mutex> hold(state.lock);
  state.calls.push_back(std::move(record));
}
#endif

// The scheme of a URL text ("https" of "https://x"), lower case; none for
// a text that has no scheme of at least two characters (a drive letter).
std::optional<std::string> SchemeOf(const std::u16string& text) {
  const size_t colon = text.find(u':');
  // In "C:\x" the colon is at index 1, so a drive path is not taken for a URL.
  if (colon == std::u16string::npos || colon < 2) {
    return std::nullopt;
  }
  for (size_t i = 0; i < colon; ++i) {
    const char16_t c = text[i];
    const bool letter = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
    const bool other =
        (c >= u'0' && c <= u'9') || c == u'+' || c == u'-' || c == u'.';
    // A digit or sign may not come first: "a1+b:x" has the scheme "a1+b", "1a:x" has none.
    if (!letter && !(i > 0 && other)) {
      return std::nullopt;
    }
  }
  return LowerAscii(base::UTF16ToUTF8(text.substr(0, colon)));
}

// Takes the extension from the last dot, provided it lies in the last path component. For
// "/a.d/file" the dot at 2 comes before the slash at 4, so there is no type; "/a/x.TXT" gives
// ".txt", the folded form in which the set holds its entries.
bool TypeIsAssociated(const std::string& host_path) {
  const size_t slash = host_path.rfind('/');
  const size_t dot = host_path.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) {
    return false;
  }
  const std::string extension = LowerAscii(host_path.substr(dot));
  ShellState& state = State();
  std::lock_guard<std::mutex> hold(state.lock);
  return !state.unassociated_types.contains(extension);
}

// The error of opening `file` (quotes removed), or ERROR_SUCCESS.
DWORD OpenError(const std::u16string& file, bool as_folder) {
  struct stat info;
  std::optional<std::string> host = win::HostPathFor(file);
  // `info` is filled in only when stat succeeds, so every later use of it must come behind a test
  // of `exists`.
  const bool exists = host && stat(host->c_str(), &info) == 0;
  if (as_folder) {
    return exists && S_ISDIR(info.st_mode) ? ERROR_SUCCESS
                                           : ERROR_PATH_NOT_FOUND;
  }
  // A scheme is looked for only when the text maps to no host path, so a mapped path is never
  // treated as a URL. Text with neither goes on to ERROR_FILE_NOT_FOUND, since `exists` is false
  // without a host path.
  if (!host) {
    if (std::optional<std::string> scheme = SchemeOf(file)) {
      ShellState& state = State();
      std::lock_guard<std::mutex> hold(state.lock);
      return state.handled_schemes.contains(*scheme) ? ERROR_SUCCESS
                                                     : ERROR_NO_ASSOCIATION;
    }
  }
  if (!exists) {
    return ERROR_FILE_NOT_FOUND;
  }
  // A directory opens without the "folder" class as well. It has to be answered before the type
  // check, which would refuse a directory whose name has no extension.
  if (S_ISDIR(info.st_mode)) {
    return ERROR_SUCCESS;
  }
  return TypeIsAssociated(*host) ? ERROR_SUCCESS : ERROR_NO_ASSOCIATION;
}

// The desktop's folder object, which owns itself through its reference count. It holds no data
// besides that count, so SHGetDesktopFolder can make a new one for each caller.
class DesktopFolder final : public IShellFolder {
 public:
  HRESULT ParseDisplayName(HWND /*window*/,
                           void* /*bind_context*/,
                           LPCWSTR name,
                           ULONG* eaten,
                           PIDLIST_RELATIVE* list,
                           ULONG* attributes) override {
    if (!name || !list) {
      return E_INVALIDARG;
    }
    *list = nullptr;
    // The list pointer has been cleared by now, so a caller that ignores the error finds null and
    // not an old pointer.
    const std::u16string path(name);
    if (!win::PathExists(path)) {
      return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
    }
    *list = new ITEMIDLIST{path};
    // The name is taken as a whole or not at all, so the count is its full length in UTF-16 units.
    if (eaten) {
      *eaten = static_cast<ULONG>(path.size());
    }
    if (attributes) {
      *attributes = 0;
    }
    return S_OK;
  }
  // The count is a plain integer, so the references to one object must be taken and dropped on one
  // thread.
  ULONG AddRef() override { return ++references_; }
  ULONG Release() override {
    // Kept in a local because the member no longer exists once the object has deleted itself.
    const ULONG left = --references_;
    if (left == 0) {
      delete this;
    }
    return left;
  }

 private:
  // Private, so that code outside the class cannot delete the object or put it on the stack;
  // Release is the way to end it.
  ~DesktopFolder() override = default;

  // Starts at 1, the reference that SHGetDesktopFolder hands to its caller.
  ULONG references_ = 1;
};

}  // namespace

BOOL ShellExecuteExW(SHELLEXECUTEINFOW* info) {
  // The size is tested before other fields are read, as a structure of another size may not have
  // them. A call refused here is neither journaled nor recorded.
  if (!info || info->cbSize != sizeof(SHELLEXECUTEINFOW)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // `lpClass` counts only when its mask bit is set; without the bit even a non-null pointer is
  // left unread.
  const std::u16string class_name =
      info->fMask & SEE_MASK_CLASSNAME ? TextOf(info->lpClass) : u"";
  // Journaled and recorded before the outcome is known, so failed opens show up too, with the file
  // text still in its quotes.
  base::PlatformJournal::Record("shell.ShellExecuteExW(" +
                                base::UTF16ToUTF8(TextOf(info->lpVerb)) + ", " +
                                base::UTF16ToUTF8(TextOf(info->lpFile)) + ")");
#if defined(VIREO_TESTING)
  win::ShellCallRecord record;
  record.call = "ShellExecuteExW";
  record.size = info->cbSize;
  record.mask = info->fMask;
  record.verb = TextOf(info->lpVerb);
  record.file = TextOf(info->lpFile);
  record.parameters = TextOf(info->lpParameters);
  record.directory = TextOf(info->lpDirectory);
  record.class_name = class_name;
  record.show = info->nShow;
  Remember(std::move(record));
#endif
  std::u16string file = TextOf(info->lpFile);
  // The size test matters for a lone quotation mark, which is both front and back: size() - 2
  // would wrap around. A text of just two marks becomes empty.
  if (file.size() >= 2 && file.front() == u'"' && file.back() == u'"') {
    file = file.substr(1, file.size() - 2);
  }
  // The class is compared exactly, case included; a text other than "folder" takes the file and
  // URL path.
  const DWORD error = OpenError(file, class_name == u"folder");
  if (error != ERROR_SUCCESS) {
    SetLastError(error);
    return FALSE;
  }
  // Above 32 means success, as the shell reports it.
  info->hInstApp = reinterpret_cast<HINSTANCE>(static_cast<intptr_t>(42));
  return TRUE;
}

BOOL MessageBeep(UINT type) {
  base::PlatformJournal::Record("shell.MessageBeep(" + std::to_string(type) +
                                ")");
#if defined(VIREO_TESTING)
  win::ShellCallRecord record;
  record.call = "MessageBeep";
  record.sound = type;
  Remember(std::move(record));
#endif
  return TRUE;
}

void ILFree(ITEMIDLIST* list) {
  delete list;
}

HRESULT SHGetDesktopFolder(IShellFolder** folder) {
  if (!folder) {
    return E_INVALIDARG;
  }
  *folder = new DesktopFolder();
  return S_OK;
}

HRESULT SHOpenFolderAndSelectItems(PCIDLIST_ABSOLUTE folder,
                                   UINT count,
                                   PCUITEMID_CHILD_ARRAY items,
                                   DWORD flags) {
  // A null array is accepted when `count` is 0, which opens the folder with nothing selected.
  if (!folder || (count > 0 && !items)) {
    return E_INVALIDARG;
  }
  base::PlatformJournal::Record("shell.SHOpenFolderAndSelectItems(" +
                                base::UTF16ToUTF8(folder->path) + ", " +
                                std::to_string(flags) + ")");
#if defined(VIREO_TESTING)
  win::ShellCallRecord record;
  record.call = "SHOpenFolderAndSelectItems";
  record.folder = folder->path;
  for (UINT i = 0; i < count; ++i) {
    // A null item is kept as an empty text, so the recorded items line up with the caller's array.
    record.items.push_back(items[i] ? items[i]->path : u"");
  }
  record.flags = flags;
  Remember(std::move(record));
#endif
  // Locked only after Remember has returned, because Remember takes the same mutex.
  ShellState& state = State();
  std::lock_guard<std::mutex> hold(state.lock);
  return state.open_folder_result;
}

namespace win {

#if defined(VIREO_TESTING)
std::vector<ShellCallRecord> ShellCallsForTesting() {
  ShellState& state = State();
  std::lock_guard<std::mutex> hold(state.lock);
  // The copy is made under the lock, so a test can walk through it while other threads add calls.
  return state.calls;
}

void ResetShellForTesting() {
  ShellState& state = State();
  std::lock_guard<std::mutex> hold(state.lock);
  state.calls.clear();
  // Repeats the defaults in ShellState; a change to one has to be made in the other.
  state.handled_schemes = {"http", "https", "mailto"};
  state.unassociated_types.clear();
  state.open_folder_result = S_OK;
}

void SetUrlSchemeHandledForTesting(const std::string& scheme, bool handled) {
  ShellState& state = State();
  std::lock_guard<std::mutex> hold(state.lock);
  if (handled) {
    // Folded because SchemeOf yields lower case; "HTTPS" stored as given would never match.
    state.handled_schemes.insert(LowerAscii(scheme));
  } else {
    state.handled_schemes.erase(LowerAscii(scheme));
  }
}

void SetFileTypeAssociatedForTesting(const std::string& extension,
                                     bool associated) {
  ShellState& state = State();
  std::lock_guard<std::mutex> hold(state.lock);
  // The set lists the exceptions, so associating a type removes it. The dot is part of the entry:
  // "txt" would not match ".txt".
  if (associated) {
    state.unassociated_types.erase(LowerAscii(extension));
  } else {
    state.unassociated_types.insert(LowerAscii(extension));
  }
}

void SetOpenFolderResultForTesting(HRESULT result) {
  ShellState& state = State();
  std::lock_guard<std::mutex> hold(state.lock);
  state.open_folder_result = result;
}
#endif

}  // namespace win
