/*
 * Holds preferences in memory as a nested dictionary and mirrors it to a JSON file. A change
 * serialises the whole dictionary on the calling sequence and posts the text to the file task
 * runner, so the file task never touches the live values. Reading happens directly in the caller
 * and replaces what was in memory.
 */
#include "platform/base/prefs/json_pref_store.h"

#include <optional>
#include <string>
#include <utility>

#include "platform/base/files/file_util.h"
#include "platform/base/functional/bind.h"
#include "platform/base/functional/callback_helpers.h"
#include "platform/base/json/json_reader.h"
#include "platform/base/json/json_writer.h"
#include "platform/base/location.h"
#include "platform/base/logging.h"

namespace {

// Runs on the file task runner.
void WriteAtomically(const base::FilePath& path, const std::string& data) {
  base::FilePath temporary(path.value() + ".tmp");
  // The old file stays untouched until the move; if either step fails, only the temporary is
  // deleted.
  if (!base::WriteFile(temporary, data) || !base::Move(temporary, path)) {
    LOG(ERROR) << "Cannot write preferences to " << path;
    base::DeleteFile(temporary);
  }
}

}  // namespace

JsonPrefStore::JsonPrefStore(
    const base::FilePath& path,
    scoped_refptr<base::SequencedTaskRunner> file_task_runner)
    : path_(path), file_task_runner_(std::move(file_task_runner)) {}

JsonPrefStore::~JsonPrefStore() = default;

const base::Value* JsonPrefStore::GetValue(std::string_view key) const {
  return values_.FindByDottedPath(key);
}

void JsonPrefStore::SetValue(std::string_view key, base::Value value) {
  const base::Value* old_value = values_.FindByDottedPath(key);
  // Setting an equal value posts no write.
  if (old_value && *old_value == value) {
    return;
  }
  values_.SetByDottedPath(key, std::move(value));
  ScheduleWrite();
}

void JsonPrefStore::SetValueSilently(std::string_view key, base::Value value) {
  // Posts no write itself; the value reaches the file with the next `ScheduleWrite`, which saves
  // everything.
  values_.SetByDottedPath(key, std::move(value));
}

void JsonPrefStore::RemoveValue(std::string_view key) {
  if (values_.RemoveByDottedPath(key)) {
    ScheduleWrite();
  }
}

PersistentPrefStore::PrefReadError JsonPrefStore::ReadPrefs() {
  // Cleared first, so every error return leaves the store empty.
  values_.clear();
  if (!base::PathExists(path_)) {
    return PREF_READ_ERROR_NO_FILE;
  }
  std::string contents;
  if (!base::ReadFileToString(path_, &contents)) {
    return PREF_READ_ERROR_ACCESS_DENIED;
  }
  std::optional<base::Value> value = base::JSONReader::Read(contents);
  if (!value || !value->is_dict()) {
    LOG(ERROR) << "Preferences in " << path_ << " are not a JSON dictionary";
    return PREF_READ_ERROR_JSON_PARSE;
  }
  values_ = std::move(*value).TakeDict();
  return PREF_READ_ERROR_NONE;
}

void JsonPrefStore::CommitPendingWrite(base::OnceClosure reply) {
  // Writes already posted run before this one, so the reply follows them.
  if (write_pending_) {
    ScheduleWrite();
  }
  if (reply) {
    file_task_runner_->PostTaskAndReply(FROM_HERE, base::DoNothing(),
                                        std::move(reply));
  }
}

void JsonPrefStore::ScheduleWrite() {
  std::string data;
  if (!base::JSONWriter::WriteWithOptions(
          base::Value(values_.Clone()),
          base::JSONWriter::OPTIONS_OMIT_BINARY_VALUES, &data)) {
    LOG(ERROR) << "Cannot serialise preferences for " << path_;
    return;
  }
  // A refused post leaves the mark set, and `CommitPendingWrite` then tries again. The task owns
  // its path and text, so it does not need the store to outlive it.
  write_pending_ = !file_task_runner_->PostTask(
      FROM_HERE, base::BindOnce(&WriteAtomically, path_, std::move(data)));
}
