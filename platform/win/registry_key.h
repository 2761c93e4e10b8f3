#ifndef PLATFORM_WIN_REGISTRY_KEY_H_
#define PLATFORM_WIN_REGISTRY_KEY_H_

#include <cstdint>
#include <string>
#include <vector>

#include "platform/win/registry.h"

namespace base::win {

// One open registry key, closed with the object. Calls answer the
// registry's status codes.
class RegKey {
 public:
  RegKey();
  RegKey(HKEY root, const WCHAR* subkey, REGSAM access);
  RegKey(const RegKey&) = delete;
  RegKey& operator=(const RegKey&) = delete;
  ~RegKey();

  // Opens `subkey` of `root`, making what is missing; closes the key held
  // before.
  LONG Create(HKEY root, const WCHAR* subkey, REGSAM access);
  LONG Open(HKEY root, const WCHAR* subkey, REGSAM access);
  // Opens `relative` below the key held, in its place.
  LONG OpenKey(const WCHAR* relative, REGSAM access);
  void Close();

  bool Valid() const { return key_ != nullptr; }
  HKEY Handle() const { return key_; }

  bool HasValue(const WCHAR* name) const;
  // 0 when the count cannot be read.
  DWORD GetValueCount() const;
  LONG GetValueNameAt(DWORD index, std::u16string* name) const;

  // Deletes `name` with everything below it.
  LONG DeleteKey(const WCHAR* name);
  // Deletes `name` only while it has no subkeys.
  LONG DeleteEmptyKey(const WCHAR* name);
  LONG DeleteValue(const WCHAR* name);

  LONG ReadValueDW(const WCHAR* name, DWORD* value) const;
  // A REG_SZ value, without its terminator.
  LONG ReadValue(const WCHAR* name, std::u16string* value) const;
  LONG ReadValue(const WCHAR* name, void* data, DWORD* size, DWORD* type) const;

  LONG WriteValue(const WCHAR* name, DWORD value);
  // A REG_SZ value with its terminator.
  LONG WriteValue(const WCHAR* name, const WCHAR* value);
  LONG WriteValue(const WCHAR* name, const void* data, DWORD size, DWORD type);

 private:
  HKEY key_ = nullptr;
};

// The values of one key, read when made: name, data and type of each, in
// the key's order. A key that does not open has no values.
class RegistryValueIterator {
 public:
  RegistryValueIterator(HKEY root, const WCHAR* key);
  RegistryValueIterator(const RegistryValueIterator&) = delete;
  RegistryValueIterator& operator=(const RegistryValueIterator&) = delete;
  ~RegistryValueIterator();

  DWORD ValueCount() const { return static_cast<DWORD>(entries_.size()); }
  bool Valid() const { return index_ < entries_.size(); }
  void operator++() { ++index_; }

  const WCHAR* Name() const { return entries_[index_].name.c_str(); }
  // The data as text: a REG_SZ value's characters, zero-terminated.
  const WCHAR* Value() const { return entries_[index_].text.c_str(); }
  // In bytes.
  DWORD ValueSize() const {
    return static_cast<DWORD>(entries_[index_].data.size());
  }
  DWORD Type() const { return entries_[index_].type; }

 private:
  struct Entry {
    std::u16string name;
    DWORD type = REG_NONE;
    std::vector<uint8_t> data;
    std::u16string text;
  };
  std::vector<Entry> entries_;
  size_t index_ = 0;
};

}  // namespace base::win

#endif  // PLATFORM_WIN_REGISTRY_KEY_H_
