#ifndef PLATFORM_CONTENT_PUBLIC_BROWSER_CHILD_PROCESS_DATA_H_
#define PLATFORM_CONTENT_PUBLIC_BROWSER_CHILD_PROCESS_DATA_H_

#include <sys/types.h>

#include <string>

namespace content {

// What the engine tells observers of a non-renderer child process.
struct ChildProcessData {
  // A `ProcessType` value.
  int process_type = 0;
  // The engine's child id; ids are never reused.
  int id = 0;
  // The child's operating-system process; 0 once it is gone.
  pid_t pid = 0;
  // The name the child's figures are reported under.
  std::string metrics_name;
  // A name for people; may be empty.
  std::u16string name;
};

}  // namespace content

#endif  // PLATFORM_CONTENT_PUBLIC_BROWSER_CHILD_PROCESS_DATA_H_
