/*
 * Runs the bridge's Node helpers against a live isolate and checks what they leave behind. Each
 * test builds an IsolateHostForTesting, which supplies the isolate, the context and the loop, then
 * calls a helper and reads its effect back from a script result, an engine call or the lines a
 * LogCapture collected. Tests that need `process` or a Node buffer start the Node environment
 * first; the warning and failure tests rely on it being absent. A LogCapture is opened after the
 * setup whose output does not matter, so that counts of log lines cover just the step under test.
 */
#include "src/bridge/node_helpers.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <node_buffer.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/base/functional/bind.h"
#include "platform/base/json/json_reader.h"
#include "platform/base/run_loop.h"
#include "platform/base/test/task_environment.h"
#include "platform/base/threading/platform_thread.h"
#include "platform/base/values.h"
#include "platform/gin/converter.h"
#include "platform/gin/embedded_code_cache.h"
#include "src/bridge/bundle_code_cache.h"
#include "src/bridge/node_helpers_names.h"
#include "src/bridge/script_bundles.h"
#include "tests/unit/src/bridge/isolate_host_test_util.h"

namespace vireo {
namespace {

using test::IsolateHostForTesting;
using test::LogCapture;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using ::testing::SizeIs;

constexpr std::string_view kTestBundleId = "vireo-test/bundle";

// Makes the parameter names that go beside the argument values of RunBootstrapFunction. The two
// lists pair up by position: {"a", "b"} with {6, 7} makes a 6 and b 7. The strings are local
// handles, so the caller must have a HandleScope open and use the result inside it.
std::vector<v8::Local<v8::String>> Names(
    v8::Isolate* isolate,
    std::initializer_list<std::string_view> names) {
  std::vector<v8::Local<v8::String>> strings;
  for (std::string_view name : names) {
    strings.push_back(gin::StringToV8(isolate, name));
  }
  return strings;
}

TEST(RunBootstrapFunctionTest, CallsTheBundleWithItsParametersAndNullThis) {
  // Declared before the host so that it is destroyed after it, as locals go in reverse order and
  // the isolate may still use the text. Strict mode matters: sloppy code would see the global
  // object in place of a null `this`.
  ScopedScriptBundleForTesting bundle(
      kTestBundleId, "'use strict'; return [this, a * b].join('|');");
  IsolateHostForTesting host;
  LogCapture log;
  v8::Isolate* isolate = host.isolate();
  v8::HandleScope handle_scope(isolate);
  v8::Local<v8::Value> result;
  ASSERT_TRUE(RunBootstrapFunction(
                  isolate, host.host().context(), kTestBundleId,
                  Names(isolate, {"a", "b"}),
                  {v8::Integer::New(isolate, 6), v8::Integer::New(isolate, 7)})
                  .ToLocal(&result));
  // join writes null as empty text, so [null, 6 * 7] gives "|42". A global object as `this` would
  // put its own text before the bar.
  EXPECT_EQ(gin::V8ToString(isolate, result), "|42");
  EXPECT_THAT(log.Messages(logging::LOGGING_ERROR), IsEmpty());
}

TEST(RunBootstrapFunctionTest, FailureLogsOneErrorLineNamingTheBundle) {
  struct Case {
    std::string_view id;
    std::optional<std::string_view> source;  // None: no such bundle.
    std::string_view expected_text;
  };
  // The expected "': 42" ties the number to a closing quote, so a 42 elsewhere in the line does
  // not count. A symbol has no implicit conversion to a string, so that case expects a fixed text
  // instead of the thrown value. The last two rows fail before any bundle code runs.
  const Case kCases[] = {
      {"vireo-test/throws-error", "throw new TypeError('boom');",
       "TypeError: boom"},
      {"vireo-test/throws-number", "throw 42;", "': 42"},
      {"vireo-test/throws-symbol", "throw Symbol('s');",
       kBundleUnknownErrorText},
      {"vireo-test/does-not-compile", "return (;", kBundleCompileFailedText},
      {"vireo-test/missing", std::nullopt, kBundleUnknownText},
  };
  // V8 may read a bundle's text while its isolate lives.
  std::vector<std::unique_ptr<ScopedScriptBundleForTesting>> bundles;
  for (const Case& test_case : kCases) {
    if (test_case.source) {
      // Held by pointer, so growth of the vector moves the pointers and leaves the registrations
      // where they are.
      bundles.push_back(std::make_unique<ScopedScriptBundleForTesting>(
          test_case.id, *test_case.source));
    }
  }
  // One isolate serves all the cases, so an exception or other state left by one of them would
  // show in the next.
  IsolateHostForTesting host;
  for (const Case& test_case : kCases) {
    SCOPED_TRACE(test_case.id);
    LogCapture log;
    v8::Isolate* isolate = host.isolate();
    v8::HandleScope handle_scope(isolate);
    EXPECT_TRUE(RunBootstrapFunction(isolate, host.host().context(),
                                     test_case.id, {}, {})
                    .IsEmpty());
    std::vector<std::string> errors = log.Messages(logging::LOGGING_ERROR);
    // Must stop the test on failure, since the next lines read errors[0].
    ASSERT_THAT(errors, SizeIs(1));
    EXPECT_THAT(errors[0], HasSubstr(test_case.id));
    EXPECT_THAT(errors[0], HasSubstr(test_case.expected_text));
    // Nothing is left pending for the caller's script.
    EXPECT_EQ(host.Run("'still runs'"), "still runs");
  }
}

// Compiles the bundles without running them, so nothing they use has to exist: free names are
// resolved at run time and only early errors such as bad syntax fail here. The two names are
// declared as parameters, so a body that declared either again with let or const would fail too.
TEST(RunBootstrapFunctionTest, EveryRuntimeBundleCompiles) {
  IsolateHostForTesting host;
  v8::Isolate* isolate = host.isolate();
  for (const auto& [id, bundle] : GetScriptBundleMap()) {
    SCOPED_TRACE(id);
    v8::HandleScope handle_scope(isolate);
    v8::TryCatch try_catch(isolate);
    v8::Local<v8::String> parameters[] = {gin::StringToV8(isolate, "process"),
                                          gin::StringToV8(isolate, "require")};
    v8::ScriptCompiler::Source source(gin::StringToV8(
        isolate, std::string(bundle->data(), bundle->length())));
    // The streamed message is evaluated only when the expectation fails. That matters, because
    // after a successful compile the TryCatch has no message and reading one would crash.
    EXPECT_FALSE(v8::ScriptCompiler::CompileFunction(host.host().context(),
                                                     &source, 2, parameters)
                     .IsEmpty())
        << gin::V8ToString(isolate, try_catch.Message()->Get());
  }
}

// Each bundle the build cached: V8 takes the cache made at build time, for
// the bundle's text and the parameters it is cached with.
TEST(RunBootstrapFunctionTest, TheBuildsCodeCachesFitTheRuntimesV8) {
  IsolateHostForTesting host;
  v8::Isolate* isolate = host.isolate();
  const std::span<const gin::EmbeddedCodeCache> caches =
      BuiltBundleCodeCachesForTesting();
  // A pinned count: adding a bundle to the cached set or dropping one means changing it here. It
  // also keeps an empty list from passing the loop below without a single check.
  EXPECT_THAT(caches, SizeIs(8));
  for (const gin::EmbeddedCodeCache& cache : caches) {
    SCOPED_TRACE(cache.name);
    const ScriptBundle* bundle = FindScriptBundle(cache.name);
    ASSERT_TRUE(bundle);
    v8::HandleScope handle_scope(isolate);
    std::vector<v8::Local<v8::String>> names;
    // Splits the comma-separated names. For "a,bc" the first comma is at 1, so "a" is taken and
    // two characters go; then find returns npos, which is clamped to 2, "bc" is taken and the rest
    // becomes empty. Without the clamp, npos + 1 would wrap to 0, nothing would be removed and the
    // loop would not end. Empty text gives no names.
    for (std::string_view rest = cache.parameters; !rest.empty();) {
      const size_t comma = std::min(rest.find(','), rest.size());
      names.push_back(gin::StringToV8(isolate, rest.substr(0, comma)));
      rest.remove_prefix(std::min(comma + 1, rest.size()));
    }
    std::unique_ptr<v8::ScriptCompiler::CachedData> data =
        NewBundleCachedData(cache.name, cache.parameters);
    ASSERT_TRUE(data);
    // The source takes ownership of the cached data, hence the release; it must not be freed here
    // as well.
    v8::ScriptCompiler::Source source(
        gin::StringToV8(isolate, std::string(bundle->data(), bundle->length())),
        data.release());
    EXPECT_FALSE(v8::ScriptCompiler::CompileFunction(
                     host.host().context(), &source, names.size(), names.data(),
                     0, nullptr, v8::ScriptCompiler::kConsumeCodeCache)
                     .IsEmpty());
    // V8 falls back to the source text when it refuses a cache, so the compile above succeeds
    // either way. Only this flag, which the compile sets, tells whether the cache was used.
    EXPECT_FALSE(source.GetCachedData()->rejected);
    // Other parameters find no cache.
    EXPECT_FALSE(NewBundleCachedData(cache.name, "x"));
  }
}

// The DOM library's cache is made for a renderer's page engine, which
// starts before Node.js (and its flags): PageDocumentChildProcessTest checks
// it in a real renderer.

// A cache V8 refuses, or one that fails its checksum: the bundle compiles
// from source and runs as before.
TEST(RunBootstrapFunctionTest, ABadCodeCacheCompilesFromSource) {
  IsolateHostForTesting host;
  LogCapture log;
  v8::Isolate* isolate = host.isolate();
  const gin::EmbeddedCodeCache* built = gin::FindEmbeddedCodeCache(
      BuiltBundleCodeCachesForTesting(), kIsolatedWorldBundleId);
  ASSERT_TRUE(built);
  std::vector<uint8_t> version(built->bytes.begin(), built->bytes.end());
  version[4] ^= 0xff;  // V8's version hash.
  std::vector<uint8_t> flipped(built->bytes.begin(), built->bytes.end());
  // XOR with a value other than zero always changes the byte, whatever the build put there.
  flipped[flipped.size() / 2] ^= 0x5a;
  // The two rows break the cache at different depths. The first gets a checksum computed over its
  // changed bytes, so it passes that check and V8 itself refuses it. The second keeps the checksum
  // of the unchanged bytes, so the mismatch is found first and V8 is offered no cache.
  struct Case {
    const char* name;
    const std::vector<uint8_t>& bytes;
    uint64_t checksum;
    BundleCompileKind kind;
  } cases[] = {
      {"another V8's cache", version, gin::CodeCacheChecksum(version),
       BundleCompileKind::kCacheRejected},
      {"a corrupted byte", flipped, built->checksum,
       BundleCompileKind::kFromSource},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Only the bytes and checksum are replaced; the name and parameters stay, so the lookup for
    // the bundle still finds this entry.
    gin::EmbeddedCodeCache cache = *built;
    cache.bytes = c.bytes;
    cache.checksum = c.checksum;
    // Refers to the local `cache` as a list of one, so it must be declared after it and go before
    // it.
    ScopedBundleCodeCachesForTesting scoped({&cache, 1});
    // V8 would otherwise find the bundle in its own cache of what the
    // isolate compiled, and read no code cache at all.
    isolate->LowMemoryNotification();
    v8::HandleScope handle_scope(isolate);
    // A new context for each case, so that nothing the bridge did to the global in the first run
    // meets the second.
    v8::Local<v8::Context> context = v8::Context::New(isolate);
    // The guest bridge with a helper that has nothing to bridge: it
    // compiles and runs, whatever it then does with the helper.
    (void)RunBootstrapFunction(isolate, context, kIsolatedWorldBundleId,
                               Names(isolate, {"guestHelper"}),
                               {v8::Object::New(isolate)});
    EXPECT_EQ(LastBundleCompileKind(), c.kind);
  }
  // Rules out just the compile failure, since running the bridge with an empty helper may log
  // errors of its own.
  EXPECT_THAT(log.Messages(logging::LOGGING_ERROR),
              Not(Contains(HasSubstr(std::string(kBundleCompileFailedText)))));
}

TEST(CreateNodeEnvironmentCheckedTest, CreatesAnEnvironment) {
  IsolateHostForTesting host;
  LogCapture log;
  host.StartNodeEnvironment();
  EXPECT_EQ(host.Run("typeof process.versions.node"), "string");
  EXPECT_THAT(log.Messages(logging::LOGGING_ERROR), IsEmpty());
}

// The JSON report of the one error line, parsed.
base::Value::Dict ReportOf(const std::vector<std::string>& errors) {
  EXPECT_THAT(errors, SizeIs(1));
  // An expectation records a failure but does not leave the function, and ASSERT cannot be used
  // where a value is returned. So each check is repeated as an early return, which keeps
  // errors[0], the offset and the parsed value valid below.
  if (errors.size() != 1) {
    return {};
  }
  size_t start = errors[0].find(kEnvironmentNotCreatedText);
  EXPECT_NE(start, std::string::npos);
  if (start == std::string::npos) {
    return {};
  }
  // The report is whatever follows the fixed text: a text found at 10 that is 20 long makes the
  // JSON start at 30. Anything after the JSON on that line would make the parse fail.
  std::optional<base::Value> report =
      base::JSONReader::Read(std::string_view(errors[0]).substr(
          start + kEnvironmentNotCreatedText.size()));
  EXPECT_TRUE(report && report->is_dict());
  if (!report || !report->is_dict()) {
    return {};
  }
  return std::move(report->GetDict());
}

TEST(CreateNodeEnvironmentCheckedTest, FailureLogsAReadableReport) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::vector<std::string> exec_args;
    std::string_view process_type;
  };
  const Case kCases[] = {
      {"with argument lists", {"vireo", "app"}, {"--no-warnings"}, "browser"},
      {"with empty argument lists", {}, {}, ""},
  };
  for (const Case& test_case : kCases) {
    SCOPED_TRACE(test_case.name);
    // A new host for each case, because the property defined below cannot be removed from its
    // global again.
    IsolateHostForTesting host;
    v8::Isolate* isolate = host.isolate();
    v8::HandleScope handle_scope(isolate);
    node::SetIsolateUpForNode(isolate);
    node::IsolateData* isolate_data = node::CreateIsolateData(
        isolate, host.loop(), host.host().node_platform(),
        host.host().array_buffer_allocator());
    // Node's bootstrap defines `process` on the global, which this forbids.
    host.Run(
        "Object.defineProperty(globalThis, 'process', "
        "{ value: 1, configurable: false, writable: false })");
    LogCapture log;
    EXPECT_EQ(CreateNodeEnvironmentChecked(
                  isolate, isolate_data, host.host().context(), test_case.args,
                  test_case.exec_args, node::EnvironmentFlags::kDefaultFlags,
                  test_case.process_type),
              nullptr);
    base::Value::Dict report = ReportOf(log.Messages(logging::LOGGING_ERROR));
    EXPECT_TRUE(report.FindString(kReportMessageKey));
    // An empty input must leave its key out of the report, rather than write an empty list or
    // string.
    EXPECT_EQ(report.Find(kReportArgsKey) != nullptr, !test_case.args.empty());
    EXPECT_EQ(report.Find(kReportExecArgsKey) != nullptr,
              !test_case.exec_args.empty());
    EXPECT_EQ(report.Find(kReportProcessTypeKey) != nullptr,
              !test_case.process_type.empty());
    // No environment was made, so the isolate data is still the test's to free, and that has to
    // happen while the isolate lives.
    node::FreeIsolateData(isolate_data);
  }
}

