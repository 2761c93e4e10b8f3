#ifndef PLATFORM_WIN_FILE_OPERATION_H_
#define PLATFORM_WIN_FILE_OPERATION_H_

#include <string>

#include "platform/win/windows_types.h"

inline constexpr DWORD FOF_SILENT = 0x0004;
inline constexpr DWORD FOF_NOCONFIRMATION = 0x0010;
inline constexpr DWORD FOF_NOCONFIRMMKDIR = 0x0200;
inline constexpr DWORD FOF_NOERRORUI = 0x0400;
inline constexpr DWORD FOFX_SHOWELEVATIONPROMPT = 0x00040000;
inline constexpr DWORD FOFX_RECYCLEONDELETE = 0x00080000;
inline constexpr DWORD FOFX_ADDUNDORECORD = 0x20000000;
inline constexpr DWORD FOF_NO_UI_FLAGS =
    FOF_SILENT | FOF_NOCONFIRMATION | FOF_NOERRORUI | FOF_NOCONFIRMMKDIR;
inline constexpr HRESULT E_NOTIMPL = static_cast<HRESULT>(0x80004001);

// An item of the shell's namespace: on this build, the Windows path of an
// existing file or folder.
class IShellItem {
 public:
  explicit IShellItem(std::u16string path) : path_(std::move(path)) {}
  IShellItem(const IShellItem&) = delete;
  IShellItem& operator=(const IShellItem&) = delete;

  const std::u16string& path() const { return path_; }
  ULONG Release() {
    delete this;
    return 0;
  }

 private:
  ~IShellItem() = default;

  const std::u16string path_;
};

// Fails with the missing file's code for a path that names nothing on a
// mapped drive, or for an absolute path of this machine that names nothing.
// `bind_context` is not used.
HRESULT SHCreateItemFromParsingName(LPCWSTR path,
                                    void* bind_context,
                                    IShellItem** item);

// The shell's file operation object, for deletes only. With
// FOFX_RECYCLEONDELETE a deleted item moves into the folder "$Recycle.Bin"
// at the root of its drive (under a numbered name when one is taken);
// deleting for good is not offered (E_NOTIMPL). One reference; `Release`
// deletes it.
class IFileOperation {
 public:
  IFileOperation() = default;
  IFileOperation(const IFileOperation&) = delete;
  IFileOperation& operator=(const IFileOperation&) = delete;

  HRESULT SetOperationFlags(DWORD flags);
  // Queues `item`'s delete; the sink is not used.
  HRESULT DeleteItem(IShellItem* item, void* sink);
  HRESULT PerformOperations();
  HRESULT GetAnyOperationsAborted(BOOL* aborted);
  ULONG Release();

 private:
  ~IFileOperation() = default;

  DWORD flags_ = 0;
  std::u16string queued_;
  bool aborted_ = false;
};

// Stands for the creation of the file operation class's object.
HRESULT CreateFileOperation(IFileOperation** operation);

namespace win {

#if defined(VIREO_TESTING)
// The next operation performed reports itself aborted and moves nothing.
void AbortNextFileOperationForTesting();
#endif

}  // namespace win

#endif  // PLATFORM_WIN_FILE_OPERATION_H_
