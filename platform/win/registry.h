#ifndef PLATFORM_WIN_REGISTRY_H_
#define PLATFORM_WIN_REGISTRY_H_

#include <cstdint>
#include <string>
#include <vector>

#include "platform/win/last_error.h"
#include "platform/win/windows_types.h"

// The registry. Two hives hold keys: the current user's, kept in one file
// of mode 0600 under the user's configuration directory
// ($XDG_CONFIG_HOME/vireo/registry-current-user.json, else under
// $HOME/.config), and the machine's, held in the process and written by the
// test controls only (a call asking to write it is refused with
// ERROR_ACCESS_DENIED, as for a user without elevation). Every change to
// the user's file is a read-modify-write under an advisory lock, so a
// second launch sees what the first wrote and two processes lose nothing.
// A test build takes the file from VIREO_TEST_REGISTRY_HIVE when it is set,
// so that each test process keeps its own hive.
// HKEY_CLASSES_ROOT is the merged view of both hives' Software\Classes: a
// key of the user's hive hides the machine's key of the same path, and
// keys made through it go to the user's hive. Key and value names are
// case-insensitive and keep the case they were made with. Any thread.

struct HKEY__;
using HKEY = HKEY__*;
using PHKEY = HKEY*;
using LSTATUS = LONG;
using REGSAM = DWORD;
using BYTE = uint8_t;

#define HKEY_CLASSES_ROOT \
  (reinterpret_cast<HKEY>(static_cast<intptr_t>(static_cast<LONG>(0x80000000))))
#define HKEY_CURRENT_USER \
  (reinterpret_cast<HKEY>(static_cast<intptr_t>(static_cast<LONG>(0x80000001))))
#define HKEY_LOCAL_MACHINE \
  (reinterpret_cast<HKEY>(static_cast<intptr_t>(static_cast<LONG>(0x80000002))))

inline constexpr DWORD ERROR_INVALID_HANDLE = 6;
inline constexpr DWORD ERROR_MORE_DATA = 234;
inline constexpr DWORD ERROR_NO_MORE_ITEMS = 259;
inline constexpr DWORD ERROR_CANTREAD = 1012;
inline constexpr DWORD ERROR_CANTWRITE = 1013;
inline constexpr DWORD ERROR_KEY_DELETED = 1018;

inline constexpr DWORD REG_NONE = 0;
inline constexpr DWORD REG_SZ = 1;
inline constexpr DWORD REG_BINARY = 3;
inline constexpr DWORD REG_DWORD = 4;

inline constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
inline constexpr REGSAM KEY_SET_VALUE = 0x0002;
inline constexpr REGSAM KEY_CREATE_SUB_KEY = 0x0004;
inline constexpr REGSAM KEY_ENUMERATE_SUB_KEYS = 0x0008;
inline constexpr REGSAM KEY_NOTIFY = 0x0010;
inline constexpr REGSAM KEY_READ = 0x20019;
inline constexpr REGSAM KEY_WRITE = 0x20006;
inline constexpr REGSAM KEY_ALL_ACCESS = 0xF003F;
// Access bits that let a handle change its key: values, subkeys, deletion.
inline constexpr REGSAM kRegistryWriteAccess = 0x0002 | 0x0004 | 0x10000;

inline constexpr DWORD REG_OPTION_NON_VOLATILE = 0;
inline constexpr DWORD REG_CREATED_NEW_KEY = 1;
inline constexpr DWORD REG_OPENED_EXISTING_KEY = 2;

// Opens `subkey` of `key` (null or empty: the key itself) with `access`,
// making the missing keys on the way. `disposition` may be null.
LSTATUS RegCreateKeyExW(HKEY key,
                        LPCWSTR subkey,
                        DWORD reserved,
                        LPWSTR key_class,
                        DWORD options,
                        REGSAM access,
                        void* security,
                        PHKEY result,
                        DWORD* disposition);
// Opens an existing key; ERROR_FILE_NOT_FOUND when it is missing.
LSTATUS RegOpenKeyExW(HKEY key,
                      LPCWSTR subkey,
                      DWORD options,
                      REGSAM access,
                      PHKEY result);
LSTATUS RegCloseKey(HKEY key);

// Writes a value; null or empty `name` is the key's default value. Needs
// KEY_SET_VALUE.
LSTATUS RegSetValueExW(HKEY key,
                       LPCWSTR name,
                       DWORD reserved,
                       DWORD type,
                       const BYTE* data,
                       DWORD size);