TEST(ExplicitMicrotasksPolicyScopeTest, RestoresTheEarlierPolicy) {
  IsolateHostForTesting host;
  v8::Isolate* isolate = host.isolate();
  // Starts from the policy the scope does not set, so that a restore can be seen.
  isolate->SetMicrotasksPolicy(v8::MicrotasksPolicy::kAuto);
  {
    ExplicitMicrotasksPolicyScope outer(isolate);
    EXPECT_EQ(isolate->GetMicrotasksPolicy(), v8::MicrotasksPolicy::kExplicit);
    {
      ExplicitMicrotasksPolicyScope inner(isolate);
      EXPECT_EQ(isolate->GetMicrotasksPolicy(),
                v8::MicrotasksPolicy::kExplicit);
    }
    // The inner scope puts back what it found, which is kExplicit. A scope that always went back
    // to kAuto would fail here, and would end the outer scope's effect early.
    EXPECT_EQ(isolate->GetMicrotasksPolicy(), v8::MicrotasksPolicy::kExplicit);
  }
  EXPECT_EQ(isolate->GetMicrotasksPolicy(), v8::MicrotasksPolicy::kAuto);
}

struct WarningCase {
  const char* name;
  bool deprecation;
  std::string_view expected_event;  // Seen by `process.on('warning')`.
  std::string_view expected_log;    // Logged without an environment.
};
// The event text is name, message and code joined by bars. A plain warning has no code, and join
// writes undefined as empty text, so its row ends in a bar.
const WarningCase kWarningCases[] = {
    {"process warning", false, "CustomWarning|careful|",
     "[CustomWarning] careful"},
    {"deprecation notice", true, "DeprecationWarning|careful|DEP0999",
     "Deprecation warning: careful (code: DEP0999)"},
};

