#ifndef PLATFORM_BASE_VALUES_H_
#define PLATFORM_BASE_VALUES_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace base {

// A JSON-like tree: none, bool, int, double, UTF-8 string, binary blob,
// dictionary (ordered by key) or list. Move-only; `Clone()` copies. Not
// thread-safe.
class Value {
 public:
  using BlobStorage = std::vector<uint8_t>;

  enum class Type : unsigned char {
    NONE = 0,
    BOOLEAN,
    INTEGER,
    DOUBLE,
    STRING,
    BINARY,
    DICT,
    LIST,
  };

  class List;

  // String keys to values, iterated in key order. Iteration yields
  // `std::pair<const std::string&, Value&>`.
  class Dict {
   private:
    using Storage = std::map<std::string, Value, std::less<>>;

    template <typename MapIterator, typename ValueRef>
    class IteratorT {
     public:
      using iterator_category = std::bidirectional_iterator_tag;
      using value_type = std::pair<const std::string&, ValueRef>;
      using difference_type = std::ptrdiff_t;
      using reference = value_type;

      struct Arrow {
        value_type pair;
        const value_type* operator->() const { return &pair; }
      };

      IteratorT() = default;
      explicit IteratorT(MapIterator it) : it_(it) {}
      // Lets an iterator become a const_iterator.
      template <typename OtherMap, typename OtherRef>
      IteratorT(const IteratorT<OtherMap, OtherRef>& other) : it_(other.it_) {}

      value_type operator*() const { return {it_->first, it_->second}; }
      Arrow operator->() const { return Arrow{**this}; }
      IteratorT& operator++() {
        ++it_;
        return *this;
      }
      IteratorT operator++(int) { return IteratorT(it_++); }
      IteratorT& operator--() {
        --it_;
        return *this;
      }
      IteratorT operator--(int) { return IteratorT(it_--); }
      friend bool operator==(const IteratorT& a, const IteratorT& b) {
        return a.it_ == b.it_;
      }

     private:
      friend class Dict;
      template <typename, typename>
      friend class IteratorT;
      MapIterator it_;
    };

   public:
    using iterator = IteratorT<Storage::iterator, Value&>;
    using const_iterator = IteratorT<Storage::const_iterator, const Value&>;

    Dict();
    Dict(Dict&& other) noexcept;
    Dict& operator=(Dict&& other) noexcept;
    Dict(const Dict&) = delete;
    Dict& operator=(const Dict&) = delete;
    ~Dict();

    Dict Clone() const;

    bool empty() const { return storage_.empty(); }
    size_t size() const { return storage_.size(); }
    void clear() { storage_.clear(); }

    iterator begin() { return iterator(storage_.begin()); }
    iterator end() { return iterator(storage_.end()); }
    const_iterator begin() const { return const_iterator(storage_.begin()); }
    const_iterator end() const { return const_iterator(storage_.end()); }
    const_iterator cbegin() const { return begin(); }
    const_iterator cend() const { return end(); }
    iterator erase(const_iterator pos);

    bool contains(std::string_view key) const;

    // Null, or nullopt, when `key` is absent or holds another type.
    // `FindDouble` also accepts an int.
    Value* Find(std::string_view key);
    const Value* Find(std::string_view key) const;
    std::optional<bool> FindBool(std::string_view key) const;
    std::optional<int> FindInt(std::string_view key) const;
    std::optional<double> FindDouble(std::string_view key) const;
    const std::string* FindString(std::string_view key) const;
    std::string* FindString(std::string_view key);
    const BlobStorage* FindBlob(std::string_view key) const;
    const Dict* FindDict(std::string_view key) const;
    Dict* FindDict(std::string_view key);
    const Value::List* FindList(std::string_view key) const;
    Value::List* FindList(std::string_view key);

