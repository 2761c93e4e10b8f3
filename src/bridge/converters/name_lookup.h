#ifndef SRC_BRIDGE_CONVERTERS_NAME_LOOKUP_H_
#define SRC_BRIDGE_CONVERTERS_NAME_LOOKUP_H_

#include <v8-isolate.h>
#include <v8-local-handle.h>
#include <v8-primitive.h>
#include <v8-value.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "src/bridge/converters/basic_converters.h"

namespace vireo {

// Where a name table of the converters is searched: after lower-casing the
// script's text (ASCII only) or exactly as given.
enum class NameFolding { kExact, kAsciiLowerCase };

// Lower-cases A to Z only.
std::string FoldAsciiCase(std::string_view text);

// The entries of the sorted `table` whose text equals `text` (bytes, then
// length): an empty range when none.
template <size_t N>
std::pair<const NameTableEntry*, const NameTableEntry*> FindNameRange(
    const NameTable<N>& table,
    std::string_view text) {
  auto range =
      std::equal_range(table.begin(), table.end(), NameTableEntry{text, 0},
                       [](const NameTableEntry& a, const NameTableEntry& b) {
                         return a.text < b.text;
                       });
  return {table.data() + (range.first - table.begin()),
          table.data() + (range.second - table.begin())};
}

// The entry of the sorted `table` whose text equals `text`; null when none.
template <size_t N>
const NameTableEntry* FindNameEntry(const NameTable<N>& table,
                                    std::string_view text) {
  auto [first, last] = FindNameRange(table, text);
  return first == last ? nullptr : first;
}

// A string (strictly: no other value) looked up in `table` after `folding`.
template <size_t N>
bool LookupNameTable(v8::Isolate* isolate,
                     v8::Local<v8::Value> value,
                     const NameTable<N>& table,
                     NameFolding folding,
                     int32_t* out) {
  std::string text;
  if (!gin::ConvertFromV8(isolate, value, &text)) {
    return false;
  }
  if (folding == NameFolding::kAsciiLowerCase) {
    text = FoldAsciiCase(text);
  }
  const NameTableEntry* entry = FindNameEntry(table, text);
  if (!entry) {
    return false;
  }
  *out = entry->value;
  return true;
}

// A new string from a fixed name.
v8::Local<v8::Value> EnumToV8String(v8::Isolate* isolate,
                                    std::string_view name);

}  // namespace vireo

#endif  // SRC_BRIDGE_CONVERTERS_NAME_LOOKUP_H_