// The last string differs in meaning: a code for a deprecation, whose name is then fixed, and the
// warning's name otherwise.
void Emit(v8::Isolate* isolate, const WarningCase& test_case) {
  if (test_case.deprecation) {
    EmitDeprecationNotice(isolate, "careful", "DEP0999");
  } else {
    EmitProcessWarning(isolate, "careful", "CustomWarning");
  }
}

TEST(EmitProcessWarningTest, ReachesTheProcessObject) {
  for (const WarningCase& test_case : kWarningCases) {
    SCOPED_TRACE(test_case.name);
    IsolateHostForTesting host;
    host.StartNodeEnvironment();
    host.Run(
        "globalThis.seen = '';"
        "process.on('warning', w => {"
        "  seen = [w.name, w.message, w.code].join('|'); });");
    LogCapture log;
    Emit(host.isolate(), test_case);
    // The warning event comes on the next tick.
    {
      v8::HandleScope handle_scope(host.isolate());
      // Closing the outermost callback scope runs Node's tick and microtask queues, so the block
      // must end before `seen` is read. The zero ids say that no async resource is behind the
      // call.
      node::CallbackScope drain(host.isolate(), v8::Object::New(host.isolate()),
                                {0, 0});
    }
    EXPECT_EQ(host.Run("seen"), test_case.expected_event);
    EXPECT_THAT(log.Messages(logging::LOGGING_WARNING), IsEmpty());
  }
}

