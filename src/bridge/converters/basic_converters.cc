/*
 * Converts between script values and native strings, paths, lists and enumerations, and wraps a
 * one-shot native callback as a script function. Conversions from script build on
 * gin::ConvertFromV8 and answer false for a value they cannot take; the exported list and enum
 * functions are thin instances of two shared templates. The wide-string conversions to script
 * report failure with an empty handle instead. The gin converter for base::FilePath reads through
 * ConvertToFilePath, so paths follow the same null and empty-string rules when gin converts them.
 */
#include "src/bridge/converters/basic_converters.h"

#include <v8-container.h>
#include <v8-context.h>
#include <v8-microtask-queue.h>
#include <v8-primitive.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <utility>

#include "platform/base/check.h"
#include "platform/base/functional/bind.h"
#include "src/bridge/converters/basic_converter_names.h"
#include "src/bridge/method_binding.h"

namespace vireo {
namespace {

// Indexed by status.
constexpr const char* kTerminationStatusTexts[] = {
    basic_converter_names::kTerminationCleanExit,
    basic_converter_names::kTerminationAbnormalExit,
    basic_converter_names::kTerminationKilled,
    basic_converter_names::kTerminationCrashed,
    basic_converter_names::kTerminationStillRunning,
    basic_converter_names::kTerminationKilledForMemory,
    basic_converter_names::kTerminationLaunchFailed,
    basic_converter_names::kTerminationOutOfMemory,
    basic_converter_names::kTerminationIntegrityFailure,
    basic_converter_names::kTerminationUnresponsive,
    basic_converter_names::kTerminationSandboxViolation,
};
// Ties the table's length to the enumeration, so a status added at the end without a text fails to
// compile. The order is not checked: each entry must stand at the index of its status.
static_assert(std::size(kTerminationStatusTexts) ==
              static_cast<size_t>(content::TerminationStatus::kMaxValue) + 1);

template <typename String>
bool ConvertToList(v8::Isolate* isolate,
                   v8::Local<v8::Value> value,
                   std::vector<String>* out) {
  if (!value->IsArray()) {
    return false;
  }
  v8::Local<v8::Array> array = value.As<v8::Array>();
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  std::vector<String> result;
  result.reserve(array->Length());
  // Get can run a script getter that resizes the array, so the length is read again on each pass.
  for (uint32_t i = 0; i < array->Length(); ++i) {
    v8::Local<v8::Value> element;
    String text;
    // Get gives an empty result when a getter throws; the exception is then still pending when
    // false is returned.
    if (!array->Get(context, i).ToLocal(&element) ||
        !gin::ConvertFromV8(isolate, element, &text)) {
      return false;
    }
    result.push_back(std::move(text));
  }
  // Reached only after the last element. For ["a", 1] the loop returns at index 1, and the
  // caller's list keeps its old content.
  out->swap(result);
  return true;
}

template <size_t N>
bool ConvertStringToEnum(v8::Isolate* isolate,
                         v8::Local<v8::Value> value,
                         const NameTable<N>& table,
                         int32_t* out,
                         NameNormalizer normalizer) {
  std::string key;
  if (!gin::ConvertFromV8(isolate, value, &key)) {
    return false;
  }
  // Only the key is rewritten, so the table must already hold its texts in the normalised form,
  // for example in lower case if the normaliser folds to lower case.
  if (normalizer) {
    std::move(normalizer).Run(&key);
  }
  // A binary search for the first entry not below the key, which works only on a sorted table.
  // With "bar", "baz" and "foo", the key "bat" lands on "baz" and "zoo" on the end, so the test
  // below must rule out both a near miss and the end.
  const auto* entry =
      std::lower_bound(table.begin(), table.end(), key,
                       [](const NameTableEntry& entry, std::string_view key) {
                         return entry.text < key;
                       });
  if (entry == table.end() || entry->text != key) {
    return false;
  }
  *out = entry->value;
  return true;
}

// The one-shot callback behind a function of `ConvertOnceCallbackToV8`.
struct OnceCallbackHolder {
  explicit OnceCallbackHolder(ArgumentsOnceCallback callback)
      : callback(std::move(callback)) {}

