#ifndef PLATFORM_WIN_RECENT_DOCUMENTS_H_
#define PLATFORM_WIN_RECENT_DOCUMENTS_H_

#include <string>
#include <vector>

#include "platform/win/rpc.h"
#include "platform/win/windows_types.h"

class IShellItem;

// The shell's recent documents: shortcut files (shell_link.h) in the user's
// recent-items folder (SHGetFolderPathW's CSIDL_RECENT), and the shell-link
// object that reads them back.

inline constexpr UINT SHARD_PATHW = 0x3;
inline constexpr UINT SHARD_APPIDINFO = 0x4;

struct SHARDAPPIDINFO {
  IShellItem* psi;
  LPCWSTR pszAppID;
};

// With SHARD_APPIDINFO and an item, writes "<file name>.lnk" into the
// recent folder (made when missing): a shortcut to the item's path that
// carries the application user-model id. With a null `data`, removes every
// shortcut of the folder. Each call is journaled; other flags do nothing.
void SHAddToRecentDocs(UINT flags, const void* data);

// {AE50C081-EBD2-438A-8655-8A092E34987A}
inline constexpr GUID FOLDERID_Recent = {
    0xAE50C081,
    0xEBD2,
    0x438A,
    {0x86, 0x55, 0x8A, 0x09, 0x2E, 0x34, 0x98, 0x7A}};

// The path of a known folder, to be freed with `CoTaskMemFree`; only the
// recent-items folder is known (E_INVALIDARG otherwise).
HRESULT SHGetKnownFolderPath(const GUID& folder,
                             DWORD flags,
                             HANDLE token,
                             LPWSTR* path);

// {00021401-0000-0000-C000-000000000046}
inline constexpr CLSID CLSID_ShellLink = {0x00021401,
                                          0,
                                          0,
                                          {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr DWORD STGM_READ = 0x0;

class IPersistFile;

// The shell-link object, counted by references; `Release` of the last one
// deletes it.
class IShellLinkW {
 public:
  IShellLinkW();
  IShellLinkW(const IShellLinkW&) = delete;
  IShellLinkW& operator=(const IShellLinkW&) = delete;

  // Its persist-file face, with a reference of its own.
  HRESULT QueryInterface(IPersistFile** persist);
  // The target, zero-terminated, cut to `chars` units; S_FALSE and an
  // empty text before a shortcut was loaded.
  HRESULT GetPath(LPWSTR path, int chars, void* find_data, DWORD flags);
  ULONG AddRef();
  ULONG Release();

 private:
  friend class IPersistFile;
  ~IShellLinkW();

  std::u16string target_;
  bool loaded_ = false;
  int references_ = 1;
};

class IPersistFile {
 public:
  IPersistFile(const IPersistFile&) = delete;
  IPersistFile& operator=(const IPersistFile&) = delete;

  // Reads the shortcut file `path` (a Windows path or an absolute path of
  // this machine) into the link.
  HRESULT Load(LPCWSTR path, DWORD mode);
  ULONG Release();

 private:
  friend class IShellLinkW;
  explicit IPersistFile(IShellLinkW* link) : link_(link) {}
  ~IPersistFile() = default;

  IShellLinkW* link_;
};

// Makes the shell-link object (`clsid` CLSID_ShellLink); needs a COM
// apartment on the calling thread.
HRESULT CoCreateInstance(const CLSID& clsid,
                         void* outer,
                         DWORD context,
                         IShellLinkW** link);

namespace win {

#if defined(VIREO_TESTING)
// One call of SHAddToRecentDocs: its flags, and the item's path and the id
// (both empty for a null `data`).
struct RecentDocsCall {
  UINT flags = 0;
  bool null_data = false;
  std::u16string path;
  std::u16string app_id;
};
std::vector<RecentDocsCall> RecentDocsCallsForTesting();
// Live shell-link objects, and how often a known folder was asked for.
int LiveShellLinksForTesting();
int KnownFolderQueriesForTesting();
void ResetRecentDocumentsForTesting();
#endif

}  // namespace win

#endif  // PLATFORM_WIN_RECENT_DOCUMENTS_H_
