/*
 * Journals the handler's start, then prepares the database directory; the record comes first, so
 * it exists even when the directory cannot be made.
 */
#include "platform/crashpad/crash_handler_main.h"

#include <string>

#include "platform/base/command_line.h"
#include "platform/base/files/file_path.h"
#include "platform/base/files/file_util.h"
#include "platform/base/logging.h"
#include "platform/base/platform_journal.h"

namespace crash_reporter {

int RunAsCrashHandler(const base::CommandLine& command_line,
                      const base::FilePath& database_path,
                      const char* process_type_switch,
                      const char* database_path_switch) {
  // A `std::string` must not be built from a null pointer, so a null switch name becomes empty
  // text.
  std::string type_switch = process_type_switch ? process_type_switch : "";
  std::string path_switch = database_path_switch ? database_path_switch : "";
  base::PlatformJournal::Record(
      "crash_reporter.RunAsCrashHandler(--" + type_switch + "=" +
      command_line.GetSwitchValueASCII(type_switch) + ", --" + path_switch +
      "=" + database_path.value() + ")");
  // An empty path skips the directory and still counts as success.
  if (!database_path.empty() && !base::CreateDirectory(database_path)) {
    LOG(ERROR) << "cannot create the crash database " << database_path.value();
    return 1;
  }
  return 0;
}

}  // namespace crash_reporter