// Reads a value: `type`, `data` and `size` may each be null. With `data`
// null, `*size` receives the size needed; with a buffer too small,
// ERROR_MORE_DATA and the size needed. Needs KEY_QUERY_VALUE.
LSTATUS RegQueryValueExW(HKEY key,
                         LPCWSTR name,
                         DWORD* reserved,
                         DWORD* type,
                         BYTE* data,
                         DWORD* size);
LSTATUS RegDeleteValueW(HKEY key, LPCWSTR name);
// Deletes `subkey` of `key`; refused (ERROR_ACCESS_DENIED) while it has
// subkeys of its own.
LSTATUS RegDeleteKeyW(HKEY key, LPCWSTR subkey);
// Deletes `subkey` with everything below it; null `subkey` empties `key`
// (its values and subkeys) and keeps it.
LSTATUS RegDeleteTreeW(HKEY key, LPCWSTR subkey);
// Counts and sizes of a key; every out parameter may be null. Lengths are
// in characters without terminator, value sizes in bytes. `key_class`,
// `class_chars`, `security` and `last_write` are not used.
LSTATUS RegQueryInfoKeyW(HKEY key,
                         LPWSTR key_class,
                         DWORD* class_chars,
                         DWORD* reserved,
                         DWORD* subkeys,
                         DWORD* max_subkey_chars,
                         DWORD* max_class_chars,
                         DWORD* values,
                         DWORD* max_value_name_chars,
                         DWORD* max_value_size,
                         DWORD* security,
                         void* last_write);
// The value at `index`, in the order the values were made. `*name_chars`
// holds the buffer's size in characters and receives the name's length
// without terminator; ERROR_MORE_DATA when the name or the data does not
// fit; ERROR_NO_MORE_ITEMS past the last value.
LSTATUS RegEnumValueW(HKEY key,
                      DWORD index,
                      LPWSTR name,
                      DWORD* name_chars,
                      DWORD* reserved,
                      DWORD* type,
                      BYTE* data,
                      DWORD* size);
// The subkey at `index`, in the order of their folded names.
LSTATUS RegEnumKeyExW(HKEY key,
                      DWORD index,
                      LPWSTR name,
                      DWORD* name_chars,
                      DWORD* reserved,
                      LPWSTR key_class,
                      DWORD* class_chars,
                      void* last_write);

namespace win {

#if defined(VIREO_TESTING)
// Every open or create of a key, with the access asked for.
struct RegistryOpenRecord {
  std::string call;     // "RegCreateKeyExW", "RegOpenKeyExW".
  std::string root;     // "HKCU", "HKLM", "HKCR".
  std::u16string path;  // From the root, as given.
  REGSAM access = 0;
  LSTATUS result = 0;
};
std::vector<RegistryOpenRecord> RegistryOpensForTesting();

// Points the user's hive at `file` (empty: back to the default place) and
// forgets the journal, the machine's hive and any pending failure.
void ResetRegistryForTesting(const std::string& file);
// The file that holds the user's hive now.
std::string CurrentUserHiveFileForTesting();

// Seeds a value of `root` (HKCU or HKLM), making its key.
void SetRegistryValueForTesting(HKEY root,
                                const std::u16string& key,
                                const std::u16string& name,
                                DWORD type,
                                const std::vector<uint8_t>& data);
void SetRegistryStringForTesting(HKEY root,
                                 const std::u16string& key,
                                 const std::u16string& name,
                                 const std::u16string& text);
// Reads a value of any root; false when the key or the value is missing.
bool ReadRegistryValueForTesting(HKEY root,
                                 const std::u16string& key,
                                 const std::u16string& name,
                                 DWORD* type,
                                 std::vector<uint8_t>* data);
// The text of a REG_SZ value without its terminator; empty when missing.
std::u16string ReadRegistryStringForTesting(HKEY root,
                                            const std::u16string& key,
                                            const std::u16string& name);
bool RegistryKeyExistsForTesting(HKEY root, const std::u16string& key);
void DeleteRegistryValueForTesting(HKEY root,
                                   const std::u16string& key,
                                   const std::u16string& name);
void DeleteRegistryKeyForTesting(HKEY root, const std::u16string& key);
// Makes the next call of the function named `call` ("RegSetValueExW", ...)
// fail with `status`, once.
void FailNextRegistryCallForTesting(const std::string& call, LSTATUS status);
#endif

}  // namespace win

#endif  // PLATFORM_WIN_REGISTRY_H_