TEST(EmitProcessWarningTest, WithoutEnvironmentBecomesALogLine) {
  IsolateHostForTesting host;
  for (const WarningCase& test_case : kWarningCases) {
    SCOPED_TRACE(test_case.name);
    LogCapture log;
    Emit(host.isolate(), test_case);
    std::vector<std::string> warnings = log.Messages(logging::LOGGING_WARNING);
    ASSERT_THAT(warnings, SizeIs(1));
    EXPECT_THAT(warnings[0], HasSubstr(test_case.expected_log));
  }
}

TEST(NodeBufferTest, CopiesBytesIntoANewBuffer) {
  IsolateHostForTesting host;
  host.StartNodeEnvironment();
  v8::Isolate* isolate = host.isolate();
  v8::HandleScope handle_scope(isolate);
  std::vector<uint8_t> bytes = {0, 1, 254, 255};
  v8::Local<v8::Object> buffer;
  ASSERT_TRUE(CopyToNodeBuffer(isolate, bytes).ToLocal(&buffer));
  // Changes the source after the copy; a buffer that shared its memory would now begin with 9.
  bytes[0] = 9;
  ASSERT_TRUE(node::Buffer::HasInstance(buffer));
  std::span<uint8_t> view = GetNodeBufferBytes(buffer);
  EXPECT_THAT(std::vector<uint8_t>(view.begin(), view.end()),
              ElementsAre(0, 1, 254, 255));
}

}  // namespace
}  // namespace vireo
