/*
 * Registers, checks and removes the application as the current user's handler of a URL scheme, and
 * looks up which application handles one. The first three share BuildProtocolLaunchCommand:
 * registration stores its text in the registry, while the check and the removal build it again and
 * compare it with the stored text, so a caller has to pass the same executable and arguments each
 * time. Those three check the scheme's syntax before they touch the registry. Lookups take a whole
 * URL instead and ask the shell's associations, without regard to whose command is registered.
 */
#include "src/api/app/protocol_client.h"

#include <v8.h>

#include "platform/base/base_paths.h"
#include "platform/base/files/file_path.h"
#include "platform/base/path_service.h"
#include "platform/base/strings/utf_string_conversions.h"
#include "platform/gin/arguments.h"
#include "platform/network/url/gurl.h"
#include "platform/win/registry.h"
#include "platform/win/registry_key.h"
#include "platform/win/shell_association.h"
#include "src/bridge/converters/basic_converters.h"
#include "src/win/win_names.h"

namespace vireo {
namespace {

constexpr LONG kOk = static_cast<LONG>(ERROR_SUCCESS);
constexpr DWORD kAssociationBufferChars = 1024;

bool IsAsciiLetter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// `text` in quotes, by the rules the platform splits command lines with:
// a quote inside as \", and the backslashes before a quote (or before the
// closing one) doubled.
std::u16string QuotedItem(const std::u16string& text) {
  std::u16string quoted = u"\"";
  size_t backslashes = 0;
  for (char16_t c : text) {
    if (c == u'\\') {
      ++backslashes;
      continue;
    }
    // Pending backslashes are written once it is known what follows them. Before a quote, n of
    // them become 2n + 1, the last one escaping the quote; before another character they stay n.
    // So a\"b becomes "a\\\"b", while in C:\dir the single backslash is kept.
    quoted.append(c == u'"' ? backslashes * 2 + 1 : backslashes, u'\\');
    backslashes = 0;
    quoted += c;
  }
  quoted.append(backslashes * 2, u'\\');
  return quoted + u"\"";
}

std::u16string SchemeKeyPath(const std::string& scheme) {
  return base::UTF8ToUTF16(win_names::kClassesPrefix + scheme);
}

}  // namespace

// The scheme becomes part of a registry path, and this syntax excludes the backslash, so an
// accepted text names a single key. "my-app" passes; "2app" and "a\b" do not.
bool IsUrlSchemeSyntax(const std::string& scheme) {
  if (scheme.empty() || !IsAsciiLetter(scheme[0])) {
    return false;
  }
  for (char c : scheme) {
    if (!IsAsciiLetter(c) && !(c >= '0' && c <= '9') && c != '+' && c != '-' &&
        c != '.') {
      return false;
    }
  }
  return true;
}

bool BuildProtocolLaunchCommand(gin::Arguments* args, std::u16string* command) {
  std::vector<std::u16string> parts(1);
  v8::Local<v8::Value> next;
  // Peeking leaves an argument that is not a string unconsumed. In that case the running
  // executable is used and later arguments are not looked at, so a list of arguments counts only
  // after an executable string.
  if (!args->PeekNext().IsEmpty() && args->PeekNext()->IsString() &&
      args->GetNext(&next) &&
      ConvertToWideString(args->isolate(), next, &parts[0])) {
    std::vector<std::u16string> extra;
    if (args->GetNext(&next) &&
        ConvertToWideStringList(args->isolate(), next, &extra)) {
      parts.insert(parts.end(), extra.begin(), extra.end());
    }
  } else {
    base::FilePath executable;
    if (!base::PathService::Get(base::FILE_EXE, &executable)) {
      return false;
    }
    parts[0] = executable.AsUTF16Unsafe();
  }
  if (parts[0].empty()) {
    return false;
  }
  // Every item is quoted, the program and %1 included, so that the shell
  // hands the URL over as one argument whatever it holds.
  *command = u"\"" + parts[0] + u"\"";
  // Starts at 1 because the program is already in the command. An executable C:\app.exe with the
  // list ["--open", "a b"] ends up as "C:\app.exe" "--open" "a b" "%1".
  for (size_t i = 1; i < parts.size(); ++i) {
    *command += u" " + QuotedItem(parts[i]);
  }
  *command += u" \"" + std::u16string(win_names::kUrlPlaceholder) + u"\"";
  return true;
}

bool RegisterProtocolClient(const std::string& scheme, gin::Arguments* args) {
  std::u16string command;
  if (!IsUrlSchemeSyntax(scheme) ||
      !BuildProtocolLaunchCommand(args, &command)) {
    return false;
  }
  const std::u16string key_path = SchemeKeyPath(scheme);
  const std::u16string description =
      base::UTF8ToUTF16(win_names::kUrlDescriptionPrefix + scheme);
  const std::u16string command_path = key_path + win_names::kOpenCommandSuffix;
  base::win::RegKey key;
  // The first failing step ends the registration with false. The URL-protocol value is written
  // empty because its presence is the mark; QueryProtocolAssociation tests only that it exists.
  if (key.Create(HKEY_CURRENT_USER, key_path.c_str(), KEY_ALL_ACCESS) != kOk ||
      key.WriteValue(win_names::kUrlProtocolValue, u"") != kOk ||
      key.WriteValue(u"", description.c_str()) != kOk) {
    return false;
  }
  base::win::RegKey command_key;
  return command_key.Create(HKEY_CURRENT_USER, command_path.c_str(),
                            KEY_ALL_ACCESS) == kOk &&
         command_key.WriteValue(u"", command.c_str()) == kOk;
}

bool IsProtocolClientRegistered(const std::string& scheme,
                                gin::Arguments* args) {
  std::u16string command;
  if (!IsUrlSchemeSyntax(scheme) ||
      !BuildProtocolLaunchCommand(args, &command)) {
    return false;
  }
  const std::u16string key_path = SchemeKeyPath(scheme);
  base::win::RegKey key;
  base::win::RegKey command_key;
  std::u16string stored;
  // The texts are compared exactly: the same executable with another argument list, or with a
  // different letter case in its path, counts as not registered.
  return key.Open(HKEY_CURRENT_USER, key_path.c_str(), KEY_ALL_ACCESS) == kOk &&
         command_key.Open(HKEY_CURRENT_USER,
                          (key_path + win_names::kOpenCommandSuffix).c_str(),
                          KEY_ALL_ACCESS) == kOk &&
         command_key.ReadValue(u"", &stored) == kOk && stored == command;
}

bool UnregisterProtocolClient(const std::string& scheme, gin::Arguments* args) {
  if (!IsUrlSchemeSyntax(scheme)) {
    return false;
  }
  base::win::RegKey classes;
  // A missing classes key, a missing command or one that differs from ours means there is nothing
  // of ours to remove, which counts as success. False is left for a bad scheme, a command that
  // cannot be built and a failed deletion.
  if (classes.Open(HKEY_CURRENT_USER, win_names::kClassesKey, KEY_ALL_ACCESS) !=
      kOk) {
    return true;
  }
  const std::u16string key_path = SchemeKeyPath(scheme);
  base::win::RegKey command_key;
  std::u16string stored;
  if (command_key.Open(HKEY_CURRENT_USER,
                       (key_path + win_names::kOpenCommandSuffix).c_str(),
                       KEY_ALL_ACCESS) != kOk ||
      command_key.ReadValue(u"", &stored) != kOk) {
    return true;
  }
  // Closed here so that this function holds no handle on the command key when the deletion below
  // reaches it.
  command_key.Close();
  std::u16string command;
  if (!BuildProtocolLaunchCommand(args, &command)) {
    return false;
  }
  if (stored != command) {
    return true;
  }
  const std::u16string scheme_name = base::UTF8ToUTF16(scheme);
  if (classes.DeleteKey((scheme_name + win_names::kShellSuffix).c_str()) !=
      kOk) {
    return false;
  }
  base::win::RegKey key;
  if (key.Open(HKEY_CURRENT_USER, key_path.c_str(), KEY_ALL_ACCESS) == kOk) {
    key.DeleteValue(win_names::kUrlProtocolValue);
    key.WriteValue(u"", u"");
    key.DeleteValue(u"");
    DWORD count = 0;
    // The count is of the key's values. If something else stored a value under the scheme, the
    // count is not 0 and the key stays.
    if (RegQueryInfoKeyW(key.Handle(), nullptr, nullptr, nullptr, nullptr,
                         nullptr, nullptr, &count, nullptr, nullptr, nullptr,
                         nullptr) == kOk &&
        count == 0) {
      key.Close();
      classes.DeleteEmptyKey(scheme_name.c_str());
    }
  }
  return true;
}

std::u16string QueryProtocolAssociation(DWORD kind, const std::string& url) {
  const std::u16string scheme = base::UTF8ToUTF16(GURL(url).scheme());
  if (scheme.empty()) {
    return {};
  }
  base::win::RegKey key;
  // The classes root also holds keys for file types and other classes, so a key named like the
  // scheme is not enough: it must carry the URL-protocol mark.
  if (key.Open(HKEY_CLASSES_ROOT, scheme.c_str(), KEY_QUERY_VALUE) != kOk ||
      !key.HasValue(win_names::kUrlProtocolValue)) {
    return {};
  }
  WCHAR buffer[kAssociationBufferChars];
  // Counted in characters, not bytes, as the call expects.
  DWORD size = kAssociationBufferChars;
  if (FAILED(AssocQueryStringW(ASSOCF_IS_PROTOCOL, kind, scheme.c_str(),
                               nullptr, buffer, &size))) {
    return {};
  }
  return std::u16string(buffer);
}

std::u16string GetProtocolApplicationName(const std::string& url) {
  return QueryProtocolAssociation(ASSOCSTR_FRIENDLYAPPNAME, url);
}

}  // namespace vireo
