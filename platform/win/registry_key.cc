/*
 * Wraps registry handles in two classes: one owns a single open key and forwards reads, writes and
 * deletes to it, the other copies a key's values into memory when constructed. RegKey's methods
 * work on the handle that a constructor, Create, Open or OpenKey stored, so one of these has to
 * succeed first. Status codes go back to the caller unchanged, except that a value of the wrong
 * type or size becomes ERROR_CANTREAD. RegistryValueIterator closes its handle before its
 * constructor ends, so later changes to the key don't show in it.
 */
#include "platform/win/registry_key.h"

#include <string.h>

#include <utility>

namespace base::win {
namespace {

constexpr LONG kSuccess = static_cast<LONG>(ERROR_SUCCESS);

// Turns raw bytes into UTF-16 text. An odd last byte is dropped (5 bytes give 2 characters), and
// all trailing zeros go, so data stored with or without a terminator reads the same. Zeros inside
// the text stay.
std::u16string TextOf(const std::vector<uint8_t>& data) {
  std::u16string text(data.size() / sizeof(char16_t), u'\0');
  memcpy(text.data(), data.data(), text.size() * sizeof(char16_t));
  while (!text.empty() && text.back() == u'\0') {
    text.pop_back();
  }
  return text;
}

}  // namespace

RegKey::RegKey() = default;

// The status is dropped here, so callers check Valid(). KEY_WRITE (0x20006) holds both tested bits
// and creates a missing key; KEY_READ (0x20019) holds neither and only opens.
RegKey::RegKey(HKEY root, const WCHAR* subkey, REGSAM access) {
  if (access & (KEY_SET_VALUE | KEY_CREATE_SUB_KEY)) {
    Create(root, subkey, access);
  } else {
    Open(root, subkey, access);
  }
}

RegKey::~RegKey() {
  Close();
}

LONG RegKey::Create(HKEY root, const WCHAR* subkey, REGSAM access) {
  // The old key is released first, so a failed call leaves the object without a key.
  Close();
  HKEY key = nullptr;
  const LONG result =
      RegCreateKeyExW(root, subkey, 0, nullptr, REG_OPTION_NON_VOLATILE, access,
                      nullptr, &key, nullptr);
  if (result == kSuccess) {
    key_ = key;
  }
  return result;
}

LONG RegKey::Open(HKEY root, const WCHAR* subkey, REGSAM access) {
  Close();
  HKEY key = nullptr;
  const LONG result = RegOpenKeyExW(root, subkey, 0, access, &key);
  if (result == kSuccess) {
    key_ = key;
  }
  return result;
}

LONG RegKey::OpenKey(const WCHAR* relative, REGSAM access) {
  HKEY key = nullptr;
  // `relative` is resolved against key_, so the held key must stay open until this call returns.
  // On failure it remains in place.
  const LONG result = RegOpenKeyExW(key_, relative, 0, access, &key);
  if (result == kSuccess) {
    Close();
    key_ = key;
  }
  return result;
}

void RegKey::Close() {
  if (key_) {
    RegCloseKey(key_);
    // Clearing the handle makes a second Close, such as the destructor's, do nothing.
    key_ = nullptr;
  }
}

bool RegKey::HasValue(const WCHAR* name) const {
  return RegQueryValueExW(key_, name, nullptr, nullptr, nullptr, nullptr) ==
         kSuccess;
}

DWORD RegKey::GetValueCount() const {
  DWORD count = 0;
  const LONG result =
      RegQueryInfoKeyW(key_, nullptr, nullptr, nullptr, nullptr, nullptr,
                       nullptr, &count, nullptr, nullptr, nullptr, nullptr);
  return result == kSuccess ? count : 0;
}

LONG RegKey::GetValueNameAt(DWORD index, std::u16string* name) const {
  // A name that doesn't fit, terminator included, yields ERROR_MORE_DATA and leaves `*name`
  // untouched.
  WCHAR buffer[256];
  DWORD chars = 256;
  const LONG result = RegEnumValueW(key_, index, buffer, &chars, nullptr,
                                    nullptr, nullptr, nullptr);
  if (result == kSuccess) {
    name->assign(buffer, chars);
  }
  return result;
}

// A null `name` empties the held key but keeps the key itself.
LONG RegKey::DeleteKey(const WCHAR* name) {
  return RegDeleteTreeW(key_, name);
}

LONG RegKey::DeleteEmptyKey(const WCHAR* name) {
  return RegDeleteKeyW(key_, name);
}

LONG RegKey::DeleteValue(const WCHAR* name) {
  return RegDeleteValueW(key_, name);
}

LONG RegKey::ReadValueDW(const WCHAR* name, DWORD* value) const {
  DWORD type = REG_NONE;
  DWORD data = 0;
  DWORD size = sizeof(data);
  const LONG result = RegQueryValueExW(key_, name, nullptr, &type,
                                       reinterpret_cast<BYTE*>(&data), &size);
  if (result != kSuccess) {
    return result;
  }
  // A short string can also fill four bytes, so the size alone doesn't prove a number. `*value` is
  // written only after both checks.
  if (type != REG_DWORD || size != sizeof(data)) {
    return static_cast<LONG>(ERROR_CANTREAD);
  }
  *value = data;
  return kSuccess;
}

LONG RegKey::ReadValue(const WCHAR* name, std::u16string* value) const {
  DWORD type = REG_NONE;
  DWORD size = 0;
  // The first call passes no buffer and fetches just the type and size; the second fetches the
  // bytes.
  LONG result = RegQueryValueExW(key_, name, nullptr, &type, nullptr, &size);
  if (result != kSuccess) {
    return result;
  }
  if (type != REG_SZ) {
    return static_cast<LONG>(ERROR_CANTREAD);
  }
  std::vector<uint8_t> data(size);
  result = RegQueryValueExW(key_, name, nullptr, &type, data.data(), &size);
  if (result != kSuccess) {
    return result;
  }
  // The second call may report fewer bytes than the first if the value shrank in between.
  data.resize(size);
  *value = TextOf(data);
  return kSuccess;
}

LONG RegKey::ReadValue(const WCHAR* name,
                       void* data,
                       DWORD* size,
                       DWORD* type) const {
  return RegQueryValueExW(key_, name, nullptr, type, static_cast<BYTE*>(data),
                          size);
}

LONG RegKey::WriteValue(const WCHAR* name, DWORD value) {
  return WriteValue(name, &value, sizeof(value), REG_DWORD);
}

LONG RegKey::WriteValue(const WCHAR* name, const WCHAR* value) {
  // Counts the terminator too: "abc" is 4 characters, stored as 8 bytes. `value` must not be null.
  const size_t chars = std::char_traits<char16_t>::length(value) + 1;
  return WriteValue(name, value, static_cast<DWORD>(chars * sizeof(WCHAR)),
                    REG_SZ);
}

LONG RegKey::WriteValue(const WCHAR* name,
                        const void* data,
                        DWORD size,
                        DWORD type) {
  return RegSetValueExW(key_, name, 0, type, static_cast<const BYTE*>(data),
                        size);
}

RegistryValueIterator::RegistryValueIterator(HKEY root, const WCHAR* key) {
  HKEY handle = nullptr;
  if (RegOpenKeyExW(root, key, 0, KEY_READ, &handle) != kSuccess) {
    return;
  }
  for (DWORD index = 0;; ++index) {
    WCHAR name[16384];
    DWORD chars = 16384;
    DWORD size = 0;
    Entry entry;
    LONG result = RegEnumValueW(handle, index, name, &chars, nullptr,
                                &entry.type, nullptr, &size);
    if (result != kSuccess) {
      break;
    }
    entry.name.assign(name, chars);
    entry.data.resize(size);
    // The first call replaced the capacity with the name's length, so it is set again before the
    // name is fetched a second time.
    chars = 16384;
    result = RegEnumValueW(handle, index, name, &chars, nullptr, &entry.type,
                           entry.data.data(), &size);
    if (result != kSuccess) {
      // Any failure, not just the end of the values, stops the loop; entries read so far are kept
      // and the handle is still closed below.
      break;
    }
    entry.data.resize(size);
    entry.text = TextOf(entry.data);
    entries_.push_back(std::move(entry));
  }
  RegCloseKey(handle);
}

RegistryValueIterator::~RegistryValueIterator() = default;

}  // namespace base::win
