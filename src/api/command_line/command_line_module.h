#ifndef SRC_API_COMMAND_LINE_COMMAND_LINE_MODULE_H_
#define SRC_API_COMMAND_LINE_COMMAND_LINE_MODULE_H_

namespace vireo {

// Tests, reads and changes the process's command line. Linked in every process,
// before Node.js starts.
void RegisterCommandLineModule();

}  // namespace vireo

#endif  // SRC_API_COMMAND_LINE_COMMAND_LINE_MODULE_H_
