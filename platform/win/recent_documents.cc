/*
 * Turns calls that report an opened document into shortcut files in the user's recent-items
 * folder, and reads such files back through a small shell-link object. SHAddToRecentDocs derives
 * the shortcut's name from the document's path and saves it, or empties the folder. For reading,
 * CoCreateInstance makes a link, QueryInterface gives the object that loads a file into it, and
 * GetPath returns the loaded target. The link lives by its reference count, which the persist
 * object shares.
 */
#include "platform/win/recent_documents.h"

#include <dirent.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "platform/base/strings/utf_string_conversions.h"
#include "platform/base/win/com_apartment.h"
#include "platform/win/app_user_model_id.h"
#include "platform/win/file_operation.h"
#include "platform/win/shell.h"
#include "platform/win/shell_link.h"
#include "platform/win/winrt.h"

namespace {

constexpr HRESULT kFalse = 1;

std::atomic<int> g_live_links{0};
std::atomic<int> g_known_folder_queries{0};

#if defined(VIREO_TESTING)
// Allocated once and not destroyed, so the lock and the journal stay usable while static objects
// are torn down at exit.
std::mutex& JournalLock() {
  static std::mutex* lock = new std::mutex;
  return *lock;
}
std::vector<win::RecentDocsCall>& Journal() {
  static auto* journal = new std::vector<win::RecentDocsCall>;
  return *journal;
}
#endif

void Record(UINT flags,
            bool null_data,
            const std::u16string& path,
            const std::u16string& app_id) {
#if defined(VIREO_TESTING)
  std::lock_guard<std::mutex> hold(JournalLock());
  Journal().push_back({flags, null_data, path, app_id});
#else
  (void)flags;
  (void)null_data;
  (void)path;
  (void)app_id;
#endif
}

std::string RecentFolder() {
  WCHAR folder[MAX_PATH];
  if (FAILED(SHGetFolderPathW(nullptr, CSIDL_RECENT, nullptr, 0, folder))) {
    // An empty result means there is no folder; SHAddToRecentDocs then touches no files.
    return {};
  }
  return base::UTF16ToUTF8(folder);
}

void MakeDirectories(const std::string& directory) {
  // The search starts at 1 to skip the root slash: "/a/b/c" makes "/a", then "/a/b", and the last
  // call makes the whole path. An existing directory just makes mkdir fail, which is ignored.
  for (size_t slash = directory.find('/', 1); slash != std::string::npos;
       slash = directory.find('/', slash + 1)) {
    mkdir(directory.substr(0, slash).c_str(), 0700);
  }
  mkdir(directory.c_str(), 0700);
}

bool EndsWithLinkExtension(const std::string& name) {
  if (name.size() < 4) {
    return false;
  }
  std::string tail = name.substr(name.size() - 4);
  std::transform(tail.begin(), tail.end(), tail.begin(),
                 [](unsigned char c) { return std::tolower(c); });
  return tail == ".lnk";
}

// The shell makes and reads its shortcuts in an apartment of its own when
// the caller has none.
class ShellApartment {
 public:
  // `entered_` is true only when the thread had no apartment and entering one worked, so the
  // destructor leaves exactly what was entered here and keeps a caller's apartment.
  ShellApartment()
      : entered_(base::win::GetComApartmentTypeForCurrentThread() ==
                     base::win::ComApartmentType::kNone &&
                 SUCCEEDED(base::win::EnterComApartment(
                     base::win::ComApartmentType::kSingleThreaded))) {}
  ~ShellApartment() {
    if (entered_) {
      base::win::LeaveComApartment();
    }
  }

 private:
  const bool entered_;
};

}  // namespace

void SHAddToRecentDocs(UINT flags, const void* data) {
  if (flags != SHARD_APPIDINFO) {
    Record(flags, !data, {}, {});
    return;
  }
  const std::string folder = RecentFolder();
  if (!data) {
    Record(flags, true, {}, {});
    if (DIR* dir = folder.empty() ? nullptr : opendir(folder.c_str())) {
      // The names are gathered first and unlinked after closedir, because removing entries during
      // a readdir scan can disturb the scan.
      std::vector<std::string> links;
      while (dirent* entry = readdir(dir)) {
        if (EndsWithLinkExtension(entry->d_name)) {
          links.push_back(folder + "/" + entry->d_name);
        }
      }
      closedir(dir);
      for (const std::string& link : links) {
        unlink(link.c_str());
      }
    }
    return;
  }
  const auto* info = static_cast<const SHARDAPPIDINFO*>(data);
  const std::u16string path = info->psi ? info->psi->path() : u"";
  const std::u16string app_id = info->pszAppID ? info->pszAppID : u"";
  Record(flags, false, path, app_id);
  if (path.empty() || folder.empty()) {
    return;
  }
  // "C:\docs\a.txt" gives "a.txt". Without a separator, npos + 1 wraps to 0 and the whole path is
  // the name; a path that ends in a separator gives an empty name and no shortcut.
  std::u16string name = path.substr(path.find_last_of(u"\\/") + 1);
  if (name.empty()) {
    return;
  }
  MakeDirectories(folder);
  win::ShellLinkData link;
  link.path = path;
  link.app_user_model_id = app_id;
  // Must stay in scope until SaveShellLink has returned.
  ShellApartment apartment;
  // The name holds no folder, so two documents called "a.txt" in different folders map to the same
  // "a.txt.lnk".
  win::SaveShellLink(
      (base::UTF8ToUTF16(folder) + u"/" + name + u".lnk").c_str(), link);
}

