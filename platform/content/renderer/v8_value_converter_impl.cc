/*
 * Converts between V8 values and `base::Value` trees by recursion. Going in, `FromV8` turns
 * scalars and binary data directly and hands arrays and other objects to `ListFromV8` or
 * `DictFromV8`, which call it again for each child; the shared `path` of open containers stops
 * cycles and runaway depth. Null means that a value has no conversion, and the enclosing container
 * decides what becomes of it. Going out, `ToV8` builds each child before attaching it, and an
 * empty handle from a child fails the whole result.
 */
#include <v8-array-buffer.h>
#include <v8-container.h>
#include <v8-function.h>
#include <v8-object.h>
#include <v8-primitive.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "platform/content/public/renderer/v8_value_converter.h"

namespace content {
namespace {

// Counts open containers: of arrays nested 100 deep the innermost still converts, while a 101st
// yields null and so becomes a null element of its parent.
constexpr int kMaxRecursionDepth = 100;

class V8ValueConverterImpl : public V8ValueConverter {
 public:
  std::unique_ptr<base::Value> FromV8Value(
      v8::Local<v8::Value> value,
      v8::Local<v8::Context> context) const override {
    // No handle scope is opened in this direction, so the caller needs one: the handles made
    // during the walk live in it.
    std::vector<v8::Local<v8::Object>> path;
    return FromV8(value, context, &path);
  }

  v8::Local<v8::Value> ToV8Value(
      const base::Value& value,
      v8::Local<v8::Context> context) const override {
    v8::Isolate* isolate = context->GetIsolate();
    v8::EscapableHandleScope scope(isolate);
    v8::Local<v8::Value> result = ToV8(value, context);
    // Escaping moves the result to the caller's scope; the other handles made on the way die with
    // `scope`.
    return result.IsEmpty() ? result : scope.Escape(result);
  }

 private:
  std::unique_ptr<base::Value> FromV8(
      v8::Local<v8::Value> value,
      v8::Local<v8::Context> context,
      std::vector<v8::Local<v8::Object>>* path) const {
    v8::Isolate* isolate = context->GetIsolate();
    // Functions are objects too, so this test has to precede the object branch. Inside a
    // container, `[1, undefined]` becomes `[1, null]` but `{a: undefined}` becomes `{}`.
    if (value.IsEmpty() || value->IsUndefined() || value->IsFunction() ||
        value->IsSymbol()) {
      return nullptr;
    }
    if (value->IsNull()) {
      return std::make_unique<base::Value>();
    }
    if (value->IsBoolean()) {
      return std::make_unique<base::Value>(value->BooleanValue(isolate));
    }
    // Goes by value, not by how the script wrote it: 3.0 becomes the integer 3, while 3000000000
    // and -0 fall through to the double branch.
    if (value->IsInt32()) {
      return std::make_unique<base::Value>(value.As<v8::Int32>()->Value());
    }
    if (value->IsNumber()) {
      const double number = value.As<v8::Number>()->Value();
      if (!std::isfinite(number)) {
        return nullptr;
      }
      return std::make_unique<base::Value>(number);
    }
    if (value->IsString()) {
      v8::String::Utf8Value text(isolate, value);
      // The explicit length keeps text after an embedded NUL.
      return std::make_unique<base::Value>(
          std::string_view(*text, text.length()));
    }
    // Buffers and views are objects as well; past this point they would be walked key by key as
    // dictionaries.
    if (value->IsArrayBufferView() || value->IsArrayBuffer()) {
      return BinaryFromV8(value);
    }
    if (!value->IsObject() ||
        static_cast<int>(path->size()) >= kMaxRecursionDepth) {
      return nullptr;
    }
    v8::Local<v8::Object> object = value.As<v8::Object>();
    // `path` holds just the ancestors, so an object that appears twice side by side converts
    // twice, while one that contains itself gives null at the inner occurrence.
    for (v8::Local<v8::Object> seen : *path) {
      if (seen->StrictEquals(object)) {
        return nullptr;
      }
    }
    path->push_back(object);
    std::unique_ptr<base::Value> result =
        value->IsArray() ? ListFromV8(value.As<v8::Array>(), context, path)
                         : DictFromV8(object, context, path);
    path->pop_back();
    return result;
  }

  std::unique_ptr<base::Value> BinaryFromV8(v8::Local<v8::Value> value) const {
    base::Value::BlobStorage bytes;
    if (value->IsArrayBufferView()) {
      v8::Local<v8::ArrayBufferView> view = value.As<v8::ArrayBufferView>();
      // Sized to the view, not its buffer: a 4-byte window on a 16-byte buffer copies 4 bytes.
      bytes.resize(view->ByteLength());
      if (!bytes.empty()) {
        view->CopyContents(bytes.data(), bytes.size());
      }
    } else {
      std::shared_ptr<v8::BackingStore> store =
          value.As<v8::ArrayBuffer>()->GetBackingStore();
      const auto* data = static_cast<const uint8_t*>(store->Data());
      bytes.assign(data, data + store->ByteLength());
    }
    return std::make_unique<base::Value>(std::move(bytes));
  }

