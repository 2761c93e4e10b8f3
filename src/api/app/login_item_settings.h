#ifndef SRC_API_APP_LOGIN_ITEM_SETTINGS_H_
#define SRC_API_APP_LOGIN_ITEM_SETTINGS_H_

#include <string>
#include <vector>

#include "src/browser/login_item_options.h"

namespace base::win {
class RegistryValueIterator;
}

namespace vireo {

// Start at login through the registry: the user's Run key holds one command
// line per entry, named after the entry; the shell's start-up-approved key
// holds, under the same name, whether the user left the entry enabled. The
// machine's keys are read only. Nothing here makes anything start at login
// on this platform: the entries stay in the registry. UI thread.

// Writes or removes the Run value (and its start-up state) named by the
// options' name, else by the application user-model id.
void WriteLoginItemSettings(LoginItemOptions options);

// Whether the Run value named by the application user-model id launches
// the queried executable with its arguments, and every Run entry of the
// user and then of the machine that launches that executable.
LoginItemOptions ReadLoginItemSettings(const LoginItemQuery& query);

// Replaces `*path` (empty: the running executable) by the command line
// that starts it with `args`, quoted by the platform's rules. False when
// the running executable is not known.
bool BuildLoginCommandLine(std::u16string* path,
                           const std::vector<std::u16string>& args);

// The entries of `values` (a Run key of `scope`) whose program is the
// queried executable, ignoring case, with their start-up state; sets
// `*will_launch` when one of them is enabled.
std::vector<LoginLaunchEntry> CollectLoginLaunchEntries(
    base::win::RegistryValueIterator* values,
    bool* will_launch,
    const std::u16string& scope,
    const LoginItemQuery& query);

}  // namespace vireo

#endif  // SRC_API_APP_LOGIN_ITEM_SETTINGS_H_
