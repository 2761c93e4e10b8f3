/*
 * Feeds the crash reporter two kinds of values: fixed process-type and platform keys held in
 * static storage, and keys named at run time. A put with an acceptable name first records that
 * name in a process-wide list, then hands the value to the reporter. Clearing and listing go
 * through the same list, so a name that was never put is left alone and not listed.
 */
#include "src/common/crash_keys.h"

#include <deque>
#include <string>

#include "platform/base/command_line.h"
#include "platform/base/environment.h"
#include "platform/base/logging.h"
#include "platform/base/no_destructor.h"
#include "platform/base/strings/string_number_conversions.h"
#include "platform/content/public/common/content_switches.h"
#include "platform/crashpad/crash_key.h"
#include "src/common/build_flags.h"
#include "src/common/env_vars.h"

namespace vireo {
namespace {

crash_reporter::CrashKeyString<16> g_process_type_key(kProcessTypeCrashKey);
crash_reporter::CrashKeyString<8> g_platform_key(kPlatformCrashKey);

// The dynamic key names in the order each was first set. Names are never
// removed, and a deque never moves its elements: the crash reporter may hold
// pointers to them.
std::deque<std::string>& DynamicKeyNames() {
  // Never destroyed, so the names stay valid while the process exits.
  static base::NoDestructor<std::deque<std::string>> names;
  return *names;
}

CrashKeyWarningSink g_warning_sink = nullptr;

bool IsKnownDynamicKey(std::string_view key) {
  for (const std::string& name : DynamicKeyNames()) {
    if (name == key) {
      return true;
    }
  }
  return false;
}

}  // namespace

void RecordProcessTypeCrashKey(const base::CommandLine& command_line) {
  // Script-runtime mode wins over the process-type switch, and the variable counts only while the
  // build flag is on.
  if (BuildFlagAllowsNodeMode() &&
      base::Environment::Create()->HasVar(kNodeModeVariable)) {
    g_process_type_key.Set(kNodeProcessTypeValue);
    return;
  }
  std::string type = command_line.GetSwitchValueASCII(::switches::kProcessType);
  g_process_type_key.Set(type.empty() ? kBrowserProcessTypeValue : type);
}

void RecordPlatformCrashKey() {
  g_platform_key.Set("win32");
}

void PutCrashKeyValue(std::string_view key, std::string_view value) {
  // A name of 39 bytes passes and one of 40 is refused. Returning here keeps a refused name out of
  // the list.
  if (key.size() >= kMaxCrashKeyNameLength) {
    const std::string warning = CrashKeyNameWarning(key);
    if (g_warning_sink) {
      g_warning_sink(warning, kCrashKeyWarningType);
    } else {
      LOG(WARNING) << warning;
    }
    return;
  }
  // Setting a key again, even after a clear, must not list its name twice.
  if (!IsKnownDynamicKey(key)) {
    DynamicKeyNames().emplace_back(key);
  }
  crash_reporter::SetCrashKeyValue(key, value, kMaxCrashKeyValueLength);
}

void SetCrashKeyWarningSink(CrashKeyWarningSink sink) {
  g_warning_sink = sink;
}

std::string CrashKeyNameWarning(std::string_view key) {
  std::string warning = "Refusing crash key: '";
  warning.append(key);
  warning.append("': name must be < ");
  warning.append(base::NumberToString(kMaxCrashKeyNameLength));
  warning.append(" bytes; key ignored.");
  return warning;
}

void ClearCrashKeyValue(std::string_view key) {
  if (IsKnownDynamicKey(key)) {
    crash_reporter::ClearCrashKey(key);
  }
}

void GetCrashKeyValues(std::map<std::string, std::string>* values) {
  for (const std::string& name : DynamicKeyNames()) {
    std::optional<std::string> value = crash_reporter::GetCrashKeyValue(name);
    // A cleared key is still in the list, so an absent or empty value is skipped here.
    if (value && !value->empty()) {
      values->emplace(name, std::move(*value));
    }
  }
}

void CrashNow() {
  // A trap, not an exit: the crash reporter sees a crash.
  __builtin_trap();
}

}  // namespace vireo
