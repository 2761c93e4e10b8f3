// Feeds argument lists built from arbitrary bytes, as a renderer could send
// them, to every generated extension-function argument reader. Input: a
// byte code per value (its low three bits pick the type), with the keys,
// texts and numbers the builder takes from the following bytes.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/base/check.h"
#include "platform/base/values.h"
#include "src/extensions/api/generated_api.h"

namespace {

// Keys and texts the schemas know, so that reads get past their first
// fields.
constexpr const char* kWords[] = {"id",
                                  "url",
                                  "title",
                                  "status",
                                  "loading",
                                  "target",
                                  "tabId",
                                  "files",
                                  "func",
                                  "args",
                                  "world",
                                  "MAIN",
                                  "runAt",
                                  "js",
                                  "css",
                                  "matches",
                                  "pdf",
                                  "active",
                                  "origin",
                                  "frameIds",
                                  "defaultZoomFactor",
                                  "per-tab",
                                  "document_start"};

// Turns the input into values by reading it once from front to back, so the same bytes always
// build the same arguments. It keeps a pointer to the bytes, not a copy, so they must outlive it.
class Builder {
 public:
  Builder(const uint8_t* data, size_t size) : data_(data), size_(size) {}

  bool done() const { return at_ >= size_; }

  // Reads a code byte, then what that type needs. The bytes 5, 2, 9, 0 give a list of two values:
  // 9 has type bits 1 and bit 3 set, which is true, and 0 is null.
  base::Value Next(int depth) {
    uint8_t code = Byte();
    switch (code & 7) {
      case 0:
        return base::Value();
      case 1:
        return base::Value((code & 8) != 0);
      case 2:
        // Shifts the byte to -128..127, so that negative numbers reach the readers too.
        return base::Value(static_cast<int>(Byte()) - 128);
      case 3:
        return base::Value(static_cast<double>(Byte()) / 7.0);
      case 4:
        return base::Value(Word());
      case 5: {
        base::Value::List list;
        // The depth limit bounds the recursion: a container at depth 6 still takes its count byte
        // but comes out empty.
        for (int n = Byte() % 4; n > 0 && depth < 6; --n) {
          list.Append(Next(depth + 1));
        }
        return base::Value(std::move(list));
      }
      default: {
        base::Value::Dict dict;
        for (int n = Byte() % 5; n > 0 && depth < 6; --n) {
          // The key is read in a statement of its own, because it and the value both consume input
          // and their order must be fixed.
          std::string key = Word();
          dict.Set(key, Next(depth + 1));
        }
        return base::Value(std::move(dict));
      }
    }
  }

 private:
  // Past the end each byte reads as 0, which means null as a code and no entries as a count, so a
  // value cut short still completes.
  uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
  std::string Word() {
    uint8_t pick = Byte();
    // Most picks choose a known word, wrapping around the table: 25 gives index 2, "title".
    if (pick < 200) {
      return kWords[pick % std::size(kWords)];
    }
    size_t length = std::min<size_t>(Byte() % 8, size_ - std::min(at_, size_));
    std::string text(reinterpret_cast<const char*>(data_) + at_, length);
    at_ += length;
    return text;
  }

  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vireo::extension_api;
  Builder builder(data, size);
  base::Value::List args;
  // Empty input leaves the list empty, and the readers still get it.
  while (!builder.done() && args.size() < 4) {
    args.Append(builder.Next(0));
  }
  // The answers are ignored: refusing a list is as good as accepting it, as long as the reader
  // survives.
  for (const FunctionSchema& function : FunctionSchemas()) {
    function.check_arguments(args);
  }
  // Dictionaries also go straight to the structure readers, whatever the argument checks above
  // answered.
  for (const base::Value& arg : args) {
    if (!arg.is_dict()) {
      continue;
    }
    TabQueryFilter filter;
    TabQueryFilter::ReadFromDictionary(arg.GetDict(), &filter);
    RegisteredContentScript script;
    if (RegisteredContentScript::ReadFromDictionary(arg.GetDict(), &script)) {
      // What reads writes back as a dictionary that reads the same.
      base::Value::Dict written = script.WriteToDictionary();
      RegisteredContentScript again;
      CHECK(RegisteredContentScript::ReadFromDictionary(written, &again));
      // Compares the two written forms, not the input, which need not equal what the reader keeps.
      CHECK(again.WriteToDictionary() == written);
    }
    ScriptInjectionSpec spec;
    ScriptInjectionSpec::ReadFromDictionary(arg.GetDict(), &spec);
    CssInjectionSpec css;
    CssInjectionSpec::ReadFromDictionary(arg.GetDict(), &css);
    TabZoomSettings zoom;
    TabZoomSettings::ReadFromDictionary(arg.GetDict(), &zoom);
  }
  return 0;
}
