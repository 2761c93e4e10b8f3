/*
 * Turns a script's array of task objects into UserTaskEntry values and writes them as the Tasks
 * group of the taskbar jump list. ConvertToUserTaskList checks and converts the input element by
 * element, and SetUserTasks then copies the entries into a single jump-list group between Begin
 * and Commit. Both converters build their result in a local and assign it at the end, so a failure
 * leaves the caller's output as it was.
 */
#include "src/api/app/user_tasks.h"

#include <v8.h>

#include <utility>

#include "src/api/app/app_identity.h"
#include "src/api/app/app_names.h"
#include "src/api/app/jump_list.h"
#include "src/bridge/converters/basic_converters.h"
#include "src/bridge/script_dictionary.h"

namespace vireo {
namespace {

// False both for a key that cannot be read and for a value that does not convert; the caller
// decides whether that matters.
bool ReadPath(const ScriptDictionary& task,
              std::string_view key,
              base::FilePath* out) {
  v8::Local<v8::Value> value;
  return task.GetValue(key, &value) &&
         ConvertToFilePath(task.isolate(), value, out);
}

bool ReadText(const ScriptDictionary& task,
              std::string_view key,
              std::u16string* out) {
  v8::Local<v8::Value> value;
  return task.GetValue(key, &value) &&
         ConvertToWideString(task.isolate(), value, out);
}

bool ConvertToUserTask(v8::Isolate* isolate,
                       v8::Local<v8::Value> value,
                       UserTaskEntry* out) {
  ScriptDictionary task(isolate);
  if (!ConvertToDictionary(isolate, value, &task)) {
    return false;
  }
  UserTaskEntry entry;
  if (!ReadPath(task, app_names::kJumpProgram, &entry.executable) ||
      !ReadText(task, app_names::kJumpTitle, &entry.title)) {
    return false;
  }
  // An icon path requires an index beside it. An index without a path is not read, and icon_index
  // keeps its default of 0.
  if (task.Has(app_names::kJumpIconPath)) {
    if (!ReadPath(task, app_names::kJumpIconPath, &entry.icon_path) ||
        !task.Get(app_names::kJumpIconIndex, &entry.icon_index)) {
      return false;
    }
  }
  // From here on the fields are optional and the results are ignored: a value of the wrong type
  // does not reject the task.
  if (task.Has(app_names::kTaskArguments)) {
    ReadText(task, app_names::kTaskArguments, &entry.arguments);
  }
  if (task.Has(app_names::kJumpDescription)) {
    ReadText(task, app_names::kJumpDescription, &entry.description);
  }
  if (task.Has(app_names::kJumpWorkingDirectory)) {
    ReadPath(task, app_names::kJumpWorkingDirectory, &entry.working_directory);
  }
  *out = std::move(entry);
  return true;
}

}  // namespace

// Declaring the copy operations suppresses the implicit move operations, so std::move on a
// UserTaskEntry copies it.
UserTaskEntry::UserTaskEntry() = default;
UserTaskEntry::UserTaskEntry(const UserTaskEntry& other) = default;
UserTaskEntry& UserTaskEntry::operator=(const UserTaskEntry& other) = default;
UserTaskEntry::~UserTaskEntry() = default;

bool ConvertToUserTaskList(v8::Isolate* isolate,
                           v8::Local<v8::Value> value,
                           std::vector<UserTaskEntry>* out) {
  if (value.IsEmpty() || !value->IsArray()) {
    return false;
  }
  v8::Local<v8::Array> array = value.As<v8::Array>();
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  std::vector<UserTaskEntry> tasks;
  // The length is read again on each turn, because reading an element can run a script's getter
  // that changes the array.
  for (uint32_t i = 0; i < array->Length(); ++i) {
    v8::Local<v8::Value> element;
    UserTaskEntry task;
    // One bad element rejects the whole list, including the tasks already converted.
    if (!array->Get(context, i).ToLocal(&element) ||
        !ConvertToUserTask(isolate, element, &task)) {
      return false;
    }
    tasks.push_back(std::move(task));
  }
  *out = std::move(tasks);
  return true;
}

bool SetUserTasks(const std::vector<UserTaskEntry>& tasks) {
  TaskbarJumpList jump_list(GetProcessAppId());
  // Begin has to succeed before a group is added, and nothing is committed when it fails.
  if (!jump_list.Begin()) {
    return false;
  }
  JumpEntryGroup group;
  group.kind = JumpGroupKind::kTasks;
  group.entries.reserve(tasks.size());
  for (const UserTaskEntry& task : tasks) {
    JumpEntry entry;
    entry.kind = JumpEntryKind::kTask;
    entry.path = task.executable;
    entry.arguments = task.arguments;
    entry.title = task.title;
    entry.description = task.description;
    entry.working_directory = task.working_directory;
    entry.icon_path = task.icon_path;
    entry.icon_index = task.icon_index;
    group.entries.push_back(std::move(entry));
  }
  // Appended even when `tasks` is empty, so an empty list goes through the same commit as a full
  // one.
  jump_list.AppendGroup(group);
  return jump_list.Commit();
}

}  // namespace vireo
