/*
 * Exposes the Windows shell and registry to test scripts as a linked binding, so that a test can
 * prepare state, run the application's code and look at what it left behind. Most functions are
 * thin adapters that turn script values into a call on the platform's test hooks or on a system
 * API and hand the result back. The registry functions share RootOf, which maps the script's root
 * name to a hive. FillShellIntegrationControls attaches the functions to the exports, and the
 * static module record carries it to the registration call at the end.
 */
#include "src/api/app/test/shell_integration_test_controls.h"

#include <node.h>
#include <v8.h>

#include <string>
#include <vector>

#include "platform/base/base_paths.h"
#include "platform/base/files/file_path.h"
#include "platform/base/path_service.h"
#include "platform/base/strings/utf_string_conversions.h"
#include "platform/base/win/scoped_com_initializer.h"
#include "platform/gin/arguments.h"
#include "platform/gin/converter.h"
#include "platform/win/app_user_model_id.h"
#include "platform/win/command_line.h"
#include "platform/win/languages.h"
#include "platform/win/recent_documents.h"
#include "platform/win/registry.h"
#include "platform/win/registry_key.h"
#include "platform/win/shell.h"
#include "platform/win/shell_association.h"
#include "platform/win/shell_link.h"
#include "src/bridge/module_binding.h"

