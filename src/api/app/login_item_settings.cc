/*
 * Registers a program to start at login and reports what is registered, using two registry keys:
 * one holds a command line per entry name, the other a binary state that can disable the entry of
 * the same name. Writing touches the current user's hive only, while reading also lists the
 * machine's entries. Both directions build the command line with the same helper, because the
 * reader decides whether the item is set by comparing whole strings. A missing or unreadable state
 * counts as enabled, so the writer enables an entry by deleting its state.
 */
#include "src/api/app/login_item_settings.h"

#include <string.h>

#include <utility>

#include "platform/base/base_paths.h"
#include "platform/base/command_line.h"
#include "platform/base/files/file_path.h"
#include "platform/base/path_service.h"
#include "platform/base/strings/string_util.h"
#include "platform/base/strings/utf_string_conversions.h"
#include "platform/win/command_line.h"
#include "platform/win/registry.h"
#include "platform/win/registry_key.h"
#include "src/api/app/app_identity.h"
#include "src/win/win_names.h"

namespace vireo {
namespace {

constexpr LONG kOk = static_cast<LONG>(ERROR_SUCCESS);

// The shell's start-up state of a disabled entry: 03 and eleven zeros.
constexpr uint8_t kDisabledState[12] = {0x03};
// What the start-up state is read into.
constexpr DWORD kStateBufferSize = 24;

// An empty path counts as failure too, so callers that get true can use the path without testing
// it.
bool RunningExecutable(std::u16string* path) {
  base::FilePath executable;
  if (!base::PathService::Get(base::FILE_EXE, &executable)) {
    return false;
  }
  *path = executable.AsUTF16Unsafe();
  return !path->empty();
}

std::u16string EntryName(const std::u16string& name) {
  return name.empty() ? GetProcessAppId() : name;
}

// The program and plain arguments of a command line split by the
// platform's rules; switches are left out of the arguments.
bool SplitCommandLine(const std::u16string& text,
                      std::u16string* program,
                      std::vector<std::u16string>* args) {
  // The returned array and its strings are one allocation that a single LocalFree releases, which
  // is why the arguments and the program are copied out before that call. LocalFree accepts null,
  // so the failure branch needs no separate case.
  int count = 0;
  LPWSTR* argv = CommandLineToArgvW(text.c_str(), &count);
  if (!argv || count < 1) {
    LocalFree(argv);
    return false;
  }
  std::vector<std::string> parts;
  for (int i = 0; i < count; ++i) {
    parts.push_back(base::UTF16ToUTF8(argv[i]));
  }
  *program = argv[0];
  LocalFree(argv);
  // Parsing sorts switches from plain arguments: for a.exe --quiet notes.txt the list returned
  // holds only notes.txt.
  const base::CommandLine parsed(parts);
  args->clear();
  for (const std::string& arg : parsed.GetArgs()) {
    args->push_back(base::UTF8ToUTF16(arg));
  }
  return true;
}

// An entry is enabled when the bytes read, as a zero-terminated string,
// are empty or the single byte 02; nothing past the bytes read counts.
bool StartupStateEnabled(const uint8_t* data, DWORD size) {
  // The size is tested first, so a value without data never has its first byte examined.
  if (size == 0 || data[0] == 0) {
    return true;
  }
  // Bytes 02 00 00 give true, 03 00 00 give false, and so do 02 01, because the string is then two
  // bytes long. With a size of 1 the second byte is not consulted.
  return data[0] == 0x02 && (size == 1 || data[1] == 0);
}

bool ReadStartupState(const std::u16string& scope, const std::u16string& name) {
  // Any scope other than the user one is looked up in the machine hive.
  const HKEY root =
      scope == win_names::kUserScope ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE;
  base::win::RegKey key;
  if (key.Open(root, win_names::kStartupApprovedKey, KEY_QUERY_VALUE) != kOk) {
    return true;
  }
  uint8_t data[kStateBufferSize] = {};
  DWORD size = kStateBufferSize;
  DWORD type = REG_NONE;
  const LONG result =
      RegQueryValueExW(key.Handle(), name.c_str(), nullptr, &type, data, &size);
  // A value longer than the 24-byte buffer makes the query fail, and so ends here as enabled, like
  // a value that is absent or not binary.
  if (result != kOk || type != REG_BINARY) {
    return true;
  }
  return StartupStateEnabled(data, size);
}

}  // namespace

// The path is both input and output: it goes in as a bare program path, or empty for the running
// executable, and comes out as the full command line. Passing a result in again would treat that
// whole line as the program.
bool BuildLoginCommandLine(std::u16string* path,
                           const std::vector<std::u16string>& args) {
  if (path->empty() && !RunningExecutable(path)) {
    return false;
  }
  std::vector<std::u16string> parts = {*path};
  parts.insert(parts.end(), args.begin(), args.end());
  *path = ::win::JoinArgumentsForCommandLine(parts);
  return true;
}

void WriteLoginItemSettings(LoginItemOptions options) {
  base::win::RegKey run;
  run.Create(HKEY_CURRENT_USER, win_names::kRunKey, KEY_ALL_ACCESS);
  base::win::RegKey startup;
  startup.Create(HKEY_CURRENT_USER, win_names::kStartupApprovedKey,
                 KEY_ALL_ACCESS);
  const std::u16string name = EntryName(options.name);
  if (options.open_at_login) {
    std::u16string command = options.path;
    // Works on a copy of the path and leaves before either key is changed if no executable can be
    // determined.
    if (!BuildLoginCommandLine(&command, options.args)) {
      return;
    }
    run.WriteValue(name.c_str(), command.c_str());
    if (options.enabled) {
      // Removes a disabled state left by an earlier call; without this the entry would be
      // registered again but still read as disabled.
      startup.DeleteValue(name.c_str());
    } else {
      base::win::RegKey state;
      if (state.Open(HKEY_CURRENT_USER, win_names::kStartupApprovedKey,
                     KEY_ALL_ACCESS) == kOk) {
        // The first byte, 03, is what makes the reader report the entry as disabled; the command
        // line stays registered beside it.
        state.WriteValue(name.c_str(), kDisabledState, sizeof(kDisabledState),
                         REG_BINARY);
      }
    }
    return;
  }
  // Both values go, so a later registration under the same name does not inherit an old state.
  startup.DeleteValue(name.c_str());
  run.DeleteValue(name.c_str());
}

// Called once per hive with the same flag, which it only ever raises: a disabled machine entry
// cannot undo an enabled user entry. If no target can be determined, the flag stays as it was and
// the list is empty.
std::vector<LoginLaunchEntry> CollectLoginLaunchEntries(
    base::win::RegistryValueIterator* values,
    bool* will_launch,
    const std::u16string& scope,
    const LoginItemQuery& query) {
  std::vector<LoginLaunchEntry> entries;
  std::u16string target = query.path;
  if (target.empty() && !RunningExecutable(&target)) {
    return entries;
  }
  // Folding covers ASCII letters only: C:\App\Run.EXE matches c:\app\run.exe, but accented letters
  // must agree in case.
  const std::u16string folded_target = base::ToLowerASCII(target);
  for (; values->Valid(); ++(*values)) {
    if (values->Type() != REG_SZ) {
      continue;
    }
    std::u16string program;
    std::vector<std::u16string> args;
    // Only the program decides a match; the query's arguments play no part, so one executable can
    // yield several entries.
    if (!SplitCommandLine(values->Value(), &program, &args) ||
        base::ToLowerASCII(program) != folded_target) {
      continue;
    }
    LoginLaunchEntry entry;
    entry.name = values->Name();
    entry.path = program;
    entry.scope = scope;
    entry.args = std::move(args);
    entry.enabled = ReadStartupState(scope, entry.name);
    *will_launch = *will_launch || entry.enabled;
    entries.push_back(std::move(entry));
  }
  return entries;
}

LoginItemOptions ReadLoginItemSettings(const LoginItemQuery& query) {
  LoginItemOptions options;
  base::win::RegKey run;
  run.Create(HKEY_CURRENT_USER, win_names::kRunKey, KEY_ALL_ACCESS);
  std::u16string stored;
  // The lookup uses the process's own id as the value name, so an item written under another name
  // shows up only among the launch items.
  if (run.ReadValue(GetProcessAppId().c_str(), &stored) == kOk) {
    std::u16string expected = query.path;
    // The comparison is exact, including letter case and argument order, and ignores the start-up
    // state: a disabled item still counts as open at login here.
    options.open_at_login =
        BuildLoginCommandLine(&expected, query.args) && stored == expected;
  }
  bool will_launch = false;
  base::win::RegistryValueIterator user(HKEY_CURRENT_USER, win_names::kRunKey);
  options.launch_items = CollectLoginLaunchEntries(
      &user, &will_launch, win_names::kUserScope, query);
  base::win::RegistryValueIterator machine(HKEY_LOCAL_MACHINE,
                                           win_names::kRunKey);
  std::vector<LoginLaunchEntry> machine_entries = CollectLoginLaunchEntries(
      &machine, &will_launch, win_names::kMachineScope, query);
  // User entries come first, then the machine's, each group in the order its iterator gave.
  options.launch_items.insert(options.launch_items.end(),
                              machine_entries.begin(), machine_entries.end());
  options.executable_will_launch_at_login = will_launch;
  return options;
}

}  // namespace vireo
