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
inline constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002);
inline constexpr HRESULT E_ABORT = static_cast<HRESULT>(0x80004004);
// Asked of the progress sink before an item is deleted: the item can go to
// the recycle bin.
inline constexpr DWORD TSF_DELETE_RECYCLE_IF_POSSIBLE = 0x80;

inline constexpr DWORD SIGDN_FILESYSPATH = 0x80058000;

// An item of the shell's namespace: on this build, the Windows path of an
// existing file or folder, or a virtual item (a library, a device) that has
// no file-system path.
class IShellItem {
 public:
  enum class Kind { kFileSystem, kVirtual };
  explicit IShellItem(std::u16string path, Kind kind = Kind::kFileSystem)
      : path_(std::move(path)), kind_(kind) {}
  IShellItem(const IShellItem&) = delete;
  IShellItem& operator=(const IShellItem&) = delete;

  const std::u16string& path() const { return path_; }
  Kind kind() const { return kind_; }
  // With SIGDN_FILESYSPATH only: a copy of the path to free with
  // `CoTaskMemFree`; E_INVALIDARG for a virtual item.
  HRESULT GetDisplayName(DWORD form, LPWSTR* name);
  ULONG Release() {
    delete this;
    return 0;
  }

 private:
  ~IShellItem() = default;

  const std::u16string path_;
  const Kind kind_;
};

// Fails with the missing file's code for a path that names nothing on a
// mapped drive, or for an absolute path of this machine that names nothing.
// `bind_context` is not used.
HRESULT SHCreateItemFromParsingName(LPCWSTR path,
                                    void* bind_context,
                                    IShellItem** item);

// The interface ids this build's shell objects answer.
enum class InterfaceId { kUnknown, kFileOperationProgressSink, kOther };

// What a file operation tells its caller as it goes; only `PreDeleteItem`
// is asked on this build. Reference-counted.
class IFileOperationProgressSink {
 public:
  virtual HRESULT QueryInterface(InterfaceId id, void** object) = 0;
  virtual ULONG AddRef() = 0;
  virtual ULONG Release() = 0;
  // A failing answer aborts the operation before the item is touched.
  virtual HRESULT PreDeleteItem(DWORD flags, IShellItem* item) = 0;
  virtual HRESULT StartOperations() = 0;
  virtual HRESULT FinishOperations(HRESULT result) = 0;

 protected:
  virtual ~IFileOperationProgressSink() = default;
};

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
  // Queues `item`'s delete; `sink` (may be null) is asked before it, and
  // kept referenced until the operation goes.
  HRESULT DeleteItem(IShellItem* item, IFileOperationProgressSink* sink);
  HRESULT PerformOperations();
  HRESULT GetAnyOperationsAborted(BOOL* aborted);
  ULONG Release();

 private:
  ~IFileOperation() = default;

  DWORD flags_ = 0;
  std::u16string queued_;
  IFileOperationProgressSink* sink_ = nullptr;  // Referenced.
  bool aborted_ = false;
};

// Stands for the creation of the file operation class's object.
HRESULT CreateFileOperation(IFileOperation** operation);

namespace win {

#if defined(VIREO_TESTING)
// The next operation performed reports itself aborted and moves nothing.
void AbortNextFileOperationForTesting();
// The next item deleted can only be deleted for good: the sink is asked
// without TSF_DELETE_RECYCLE_IF_POSSIBLE.
void MakeNextItemUnrecyclableForTesting();
// The step of the next file operation that fails.
enum class FileOperationStep {
  kCreate,
  kSetFlags,
  kDeleteItem,
  kPerform,
  kAbortedQuery
};
void FailNextFileOperationStepForTesting(FileOperationStep step);
#endif

}  // namespace win

#endif  // PLATFORM_WIN_FILE_OPERATION_H_
