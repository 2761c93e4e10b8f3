#ifndef SRC_APP_PROCESS_LOGGING_H_
#define SRC_APP_PROCESS_LOGGING_H_

namespace base {
class CommandLine;
}

namespace vireo {

enum class ProcessRole { kBrowser, kChild };

// Sets up the process's logging from its command line and environment.
// TODO: the logging switches and variables; until then the engine's
// default (standard error) stays in force.
void InitProcessLogging(const base::CommandLine& command_line,
                        ProcessRole role);

}  // namespace vireo

#endif  // SRC_APP_PROCESS_LOGGING_H_
