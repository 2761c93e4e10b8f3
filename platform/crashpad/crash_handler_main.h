#ifndef PLATFORM_CRASHPAD_CRASH_HANDLER_MAIN_H_
#define PLATFORM_CRASHPAD_CRASH_HANDLER_MAIN_H_

namespace base {
class CommandLine;
class FilePath;
}  // namespace base

namespace crash_reporter {

// The main function of the crash-handler process. This build has no crash
// reporter, so it only journals the call and makes sure the report database
// directory exists: it returns 1 when `database_path` is given but cannot
// be created, else 0. The switch names are those of the process type and of
// the database path on `command_line`.
int RunAsCrashHandler(const base::CommandLine& command_line,
                      const base::FilePath& database_path,
                      const char* process_type_switch,
                      const char* database_path_switch);

}  // namespace crash_reporter

#endif  // PLATFORM_CRASHPAD_CRASH_HANDLER_MAIN_H_