    // Replaces any value under `key`; returns the stored value.
    Value* Set(std::string_view key, Value&& value) &;
    Value* Set(std::string_view key, bool value) &;
    Value* Set(std::string_view key, int value) &;
    Value* Set(std::string_view key, double value) &;
    Value* Set(std::string_view key, std::string_view value) &;
    Value* Set(std::string_view key, std::u16string_view value) &;
    Value* Set(std::string_view key, const char* value) &;
    Value* Set(std::string_view key, const char16_t* value) &;
    Value* Set(std::string_view key, std::string&& value) &;
    Value* Set(std::string_view key, BlobStorage&& value) &;
    Value* Set(std::string_view key, Dict&& value) &;
    Value* Set(std::string_view key, Value::List&& value) &;
    // For building in one expression: `Value::Dict().Set("a", 1).Set(...)`.
    template <typename T>
    Dict&& Set(std::string_view key, T&& value) && {
      Set(key, std::forward<T>(value));
      return std::move(*this);
    }

    // True if `key` was there.
    bool Remove(std::string_view key);
    std::optional<Value> Extract(std::string_view key);
    // Moves `other`'s entries in; nested dicts merge, anything else replaces.
    void Merge(Dict&& other);

    // "a.b.c" walks nested dicts; null if any step is missing or not a
    // dict. Keys containing dots cannot be reached this way.
    Value* FindByDottedPath(std::string_view path);
    const Value* FindByDottedPath(std::string_view path) const;
    std::optional<bool> FindBoolByDottedPath(std::string_view path) const;
    std::optional<int> FindIntByDottedPath(std::string_view path) const;
    std::optional<double> FindDoubleByDottedPath(std::string_view path) const;
    const std::string* FindStringByDottedPath(std::string_view path) const;
    const Dict* FindDictByDottedPath(std::string_view path) const;
    const Value::List* FindListByDottedPath(std::string_view path) const;
    // Creates missing dicts on the way, replacing anything in the way that
    // is not a dict. Null for an empty path or an empty step.
    Value* SetByDottedPath(std::string_view path, Value&& value);
    bool RemoveByDottedPath(std::string_view path);

    std::string DebugString() const;

    friend bool operator==(const Dict& a, const Dict& b);
    friend bool operator!=(const Dict& a, const Dict& b) { return !(a == b); }

   private:
    Storage storage_;
  };

  // Values in order.
  class List {
   private:
    using Storage = std::vector<Value>;

   public:
    using iterator = Storage::iterator;
    using const_iterator = Storage::const_iterator;
    using value_type = Value;

    List();
    List(List&& other) noexcept;
    List& operator=(List&& other) noexcept;
    List(const List&) = delete;
    List& operator=(const List&) = delete;
    ~List();

    List Clone() const;

    bool empty() const { return storage_.empty(); }
    size_t size() const { return storage_.size(); }
    void clear() { storage_.clear(); }
    void reserve(size_t capacity) { storage_.reserve(capacity); }

    iterator begin() { return storage_.begin(); }
    iterator end() { return storage_.end(); }
    const_iterator begin() const { return storage_.begin(); }
    const_iterator end() const { return storage_.end(); }
    const_iterator cbegin() const { return storage_.cbegin(); }
    const_iterator cend() const { return storage_.cend(); }

    // CHECK the index and emptiness.
    Value& operator[](size_t index);
    const Value& operator[](size_t index) const;
    Value& front();
    const Value& front() const;
    Value& back();
    const Value& back() const;

    void Append(Value&& value) &;
    void Append(bool value) &;
    void Append(int value) &;
    void Append(double value) &;
    void Append(std::string_view value) &;
    void Append(std::u16string_view value) &;
    void Append(const char* value) &;
    void Append(const char16_t* value) &;
    void Append(std::string&& value) &;
    void Append(BlobStorage&& value) &;
    void Append(Dict&& value) &;
    void Append(List&& value) &;
    template <typename T>
    List&& Append(T&& value) && {
      Append(std::forward<T>(value));
      return std::move(*this);
    }

