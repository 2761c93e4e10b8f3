/*
 * Implements a tree of typed values: a Value holds one alternative of a variant, and its Dict and
 * List alternatives hold further Values. Typed lookups go through Find or FindByDottedPath and
 * then a GetIf method, so a missing key and a wrong type both come back as null or nullopt; the
 * plain Get methods stop the process on a wrong type instead. The Set and Append overloads wrap
 * their argument in a Value. Deep copies are made by the Clone methods, which call each other down
 * the tree.
 */
#include "platform/base/values.h"

#include <algorithm>
#include <ostream>

#include "platform/base/check.h"
#include "platform/base/json/json_writer_internal.h"
#include "platform/base/strings/utf_string_conversions.h"

namespace base {

namespace {

// A key that itself contains this character is out of reach for the dotted-path methods; the plain
// ones such as Find still reach it.
constexpr char kPathSeparator = '.';

// Splits off the first step of a dotted path.
std::pair<std::string_view, std::string_view> SplitFirstStep(
    std::string_view path) {
  size_t dot = path.find(kPathSeparator);
  if (dot == std::string_view::npos) {
    // The default view has a null data(), which tells callers that this was the last step. For
    // "a." the rest is empty too, but its data() is not null, so one more, empty step follows.
    return {path, std::string_view()};
  }
  return {path.substr(0, dot), path.substr(dot + 1)};
}

}  // namespace

// Value::Dict

Value::Dict::Dict() = default;
Value::Dict::Dict(Dict&& other) noexcept = default;
Value::Dict& Value::Dict::operator=(Dict&& other) noexcept = default;
Value::Dict::~Dict() = default;

Value::Dict Value::Dict::Clone() const {
  Dict result;
  for (const auto& [key, value] : storage_) {
    // Entries arrive in the order that storage_ already keeps, so the end is the fitting hint for
    // each insertion.
    result.storage_.emplace_hint(result.storage_.end(), key, value.Clone());
  }
  return result;
}

// Returns the iterator after the removed entry, so a loop can erase while it walks.
Value::Dict::iterator Value::Dict::erase(const_iterator pos) {
  return iterator(storage_.erase(pos.it_));
}

bool Value::Dict::contains(std::string_view key) const {
  return storage_.find(key) != storage_.end();
}

// The pointer leads into storage_, so it must not be used after the entry is removed.
Value* Value::Dict::Find(std::string_view key) {
  auto it = storage_.find(key);
  return it == storage_.end() ? nullptr : &it->second;
}

const Value* Value::Dict::Find(std::string_view key) const {
  auto it = storage_.find(key);
  return it == storage_.end() ? nullptr : &it->second;
}

// A missing key and a value of another type both give nullopt; use contains or Find to tell them
// apart.
std::optional<bool> Value::Dict::FindBool(std::string_view key) const {
  const Value* value = Find(key);
  return value ? value->GetIfBool() : std::nullopt;
}

std::optional<int> Value::Dict::FindInt(std::string_view key) const {
  const Value* value = Find(key);
  return value ? value->GetIfInt() : std::nullopt;
}

// Also finds integers, since GetIfDouble widens them: a stored 3 gives 3.0.
std::optional<double> Value::Dict::FindDouble(std::string_view key) const {
  const Value* value = Find(key);
  return value ? value->GetIfDouble() : std::nullopt;
}

const std::string* Value::Dict::FindString(std::string_view key) const {
  const Value* value = Find(key);
  return value ? value->GetIfString() : nullptr;
}

std::string* Value::Dict::FindString(std::string_view key) {
  Value* value = Find(key);
  return value ? value->GetIfString() : nullptr;
}

const Value::BlobStorage* Value::Dict::FindBlob(std::string_view key) const {
  const Value* value = Find(key);
  return value ? value->GetIfBlob() : nullptr;
}

const Value::Dict* Value::Dict::FindDict(std::string_view key) const {
  const Value* value = Find(key);
  return value ? value->GetIfDict() : nullptr;
}

Value::Dict* Value::Dict::FindDict(std::string_view key) {
  Value* value = Find(key);
  return value ? value->GetIfDict() : nullptr;
}

const Value::List* Value::Dict::FindList(std::string_view key) const {
  const Value* value = Find(key);
  return value ? value->GetIfList() : nullptr;
}

Value::List* Value::Dict::FindList(std::string_view key) {
  Value* value = Find(key);
  return value ? value->GetIfList() : nullptr;
}

// Looks the key up first, so that a std::string is built only for a new key. An existing entry is
// overwritten in place, which ends the life of its old contents: pointers obtained earlier to a
// nested dictionary, list or string in it must not be used again. Returns the stored value.
Value* Value::Dict::Set(std::string_view key, Value&& value) & {
  auto it = storage_.find(key);
  if (it != storage_.end()) {
    it->second = std::move(value);
    return &it->second;
  }
  return &storage_.emplace(std::string(key), std::move(value)).first->second;
}

Value* Value::Dict::Set(std::string_view key, bool value) & {
  return Set(key, Value(value));
}
Value* Value::Dict::Set(std::string_view key, int value) & {
  return Set(key, Value(value));
}
Value* Value::Dict::Set(std::string_view key, double value) & {
  return Set(key, Value(value));
}
Value* Value::Dict::Set(std::string_view key, std::string_view value) & {
  return Set(key, Value(value));
}
// The Value constructor converts the text to UTF-8, the one form in which strings are stored.
Value* Value::Dict::Set(std::string_view key, std::u16string_view value) & {
  return Set(key, Value(value));
}
// Needed as its own overload: a pointer converts to bool by a standard conversion, which C++
// prefers to the user-defined one to string_view, so a literal would otherwise be stored as true.
Value* Value::Dict::Set(std::string_view key, const char* value) & {
  return Set(key, Value(value));
}
Value* Value::Dict::Set(std::string_view key, const char16_t* value) & {
  return Set(key, Value(value));
}
Value* Value::Dict::Set(std::string_view key, std::string&& value) & {
  return Set(key, Value(std::move(value)));
}
Value* Value::Dict::Set(std::string_view key, BlobStorage&& value) & {
  return Set(key, Value(std::move(value)));
}
Value* Value::Dict::Set(std::string_view key, Dict&& value) & {
  return Set(key, Value(std::move(value)));
}
Value* Value::Dict::Set(std::string_view key, List&& value) & {
  return Set(key, Value(std::move(value)));
}

bool Value::Dict::Remove(std::string_view key) {
  auto it = storage_.find(key);
  if (it == storage_.end()) {
    return false;
  }
  storage_.erase(it);
  return true;
}

std::optional<Value> Value::Dict::Extract(std::string_view key) {
  auto it = storage_.find(key);
  if (it == storage_.end()) {
    return std::nullopt;
  }
  // Moves the value out before the erase destroys the entry.
  Value value = std::move(it->second);
  storage_.erase(it);
  return value;
}

// Entries of the other dictionary win, except that two dictionaries under one key are merged in
// turn. Merging {"a": {"y": 2}} into {"a": {"x": 1}} gives {"a": {"x": 1, "y": 2}}, while merging
// {"a": 3} replaces the nested dictionary with 3.
void Value::Dict::Merge(Dict&& other) {
  for (auto& [key, value] : other.storage_) {
    Dict* existing = FindDict(key);
    if (existing && value.is_dict()) {
      existing->Merge(std::move(value.GetDict()));
      continue;
    }
    Set(key, std::move(value));
  }
  // What remains there are moved-from values, so the other dictionary is emptied.
  other.storage_.clear();
}

Value* Value::Dict::FindByDottedPath(std::string_view path) {
  // Shares the const walk. The cast removes only the const that as_const added, since this object
  // is not const here.
  return const_cast<Value*>(std::as_const(*this).FindByDottedPath(path));
}

// Looks up one step per round and descends into the dictionary found. For "a.b" it finds "a",
// requires a dictionary there, then finds "b" in it.
const Value* Value::Dict::FindByDottedPath(std::string_view path) const {
  const Dict* current = this;
  while (true) {
    auto [step, rest] = SplitFirstStep(path);
    const Value* value = current->Find(step);
    // Covers both ends of the walk: a missing step returns null, and the last step returns what it
    // found, of whatever type.
    if (!value || rest.data() == nullptr) {
      return value;
    }
    current = value->GetIfDict();
    // Steps remain, but the value here is no dictionary, so the path leads nowhere.
    if (!current) {
      return nullptr;
    }
    path = rest;
  }
}

std::optional<bool> Value::Dict::FindBoolByDottedPath(
    std::string_view path) const {
  const Value* value = FindByDottedPath(path);
  return value ? value->GetIfBool() : std::nullopt;
}

std::optional<int> Value::Dict::FindIntByDottedPath(
    std::string_view path) const {
  const Value* value = FindByDottedPath(path);
  return value ? value->GetIfInt() : std::nullopt;
}

// Accepts integers as well, like FindDouble.
std::optional<double> Value::Dict::FindDoubleByDottedPath(
    std::string_view path) const {
  const Value* value = FindByDottedPath(path);
  return value ? value->GetIfDouble() : std::nullopt;
}

const std::string* Value::Dict::FindStringByDottedPath(
    std::string_view path) const {
  const Value* value = FindByDottedPath(path);
  return value ? value->GetIfString() : nullptr;
}

const Value::Dict* Value::Dict::FindDictByDottedPath(
    std::string_view path) const {
  const Value* value = FindByDottedPath(path);
  return value ? value->GetIfDict() : nullptr;
}

const Value::List* Value::Dict::FindListByDottedPath(
    std::string_view path) const {
  const Value* value = FindByDottedPath(path);
  return value ? value->GetIfList() : nullptr;
}

// Walks like FindByDottedPath but creates what is missing: on an empty dictionary, "a.b.c" makes
// "a" and "a.b" and then sets "c". Returns the stored value.
Value* Value::Dict::SetByDottedPath(std::string_view path, Value&& value) {
  Dict* current = this;
  while (true) {
    auto [step, rest] = SplitFirstStep(path);
    if (step.empty()) {
      // An empty step is refused, and the caller's value has not been moved from at this point.
      return nullptr;
    }
    if (rest.data() == nullptr) {
      return current->Set(step, std::move(value));
    }
    Value* next = current->Find(step);
    // A value of another type in the middle of the path is replaced by an empty dictionary, and
    // its old content is lost.
    if (!next || !next->is_dict()) {
      next = current->Set(step, Dict());
    }
    current = &next->GetDict();
    path = rest;
  }
}

// Splits at the last dot: the part before it names the parent dictionary, the part after it the
// key to remove. The parent stays in place even when this leaves it empty.
bool Value::Dict::RemoveByDottedPath(std::string_view path) {
  size_t last_dot = path.rfind(kPathSeparator);
  if (last_dot == std::string_view::npos) {
    return Remove(path);
  }
  Value* parent = FindByDottedPath(path.substr(0, last_dot));
  // False when the parent is missing or of another type, as well as when the key is absent.
  return parent && parent->is_dict() &&
         parent->GetDict().Remove(path.substr(last_dot + 1));
}

std::string Value::Dict::DebugString() const {
  return internal::ValueToDebugString(*this);
}

bool operator==(const Value::Dict& a, const Value::Dict& b) {
  return a.storage_ == b.storage_;
}

// Value::List

Value::List::List() = default;
Value::List::List(List&& other) noexcept = default;
Value::List& Value::List::operator=(List&& other) noexcept = default;
Value::List::~List() = default;

Value::List Value::List::Clone() const {
  List result;
  // The final size is known, so one allocation is enough for the elements.
  result.storage_.reserve(storage_.size());
  for (const Value& value : storage_) {
    result.storage_.push_back(value.Clone());
  }
  return result;
}

Value& Value::List::operator[](size_t index) {
  // An index out of range stops the process rather than reading past the end.
  CHECK_LT(index, storage_.size());
  return storage_[index];
}

const Value& Value::List::operator[](size_t index) const {
  CHECK_LT(index, storage_.size());
  return storage_[index];
}

Value& Value::List::front() {
  CHECK(!storage_.empty());
  return storage_.front();
}

const Value& Value::List::front() const {
  CHECK(!storage_.empty());
  return storage_.front();
}

Value& Value::List::back() {
  CHECK(!storage_.empty());
  return storage_.back();
}

const Value& Value::List::back() const {
  CHECK(!storage_.empty());
  return storage_.back();
}

// The overloads below construct the Value in place from their argument. As with Dict::Set, the
// character-pointer forms keep literals from turning into booleans.
void Value::List::Append(Value&& value) & {
  storage_.push_back(std::move(value));
}
void Value::List::Append(bool value) & {
  storage_.emplace_back(value);
}
void Value::List::Append(int value) & {
  storage_.emplace_back(value);
}
void Value::List::Append(double value) & {
  storage_.emplace_back(value);
}
void Value::List::Append(std::string_view value) & {
  storage_.emplace_back(value);
}
void Value::List::Append(std::u16string_view value) & {
  storage_.emplace_back(value);
}
void Value::List::Append(const char* value) & {
  storage_.emplace_back(value);
}
void Value::List::Append(const char16_t* value) & {
  storage_.emplace_back(value);
}
void Value::List::Append(std::string&& value) & {
  storage_.emplace_back(std::move(value));
}
void Value::List::Append(BlobStorage&& value) & {
  storage_.emplace_back(std::move(value));
}
void Value::List::Append(Dict&& value) & {
  storage_.emplace_back(std::move(value));
}
void Value::List::Append(List&& value) & {
  storage_.emplace_back(std::move(value));
}

// Returns the position of the new element. Continue from that iterator, since an insertion may
// move the elements and leave older ones invalid.
Value::List::iterator Value::List::Insert(const_iterator pos, Value&& value) {
  return storage_.insert(pos, std::move(value));
}

// Returns the element after the removed one, or the end, so a loop must not advance again after an
// erase.
Value::List::iterator Value::List::erase(const_iterator pos) {
  return storage_.erase(pos);
}

Value::List::iterator Value::List::erase(const_iterator first,
                                         const_iterator last) {
  return storage_.erase(first, last);
}

// Removes every equal element and returns how many there were. Equality includes the type, so the
// integer 1 does not remove a 1.0.
size_t Value::List::EraseValue(const Value& value) {
  return std::erase(storage_, value);
}

// A linear search with the same type-sensitive equality as EraseValue.
bool Value::List::contains(const Value& value) const {
  return std::find(storage_.begin(), storage_.end(), value) != storage_.end();
}

std::string Value::List::DebugString() const {
  return internal::ValueToDebugString(*this);
}

bool operator==(const Value::List& a, const Value::List& b) {
  return a.storage_ == b.storage_;
}

// Value

Value::Value() = default;

// Makes the zero, false or empty value of the given type. NONE needs no work, since a default-made
// variant already holds the null alternative.
Value::Value(Type type) {
  switch (type) {
    case Type::NONE:
      return;
    case Type::BOOLEAN:
      data_.emplace<bool>(false);
      return;
    case Type::INTEGER:
      data_.emplace<int>(0);
      return;
    case Type::DOUBLE:
      data_.emplace<double>(0.0);
      return;
    case Type::STRING:
      data_.emplace<std::string>();
      return;
    case Type::BINARY:
      data_.emplace<BlobStorage>();
      return;
    case Type::DICT:
      data_.emplace<Dict>();
      return;
    case Type::LIST:
      data_.emplace<List>();
      return;
  }
  // Each enumerator above returns, so this is reached only by a number cast to Type that names
  // none of them.
  NOTREACHED();
}

Value::Value(bool value) : data_(value) {}
Value::Value(int value) : data_(value) {}
Value::Value(double value) : data_(value) {}
Value::Value(std::string_view value) : data_(std::string(value)) {}
// Strings are held as UTF-8 alone, so text given as UTF-16 reads back through GetString as UTF-8.
Value::Value(std::u16string_view value) : data_(UTF16ToUTF8(value)) {}
// Takes the place of the pointer-to-bool conversion that a literal would otherwise choose. The
// pointer must not be null and must lead to terminated text, as string_view measures its length.
Value::Value(const char* value) : Value(std::string_view(value)) {}
Value::Value(const char16_t* value) : Value(std::u16string_view(value)) {}
Value::Value(std::string&& value) noexcept : data_(std::move(value)) {}
Value::Value(const BlobStorage& value) : data_(value) {}
Value::Value(BlobStorage&& value) noexcept : data_(std::move(value)) {}
Value::Value(Dict&& value) noexcept : data_(std::move(value)) {}
Value::Value(List&& value) noexcept : data_(std::move(value)) {}
Value::Value(Value&& other) noexcept = default;
Value& Value::operator=(Value&& other) noexcept = default;
Value::~Value() = default;

// static
const char* Value::GetTypeName(Type type) {
  switch (type) {
    case Type::NONE:
      return "null";
    case Type::BOOLEAN:
      return "boolean";
    case Type::INTEGER:
      return "integer";
    case Type::DOUBLE:
      return "double";
    case Type::STRING:
      return "string";
    case Type::BINARY:
      return "binary";
    case Type::DICT:
      return "dictionary";
    case Type::LIST:
      return "list";
  }
  // CHECK messages and the stream operator call this, so an unlisted number gets a name instead of
  // stopping the process.
  return "unknown";
}

// Visits the alternative held and copies it. Dict and List go through their own Clone, which calls
// this one for each element, so the result shares nothing with the source.
Value Value::Clone() const {
  return std::visit(
      [](const auto& data) -> Value {
        using T = std::decay_t<decltype(data)>;
        if constexpr (std::is_same_v<T, std::monostate>) {
          return Value();
        } else if constexpr (std::is_same_v<T, Dict> ||
                             std::is_same_v<T, List>) {
          return Value(data.Clone());
        } else {
          // The copy has exactly the type T, so it selects the constructor for that type and the
          // clone keeps the type of the source.
          return Value(T(data));
        }
      },
      data_);
}

// Does no conversion: an integer 1 gives nullopt, not true.
std::optional<bool> Value::GetIfBool() const {
  return is_bool() ? std::optional<bool>(std::get<bool>(data_)) : std::nullopt;
}

std::optional<int> Value::GetIfInt() const {
  return is_int() ? std::optional<int>(std::get<int>(data_)) : std::nullopt;
}

std::optional<double> Value::GetIfDouble() const {
  // Integers widen to double without loss, so callers that want a number need not care whether it
  // was stored as 3 or 3.0. There is no way back: GetIfInt refuses a double.
  if (is_int()) {
    return std::get<int>(data_);
  }
  return is_double() ? std::optional<double>(std::get<double>(data_))
                     : std::nullopt;
}

// The pointer forms return null for another type. What they return lies inside this value and must
// not be used after the value is assigned to or destroyed.
const std::string* Value::GetIfString() const {
  return std::get_if<std::string>(&data_);
}
std::string* Value::GetIfString() {
  return std::get_if<std::string>(&data_);
}
const Value::BlobStorage* Value::GetIfBlob() const {
  return std::get_if<BlobStorage>(&data_);
}
const Value::Dict* Value::GetIfDict() const {
  return std::get_if<Dict>(&data_);
}
Value::Dict* Value::GetIfDict() {
  return std::get_if<Dict>(&data_);
}
const Value::List* Value::GetIfList() const {
  return std::get_if<List>(&data_);
}
Value::List* Value::GetIfList() {
  return std::get_if<List>(&data_);
}

// For callers that already know the type: a mismatch stops the process and prints the actual type
// name. GetIfBool is the form for input of unknown type.
bool Value::GetBool() const {
  CHECK(is_bool()) << GetTypeName(type());
  return std::get<bool>(data_);
}

int Value::GetInt() const {
  CHECK(is_int()) << GetTypeName(type());
  return std::get<int>(data_);
}

double Value::GetDouble() const {
  // Goes through GetIfDouble so that integers are accepted here too.
  std::optional<double> value = GetIfDouble();
  CHECK(value) << GetTypeName(type());
  return *value;
}

const std::string& Value::GetString() const {
  CHECK(is_string()) << GetTypeName(type());
  return std::get<std::string>(data_);
}

std::string& Value::GetString() {
  CHECK(is_string()) << GetTypeName(type());
  return std::get<std::string>(data_);
}

const Value::BlobStorage& Value::GetBlob() const {
  CHECK(is_blob()) << GetTypeName(type());
  return std::get<BlobStorage>(data_);
}

const Value::Dict& Value::GetDict() const {
  CHECK(is_dict()) << GetTypeName(type());
  return std::get<Dict>(data_);
}

Value::Dict& Value::GetDict() {
  CHECK(is_dict()) << GetTypeName(type());
  return std::get<Dict>(data_);
}

const Value::List& Value::GetList() const {
  CHECK(is_list()) << GetTypeName(type());
  return std::get<List>(data_);
}

Value::List& Value::GetList() {
  CHECK(is_list()) << GetTypeName(type());
  return std::get<List>(data_);
}

// Callable only on an expiring value, as in std::move(value).TakeString(). The text is moved out
// without a copy, and the value still has the string type afterwards but with unspecified content.
// Another type stops the process in GetString.
std::string Value::TakeString() && {
  return std::move(GetString());
}

Value::Dict Value::TakeDict() && {
  return std::move(GetDict());
}

Value::List Value::TakeList() && {
  return std::move(GetList());
}

std::string Value::DebugString() const {
  return internal::ValueToDebugString(*this);
}

// The variant compares the alternatives first and the contents second, so the integer 1 and the
// double 1.0 are unequal, and so are null and false.
bool operator==(const Value& a, const Value& b) {
  return a.data_ == b.data_;
}

bool operator==(const Value& a, bool b) {
  // A value of another type gives nullopt, which equals neither true nor false.
  return a.GetIfBool() == b;
}

bool operator==(const Value& a, int b) {
  return a.is_int() && a.GetInt() == b;
}

bool operator==(const Value& a, double b) {
  // Tests is_double instead of calling GetDouble, which would let an integer 1 equal 1.0 and so
  // disagree with the comparison of two Values.
  return a.is_double() && std::get<double>(a.data_) == b;
}

bool operator==(const Value& a, std::string_view b) {
  const std::string* string = a.GetIfString();
  return string && *string == b;
}

// Without this overload a literal would convert to bool and be compared as a boolean.
bool operator==(const Value& a, const char* b) {
  return a == std::string_view(b);
}

std::ostream& operator<<(std::ostream& out, const Value& value) {
  return out << value.DebugString();
}

std::ostream& operator<<(std::ostream& out, const Value::Dict& dict) {
  return out << dict.DebugString();
}

std::ostream& operator<<(std::ostream& out, const Value::List& list) {
  return out << list.DebugString();
}

std::ostream& operator<<(std::ostream& out, Value::Type type) {
  return out << Value::GetTypeName(type);
}

}  // namespace base