HRESULT SHGetKnownFolderPath(const GUID& folder,
                             DWORD /*flags*/,
                             HANDLE /*token*/,
                             LPWSTR* path) {
  ++g_known_folder_queries;
  if (!path) {
    return E_INVALIDARG;
  }
  *path = nullptr;
  if (!(folder == FOLDERID_Recent)) {
    return E_INVALIDARG;
  }
  WCHAR buffer[MAX_PATH];
  const HRESULT result =
      SHGetFolderPathW(nullptr, CSIDL_RECENT, nullptr, 0, buffer);
  if (FAILED(result)) {
    return result;
  }
  // Room for the terminating zero is included: a path of 10 units takes 11 * 2 = 22 bytes.
  const size_t bytes =
      (std::char_traits<char16_t>::length(buffer) + 1) * sizeof(WCHAR);
  *path = static_cast<LPWSTR>(CoTaskMemAlloc(bytes));
  if (!*path) {
    return E_OUTOFMEMORY;
  }
  memcpy(*path, buffer, bytes);
  return S_OK;
}

IShellLinkW::IShellLinkW() {
  ++g_live_links;
}

IShellLinkW::~IShellLinkW() {
  --g_live_links;
}

HRESULT IShellLinkW::QueryInterface(IPersistFile** persist) {
  if (!persist) {
    return E_POINTER;
  }
  // This reference belongs to the new persist object, which gives it back in its own Release. The
  // link therefore outlives a caller that releases it first.
  AddRef();
  *persist = new IPersistFile(this);
  return S_OK;
}

HRESULT IShellLinkW::GetPath(LPWSTR path,
                             int chars,
                             void* /*find_data*/,
                             DWORD /*flags*/) {
  if (!path || chars <= 0) {
    return E_INVALIDARG;
  }
  // One unit is kept back for the zero: with `chars` 4, "C:\a.txt" becomes "C:\". A cut text still
  // returns S_OK.
  const size_t kept = std::min(target_.size(), static_cast<size_t>(chars - 1));
  memcpy(path, target_.data(), kept * sizeof(WCHAR));
  path[kept] = u'\0';
  return loaded_ && !target_.empty() ? S_OK : kFalse;
}

ULONG IShellLinkW::AddRef() {
  return static_cast<ULONG>(++references_);
}

ULONG IShellLinkW::Release() {
  const int left = --references_;
  if (left == 0) {
    delete this;
  }
  // Reads the local copy, since the object may be gone by now.
  return static_cast<ULONG>(left);
}

HRESULT IPersistFile::Load(LPCWSTR path, DWORD /*mode*/) {
  win::ShellLinkData data;
  const HRESULT result = win::LoadShellLink(path, &data);
  if (FAILED(result)) {
    // A failed load leaves the link's earlier target in place.
    return result;
  }
  link_->target_ = data.path;
  link_->loaded_ = true;
  return S_OK;
}

ULONG IPersistFile::Release() {
  // May delete the link if this was its last reference, so `link_` must not be used afterwards.
  link_->Release();
  delete this;
  return 0;
}

HRESULT CoCreateInstance(const CLSID& clsid,
                         void* /*outer*/,
                         DWORD /*context*/,
                         IShellLinkW** link) {
  if (!link) {
    return E_POINTER;
  }
  *link = nullptr;
  // Tested before the class, so a thread without an apartment gets this error even for an unknown
  // class.
  if (base::win::GetComApartmentTypeForCurrentThread() ==
      base::win::ComApartmentType::kNone) {
    return win::CO_E_NOTINITIALIZED;
  }
  if (!(clsid == CLSID_ShellLink)) {
    return REGDB_E_CLASSNOTREG;
  }
  *link = new IShellLinkW;
  return S_OK;
}

namespace win {

#if defined(VIREO_TESTING)
std::vector<RecentDocsCall> RecentDocsCallsForTesting() {
  std::lock_guard<std::mutex> hold(JournalLock());
  return Journal();
}

int LiveShellLinksForTesting() {
  return g_live_links.load();
}

int KnownFolderQueriesForTesting() {
  return g_known_folder_queries.load();
}

void ResetRecentDocumentsForTesting() {
  std::lock_guard<std::mutex> hold(JournalLock());
  Journal().clear();
  // The count of live links is not reset, because it follows objects that may still exist.
  g_known_folder_queries = 0;
}
#endif

}  // namespace win
