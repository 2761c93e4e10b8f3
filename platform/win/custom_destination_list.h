#ifndef PLATFORM_WIN_CUSTOM_DESTINATION_LIST_H_
#define PLATFORM_WIN_CUSTOM_DESTINATION_LIST_H_

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/win/windows_types.h"

// The shell's jump lists: each application user-model id has one list of
// categories, written as a whole between `BeginList` and `CommitList`. This
// build keeps the committed lists in memory; tests read them, script the
// removed destinations and the slot count, and make any call fail.

inline constexpr HRESULT E_ACCESSDENIED = static_cast<HRESULT>(0x80070005);
// No handler is registered for the file type of a destination.
inline constexpr HRESULT E_NO_FILE_TYPE_HANDLER =
    static_cast<HRESULT>(0x80040F03);

enum KNOWNDESTCATEGORY {
  KDC_FREQUENT = 1,
  KDC_RECENT = 2,
};

// A shell object a list holds: a shell item for a file, or a shell link
// that starts an executable (a separator is an empty link so marked).
struct ShellObject {
  enum class Kind { kItem, kLink };
  Kind kind = Kind::kLink;
  std::u16string path;
  std::u16string arguments;
  std::u16string title;
  std::u16string description;
  std::u16string working_directory;
  std::u16string icon_path;
  int icon_index = 0;
  bool separator = false;
};

// An ordered collection of shell objects.
class IObjectCollection {
 public:
  HRESULT AddObject(const ShellObject& object);
  HRESULT GetCount(UINT* count) const;
  HRESULT GetAt(UINT index, ShellObject* object) const;

  const std::vector<ShellObject>& objects() const { return objects_; }

 private:
  std::vector<ShellObject> objects_;
};

HRESULT CreateObjectCollection(std::unique_ptr<IObjectCollection>* out);
// A shell item for a file-system path; fails for a path that does not name
// an existing file or directory.
HRESULT SHCreateItemFromParsingName(LPCWSTR path, ShellObject* item);
// A new, empty shell link.
HRESULT CreateShellLink(ShellObject* link);

// One category of a list: a name for a custom one, "frequent" or "recent"
// for a known one, "tasks" for the user tasks.
struct JumpListCategory {
  std::string name;
  std::vector<ShellObject> objects;
};

// One application's list while it is written.
class ICustomDestinationList {
 public:
  HRESULT SetAppID(LPCWSTR app_id);
  // The slot count and, when asked, the destinations the user removed.
  HRESULT BeginList(UINT* min_slots,
                    std::unique_ptr<IObjectCollection>* removed);
  HRESULT AppendCategory(LPCWSTR name, const IObjectCollection* objects);
  HRESULT AppendKnownCategory(KNOWNDESTCATEGORY category);
  HRESULT AddUserTasks(const IObjectCollection* objects);
  HRESULT CommitList();
  HRESULT AbortList();
  HRESULT DeleteList(LPCWSTR app_id);

 private:
  std::u16string app_id_;
  bool begun_ = false;
  std::vector<JumpListCategory> pending_;
};

HRESULT CreateCustomDestinationList(
    std::unique_ptr<ICustomDestinationList>* out);

#if defined(VIREO_TESTING)
// The shell's side of the jump lists, for tests.
class JumpListShellForTesting {
 public:
  // Makes the next call of `call` (a method name above, or
  // "CreateCustomDestinationList", "CreateObjectCollection",
  // "CreateShellLink", "SHCreateItemFromParsingName") fail with `result`.
  static void FailNextCall(const std::string& call, HRESULT result);
  static void SetRemovedDestinations(std::vector<ShellObject> removed);
  static void SetMinSlots(UINT slots);
  // The committed lists by application user-model id; a deleted list is
  // absent.
  static const std::map<std::u16string, std::vector<JumpListCategory>>& Lists();
  static void Reset();
};
#endif

#endif  // PLATFORM_WIN_CUSTOM_DESTINATION_LIST_H_
