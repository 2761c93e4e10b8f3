#include "platform/blink/renderer/structured_clone.h"

#include <gtest/gtest.h>
#include <v8.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/blink/renderer/host_objects.h"
#include "tests/support/node/node_test_environment.h"

namespace blink {
namespace {

using Bytes = std::vector<uint8_t>;

// A world with two host kinds of its own: kind 2 keeps a number `w`;
// kind 1 also takes a shared native, which only a real key's record
// names.
class StructuredCloneRecordTest : public testing::Test {
 protected:
  void SetUp() override {
    v8::Local<v8::Context> context = env_.context();
    for (auto [name, callback] :
         {std::pair{"hostObject", &NewHostObjectNative},
          std::pair{"registerHost", &RegisterHostNative}}) {
      context->Global()
          ->Set(context,
                v8::String::NewFromUtf8(isolate(), name).ToLocalChecked(),
                v8::Function::New(context, callback).ToLocalChecked())
          .Check();
    }
    env_.RunScript(R"(
      class Thing {}
      globalThis.Thing = Thing;
      const write = (thing) => [{ w: thing.w }, undefined];
      const revive = (thing, facts) => {
        if (typeof facts.w !== 'number') throw new TypeError('no w');
        thing.w = facts.w;
      };
      registerHost(2, Thing.prototype, write, revive);
      registerHost(1, Thing.prototype, write, revive);
      globalThis.thing = hostObject(2, Thing.prototype);
      thing.w = 3;
    )");
  }

  v8::Isolate* isolate() { return env_.isolate(); }

  Bytes Serialize(const char* source,
                  HostRecords records = HostRecords::kShared) {
    Bytes bytes;
    v8::TryCatch try_catch(isolate());
    EXPECT_TRUE(SerializeValue(env_.context(), env_.RunScript(source), "",
                               records, &bytes));
    return bytes;
  }

  // The DataCloneError's name, or "read" when the bytes read.
  std::string ReadOutcome(const Bytes& bytes) {
    v8::TryCatch try_catch(isolate());
    v8::Local<v8::Value> value;
    if (DeserializeValue(env_.context(), bytes.data(), bytes.size())
            .ToLocal(&value)) {
      return "read";
    }
    v8::Local<v8::Value> name;
    if (!try_catch.HasCaught() || !try_catch.Exception()->IsObject() ||
        !try_catch.Exception()
             .As<v8::Object>()
             ->Get(env_.context(),
                   v8::String::NewFromUtf8Literal(isolate(), "name"))
             .ToLocal(&name)) {
      return "no exception";
    }
    return *v8::String::Utf8Value(isolate(), name);
  }

  // A value that is one host record: the engine's header, its host-object
  // tag, then kind, facts (a whole serialized value), native flag, token.
  Bytes Record(uint32_t kind,
               const Bytes& facts,
               uint32_t has_native,
               const Bytes& token = {}) {
    Bytes out(header_.begin(), header_.end());
    out.push_back('\\');
    Varint(kind, &out);
    Varint(facts.size(), &out);
    out.insert(out.end(), facts.begin(), facts.end());
    Varint(has_native, &out);
    out.insert(out.end(), token.begin(), token.end());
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
  Bytes header_;
};

TEST_F(StructuredCloneRecordTest, HostObjectsCloneAsNewObjectsOfTheirWorld) {
  const Bytes bytes = Serialize("({ a: thing, b: thing })");
  v8::Local<v8::Value> copy;
  ASSERT_TRUE(DeserializeValue(env_.context(), bytes.data(), bytes.size())
                  .ToLocal(&copy));
  env_.context()
      ->Global()
      ->Set(env_.context(), v8::String::NewFromUtf8Literal(isolate(), "copy"),
            copy)
      .Check();
  EXPECT_EQ(env_.RunScriptToString(
                "[copy.a === copy.b, copy.a !== thing, copy.a instanceof Thing,"
                " copy.a.w].join()"),
            "true,true,true,3");
  // The copy is a host object again: it clones on.
  const Bytes again = Serialize("copy.a");
  EXPECT_EQ(ReadOutcome(again), "read");
  // Where host objects may not go, they do not clone.
  Bytes refused;
  v8::TryCatch try_catch(isolate());
  EXPECT_FALSE(SerializeValue(env_.context(), env_.RunScript("[thing]"), "",
                              HostRecords::kRefused, &refused));
}

// Hostile bytes (another renderer's message, a stored value changed on
// disk) throw DataCloneError and never reach the world's objects.
TEST_F(StructuredCloneRecordTest, ForgedOrTruncatedRecordsThrowDataCloneError) {
  const Bytes undefined_bytes = Serialize("undefined");
  ASSERT_GE(undefined_bytes.size(), 3u);
  header_.assign(undefined_bytes.begin(), undefined_bytes.end() - 1);
  const Bytes facts = Serialize("({ w: 3 })");
  const Bytes good = Serialize("thing");
  // The layout the forged records below start from.
  ASSERT_EQ(good, Record(2, facts, 0));
  ASSERT_EQ(ReadOutcome(good), "read");

  Bytes wrong_facts = Serialize("({ w: 'x' })");
  Bytes garbage_facts = {0xff, 0x0f, 0x6f, 0x22, 0x7f};
  Bytes long_facts = Record(2, facts, 0);
  long_facts[header_.size() + 2] = 0x7f;  // the facts' length, past the end
  const struct {
    const char* name;
    Bytes bytes;
  } kForged[] = {
      {"unknown kind", Record(99, facts, 0)},
      {"the port tag without ports", Record(0, {0}, 0)},
      {"facts the world refuses", Record(2, wrong_facts, 0)},
      {"facts that do not read", Record(2, garbage_facts, 0)},
      {"facts longer than the record", long_facts},
      {"a native flag of 2", Record(2, facts, 2, Bytes(16, 1))},
      {"a token no key was shared under", Record(1, facts, 1, Bytes(16, 7))},
      {"a token cut short", Record(1, facts, 1, Bytes(9, 7))},
      {"a native for a kind without natives",
       Record(2, facts, 1, Bytes(16, 7))},
  };
  for (const auto& forged : kForged) {
    EXPECT_EQ(ReadOutcome(forged.bytes), "DataCloneError") << forged.name;
  }
  for (size_t size = 0; size < good.size(); ++size) {
    EXPECT_EQ(ReadOutcome(Bytes(good.begin(), good.begin() + size)),
              "DataCloneError")
        << "cut to " << size;
  }
}

}  // namespace
}  // namespace blink
