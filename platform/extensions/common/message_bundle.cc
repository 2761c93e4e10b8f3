/*
 * Loads an extension's translated texts and puts them in place of __MSG_name__ markers.
 * LoadMessages builds a map with lower-case keys, and ReplaceMessages lower-cases each name before
 * looking it up, so both sides must keep to that. A missing or unreadable message file is no
 * error: the map then holds just the predefined entry.
 */
#include "platform/extensions/common/message_bundle.h"

#include <optional>

#include "platform/base/files/file_util.h"
#include "platform/base/json/json_reader.h"
#include "platform/base/strings/string_util.h"
#include "platform/base/values.h"
#include "platform/extensions/common/file_util.h"
#include "platform/extensions/common/manifest_constants.h"

namespace extensions {

namespace {

constexpr char kPrefix[] = "__MSG_";
constexpr char kSuffix[] = "__";

bool IsNameCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
         (c >= '0' && c <= '9') || c == '_' || c == '@';
}

}  // namespace

std::map<std::string, std::string> LoadMessages(const Extension& extension) {
  std::map<std::string, std::string> messages;
  messages["@@extension_id"] = extension.id();
  const std::string* locale =
      extension.manifest().FindString(manifest_keys::kDefaultLocale);
  // The locale becomes a folder name in the path below, so separators and dots are refused.
  if (!locale || locale->empty() ||
      locale->find_first_of("/\\.") != std::string::npos) {
    return messages;
  }
  base::FilePath file = file_util::ResolveInsideRoot(
      extension.path(), "_locales/" + *locale + "/messages.json");
  std::string json;
  if (file.empty() || !base::ReadFileToString(file, &json)) {
    return messages;
  }
  std::optional<base::Value> value = base::JSONReader::Read(json);
  if (!value || !value->is_dict()) {
    return messages;
  }
  for (const auto& [name, entry] : value->GetDict()) {
    const base::Value::Dict* dict = entry.GetIfDict();
    const std::string* message = dict ? dict->FindString("message") : nullptr;
    // Names starting with "@@" are reserved, so a message file cannot replace "@@extension_id".
    if (message && !name.starts_with("@@")) {
      messages[base::ToLowerASCII(name)] = *message;
    }
  }
  return messages;
}

std::string ReplaceMessages(
    const std::string& text,
    const std::map<std::string, std::string>& messages) {
  std::string result;
  size_t from = 0;
  while (true) {
    size_t start = text.find(kPrefix, from);
    if (start == std::string::npos) {
      break;
    }
    size_t name_start = start + sizeof(kPrefix) - 1;
    size_t end = name_start;
    // Stops at the first "__", while a single underscore stays in the name: "__MSG_a_b__" gives
    // "a_b".
    while (end < text.size() && IsNameCharacter(text[end]) &&
           text.compare(end, sizeof(kSuffix) - 1, kSuffix) != 0) {
      ++end;
    }
    if (end == name_start || text.compare(end, sizeof(kSuffix) - 1, kSuffix)) {
      // No name closed by "__": kept as it stands.
      result.append(text, from, name_start - from);
      // Only the prefix is skipped, so a marker starting right after it is still found:
      // "__MSG___MSG_a__" keeps its first six characters and replaces the rest.
      from = name_start;
      continue;
    }
    result.append(text, from, start - from);
    auto found = messages.find(
        base::ToLowerASCII(text.substr(name_start, end - name_start)));
    if (found != messages.end()) {
      result += found->second;
    }
    // In "Hi __MSG_name__!" the marker starts at 3, the name at 9 and its end is 13, so the search
    // resumes at 15. Inserted text is not searched for markers.
    from = end + sizeof(kSuffix) - 1;
  }
  result.append(text, from, std::string::npos);
  return result;
}

}  // namespace extensions
