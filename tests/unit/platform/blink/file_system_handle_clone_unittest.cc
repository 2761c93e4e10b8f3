#include <gtest/gtest.h>
#include <v8.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/blink/renderer/file_system_access.h"
#include "platform/blink/renderer/file_system_access_script.h"
#include "platform/blink/renderer/host_objects.h"
#include "platform/blink/renderer/structured_clone.h"
#include "tests/support/node/node_test_environment.h"

namespace blink {
namespace {

using Bytes = std::vector<uint8_t>;

// The handle classes over a stand-in browser (`call` in script): its pick
// gives a file handle with the token "sealed-a"; a restore gives id 9 and
// the name the browser keeps; every call is noted in `calls`.
class FileSystemHandleCloneTest : public testing::Test {
 protected:
  void SetUp() override {
    v8::Local<v8::Context> context = env_.context();
    env_.RunScript(R"(
      globalThis.calls = [];
      globalThis.call = (operation, args, bytes, done) => {
        calls.push([operation, ...args]);
        if (operation === 0) done(0, ['7', 'file', 'notes.txt', 'sealed-a']);
        else if (operation === 18) done(0, ['9', args[1], 'as kept', 'sealed-b']);
        else done(0, ['granted']);
      };
    )");
    v8::Local<v8::Value> maker = env_.RunScript(kFileSystemAccessSource);
    ASSERT_TRUE(maker->IsFunction());
    v8::Local<v8::Value> argv[] = {
        env_.RunScript("call"),
        FileSystemAccessNatives(context, v8::Local<v8::Object>(), false)};
    ASSERT_FALSE(maker.As<v8::Function>()
                     ->Call(context, v8::Undefined(isolate()), 2, argv)
                     .IsEmpty());
    Run("showOpenFilePicker().then((list) => { globalThis.picked = list[0]; "
        "})");
    ASSERT_EQ(env_.RunScriptToString("picked.name"), "notes.txt");
  }

  v8::Isolate* isolate() { return env_.isolate(); }

  // Runs `source` and the promise jobs it queued.
  v8::Local<v8::Value> Run(const char* source) {
    v8::Local<v8::Value> value = env_.RunScript(source);
    isolate()->PerformMicrotaskCheckpoint();
    return value;
  }

  Bytes Serialize(const char* source) {
    Bytes bytes;
    v8::TryCatch try_catch(isolate());
    EXPECT_TRUE(SerializeValue(env_.context(), env_.RunScript(source), "",
                               HostRecords::kStored, &bytes));
    return bytes;
  }

  // The copy as `copy` in script, or the DataCloneError's name.
  std::string Read(const Bytes& bytes) {
    v8::TryCatch try_catch(isolate());
    v8::Local<v8::Value> value;
    if (!DeserializeValue(env_.context(), bytes.data(), bytes.size())
             .ToLocal(&value)) {
      v8::Local<v8::Value> name;
      return try_catch.Exception()->IsObject() &&
                     try_catch.Exception()
                         .As<v8::Object>()
                         ->Get(env_.context(), v8::String::NewFromUtf8Literal(
                                                   isolate(), "name"))
                         .ToLocal(&name)
                 ? *v8::String::Utf8Value(isolate(), name)
                 : "no exception";
    }
    env_.context()
        ->Global()
        ->Set(env_.context(), v8::String::NewFromUtf8Literal(isolate(), "copy"),
              value)
        .Check();
    return "read";
  }

  // A value that is one host record of `kind` with `facts` (see
  // StructuredCloneRecordTest for the layout).
  Bytes Record(uint32_t kind, const Bytes& facts) {
    const Bytes undefined_bytes = Serialize("undefined");
    Bytes out(undefined_bytes.begin(), undefined_bytes.end() - 1);
    out.push_back('\\');
    Varint(kind, &out);
    Varint(facts.size(), &out);
    out.insert(out.end(), facts.begin(), facts.end());
    Varint(0, &out);
    return out;
  }

  static void Varint(uint64_t value, Bytes* out) {
    do {
      uint8_t byte = value & 0x7f;
      value >>= 7;
      out->push_back(value ? byte | 0x80 : byte);
    } while (value);
  }

  vireo::test::NodeTestEnvironment env_;
  v8::HandleScope handle_scope_{env_.isolate()};
};

// A copy carries the browser's token and nothing of the connection: its
// first call asks the browser for a handle of its own by that token.
TEST_F(FileSystemHandleCloneTest, ACopyAsksTheBrowserByItsToken) {
  const Bytes bytes = Serialize("({ a: picked, b: picked })");
  EXPECT_EQ(Read(bytes), "read");
  Run(R"(calls.length = 0;
    copy.a.queryPermission().then((state) => { globalThis.state = state; });
    copy.a.getFile().catch(() => {});)");
  EXPECT_EQ(env_.RunScriptToString(
                "[copy.a === copy.b, copy.a !== picked, copy.a instanceof "
                "FileSystemFileHandle, copy.a.name, state].join()"),
            "true,true,true,as kept,granted");
  // One restore for the copy, then its calls by the browser's new id.
  EXPECT_EQ(env_.RunScriptToString("JSON.stringify(calls)"),
            R"([[18,"sealed-a","file"],[1,"9","read"],[3,"9"]])");
  // A copy of the copy carries the token of its own id.
  EXPECT_EQ(Read(Serialize("copy.a")), "read");
  Run("calls.length = 0; copy.queryPermission();");
  EXPECT_EQ(env_.RunScriptToString("JSON.stringify(calls[0])"),
            R"([18,"sealed-b","file"])");
}

// Records a hostile page or a changed store could present; the token
// itself is the browser's to judge.
TEST_F(FileSystemHandleCloneTest, RecordsWithoutAGoodTokenThrowDataCloneError) {
  const struct {
    const char* name;
    uint32_t kind;
    const char* facts;
  } kForged[] = {
      {"no token", 5, "({ name: 'n' })"},
      {"an empty token", 5, "({ name: 'n', token: '' })"},
      {"a token that is no text", 5, "({ name: 'n', token: 5 })"},
      {"no name", 6, "({ token: 't' })"},
      {"a token too long", 5, "({ name: 'n', token: 't'.repeat(20000) })"},
      {"no facts", 6, "null"},
  };
  for (const auto& forged : kForged) {
    EXPECT_EQ(Read(Record(forged.kind, Serialize(forged.facts))),
              "DataCloneError")
        << forged.name;
  }
  // The kind names the class; the browser checks it against the token.
  ASSERT_EQ(Read(Record(6, Serialize("({ name: 'n', token: 't' })"))), "read");
  Run("copy.queryPermission();");
  EXPECT_EQ(
      env_.RunScriptToString("[copy instanceof FileSystemDirectoryHandle, "
                             "JSON.stringify(calls.at(-2))].join()"),
      R"(true,[18,"t","directory"])");
}

}  // namespace
}  // namespace blink
