#ifndef SRC_BRIDGE_CONVERTERS_OPTION_READERS_H_
#define SRC_BRIDGE_CONVERTERS_OPTION_READERS_H_

#include <v8-local-handle.h>
#include <v8-value.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "src/bridge/converters/basic_converters.h"
#include "src/bridge/converters/name_lookup.h"
#include "src/bridge/script_dictionary.h"

namespace vireo {

// Typed reads of one option. Each answers false, leaving `out` as it was,
// when the object lacks `key` (own or inherited), the read throws or the
// value does not convert; callers set their defaults first. None throws.

// Any value, `undefined` included.
bool DictionaryGetValue(const ScriptDictionary& options,
                        std::string_view key,
                        v8::Local<v8::Value>* out);
// The value's truthiness: every present value converts.
bool DictionaryGetBool(const ScriptDictionary& options,
                       std::string_view key,
                       bool* out);
// Strings only.
bool DictionaryGetString16(const ScriptDictionary& options,
                           std::string_view key,
                           std::u16string* out);

// The value of the entry of `table` whose name equals the string exactly
// (letter case and spaces count); false for another value or name.
template <size_t N>
bool ConvertStringToEnumByMap(v8::Isolate* isolate,
                              v8::Local<v8::Value> value,
                              const NameTable<N>& table,
                              int32_t* out) {
  return LookupNameTable(isolate, value, table, NameFolding::kExact, out);
}

// A string option looked up in `table`.
template <size_t N>
bool DictionaryGetEnum(const ScriptDictionary& options,
                       std::string_view key,
                       const NameTable<N>& table,
                       int32_t* out) {
  v8::Local<v8::Value> value;
  return DictionaryGetValue(options, key, &value) &&
         ConvertStringToEnumByMap(options.isolate(), value, table, out);
}

}  // namespace vireo

#endif  // SRC_BRIDGE_CONVERTERS_OPTION_READERS_H_
