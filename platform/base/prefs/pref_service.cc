/*
 * Reads and writes preferences through stacked stores, with the registry deciding which paths
 * exist and what type each has. The typed getters go through GetValue, which tries the
 * command-line store, then the user store, then the default. The typed setters go through Set,
 * which writes the user store alone and then tells the observers. GetValue and Set both rest on
 * GetDefault, so an unregistered path stops the process at once.
 */
#include "platform/base/prefs/pref_service.h"

#include <utility>

#include "platform/base/check.h"

PrefService::PrefService(scoped_refptr<PrefRegistrySimple> registry,
                         scoped_refptr<PrefStore> command_line_prefs,
                         scoped_refptr<PersistentPrefStore> user_prefs)
    : registry_(std::move(registry)),
      command_line_prefs_(std::move(command_line_prefs)),
      user_prefs_(std::move(user_prefs)) {
  // The members are checked because the parameters have already been moved from. The command-line
  // store may be null, and the readers skip it.
  CHECK(registry_);
  CHECK(user_prefs_);
}

PrefService::~PrefService() {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
}

const base::Value& PrefService::GetDefault(std::string_view path) const {
  const base::Value* default_value = registry_->GetDefaultValue(path);
  CHECK(default_value) << "preference not registered: " << std::string(path);
  return *default_value;
}

// The reference points into a store or the registry, so do not hold it across a later Set or
// ClearPref.
const base::Value& PrefService::GetValue(std::string_view path) const {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  const base::Value& default_value = GetDefault(path);
  // Array order is priority. With a default of 5, a command-line string "7" and a user value of 9,
  // the string is passed over for its type and 9 is returned.
  const PrefStore* layers[] = {command_line_prefs_.get(), user_prefs_.get()};
  for (const PrefStore* layer : layers) {
    if (!layer) {
      continue;
    }
    const base::Value* value = layer->GetValue(path);
    if (value && value->type() == default_value.type()) {
      return *value;
    }
  }
  return default_value;
}

// The path must be registered with the type the getter asks for: GetValue matches stored values
// against the default, not against the getter.
bool PrefService::GetBoolean(std::string_view path) const {
  return GetValue(path).GetBool();
}

int PrefService::GetInteger(std::string_view path) const {
  return GetValue(path).GetInt();
}

double PrefService::GetDouble(std::string_view path) const {
  return GetValue(path).GetDouble();
}

std::string PrefService::GetString(std::string_view path) const {
  return GetValue(path).GetString();
}

base::FilePath PrefService::GetFilePath(std::string_view path) const {
  return base::FilePath::FromUTF8Unsafe(GetValue(path).GetString());
}

const base::Value::Dict& PrefService::GetDict(std::string_view path) const {
  return GetValue(path).GetDict();
}

const base::Value::List& PrefService::GetList(std::string_view path) const {
  return GetValue(path).GetList();
}

void PrefService::Set(std::string_view path, base::Value value) {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  CHECK(value.type() == GetDefault(path).type())
      << "wrong type for preference " << std::string(path);
  user_prefs_->SetValue(path, std::move(value));
  // Sent after the store has the value, so an observer that reads the path back does not see the
  // old user value. Setting an equal value is announced too.
  change_observers_.Notify(std::string(path));
}

void PrefService::SetBoolean(std::string_view path, bool value) {
  Set(path, base::Value(value));
}

void PrefService::SetInteger(std::string_view path, int value) {
  Set(path, base::Value(value));
}

void PrefService::SetString(std::string_view path, std::string_view value) {
  Set(path, base::Value(value));
}

void PrefService::SetFilePath(std::string_view path,
                              const base::FilePath& value) {
  Set(path, base::Value(value.AsUTF8Unsafe()));
}

void PrefService::SetDict(std::string_view path, base::Value::Dict value) {
  Set(path, base::Value(std::move(value)));
}

void PrefService::ClearPref(std::string_view path) {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  // Called only for its check that the path is registered; the result is not needed.
  GetDefault(path);
  user_prefs_->RemoveValue(path);
  change_observers_.Notify(std::string(path));
}

base::CallbackListSubscription PrefService::AddChangeObserver(
    base::RepeatingCallback<void(const std::string&)> observer) {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  return change_observers_.Add(std::move(observer));
}

bool PrefService::HasPrefPath(std::string_view path) const {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  // Asks the registry directly, because GetDefault would stop the process on an unregistered path,
  // where this returns false.
  const base::Value* default_value = registry_->GetDefaultValue(path);
  if (!default_value) {
    return false;
  }
  const PrefStore* layers[] = {command_line_prefs_.get(), user_prefs_.get()};
  for (const PrefStore* layer : layers) {
    const base::Value* value = layer ? layer->GetValue(path) : nullptr;
    if (value && value->type() == default_value->type()) {
      return true;
    }
  }
  return false;
}

bool PrefService::IsSetFromCommandLine(std::string_view path) const {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  return command_line_prefs_ && command_line_prefs_->GetValue(path);
}

void PrefService::CommitPendingWrite(base::OnceClosure reply) {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  user_prefs_->CommitPendingWrite(std::move(reply));
}