  std::atomic<bool> ran{false};
  ArgumentsOnceCallback callback;
};

void RunOnceCallbackHolder(OnceCallbackHolder* holder, gin::Arguments* args) {
  // Declared first so that it is destroyed last: if this is the outermost scope, microtasks queued
  // by the callback run after the callback has returned.
  v8::MicrotasksScope microtasks(args->isolate(),
                                 args->GetContext()->GetMicrotaskQueue(),
                                 v8::MicrotasksScope::kRunMicrotasks);
  // The exchange sets the flag and reads its old value in one step, before the callback runs. A
  // nested call made from inside the callback therefore sees true and returns, and the moved-from
  // callback is not run again.
  if (holder->ran.exchange(true)) {
    return;
  }
  std::move(holder->callback).Run(args);
}

}  // namespace

bool ConvertToDictionary(v8::Isolate* isolate,
                         v8::Local<v8::Value> value,
                         ScriptDictionary* out) {
  return gin::ConvertFromV8(isolate, value, out);
}

bool ConvertToWideString(v8::Isolate* isolate,
                         v8::Local<v8::Value> value,
                         std::u16string* out) {
  return gin::ConvertFromV8(isolate, value, out);
}

bool ConvertToFilePath(v8::Isolate* isolate,
                       v8::Local<v8::Value> value,
                       base::FilePath* out) {
  // Must come before the string conversion, which takes only strings and would refuse null.
  if (value->IsNull()) {
    return true;
  }
  std::u16string text;
  if (!ConvertToWideString(isolate, value, &text)) {
    return false;
  }
  if (text.empty()) {
    out->clear();
    return true;
  }
  *out = base::FilePath::FromUTF16Unsafe(text);
  return true;
}

bool ConvertToUrl(v8::Isolate* isolate,
                  v8::Local<v8::Value> value,
                  std::string* out) {
  return gin::ConvertFromV8(isolate, value, out);
}

bool ConvertToStringList(v8::Isolate* isolate,
                         v8::Local<v8::Value> value,
                         std::vector<std::string>* out) {
  return ConvertToList(isolate, value, out);
}

bool ConvertToWideStringList(v8::Isolate* isolate,
                             v8::Local<v8::Value> value,
                             std::vector<std::u16string>* out) {
  return ConvertToList(isolate, value, out);
}

bool ConvertStringToEnum3(v8::Isolate* isolate,
                          v8::Local<v8::Value> value,
                          const NameTable<3>& table,
                          int32_t* out,
                          NameNormalizer normalizer) {
  return ConvertStringToEnum(isolate, value, table, out, std::move(normalizer));
}

bool ConvertStringToEnum4(v8::Isolate* isolate,
                          v8::Local<v8::Value> value,
                          const NameTable<4>& table,
                          int32_t* out,
                          NameNormalizer normalizer) {
  return ConvertStringToEnum(isolate, value, table, out, std::move(normalizer));
}

v8::Local<v8::Value> ConvertWideStringToV8(v8::Isolate* isolate,
                                           std::u16string_view text) {
  v8::Local<v8::String> result;
  // Passing the length means the text needs no terminating zero and keeps any zeros inside it.
  if (!v8::String::NewFromTwoByte(
           isolate, reinterpret_cast<const uint16_t*>(text.data()),
           v8::NewStringType::kNormal, static_cast<int>(text.size()))
           .ToLocal(&result)) {
    return {};
  }
  return result;
}

v8::Local<v8::Value> ConvertWideStringListToV8(
    v8::Isolate* isolate,
    const std::vector<std::u16string>& list) {
  // Releases the handle made for each element on return; only the array is carried out to the
  // caller's scope by Escape.
  v8::EscapableHandleScope scope(isolate);
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Array> array =
      v8::Array::New(isolate, static_cast<int>(list.size()));
  for (uint32_t i = 0; i < list.size(); ++i) {
    v8::Local<v8::Value> element = ConvertWideStringToV8(isolate, list[i]);
    if (element.IsEmpty()) {
      return {};
    }
    // Defines the element directly on the array, so a setter that script placed on Array.prototype
    // is not run. Defining an index on a fresh array is expected to succeed, hence the check
    // instead of an error path.
    CHECK(array->CreateDataProperty(context, i, element).FromMaybe(false));
  }
  return scope.Escape(array);
}

v8::Local<v8::String> ConvertTerminationStatusToV8(
    v8::Isolate* isolate,
    content::TerminationStatus status) {
  // The unsigned cast lets one comparison reject both ends: a status of -1 becomes 4294967295, far
  // past the last index.
  const auto index = static_cast<uint32_t>(status);
  CHECK(index < std::size(kTerminationStatusTexts))
      << "termination status " << static_cast<int32_t>(status);
  return gin::StringToV8(isolate, kTerminationStatusTexts[index]);
}

v8::Local<v8::Function> ConvertOnceCallbackToV8(
    v8::Isolate* isolate,
    ArgumentsOnceCallback callback) {
  // Ownership passes to the bound repeating callback below, so a one-shot callback that is never
  // called is freed together with it.
  auto holder = std::make_unique<OnceCallbackHolder>(std::move(callback));
  return CreateFunctionFromNativeCallback(
      isolate,
      base::BindRepeating(&RunOnceCallbackHolder,
                          base::Owned(std::move(holder))),
      NativeFunctionUse::kOnce);
}

}  // namespace vireo

namespace gin {

v8::Local<v8::Value> Converter<base::FilePath>::ToV8(
    v8::Isolate* isolate,
    const base::FilePath& val) {
  return StringToV8(isolate, val.AsUTF8Unsafe());
}

bool Converter<base::FilePath>::FromV8(v8::Isolate* isolate,
                                       v8::Local<v8::Value> val,
                                       base::FilePath* out) {
  // A null value returns true with `out` unchanged, so the result alone does not tell a caller
  // whether a path was given.
  return vireo::ConvertToFilePath(isolate, val, out);
}

}  // namespace gin
