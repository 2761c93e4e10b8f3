/*
 * Turns navigation entries and developer-tools targets into script objects, and script values back
 * into entries, enum values, dictionaries and file paths. Both directions for lists go through one
 * template each, which takes the element converter as an argument and gives up at the first
 * element that fails. Readers build their result in a local and write the caller's output only at
 * the end, so a failed read leaves that output untouched. The dictionary keys and format names
 * come from one shared names header, which keeps writing and reading an entry symmetrical.
 */
#include "src/contents/web_contents_conversions.h"

#include <v8-container.h>
#include <v8-context.h>
#include <v8-object.h>

#include <optional>
#include <utility>

#include "platform/base/base64.h"
#include "platform/base/check.h"
#include "platform/base/functional/bind.h"
#include "platform/content/public/browser/devtools_agent_host.h"
#include "platform/content/public/browser/navigation_controller.h"
#include "platform/gin/converter.h"
#include "src/contents/web_contents_surface_names.h"

namespace vireo {

namespace names = web_contents_surface_names;

namespace {

// Ordered by name, not by enum value: the values here run 1, 0, 2. A new format goes in at its
// sorted place, whatever its number.
constexpr NameTable<3> kSavePageFormats = {{
    {names::kSaveFormatHtmlComplete,
     static_cast<int32_t>(SavePageFormat::kHtmlComplete)},
    {names::kSaveFormatHtmlOnly,
     static_cast<int32_t>(SavePageFormat::kHtmlOnly)},
    {names::kSaveFormatMhtml, static_cast<int32_t>(SavePageFormat::kMhtml)},
}};
// A misplaced row stops the build here instead of making a lookup fail at run time.
static_assert(IsNameTableSorted(kSavePageFormats));

// An empty handle from `convert` makes the whole result empty, so callers never get an array with
// holes. A null handle is not empty: a null navigation entry becomes a null element and the list
// goes on.
template <typename T, typename Convert>
v8::Local<v8::Value> ConvertList(v8::Isolate* isolate,
                                 const std::vector<T>& list,
                                 Convert convert) {
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Array> array =
      v8::Array::New(isolate, static_cast<int>(list.size()));
  for (size_t i = 0; i < list.size(); ++i) {
    v8::Local<v8::Value> element = convert(isolate, list[i]);
    if (element.IsEmpty()) {
      return {};
    }
    // The array is fresh and unknown to script, so storing an element is expected to succeed; a
    // failure ends the process.
    CHECK(array->Set(context, static_cast<uint32_t>(i), element)
              .FromMaybe(false));
  }
  return array;
}

// Reads every element of an array with `convert`; `out` is replaced only
// when all of them converted.
template <typename T, typename Convert>
bool ConvertArray(v8::Isolate* isolate,
                  v8::Local<v8::Value> value,
                  std::vector<T>* out,
                  Convert convert) {
  // The empty-handle test comes first because calling `IsArray` on an empty handle is not allowed.
  if (value.IsEmpty() || !value->IsArray()) {
    return false;
  }
  v8::Local<v8::Array> array = value.As<v8::Array>();
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  std::vector<T> list;
  // The length is read again on each pass, since fetching an element can run a script getter that
  // shortens or extends the array.
  for (uint32_t i = 0; i < array->Length(); ++i) {
    v8::Local<v8::Value> element;
    // No value comes back when a getter throws; the exception is left pending for the caller's
    // script.
    if (!array->Get(context, i).ToLocal(&element)) {
      return false;
    }
    std::optional<T> converted = convert(isolate, element);
    if (!converted) {
      return false;
    }
    // Elements gather in the local list, so if the third of three fails, the two already converted
    // are discarded with it.
    list.push_back(std::move(*converted));
  }
  *out = std::move(list);
  return true;
}

}  // namespace

v8::Local<v8::Value> ConvertNavigationEntryToV8(
    v8::Isolate* isolate,
    const content::NavigationEntry* entry) {
  if (!entry) {
    return v8::Null(isolate);
  }
  ScriptDictionary object = ScriptDictionary::CreateEmpty(isolate);
  object.Set(names::kEntryUrlKey, entry->GetURL().spec());
  object.Set(names::kEntryTitleKey, entry->GetTitle());
  // The state is raw bytes that need not be valid text, hence Base64 before it becomes a script
  // string.
  if (!entry->GetPageState().empty()) {
    object.Set(names::kEntryPageStateKey,
               base::Base64Encode(entry->GetPageState()));
  }
  return object.GetHandle();
}

v8::Local<v8::Value> ConvertNavigationEntryListToV8(
    v8::Isolate* isolate,
    const std::vector<const content::NavigationEntry*>& entries) {
  return ConvertList(isolate, entries, &ConvertNavigationEntryToV8);
}

std::unique_ptr<content::NavigationEntry> ConvertV8ToNavigationEntry(
    v8::Isolate* isolate,
    v8::Local<v8::Value> value) {
  ScriptDictionary object(isolate);
  std::string url;
  std::u16string title;
  // The order matters: `object` is usable for the two reads only once the value has proved to be a
  // dictionary. A missing or non-string URL or title stops before any entry is made.
  if (!ConvertToDictionary(isolate, value, &object) ||
      !object.Get(names::kEntryUrlKey, &url) ||
      !object.Get(names::kEntryTitleKey, &title)) {
    return nullptr;
  }
  auto entry = std::make_unique<content::NavigationEntry>(GURL(url), 0);
  entry->SetTitle(std::move(title));
  std::string encoded;
  // The page state is optional, so absent, undecodable and empty ones all lead to the same entry
  // without state.
  if (object.Get(names::kEntryPageStateKey, &encoded)) {
    std::optional<std::string> page_state = base::Base64Decode(encoded);
    if (page_state && !page_state->empty()) {
      entry->SetPageState(std::move(*page_state));
    }
  }
  return entry;
}

v8::Local<v8::Value> ConvertDevToolsTargetToV8(
    v8::Isolate* isolate,
    content::DevToolsAgentHost* host) {
  ScriptDictionary object = ScriptDictionary::CreateEmpty(isolate);
  object.Set(names::kTargetIdKey, host->GetId());
  object.Set(names::kTargetUrlKey, host->GetURL().spec());
  return object.GetHandle();
}

v8::Local<v8::Value> ConvertDevToolsTargetListToV8(
    v8::Isolate* isolate,
    const std::vector<scoped_refptr<content::DevToolsAgentHost>>& hosts) {
  return ConvertList(isolate, hosts,
                     [](v8::Isolate* isolate,
                        const scoped_refptr<content::DevToolsAgentHost>& host) {
                       return ConvertDevToolsTargetToV8(isolate, host.get());
                     });
}

std::string_view ContentsTypeName(int32_t kind) {
  // The sign is tested first, so the index below is always within the table: with six names, 5
  // gives the last one while 6 and -1 give the empty view.
  if (kind < 0 ||
      kind >= static_cast<int32_t>(std::size(names::kContentsTypeNames))) {
    return {};
  }
  return names::kContentsTypeNames[kind];
}

void AsciiLowercaseKeyNormalizer(std::string* text) {
  for (char& c : *text) {
    // Bytes of multi-byte UTF-8 sequences lie outside this range whether `char` is signed or not.
    // 'A' (65) plus 32 gives 'a' (97).
    if (c >= 'A' && c <= 'Z') {
      c = static_cast<char>(c + ('a' - 'A'));
    }
  }
}

bool ConvertToSavePageFormat(v8::Isolate* isolate,
                             v8::Local<v8::Value> value,
                             SavePageFormat* out) {
  int32_t format = 0;
  // The normalizer changes only the text being looked up, so the names in the table must
  // themselves be lower case to match.
  if (!ConvertStringToEnum3(isolate, value, kSavePageFormats, &format,
                            base::BindOnce(&AsciiLowercaseKeyNormalizer))) {
    return false;
  }
  *out = static_cast<SavePageFormat>(format);
  return true;
}

bool GetEnumOption(const ScriptDictionary& options,
                   std::string_view key,
                   const NameTable<3>& table,
                   int32_t* out) {
  v8::Local<v8::Value> value;
  // Presence is asked first, so an absent key is told apart from a key whose value is undefined.
  if (!options.Has(key) || !options.GetValue(key, &value)) {
    return false;
  }
  return ConvertStringToEnum3(options.isolate(), value, table, out);
}

bool ConvertToDictionaryList(v8::Isolate* isolate,
                             v8::Local<v8::Value> value,
                             std::vector<ScriptDictionary>* out) {
  // The lambda names its return type because its two returns, `nullopt` and a dictionary, would
  // otherwise deduce different types.
  return ConvertArray(
      isolate, value, out,
      [](v8::Isolate* isolate,
         v8::Local<v8::Value> element) -> std::optional<ScriptDictionary> {
        ScriptDictionary dictionary(isolate);
        if (!ConvertToDictionary(isolate, element, &dictionary)) {
          return std::nullopt;
        }
        return dictionary;
      });
}

bool ConvertToFilePathList(v8::Isolate* isolate,
                           v8::Local<v8::Value> value,
                           std::vector<base::FilePath>* out) {
  return ConvertArray(
      isolate, value, out,
      [](v8::Isolate* isolate,
         v8::Local<v8::Value> element) -> std::optional<base::FilePath> {
        base::FilePath path;
        // The path converter decides what counts as a path; one refused element refuses the whole
        // list.
        if (!ConvertToFilePath(isolate, element, &path)) {
          return std::nullopt;
        }
        return path;
      });
}

}  // namespace vireo
