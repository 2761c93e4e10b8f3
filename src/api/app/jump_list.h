#ifndef SRC_API_APP_JUMP_LIST_H_
#define SRC_API_APP_JUMP_LIST_H_

#include <v8-isolate.h>
#include <v8-local-handle.h>
#include <v8-value.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/files/file_path.h"

class ICustomDestinationList;

namespace vireo {

enum class JumpEntryKind : int32_t {
  kTask = 0,
  kSeparator = 1,
  kFile = 2,
};

// One entry of a jump-list category.
struct JumpEntry {
  JumpEntryKind kind = JumpEntryKind::kTask;
  // The executable of a task, the file of a file entry.
  base::FilePath path;
  std::u16string arguments;
  std::u16string title;
  // At most `kMaxDescriptionLength` characters for the shell.
  std::u16string description;
  base::FilePath working_directory;
  // Empty: the shell's default icon.
  base::FilePath icon_path;
  int32_t icon_index = 0;
};

enum class JumpGroupKind : int32_t {
  kCustom = 0,
  kFrequent = 1,
  kRecent = 2,
  kTasks = 3,
};

// One category of a jump list, its entries in display order.
struct JumpEntryGroup {
  JumpGroupKind kind = JumpGroupKind::kTasks;
  std::u16string name;
  std::vector<JumpEntry> entries;
};

// What writing a jump list came to; the first of the codes past
// `kGenericError` that occurs wins.
enum class JumpListResult : int32_t {
  kSuccess = 0,
  kArgumentError = 1,
  kGenericError = 2,
  kCustomCategorySeparatorError = 3,
  kMissingFileTypeRegistrationError = 4,
  kCustomCategoryAccessDeniedError = 5,
};

inline constexpr size_t kMaxDescriptionLength = 260;

// Writes the shell's jump list of one application user-model id, for one
// operation: begin, then append and commit, or abort, or only delete.
// Lives on the UI thread.
class TaskbarJumpList {
 public:
  explicit TaskbarJumpList(const std::u16string& app_id);
  TaskbarJumpList(const TaskbarJumpList&) = delete;
  TaskbarJumpList& operator=(const TaskbarJumpList&) = delete;
  ~TaskbarJumpList();

  // Either output may be null. False when the shell refused.
  bool Begin(int* min_slots = nullptr,
             std::vector<JumpEntry>* removed = nullptr);
  bool Abort();
  bool Commit();
  bool Delete();

  // Appends a custom or tasks group.
  JumpListResult AppendGroup(const JumpEntryGroup& group);
  JumpListResult AppendGroups(const std::vector<JumpEntryGroup>& groups);

 private:
  const std::u16string app_id_;
  std::unique_ptr<ICustomDestinationList> destinations_;  // Null on failure.
};

// Script values to records: each leaves its output untouched on failure.
bool ConvertToJumpEntryGroupList(v8::Isolate* isolate,
                                 v8::Local<v8::Value> value,
                                 std::vector<JumpEntryGroup>* out);
bool ConvertToJumpEntryGroup(v8::Isolate* isolate,
                             v8::Local<v8::Value> value,
                             JumpEntryGroup* out);
bool ConvertToJumpEntryList(v8::Isolate* isolate,
                            v8::Local<v8::Value> value,
                            std::vector<JumpEntry>* out);
bool ConvertToJumpEntry(v8::Isolate* isolate,
                        v8::Local<v8::Value> value,
                        JumpEntry* out);

// Records to script values; empty when one element does not convert.
v8::Local<v8::Value> ConvertJumpEntryToV8(v8::Isolate* isolate,
                                          const JumpEntry& entry);
v8::Local<v8::Value> ConvertJumpEntryListToV8(
    v8::Isolate* isolate,
    const std::vector<JumpEntry>& entries);
v8::Local<v8::Value> ConvertJumpListResultToV8(v8::Isolate* isolate,
                                               JumpListResult result);

}  // namespace vireo

#endif  // SRC_API_APP_JUMP_LIST_H_
