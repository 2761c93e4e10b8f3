#ifndef SRC_CONTENTS_WEB_CONTENTS_CONVERSIONS_H_
#define SRC_CONTENTS_WEB_CONTENTS_CONVERSIONS_H_

#include <v8-isolate.h>
#include <v8-local-handle.h>
#include <v8-value.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/files/file_path.h"
#include "platform/base/memory/scoped_refptr.h"
#include "src/bridge/converters/basic_converters.h"
#include "src/bridge/script_dictionary.h"

namespace content {
class DevToolsAgentHost;
class NavigationEntry;
}  // namespace content

// Conversions of the web-contents class's values, and the typed option
// readers and list converters its methods read arguments with. All run on
// the isolate's thread in the current context and keep no state.
namespace vireo {

// {url, title[, pageState]}: the page state in padded Base64, left out when
// the entry has none. Null for a null entry.
v8::Local<v8::Value> ConvertNavigationEntryToV8(
    v8::Isolate* isolate,
    const content::NavigationEntry* entry);
// An array in order; empty when an element gives nothing.
v8::Local<v8::Value> ConvertNavigationEntryListToV8(
    v8::Isolate* isolate,
    const std::vector<const content::NavigationEntry*>& entries);
// A new engine entry from an object of that shape: the URL and the title
// must be strings; a page state that is no strict Base64 is ignored. Null
// when the value is not such an object.
std::unique_ptr<content::NavigationEntry> ConvertV8ToNavigationEntry(
    v8::Isolate* isolate,
    v8::Local<v8::Value> value);

// {id, url} of a developer-tools target.
v8::Local<v8::Value> ConvertDevToolsTargetToV8(
    v8::Isolate* isolate,
    content::DevToolsAgentHost* host);
// An array in order; empty when an element gives nothing.
v8::Local<v8::Value> ConvertDevToolsTargetListToV8(
    v8::Isolate* isolate,
    const std::vector<scoped_refptr<content::DevToolsAgentHost>>& hosts);

// The name of a contents' kind (0 to 5); "" for any other value.
std::string_view ContentsTypeName(int32_t kind);

// Lower-cases A to Z in place and leaves every other byte, UTF-8
// sequences included, as it is.
void AsciiLowercaseKeyNormalizer(std::string* text);

// The page-save formats.
enum class SavePageFormat : int32_t {
  kHtmlOnly = 0,
  kHtmlComplete = 1,
  kMhtml = 2,
};
// A format name, matched after ASCII lower-casing.
bool ConvertToSavePageFormat(v8::Isolate* isolate,
                             v8::Local<v8::Value> value,
                             SavePageFormat* out);

// Typed option readers: true only when `key` is present (own or inherited)
// and its value converts; otherwise `out` is left as it was. The 32-bit
// integer and UTF-16 text readers are `ScriptDictionary::Get`.
bool GetEnumOption(const ScriptDictionary& options,
                   std::string_view key,
                   const NameTable<3>& table,
                   int32_t* out);

// Arrays whose every element converts (objects; or null and strings as
// paths, null giving the empty path). `out` is replaced only on success.
bool ConvertToDictionaryList(v8::Isolate* isolate,
                             v8::Local<v8::Value> value,
                             std::vector<ScriptDictionary>* out);
bool ConvertToFilePathList(v8::Isolate* isolate,
                           v8::Local<v8::Value> value,
                           std::vector<base::FilePath>* out);

}  // namespace vireo

#endif  // SRC_CONTENTS_WEB_CONTENTS_CONVERSIONS_H_