    iterator Insert(const_iterator pos, Value&& value);
    iterator erase(const_iterator pos);
    iterator erase(const_iterator first, const_iterator last);
    // Removes every element equal to `value`; returns how many.
    size_t EraseValue(const Value& value);
    bool contains(const Value& value) const;

    std::string DebugString() const;

    friend bool operator==(const List& a, const List& b);
    friend bool operator!=(const List& a, const List& b) { return !(a == b); }

   private:
    Storage storage_;
  };

  Value();
  explicit Value(Type type);
  explicit Value(bool value);
  explicit Value(int value);
  explicit Value(double value);
  explicit Value(std::string_view value);
  explicit Value(std::u16string_view value);
  explicit Value(const char* value);
  explicit Value(const char16_t* value);
  explicit Value(std::string&& value) noexcept;
  explicit Value(const BlobStorage& value);
  explicit Value(BlobStorage&& value) noexcept;
  explicit Value(Dict&& value) noexcept;
  explicit Value(List&& value) noexcept;
  // Would otherwise turn into a bool.
  Value(const void*) = delete;
  Value(Value&& other) noexcept;
  Value& operator=(Value&& other) noexcept;
  Value(const Value&) = delete;
  Value& operator=(const Value&) = delete;
  ~Value();

  static const char* GetTypeName(Type type);

  Value Clone() const;

  Type type() const { return static_cast<Type>(data_.index()); }
  bool is_none() const { return type() == Type::NONE; }
  bool is_bool() const { return type() == Type::BOOLEAN; }
  bool is_int() const { return type() == Type::INTEGER; }
  bool is_double() const { return type() == Type::DOUBLE; }
  bool is_string() const { return type() == Type::STRING; }
  bool is_blob() const { return type() == Type::BINARY; }
  bool is_dict() const { return type() == Type::DICT; }
  bool is_list() const { return type() == Type::LIST; }

  // Null or nullopt for another type; `GetIfDouble` also accepts an int.
  std::optional<bool> GetIfBool() const;
  std::optional<int> GetIfInt() const;
  std::optional<double> GetIfDouble() const;
  const std::string* GetIfString() const;
  std::string* GetIfString();
  const BlobStorage* GetIfBlob() const;
  const Dict* GetIfDict() const;
  Dict* GetIfDict();
  const List* GetIfList() const;
  List* GetIfList();

  // CHECK the type; `GetDouble` also accepts an int.
  bool GetBool() const;
  int GetInt() const;
  double GetDouble() const;
  const std::string& GetString() const;
  std::string& GetString();
  const BlobStorage& GetBlob() const;
  const Dict& GetDict() const;
  Dict& GetDict();
  const List& GetList() const;
  List& GetList();

  // Move the contents out; CHECK the type.
  std::string TakeString() &&;
  Dict TakeDict() &&;
  List TakeList() &&;

  // Pretty-printed JSON, with binary values and non-finite doubles shown in
  // a readable form. For logs and test failures only.
  std::string DebugString() const;

  // Same type and contents; an int never equals a double.
  friend bool operator==(const Value& a, const Value& b);
  friend bool operator!=(const Value& a, const Value& b) { return !(a == b); }
  friend bool operator==(const Value& a, bool b);
  friend bool operator==(const Value& a, int b);
  friend bool operator==(const Value& a, double b);
  friend bool operator==(const Value& a, std::string_view b);
  friend bool operator==(const Value& a, const char* b);

 private:
  // Index order matches `Type`.
  std::variant<std::monostate,
               bool,
               int,
               double,
               std::string,
               BlobStorage,
               Dict,
               List>
      data_;
};

std::ostream& operator<<(std::ostream& out, const Value& value);
std::ostream& operator<<(std::ostream& out, const Value::Dict& dict);
std::ostream& operator<<(std::ostream& out, const Value::List& list);
std::ostream& operator<<(std::ostream& out, Value::Type type);

}  // namespace base

#endif  // PLATFORM_BASE_VALUES_H_
