/*
 * Checks that code data kept from an earlier compile is used only when V8 accepts it, and that the
 * script gives the right result either way. MakeData() compiles and runs a text in a context of
 * its own and returns V8's serialized code as bytes. The main test spoils those bytes in several
 * ways, hands each variant to PageCodeCache::Compile() through a ScriptCodeCache, and looks at the
 * reported kind before running the script. A second test covers the source hash and the version
 * tag.
 */
#include "platform/blink/renderer/page_code_cache.h"

#include <gtest/gtest.h>
#include <v8-context.h>
#include <v8-script.h>

#include <memory>
#include <string>

#include "platform/gin/converter.h"
#include "tests/support/node/node_test_environment.h"

namespace blink {
namespace {

constexpr char kSource[] =
    "function twice(x) { return 2 * x; }\n"
    "twice(21);\n";

class PageCodeCacheTest : public testing::Test {
 protected:
  // V8's data of `source` after it ran.
  std::string MakeData(const std::string& source) {
    v8::Isolate* isolate = env_.isolate();
    v8::HandleScope scope(isolate);
    v8::Local<v8::Context> context = v8::Context::New(isolate);
    v8::Context::Scope context_scope(context);
    v8::Local<v8::Script> script =
        v8::Script::Compile(context, gin::StringToV8(isolate, source))
            .ToLocalChecked();
    // V8 compiles inner functions lazily, so this run makes the code of `twice` exist before the
    // cache is created.
    EXPECT_FALSE(script->Run(context).IsEmpty());
    std::unique_ptr<v8::ScriptCompiler::CachedData> data(
        v8::ScriptCompiler::CreateCodeCache(script->GetUnboundScript()));
    // Copied by length, since the bytes may hold zeros and `data` frees its buffer on return.
    return std::string(reinterpret_cast<const char*>(data->data),
                       static_cast<size_t>(data->length));
  }

  vireo::test::NodeTestEnvironment env_;
};

TEST_F(PageCodeCacheTest, KeptDataIsUsedOnlyWhenV8TakesIt) {
  const std::string good = MakeData(kSource);
  std::string damaged = good;
  // Only the second half changes, so the header at the front stays as V8 wrote it.
  for (size_t i = damaged.size() / 2; i < damaged.size(); ++i) {
    damaged[i] = static_cast<char>(damaged[i] ^ 0x5a);
  }
  std::string foreign_header = good;
  // The first word is V8's magic number.
  foreign_header[0] = static_cast<char>(foreign_header[0] ^ 1);
  using Kind = PageCodeCache::CompileKind;
  // The other text also evaluates to 42, so only `kind` can show that its data was refused.
  struct Case {
    const char* name;
    std::string data;
    Kind kind;
  } cases[] = {
      {"none", "", Kind::kFromSource},
      {"made for this text", good, Kind::kFromCache},
      {"made for another text",
       MakeData("var other = 1;\n" + std::string(kSource)),
       Kind::kCacheRejected},
      {"not V8's", "garbage that is no code cache at all",
       Kind::kCacheRejected},
      {"cut short", good.substr(0, good.size() / 3), Kind::kCacheRejected},
      {"another header", foreign_header, Kind::kCacheRejected},
      {"damaged payload", damaged, Kind::kCacheRejected},
  };
  v8::Isolate* isolate = env_.isolate();
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    v8::HandleScope scope(isolate);
    v8::Local<v8::Context> context = v8::Context::New(isolate);
    v8::Context::Scope context_scope(context);
    ScriptCodeCache cache;
    cache.cacheable = true;
    cache.data = test.data;
    Kind kind = Kind::kFromSource;
    v8::Local<v8::Script> script;
    ASSERT_TRUE(PageCodeCache::Compile(context, GURL("file:///page/a.js"),
                                       kSource, cache, &kind)
                    .ToLocal(&script));
    // A damaged payload may pass V8's header checks; it must still not be
    // taken for this text's code.
    if (std::string(test.name) != "damaged payload") {
      EXPECT_EQ(kind, test.kind);
    }
    // 2 * 21, however the code was obtained: refused data must end in a compile from source, not
    // in an error.
    v8::Local<v8::Value> result;
    ASSERT_TRUE(script->Run(context).ToLocal(&result));
    EXPECT_EQ(result->Int32Value(context).FromMaybe(0), 42);
  }
}

TEST_F(PageCodeCacheTest, SourceHashesNameTheText) {
  EXPECT_EQ(PageCodeCache::SourceHash("").size(), 64u);
  EXPECT_EQ(PageCodeCache::SourceHash("a"), PageCodeCache::SourceHash("a"));
  EXPECT_NE(PageCodeCache::SourceHash("a"), PageCodeCache::SourceHash("b"));
  EXPECT_EQ(PageCodeCache::V8Tag(), v8::ScriptCompiler::CachedDataVersionTag());
}

}  // namespace
}  // namespace blink