  std::unique_ptr<base::Value> ListFromV8(
      v8::Local<v8::Array> array,
      v8::Local<v8::Context> context,
      std::vector<v8::Local<v8::Object>>* path) const {
    base::Value::List list;
    // The length is read anew each round, since a getter run by `Get` can change the array. A
    // getter that throws makes the whole list null.
    for (uint32_t i = 0; i < array->Length(); ++i) {
      v8::Local<v8::Value> element;
      if (!array->Get(context, i).ToLocal(&element)) {
        return nullptr;
      }
      std::unique_ptr<base::Value> converted = FromV8(element, context, path);
      list.Append(converted ? std::move(*converted) : base::Value());
    }
    return std::make_unique<base::Value>(std::move(list));
  }

  std::unique_ptr<base::Value> DictFromV8(
      v8::Local<v8::Object> object,
      v8::Local<v8::Context> context,
      std::vector<v8::Local<v8::Object>>* path) const {
    v8::Isolate* isolate = context->GetIsolate();
    v8::Local<v8::Array> keys;
    // Covers own enumerable string keys; inherited and symbol properties are left out.
    if (!object->GetOwnPropertyNames(context).ToLocal(&keys)) {
      return nullptr;
    }
    base::Value::Dict dict;
    for (uint32_t i = 0; i < keys->Length(); ++i) {
      v8::Local<v8::Value> key;
      v8::Local<v8::Value> child;
      if (!keys->Get(context, i).ToLocal(&key) ||
          !object->Get(context, key).ToLocal(&child)) {
        return nullptr;
      }
      // Array-index keys can come back as numbers; this turns 7 into "7".
      v8::String::Utf8Value key_text(isolate, key);
      std::unique_ptr<base::Value> converted = FromV8(child, context, path);
      if (converted) {
        dict.Set(std::string_view(*key_text, key_text.length()),
                 std::move(*converted));
      }
    }
    return std::make_unique<base::Value>(std::move(dict));
  }

  v8::Local<v8::Value> ToV8(const base::Value& value,
                            v8::Local<v8::Context> context) const {
    v8::Isolate* isolate = context->GetIsolate();
    switch (value.type()) {
      case base::Value::Type::NONE:
        return v8::Null(isolate);
      case base::Value::Type::BOOLEAN:
        return v8::Boolean::New(isolate, value.GetBool());
      case base::Value::Type::INTEGER:
        return v8::Integer::New(isolate, value.GetInt());
      case base::Value::Type::DOUBLE:
        return v8::Number::New(isolate, value.GetDouble());
      case base::Value::Type::STRING: {
        const std::string& text = value.GetString();
        v8::Local<v8::String> string;
        // Fails when V8 cannot make the string, for example past its maximum length.
        if (!v8::String::NewFromUtf8(isolate, text.data(),
                                     v8::NewStringType::kNormal,
                                     static_cast<int>(text.size()))
                 .ToLocal(&string)) {
          return {};
        }
        return string;
      }
      case base::Value::Type::BINARY: {
        const base::Value::BlobStorage& bytes = value.GetBlob();
        // Binary data comes out as a plain `ArrayBuffer`, even if it went in as a typed array.
        v8::Local<v8::ArrayBuffer> buffer =
            v8::ArrayBuffer::New(isolate, bytes.size());
        if (!bytes.empty()) {
          std::memcpy(buffer->GetBackingStore()->Data(), bytes.data(),
                      bytes.size());
        }
        return buffer;
      }
      case base::Value::Type::LIST: {
        const base::Value::List& list = value.GetList();
        v8::Local<v8::Array> array =
            v8::Array::New(isolate, static_cast<int>(list.size()));
        for (size_t i = 0; i < list.size(); ++i) {
          v8::Local<v8::Value> element = ToV8(list[i], context);
          if (element.IsEmpty() ||
              array
                  ->CreateDataProperty(context, static_cast<uint32_t>(i),
                                       element)
                  .IsNothing()) {
            return {};
          }
        }
        return array;
      }
      case base::Value::Type::DICT: {
        v8::Local<v8::Object> object = v8::Object::New(isolate);
        for (const auto [key, child] : value.GetDict()) {
          v8::Local<v8::String> name;
          v8::Local<v8::Value> converted = ToV8(child, context);
          // `CreateDataProperty` defines an own property directly, so a key such as `__proto__`
          // becomes ordinary data instead of running a setter.
          if (converted.IsEmpty() ||
              !v8::String::NewFromUtf8(isolate, key.data(),
                                       v8::NewStringType::kNormal,
                                       static_cast<int>(key.size()))
                   .ToLocal(&name) ||
              object->CreateDataProperty(context, name, converted)
                  .IsNothing()) {
            return {};
          }
        }
        return object;
      }
    }
    return {};
  }
};

}  // namespace

// static
std::unique_ptr<V8ValueConverter> V8ValueConverter::Create() {
  return std::make_unique<V8ValueConverterImpl>();
}

}  // namespace content
