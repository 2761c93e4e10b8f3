#ifndef PLATFORM_WIN_SHELL_H_
#define PLATFORM_WIN_SHELL_H_

#include <string>
#include <vector>

#include "platform/win/windows_types.h"

inline constexpr int CSIDL_RECENT = 0x0008;
inline constexpr int CSIDL_APPDATA = 0x001a;

// Writes the path of a user folder into `path`, which holds `MAX_PATH`
// WCHARs. This build maps the folders onto the XDG base directories:
// CSIDL_RECENT is "Recent" under $XDG_DATA_HOME (else $HOME/.local/share),
// CSIDL_APPDATA is $XDG_CONFIG_HOME (else $HOME/.config); a relative XDG
// value is ignored, as XDG asks. The folder is not created. Returns
// E_INVALIDARG for other folders or a null `path`, E_FAIL when the home is
// unknown or the path does not fit.
HRESULT SHGetFolderPathW(HWND owner,
                         int folder,
                         HANDLE token,
                         DWORD flags,
                         LPWSTR path);

// Shell execution. This build has no shell that could open a file, a
// folder or a URL: each call is recorded, answered from the stand-in's
// associations (see the test controls below) and never runs a program.

inline constexpr ULONG SEE_MASK_CLASSNAME = 0x00000001;
inline constexpr ULONG SEE_MASK_NOASYNC = 0x00000100;
inline constexpr ULONG SEE_MASK_FLAG_NO_UI = 0x00000400;
inline constexpr ULONG SEE_MASK_FLAG_LOG_USAGE = 0x04000000;
inline constexpr int SW_SHOWNORMAL = 1;

struct SHELLEXECUTEINFOW {
  DWORD cbSize;
  ULONG fMask;
  HWND hwnd;
  LPCWSTR lpVerb;
  LPCWSTR lpFile;
  LPCWSTR lpParameters;
  LPCWSTR lpDirectory;
  int nShow;
  HINSTANCE hInstApp;
  void* lpIDList;
  LPCWSTR lpClass;
  HANDLE hkeyClass;
  DWORD dwHotKey;
  HANDLE hIcon;
  HANDLE hProcess;
};
static_assert(sizeof(SHELLEXECUTEINFOW) == 112);

// Opens `info->lpFile` as the shell would: a folder (with the "folder"
// class) when it exists; a URL when a handler is registered for its scheme;
// a file when it exists and its type has an associated application. A file
// text enclosed in one pair of quotation marks is taken without them. On
// failure the thread's last error says why: a wrong `cbSize`
// (ERROR_INVALID_PARAMETER), a missing file or folder (ERROR_FILE_NOT_FOUND,
// ERROR_PATH_NOT_FOUND), no handler (ERROR_NO_ASSOCIATION).
BOOL ShellExecuteExW(SHELLEXECUTEINFOW* info);

inline constexpr UINT MB_OK = 0;

// Plays a system sound; here it is only recorded.
BOOL MessageBeep(UINT type);

// An item-id list of the shell's namespace. On this build it holds the
// Windows path it was parsed from. Freed with `ILFree`.
struct ITEMIDLIST {
  std::u16string path;
};
using PIDLIST_ABSOLUTE = ITEMIDLIST*;
using PIDLIST_RELATIVE = ITEMIDLIST*;
using PCIDLIST_ABSOLUTE = const ITEMIDLIST*;
using PCUITEMID_CHILD = const ITEMIDLIST*;
using PCUITEMID_CHILD_ARRAY = const ITEMIDLIST* const*;

void ILFree(ITEMIDLIST* list);

// A folder of the shell's namespace; the desktop's parses any path.
class IShellFolder {
 public:
  // Parses `name` into `*list`: fails with the code of the missing file
  // (0x80070002) when `name` is no existing folder or file, or is not a
  // fully qualified path on a mapped drive. `eaten` and `attributes` may be
  // null; window and bind context are not used.
  virtual HRESULT ParseDisplayName(HWND window,
                                   void* bind_context,
                                   LPCWSTR name,
                                   ULONG* eaten,
                                   PIDLIST_RELATIVE* list,
                                   ULONG* attributes) = 0;
  virtual ULONG AddRef() = 0;
  virtual ULONG Release() = 0;

 protected:
  virtual ~IShellFolder() = default;
};

// Hands out the desktop folder, with a reference for the caller.
HRESULT SHGetDesktopFolder(IShellFolder** folder);

// Opens a folder window with `count` of its `items` selected: recorded, and
// answered with the result the test set (S_OK by default).
HRESULT SHOpenFolderAndSelectItems(PCIDLIST_ABSOLUTE folder,
                                   UINT count,
                                   PCUITEMID_CHILD_ARRAY items,
                                   DWORD flags);

namespace win {

#if defined(VIREO_TESTING)
// One recorded shell call, with the fields that call has.
struct ShellCallRecord {
  std::string call;  // "ShellExecuteExW", "SHOpenFolderAndSelectItems",
                     // "MessageBeep".
  DWORD size = 0;
  ULONG mask = 0;
  std::u16string verb;
  std::u16string file;
  std::u16string parameters;
  std::u16string directory;
  std::u16string class_name;
  int show = 0;
  // SHOpenFolderAndSelectItems: the folder and the selected items.
  std::u16string folder;
  std::vector<std::u16string> items;
  DWORD flags = 0;
  // MessageBeep.
  UINT sound = 0;
  // Whether the calling thread had joined a single-threaded COM apartment,
  // and which thread it was.
  bool in_sta = false;
  int64_t thread = 0;
};

std::vector<ShellCallRecord> ShellCallsForTesting();
// Forgets the calls and restores every answer below to its default.
void ResetShellForTesting();
// URL schemes with a handler; by default "http", "https" and "mailto".
void SetUrlSchemeHandledForTesting(const std::string& scheme, bool handled);
// File types (extension with its dot, any case) with an associated
// application; by default every file that has an extension.
void SetFileTypeAssociatedForTesting(const std::string& extension,
                                     bool associated);
void SetOpenFolderResultForTesting(HRESULT result);
#endif

}  // namespace win

#endif  // PLATFORM_WIN_SHELL_H_
