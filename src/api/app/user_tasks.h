#ifndef SRC_API_APP_USER_TASKS_H_
#define SRC_API_APP_USER_TASKS_H_

#include <v8-forward.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/base/files/file_path.h"

namespace vireo {

// One user task as the script gave it: a program the jump list's Tasks
// category starts.
struct UserTaskEntry {
  UserTaskEntry();
  UserTaskEntry(const UserTaskEntry& other);
  UserTaskEntry& operator=(const UserTaskEntry& other);
  ~UserTaskEntry();

  base::FilePath executable;
  std::u16string arguments;
  std::u16string title;
  std::u16string description;
  base::FilePath working_directory;
  base::FilePath icon_path;
  int32_t icon_index = 0;
};

// An array of task objects; false (output untouched) for a non-array, an
// element that is no object, lacks the program or the title, or has an
// icon path without an icon index.
bool ConvertToUserTaskList(v8::Isolate* isolate,
                           v8::Local<v8::Value> value,
                           std::vector<UserTaskEntry>* out);

// Replaces the Tasks category of the application's jump list; the commit's
// result.
bool SetUserTasks(const std::vector<UserTaskEntry>& tasks);

}  // namespace vireo

#endif  // SRC_API_APP_USER_TASKS_H_
