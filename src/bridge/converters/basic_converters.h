#ifndef SRC_BRIDGE_CONVERTERS_BASIC_CONVERTERS_H_
#define SRC_BRIDGE_CONVERTERS_BASIC_CONVERTERS_H_

#include <v8-function.h>
#include <v8-isolate.h>
#include <v8-local-handle.h>
#include <v8-value.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/files/file_path.h"
#include "platform/base/functional/callback.h"
#include "platform/content/public/common/termination_status.h"
#include "platform/gin/arguments.h"
#include "platform/gin/converter.h"
#include "src/bridge/script_dictionary.h"

// Converters between script values and native values that the runtime's
// modules share. Each runs on the thread of the isolate it is
// given and keeps no state between calls. The script-to-native ones return
// false for a value of the wrong shape and then leave their output as it
// was; the list ones replace the output only when every element converted.

namespace vireo {

// Any object, seen as a dictionary.
bool ConvertToDictionary(v8::Isolate* isolate,
                         v8::Local<v8::Value> value,
                         ScriptDictionary* out);

// A string's UTF-16 text.
bool ConvertToWideString(v8::Isolate* isolate,
                         v8::Local<v8::Value> value,
                         std::u16string* out);

// Null succeeds and leaves `out` as it was; the empty string clears it; any
// other string gives the path of its text. Undefined fails.
bool ConvertToFilePath(v8::Isolate* isolate,
                       v8::Local<v8::Value> value,
                       base::FilePath* out);

// A string's UTF-8 text, taken as a URL without parsing it: a text that is
// no valid URL still converts.
bool ConvertToUrl(v8::Isolate* isolate,
                  v8::Local<v8::Value> value,
                  std::string* out);

// An array of strings, in index order, as UTF-8 or UTF-16.
bool ConvertToStringList(v8::Isolate* isolate,
                         v8::Local<v8::Value> value,
                         std::vector<std::string>* out);
bool ConvertToWideStringList(v8::Isolate* isolate,
                             v8::Local<v8::Value> value,
                             std::vector<std::u16string>* out);

// One entry of a caller's table of names for an enumeration.
struct NameTableEntry {
  std::string_view text;
  int32_t value;
};

// Entries sorted by text in byte order, a prefix before its extensions.
template <size_t N>
using NameTable = std::array<NameTableEntry, N>;

// For a `static_assert` beside each table.
template <size_t N>
constexpr bool IsNameTableSorted(const NameTable<N>& table) {
  for (size_t i = 1; i < N; ++i) {
    if (!(table[i - 1].text < table[i].text)) {
      return false;
    }
  }
  return true;
}

// Rewrites the text before the lookup, e.g. to fold letter case.
using NameNormalizer = base::OnceCallback<void(std::string*)>;

// The value of the entry whose text equals the string's (after `normalizer`,
// which may be null). Fails for a non-string and a text not in the table.
bool ConvertStringToEnum3(v8::Isolate* isolate,
                          v8::Local<v8::Value> value,
                          const NameTable<3>& table,
                          int32_t* out,
                          NameNormalizer normalizer = {});
bool ConvertStringToEnum4(v8::Isolate* isolate,
                          v8::Local<v8::Value> value,
                          const NameTable<4>& table,
                          int32_t* out,
                          NameNormalizer normalizer = {});

// Empty when V8 refuses the string (too long).
v8::Local<v8::Value> ConvertWideStringToV8(v8::Isolate* isolate,
                                           std::u16string_view text);
// Empty when an element gives nothing.
v8::Local<v8::Value> ConvertWideStringListToV8(
    v8::Isolate* isolate,
    const std::vector<std::u16string>& list);

// One fixed text per status. A status outside the enumeration stops the
// process: the engine never reports one.
v8::Local<v8::String> ConvertTerminationStatusToV8(
    v8::Isolate* isolate,
    content::TerminationStatus status);

using ArgumentsOnceCallback = base::OnceCallback<void(gin::Arguments*)>;

// A script function that runs `callback` with the call's arguments on its
// first call only; later calls throw a `TypeError` and never reach it. Made
// in the current context.
v8::Local<v8::Function> ConvertOnceCallbackToV8(v8::Isolate* isolate,
                                                ArgumentsOnceCallback callback);

}  // namespace vireo

namespace gin {

// Paths cross as strings; see `vireo::ConvertToFilePath`.
template <>
struct Converter<base::FilePath> {
  static v8::Local<v8::Value> ToV8(v8::Isolate* isolate,
                                   const base::FilePath& val);
  static bool FromV8(v8::Isolate* isolate,
                     v8::Local<v8::Value> val,
                     base::FilePath* out);
};

}  // namespace gin

#endif  // SRC_BRIDGE_CONVERTERS_BASIC_CONVERTERS_H_
