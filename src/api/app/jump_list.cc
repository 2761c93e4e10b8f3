/*
 * Converts script values into jump-list groups, builds the taskbar's list from them and converts
 * results and removed destinations back for the script. Each entry becomes a shell object, a
 * group's objects are gathered in one collection, and the collection goes to the destination list
 * that TaskbarJumpList owns. A build runs in order: Begin, then the groups, then Commit to publish
 * or Abort to drop it; Delete stands apart from that sequence. Conversion from script is all or
 * nothing, while appending goes on past failures and reports them as one result code.
 */
#include "src/api/app/jump_list.h"

#include <v8.h>

#include <utility>

#include "platform/base/logging.h"
#include "platform/base/strings/utf_string_conversions.h"
#include "platform/gin/converter.h"
#include "platform/win/custom_destination_list.h"
#include "src/api/app/app_names.h"
#include "src/bridge/converters/basic_converters.h"
#include "src/bridge/script_dictionary.h"

namespace vireo {
namespace {

namespace names = app_names;

// The rows must stay in sorted order, or the assertion below fails the build. The table is used
// both ways: text to kind in ConvertToJumpEntry and kind to text in ConvertJumpEntryToV8, so a new
// kind needs a row here.
constexpr NameTable<3> kEntryKinds = {{
    {names::kJumpEntryFile, static_cast<int32_t>(JumpEntryKind::kFile)},
    {names::kJumpEntrySeparator,
     static_cast<int32_t>(JumpEntryKind::kSeparator)},
    {names::kJumpEntryTask, static_cast<int32_t>(JumpEntryKind::kTask)},
}};
static_assert(IsNameTableSorted(kEntryKinds));

constexpr NameTable<4> kGroupKinds = {{
    {names::kJumpGroupCustom, static_cast<int32_t>(JumpGroupKind::kCustom)},
    {names::kJumpGroupFrequent, static_cast<int32_t>(JumpGroupKind::kFrequent)},
    {names::kJumpGroupRecent, static_cast<int32_t>(JumpGroupKind::kRecent)},
    {names::kJumpGroupTasks, static_cast<int32_t>(JumpGroupKind::kTasks)},
}};
static_assert(IsNameTableSorted(kGroupKinds));

std::u16string PathText(const base::FilePath& path) {
  return base::UTF8ToUTF16(path.value());
}

base::FilePath TextPath(const std::u16string& text) {
  return base::FilePath::FromUTF16Unsafe(text);
}

// Reads an array element by element into a new vector.
template <typename T, typename Convert>
bool ConvertList(v8::Isolate* isolate,
                 v8::Local<v8::Value> value,
                 std::vector<T>* out,
                 Convert convert) {
  if (!value->IsArray()) {
    return false;
  }
  v8::Local<v8::Array> array = value.As<v8::Array>();
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  // Items gather in a local vector and reach `out` only after the last one has converted, so a bad
  // second element of three leaves the caller's vector as it was.
  std::vector<T> result;
  // The length is read again on each turn because reading an element can run script, such as a
  // getter, that changes the array.
  for (uint32_t i = 0; i < array->Length(); ++i) {
    v8::Local<v8::Value> element;
    T item;
    if (!array->Get(context, i).ToLocal(&element) ||
        !convert(isolate, element, &item)) {
      return false;
    }
    result.push_back(std::move(item));
  }
  *out = std::move(result);
  return true;
}

// The shell object of a task, or false when the link could not be made.
bool MakeTaskLink(const JumpEntry& entry, ShellObject* link) {
  // A description over the limit refuses the whole task instead of being cut; one of exactly
  // kMaxDescriptionLength UTF-16 units still passes.
  if (FAILED(CreateShellLink(link)) ||
      entry.description.size() > kMaxDescriptionLength) {
    return false;
  }
  link->path = PathText(entry.path);
  link->arguments = entry.arguments;
  link->working_directory = PathText(entry.working_directory);
  link->description = entry.description;
  // The index only has meaning together with a path, so without one both icon fields of the link
  // keep their defaults.
  if (!entry.icon_path.empty()) {
    link->icon_path = PathText(entry.icon_path);
    link->icon_index = entry.icon_index;
  }
  link->title = entry.title;
  return true;
}

// The removed destination as an entry; false to skip it.
bool ReadRemoved(const ShellObject& object, JumpEntry* entry) {
  // A plain item carries just a path and comes back as a file entry. Anything else is read as a
  // link and copied field by field into a task, the reverse of MakeTaskLink.
  if (object.kind == ShellObject::Kind::kItem) {
    entry->kind = JumpEntryKind::kFile;
    entry->path = TextPath(object.path);
    return true;
  }
  // A link whose executable cannot be read is left out.
  if (object.path.empty()) {
    return false;
  }
  entry->kind = JumpEntryKind::kTask;
  entry->path = TextPath(object.path);
  entry->arguments = object.arguments;
  entry->title = object.title;
  entry->working_directory = TextPath(object.working_directory);
  entry->icon_path = TextPath(object.icon_path);
  entry->icon_index = object.icon_index;
  entry->description = object.description;
  return true;
}

}  // namespace

TaskbarJumpList::TaskbarJumpList(const std::u16string& app_id)
    : app_id_(app_id) {
  // A constructor cannot return the failure, so it is kept as a null destinations_. The methods
  // test for that and answer false or kGenericError.
  if (FAILED(CreateCustomDestinationList(&destinations_))) {
    destinations_.reset();
  }
}

TaskbarJumpList::~TaskbarJumpList() = default;

bool TaskbarJumpList::Begin(int* min_slots, std::vector<JumpEntry>* removed) {
  // The application ID has to be set before the list is begun, because it decides which
  // application's jump list is being built.
  if (!destinations_ || FAILED(destinations_->SetAppID(app_id_.c_str()))) {
    return false;
  }
  UINT slots = 0;
  std::unique_ptr<IObjectCollection> removed_objects;
  if (FAILED(destinations_->BeginList(&slots, &removed_objects))) {
    return false;
  }
  // Both outputs are optional, and neither is touched unless BeginList succeeded.
  if (min_slots) {
    *min_slots = static_cast<int>(slots);
  }
  if (removed && removed_objects) {
    UINT count = 0;
    // The list has already begun here, so a failed count is treated as zero removed items and does
    // not fail the call.
    if (FAILED(removed_objects->GetCount(&count))) {
      count = 0;
    }
    removed->reserve(count);
    for (UINT i = 0; i < count; ++i) {
      ShellObject object;
      JumpEntry entry;
      // Objects that cannot be read are skipped, so `removed` can receive fewer entries than the
      // count: with three objects and one unreadable link, two are added.
      if (SUCCEEDED(removed_objects->GetAt(i, &object)) &&
          ReadRemoved(object, &entry)) {
        removed->push_back(std::move(entry));
      }
    }
  }
  return true;
}

bool TaskbarJumpList::Abort() {
  return destinations_ && SUCCEEDED(destinations_->AbortList());
}

// Groups appended since Begin do not show in the taskbar until this call succeeds.
bool TaskbarJumpList::Commit() {
  return destinations_ && SUCCEEDED(destinations_->CommitList());
}

// The application ID is passed directly, so this needs no Begin before it.
bool TaskbarJumpList::Delete() {
  return destinations_ && SUCCEEDED(destinations_->DeleteList(app_id_.c_str()));
}

// Works in two stages: the entries are turned into shell objects and counted, then the collection
// is handed over in a single call. An entry that fails is logged and left out while the others go
// on, so a result other than kSuccess does not mean that nothing was appended.
JumpListResult TaskbarJumpList::AppendGroup(const JumpEntryGroup& group) {
  if (!destinations_) {
    return JumpListResult::kGenericError;
  }
  if (group.entries.empty()) {
    return JumpListResult::kSuccess;
  }
  std::unique_ptr<IObjectCollection> collection;
  if (FAILED(CreateObjectCollection(&collection))) {
    return JumpListResult::kGenericError;
  }
  const bool is_tasks = group.kind == JumpGroupKind::kTasks;
  const std::string group_name = base::UTF16ToUTF8(group.name);
  size_t added = 0;
  // Remembers a misplaced separator while the loop continues. Being a specific code, it must not
  // be replaced by the kGenericError that the count check below would otherwise set.
  JumpListResult pending = JumpListResult::kSuccess;
  for (const JumpEntry& entry : group.entries) {
    ShellObject object;
    switch (entry.kind) {
      case JumpEntryKind::kFile:
        if (SUCCEEDED(SHCreateItemFromParsingName(PathText(entry.path).c_str(),
                                                  &object)) &&
            SUCCEEDED(collection->AddObject(object))) {
          ++added;
        } else {
          LOG(ERROR) << "Failed to add jump-list file " << entry.path.value();
        }
        break;
      case JumpEntryKind::kSeparator:
        // Only the tasks group may hold separators. In another group the separator is dropped and
        // the remaining entries are still added.
        if (!is_tasks) {
          pending = JumpListResult::kCustomCategorySeparatorError;
          LOG(ERROR) << "A separator cannot stand in the jump-list category "
                     << group_name;
          break;
        }
        if (SUCCEEDED(CreateShellLink(&object))) {
          // A separator is a shell link with this flag set, and it counts as an added entry like
          // the others.
          object.separator = true;
          if (SUCCEEDED(collection->AddObject(object))) {
            ++added;
          }
        }
        break;
      case JumpEntryKind::kTask:
        // The link is completed before it is offered to the collection, so a half-filled one is
        // never added.
        if (MakeTaskLink(entry, &object) &&
            SUCCEEDED(collection->AddObject(object))) {
          ++added;
        } else {
          LOG(ERROR) << "Failed to add jump-list task "
                     << base::UTF16ToUTF8(entry.title);
        }
        break;
    }
  }
  if (added == 0) {
    return pending;
  }
  JumpListResult result = pending;
  // With three entries of which two were added, the result is kGenericError and the two still go
  // in. With four entries, one of them a misplaced separator, three are added and the separator
  // code stays.
  if (added < group.entries.size() && pending == JumpListResult::kSuccess) {
    result = JumpListResult::kGenericError;
  }
  // Tasks have a shell call of their own that takes no category name, so a name given to a tasks
  // group does not reach the list.
  if (is_tasks) {
    if (FAILED(destinations_->AddUserTasks(collection.get()))) {
      LOG(ERROR) << "Failed to add the jump list's tasks";
      if (result == JumpListResult::kSuccess) {
        result = JumpListResult::kGenericError;
      }
    }
    return result;
  }
  HRESULT hr =
      destinations_->AppendCategory(group.name.c_str(), collection.get());
  // The two recognised codes replace whatever the entries left in `result`, since they tell more
  // about the category as a whole. Another failure is recorded only if nothing went wrong before:
  // a group already marked with the separator code keeps it.
  if (hr == E_ACCESSDENIED) {
    LOG(ERROR) << "Access to the jump-list category " << group_name
               << " was denied";
    result = JumpListResult::kCustomCategoryAccessDeniedError;
  } else if (hr == E_NO_FILE_TYPE_HANDLER) {
    LOG(ERROR) << "The jump-list category " << group_name
               << " holds a file type without a registered handler";
    result = JumpListResult::kMissingFileTypeRegistrationError;
  } else if (FAILED(hr)) {
    LOG(ERROR) << "Failed to append the jump-list category " << group_name;
    if (result == JumpListResult::kSuccess) {
      result = JumpListResult::kGenericError;
    }
  }
  return result;
}

JumpListResult TaskbarJumpList::AppendGroups(
    const std::vector<JumpEntryGroup>& groups) {
  if (!destinations_) {
    return JumpListResult::kGenericError;
  }
  // A failing group does not stop the ones after it. If the groups return generic, separator and
  // access-denied errors in turn, the generic one is replaced by the separator error, which then
  // stays to the end.
  JumpListResult result = JumpListResult::kSuccess;
  for (const JumpEntryGroup& group : groups) {
    JumpListResult group_result = JumpListResult::kSuccess;
    switch (group.kind) {
      case JumpGroupKind::kCustom:
      case JumpGroupKind::kTasks:
        group_result = AppendGroup(group);
        break;
      // The shell fills these two categories itself, so they are appended by identifier and the
      // group's entries are not looked at.
      case JumpGroupKind::kFrequent:
      case JumpGroupKind::kRecent:
        if (FAILED(destinations_->AppendKnownCategory(
                group.kind == JumpGroupKind::kFrequent ? KDC_FREQUENT
                                                       : KDC_RECENT))) {
          LOG(ERROR) << "Failed to append a known jump-list category";
          group_result = JumpListResult::kGenericError;
        }
        break;
    }
    // The first specific failure wins over generic ones.
    if (group_result != JumpListResult::kSuccess &&
        (result == JumpListResult::kSuccess ||
         result == JumpListResult::kGenericError)) {
      result = group_result;
    }
  }
  return result;
}

bool ConvertToJumpEntryGroupList(v8::Isolate* isolate,
                                 v8::Local<v8::Value> value,
                                 std::vector<JumpEntryGroup>* out) {
  return ConvertList(isolate, value, out, &ConvertToJumpEntryGroup);
}

bool ConvertToJumpEntryGroup(v8::Isolate* isolate,
                             v8::Local<v8::Value> value,
                             JumpEntryGroup* out) {
  ScriptDictionary dict(isolate);
  if (!ConvertToDictionary(isolate, value, &dict)) {
    return false;
  }
  JumpEntryGroup group;
  // A name that can be read must not be empty; when none can be read, the group goes on unnamed
  // and the kind is settled below.
  if (dict.Get(names::kJumpGroupName, &group.name) && group.name.empty()) {
    return false;
  }
  v8::Local<v8::Value> kind_value;
  int32_t kind = 0;
  // An absent or unknown kind is no error for a group, unlike for an entry. The name decides
  // instead: a group with the name "Docs" and no kind becomes custom, and one with neither becomes
  // the tasks group.
  if (dict.Get(names::kJumpKind, &kind_value) &&
      ConvertStringToEnum4(isolate, kind_value, kGroupKinds, &kind)) {
    group.kind = static_cast<JumpGroupKind>(kind);
  } else {
    group.kind =
        group.name.empty() ? JumpGroupKind::kTasks : JumpGroupKind::kCustom;
  }
  // Only these kinds carry their own entries, and for them the property is required, though an
  // empty array is accepted. For the known categories it is not read at all.
  if (group.kind == JumpGroupKind::kCustom ||
      group.kind == JumpGroupKind::kTasks) {
    v8::Local<v8::Value> entries;
    if (!dict.Get(names::kJumpGroupEntries, &entries) ||
        !ConvertToJumpEntryList(isolate, entries, &group.entries)) {
      return false;
    }
  }
  *out = std::move(group);
  return true;
}

bool ConvertToJumpEntryList(v8::Isolate* isolate,
                            v8::Local<v8::Value> value,
                            std::vector<JumpEntry>* out) {
  return ConvertList(isolate, value, out, &ConvertToJumpEntry);
}

bool ConvertToJumpEntry(v8::Isolate* isolate,
                        v8::Local<v8::Value> value,
                        JumpEntry* out) {
  ScriptDictionary dict(isolate);
  v8::Local<v8::Value> kind_value;
  int32_t kind = 0;
  // An entry has no fallback for its kind: a missing or unknown one fails the entry, and through
  // ConvertList the whole list with it.
  if (!ConvertToDictionary(isolate, value, &dict) ||
      !dict.Get(names::kJumpKind, &kind_value) ||
      !ConvertStringToEnum3(isolate, kind_value, kEntryKinds, &kind)) {
    return false;
  }
  JumpEntry entry;
  entry.kind = static_cast<JumpEntryKind>(kind);
  switch (entry.kind) {
    case JumpEntryKind::kFile:
      if (!dict.Get(names::kJumpPath, &entry.path)) {
        return false;
      }
      break;
    case JumpEntryKind::kSeparator:
      break;
    case JumpEntryKind::kTask:
      // The program is stored in the same path field that a file entry uses for its file. Program
      // and title are both required.
      if (!dict.Get(names::kJumpProgram, &entry.path) ||
          !dict.Get(names::kJumpTitle, &entry.title)) {
        return false;
      }
      // An icon path demands an index that can be read, otherwise the entry is refused. An index
      // without a path is ignored, which fits MakeTaskLink, where the two are copied together.
      if (dict.Get(names::kJumpIconPath, &entry.icon_path) &&
          !dict.Get(names::kJumpIconIndex, &entry.icon_index)) {
        return false;
      }
      // Bad optional values leave their fields empty.
      if (!dict.Get(names::kJumpArguments, &entry.arguments)) {
        entry.arguments.clear();
      }
      if (!dict.Get(names::kJumpDescription, &entry.description)) {
        entry.description.clear();
      }
      if (!dict.Get(names::kJumpWorkingDirectory, &entry.working_directory)) {
        entry.working_directory = base::FilePath();
      }
      break;
  }
  *out = std::move(entry);
  return true;
}

v8::Local<v8::Value> ConvertJumpEntryToV8(v8::Isolate* isolate,
                                          const JumpEntry& entry) {
  // Handles made during the conversion are released on return; only the finished object is escaped
  // to the caller.
  v8::EscapableHandleScope scope(isolate);
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Object> object = v8::Object::New(isolate);
  // Returns false for an empty item, which is how a failed string conversion arrives, so the calls
  // can be chained and stop at the first failure. CreateDataProperty defines the property on the
  // object itself without running setters from its prototype.
  auto set = [&](const char* key, v8::Local<v8::Value> item) {
    return !item.IsEmpty() &&
           object
               ->CreateDataProperty(context, gin::StringToV8(isolate, key),
                                    item)
               .FromMaybe(false);
  };
  const char* kind_name = nullptr;
  for (const NameTableEntry& kind : kEntryKinds) {
    if (kind.value == static_cast<int32_t>(entry.kind)) {
      // The text is passed on as a plain C string, so the table's texts must be zero-terminated.
      kind_name = kind.text.data();
    }
  }
  if (!kind_name ||
      !set(names::kJumpKind, gin::StringToV8(isolate, kind_name))) {
    return {};
  }
  // A separator has no properties beyond its kind, so it passes through both branches with `ok`
  // still true.
  bool ok = true;
  if (entry.kind == JumpEntryKind::kFile) {
    ok = set(names::kJumpPath,
             ConvertWideStringToV8(isolate, PathText(entry.path)));
  } else if (entry.kind == JumpEntryKind::kTask) {
    // The keys are the ones ConvertToJumpEntry reads. Icon path and index are written together
    // even when the path is empty, so the pairing demanded there holds for an entry the script
    // hands back.
    ok = set(names::kJumpProgram,
             ConvertWideStringToV8(isolate, PathText(entry.path))) &&
         set(names::kJumpArguments,
             ConvertWideStringToV8(isolate, entry.arguments)) &&
         set(names::kJumpTitle, ConvertWideStringToV8(isolate, entry.title)) &&
         set(names::kJumpIconPath,
             ConvertWideStringToV8(isolate, PathText(entry.icon_path))) &&
         set(names::kJumpIconIndex,
             v8::Integer::New(isolate, entry.icon_index)) &&
         set(names::kJumpDescription,
             ConvertWideStringToV8(isolate, entry.description)) &&
         set(names::kJumpWorkingDirectory,
             ConvertWideStringToV8(isolate, PathText(entry.working_directory)));
  }
  if (!ok) {
    return {};
  }
  return scope.Escape(object);
}

v8::Local<v8::Value> ConvertJumpEntryListToV8(
    v8::Isolate* isolate,
    const std::vector<JumpEntry>& entries) {
  v8::EscapableHandleScope scope(isolate);
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Array> array =
      v8::Array::New(isolate, static_cast<int>(entries.size()));
  for (size_t i = 0; i < entries.size(); ++i) {
    v8::Local<v8::Value> item = ConvertJumpEntryToV8(isolate, entries[i]);
    // One entry that cannot be converted gives up the whole array, so the caller receives either
    // every entry or an empty handle, not an array with holes.
    if (item.IsEmpty() ||
        !array->Set(context, static_cast<uint32_t>(i), item).FromMaybe(false)) {
      return {};
    }
  }
  return scope.Escape(array);
}

v8::Local<v8::Value> ConvertJumpListResultToV8(v8::Isolate* isolate,
                                               JumpListResult result) {
  // Starting from the error text keeps the pointer valid for a value that matches no case.
  const char* text = names::kJumpResultError;
  switch (result) {
    case JumpListResult::kSuccess:
      text = names::kJumpResultOk;
      break;
    case JumpListResult::kArgumentError:
      text = names::kJumpResultArgumentError;
      break;
    case JumpListResult::kGenericError:
      text = names::kJumpResultError;
      break;
    case JumpListResult::kCustomCategorySeparatorError:
      text = names::kJumpResultSeparatorError;
      break;
    case JumpListResult::kMissingFileTypeRegistrationError:
      text = names::kJumpResultFileTypeError;
      break;
    case JumpListResult::kCustomCategoryAccessDeniedError:
      text = names::kJumpResultAccessDeniedError;
      break;
  }
  return gin::StringToV8(isolate, text);
}

}  // namespace vireo