namespace vireo {
namespace {

// Only the exact text "HKLM" selects the machine hive. Any other text, such as "hklm" or a
// misspelling, means the current user's hive, and no error is raised.
HKEY RootOf(const std::string& root) {
  return root == "HKLM" ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
}

// A REG_SZ value's text, a REG_BINARY value's bytes, a REG_DWORD value's
// number; null when missing.
v8::Local<v8::Value> ReadRegistryValue(gin::Arguments* args) {
  // Arguments are taken in the order root, key, name. The function uses gin::Arguments because its
  // result has a different script type for each registry type and it needs the isolate to build
  // them.
  std::string root;
  std::u16string key;
  std::u16string name;
  v8::Isolate* isolate = args->isolate();
  // A missing or unconvertible argument gives null, the same answer as a missing value, so a test
  // cannot tell the two apart.
  if (!args->GetNext(&root) || !args->GetNext(&key) || !args->GetNext(&name)) {
    return v8::Null(isolate);
  }
  DWORD type = REG_NONE;
  std::vector<uint8_t> data;
  if (!win::ReadRegistryValueForTesting(RootOf(root), key, name, &type,
                                        &data)) {
    return v8::Null(isolate);
  }
  // The raw bytes only served to find the type here; the text comes from a second read that
  // returns a string.
  if (type == REG_SZ) {
    return gin::ConvertToV8(
        isolate, win::ReadRegistryStringForTesting(RootOf(root), key, name));
  }
  // The bytes are little-endian: {0x01, 0x02, 0x00, 0x00} gives 1 | 512 = 513. The top byte is
  // widened to uint32_t first, which makes the whole expression unsigned, so four 0xFF bytes give
  // 4294967295 and not -1. A REG_DWORD of another length falls through to the byte list.
  if (type == REG_DWORD && data.size() == 4) {
    return v8::Number::New(isolate, data[0] | (data[1] << 8) | (data[2] << 16) |
                                        (uint32_t{data[3]} << 24));
  }
  // Reached by REG_BINARY and by the types not handled above, which also come back as raw bytes.
  // Widening to int32_t makes the script see an array of numbers from 0 to 255.
  std::vector<int32_t> bytes(data.begin(), data.end());
  return gin::ConvertToV8(isolate, bytes);
}

void SetRegistryString(const std::string& root,
                       const std::u16string& key,
                       const std::u16string& name,
                       const std::u16string& text) {
  win::SetRegistryStringForTesting(RootOf(root), key, name, text);
}

void SetRegistryBinary(const std::string& root,
                       const std::u16string& key,
                       const std::u16string& name,
                       const std::vector<int32_t>& bytes) {
  // Each number is narrowed to its low eight bits: 255 stays 255, 256 becomes 0 and -1 becomes
  // 255. Scripts should pass 0 to 255 to get back what they wrote.
  win::SetRegistryValueForTesting(
      RootOf(root), key, name, REG_BINARY,
      std::vector<uint8_t>(bytes.begin(), bytes.end()));
}

void DeleteRegistryValue(const std::string& root,
                         const std::u16string& key,
                         const std::u16string& name) {
  win::DeleteRegistryValueForTesting(RootOf(root), key, name);
}

void DeleteRegistryKey(const std::string& root, const std::u16string& key) {
  win::DeleteRegistryKeyForTesting(RootOf(root), key);
}

bool RegistryKeyExists(const std::string& root, const std::u16string& key) {
  return win::RegistryKeyExistsForTesting(RootOf(root), key);
}

std::vector<std::u16string> RegistryValueNames(const std::string& root,
                                               const std::u16string& key) {
  std::vector<std::u16string> names;
  for (base::win::RegistryValueIterator it(RootOf(root), key.c_str());
       it.Valid(); ++it) {
    names.push_back(it.Name());
  }
  return names;
}

// The running executable as the registry entries name it.
std::u16string ExecutablePath() {
  base::FilePath path;
  base::PathService::Get(base::FILE_EXE, &path);
  return path.AsUTF16Unsafe();
}

// `text` split by the platform's command-line rules.
std::vector<std::u16string> SplitCommandLine(const std::u16string& text) {
  std::vector<std::u16string> parts;
  int count = 0;
  // The array and its strings are one allocation, so the parts are copied out before the single
  // LocalFree. On failure argv is null, the loop is skipped and the list stays empty; LocalFree
  // accepts null. For an empty text the system call answers with the running executable's path,
  // not with an empty list.
  LPWSTR* argv = CommandLineToArgvW(text.c_str(), &count);
  for (int i = 0; argv && i < count; ++i) {
    parts.push_back(argv[i]);
  }
  LocalFree(argv);
  return parts;
}

void SetApplicationDisplayName(const std::u16string& executable,
                               const std::u16string& name) {
  win::SetApplicationDisplayNameForTesting(executable, name);
}

void SetGlobalizationLanguages(const std::vector<std::u16string>& list) {
  win::SetGlobalizationLanguagesForTesting(list);
}

void SetThreadLanguages(const std::vector<std::u16string>& list) {
  win::SetThreadUILanguagesForTesting(list);
}

void SetGlobalizationClassAvailable(bool available) {
  win::SetGlobalizationClassAvailableForTesting(available);
}

std::u16string RecentFolder() {
  // SHGetFolderPathW writes at most MAX_PATH characters, terminator included, which sets the
  // buffer's size.
  WCHAR folder[MAX_PATH];
  if (FAILED(SHGetFolderPathW(nullptr, CSIDL_RECENT, nullptr, 0, folder))) {
    return {};
  }
  return folder;
}

// A shortcut of the shell's format at `path` to `target`.
bool WriteShortcut(const std::u16string& path, const std::u16string& target) {
  // Shell links are COM objects, so COM must be initialized on this thread before the save; the
  // scope ends it on return.
  base::win::ScopedCOMInitializer com;
  win::ShellLinkData link;
  link.path = target;
  return SUCCEEDED(win::SaveShellLink(path.c_str(), link));
}

// [target, application user-model id] of a shortcut; empty when it does
// not read.
std::vector<std::u16string> ReadShortcut(const std::u16string& path) {
  base::win::ScopedCOMInitializer com;
  win::ShellLinkData link;
  if (FAILED(win::LoadShellLink(path.c_str(), &link))) {
    return {};
  }
  // The order is fixed, and a shortcut without an id still gives two elements, which sets it apart
  // from the empty list of a failed load.
  return {link.path, link.app_user_model_id};
}

// "flags:path:id" per call, "flags:null" for a null item.
std::vector<std::u16string> RecentDocsCalls() {
  std::vector<std::u16string> calls;
  for (const win::RecentDocsCall& call : win::RecentDocsCallsForTesting()) {
    const std::u16string flags = base::UTF8ToUTF16(std::to_string(call.flags));
    // With flags 3, path C:\a.txt and id app the text is "3:C:\a.txt:app". The drive's colon is in
    // it too, so a test should compare whole strings and not split at colons.
    calls.push_back(call.null_data
                        ? flags + u":null"
                        : flags + u":" + call.path + u":" + call.app_id);
  }
  return calls;
}

int32_t KnownFolderQueries() {
  return win::KnownFolderQueriesForTesting();
}

int32_t AppIdReads() {
  return win::GetAppUserModelIdJournalForTesting().reads;
}

void FillShellIntegrationControls(v8::Isolate* isolate,
                                  v8::Local<v8::Context> /*context*/,
                                  v8::Local<v8::Object> exports) {
  SetExportMethod(isolate, exports, "readRegistryValue", &ReadRegistryValue);
  SetExportMethod(isolate, exports, "setRegistryString", &SetRegistryString);
  SetExportMethod(isolate, exports, "setRegistryBinary", &SetRegistryBinary);
  SetExportMethod(isolate, exports, "deleteRegistryValue",
                  &DeleteRegistryValue);
  SetExportMethod(isolate, exports, "deleteRegistryKey", &DeleteRegistryKey);
  SetExportMethod(isolate, exports, "registryKeyExists", &RegistryKeyExists);
  SetExportMethod(isolate, exports, "registryValueNames", &RegistryValueNames);
  SetExportMethod(isolate, exports, "executablePath", &ExecutablePath);
  SetExportMethod(isolate, exports, "splitCommandLine", &SplitCommandLine);
  SetExportMethod(isolate, exports, "setApplicationDisplayName",
                  &SetApplicationDisplayName);
  SetExportMethod(isolate, exports, "setGlobalizationLanguages",
                  &SetGlobalizationLanguages);
  SetExportMethod(isolate, exports, "setThreadLanguages", &SetThreadLanguages);
  SetExportMethod(isolate, exports, "recentFolder", &RecentFolder);
  SetExportMethod(isolate, exports, "writeShortcut", &WriteShortcut);
  SetExportMethod(isolate, exports, "readShortcut", &ReadShortcut);
  SetExportMethod(isolate, exports, "recentDocsCalls", &RecentDocsCalls);
  SetExportMethod(isolate, exports, "knownFolderQueries", &KnownFolderQueries);
  SetExportMethod(isolate, exports, "appIdReads", &AppIdReads);
  SetExportMethod(isolate, exports, "setGlobalizationClassAvailable",
                  &SetGlobalizationClassAvailable);
}

// Has static storage because registration passes its address, and is not a constant because that
// pointer is to a mutable record.
node::node_module g_shell_integration_controls = VIREO_MODULE_BINDING_RECORD(
    "shell_integration_testing",
    InitializeModuleBinding<&FillShellIntegrationControls>);

}  // namespace

void RegisterShellIntegrationTestControls() {
  RegisterModuleBinding(&g_shell_integration_controls);
}

}  // namespace vireo
