/*
 * Tells the kind of the current process from its process-type switch, an empty value meaning the
 * main process. Answers are computed on first use and kept, so the command line must be set up
 * before then.
 */
#include "src/bridge/process_type_flags.h"

#include "platform/base/command_line.h"
#include "platform/base/no_destructor.h"
#include "platform/content/public/common/content_switches.h"

namespace vireo {

const std::string& GetProcessTypeSwitch() {
  // Never destroyed, so the returned reference stays valid during exit.
  static const base::NoDestructor<std::string> type(
      base::CommandLine::ForCurrentProcess()->GetSwitchValueASCII(
          ::switches::kProcessType));
  return *type;
}

bool InMainProcess() {
  static const bool in_main = GetProcessTypeSwitch().empty();
  return in_main;
}

bool InRendererProcess() {
  static const bool in_renderer =
      GetProcessTypeSwitch() == ::switches::kRendererProcess;
  return in_renderer;
}

bool InUtilityProcess() {
  static const bool in_utility =
      GetProcessTypeSwitch() == ::switches::kUtilityProcess;
  return in_utility;
}

}  // namespace vireo
