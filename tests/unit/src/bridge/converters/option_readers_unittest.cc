/*
 * Checks how native code reads script options, first by key from a dictionary and then as an
 * optional trailing argument of a bound function. The first test runs four readers over the same
 * keys and compares return value, output and pending exception. The second calls a native function
 * from script, which records what it received in a global for the test to inspect. In both, an
 * unusable value shows up as a result the caller can test, not as a new exception.
 */
#include "src/bridge/converters/option_readers.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/gin/arguments.h"
#include "src/bridge/module_binding.h"
#include "tests/support/node/node_test_environment.h"

namespace vireo {
namespace {

// Entries must stay sorted by name, and the size argument must match their number. The numbers are
// independent of the position: `error` comes first but stands for 3, so a reader that returned an
// index would be noticed.
constexpr NameTable<5> kKinds = {{
    {"error", 3},
    {"info", 1},
    {"none", 0},
    {"user", 4},
    {"warning", 2},
}};
// Stops the build when an entry is added out of order, before any lookup depends on it.
static_assert(IsNameTableSorted(kKinds));

// What one read gave: "false", or "true:<value>".
std::string Outcome(bool read, const std::string& value) {
  // The value is ignored after a failed read, so callers can pass whatever their variable holds.
  return read ? "true:" + value : "false";
}

// Every reader of one options object, reported as text per case.
TEST(OptionReadersTest, ReadersOverOneOptionsObject) {
  test::NodeTestEnvironment env;
  v8::Isolate* isolate = env.isolate();
  // Property descriptors allow a throwing getter and an explicit undefined next to plain values.
  // Properties made this way are not enumerable and `inherited` sits on the prototype, so the
  // readers are shown to use an ordinary property lookup, not a walk over own keys.
  ScriptDictionary options(
      isolate, env.RunScript("Object.create({ inherited: 'info' }, {"
                             "  undef: { value: undefined },"
                             "  text: { value: 'x' }, empty: { value: '' },"
                             "  one: { value: 1 }, zero: { value: 0 },"
                             "  upper: { value: 'Info' },"
                             "  prefix: { value: 'inf' },"
                             "  spaced: { value: 'info ' },"
                             "  number: { value: 4 },"
                             "  thrower: { get() { throw new Error('no'); } },"
                             "})")
                   .As<v8::Object>());

  struct Case {
    const char* key;
    const char* value;  // As JSON, "?" for a value that has none.
    const char* boolean;
    const char* string16;
    const char* kind;
  };
  // The columns follow the order of the fields in Case. The boolean reader goes by truthiness and
  // accepts whatever is present, so `empty` gives `true:0`, while the string and name readers
  // refuse a value of another type: `one` gives false for both.
  const Case cases[] = {
      // An explicit undefined is present: any value, false by truthiness.
      {"undef", "true:undefined", "true:0", "false", "false"},
      {"absent", "false", "false", "false", "false"},
      {"text", "true:x", "true:1", "true:x", "false"},
      {"empty", "true:", "true:0", "true:", "false"},
      {"one", "true:1", "true:1", "false", "false"},
      {"zero", "true:0", "true:0", "false", "false"},
      {"inherited", "true:info", "true:1", "true:info", "true:1"},
      // The name table matches exactly: no case folding, no prefixes, no
      // trimming, no numbers.
      {"upper", "true:Info", "true:1", "true:Info", "false"},
      {"prefix", "true:inf", "true:1", "true:inf", "false"},
      {"spaced", "true:info ", "true:1", "true:info ", "false"},
      {"number", "true:4", "true:1", "false", "false"},
      {"thrower", "false", "false", "false", "false"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    // A new TryCatch per row keeps the exception of `thrower` from reaching the next row.
    v8::TryCatch try_catch(isolate);
    v8::Local<v8::Value> value;
    const bool has_value = DictionaryGetValue(options, c.key, &value);
    // The text is made only after a successful read, because `value` may still be an empty handle
    // otherwise.
    EXPECT_EQ(c.value,
              Outcome(has_value, has_value ? std::string(*v8::String::Utf8Value(
                                                 isolate, value))
                                           : ""));
    bool flag = false;
    const bool has_flag = DictionaryGetBool(options, c.key, &flag);
    EXPECT_EQ(c.boolean, Outcome(has_flag, flag ? "1" : "0"));
    std::u16string text = u"kept";
    const bool has_text = DictionaryGetString16(options, c.key, &text);
    EXPECT_EQ(c.string16,
              Outcome(has_text, std::string(text.begin(), text.end())));
    if (!has_text) {
      EXPECT_EQ(u"kept", text) << "a failed read leaves the value";
    }
    // No entry of kKinds uses -1, so finding it afterwards proves that a failed lookup did not
    // write.
    int32_t kind = -1;
    const bool has_kind = DictionaryGetEnum(options, c.key, kKinds, &kind);
    EXPECT_EQ(c.kind, Outcome(has_kind, std::to_string(kind)));
    if (!has_kind) {
      EXPECT_EQ(-1, kind);
    }
    // Only a throwing getter leaves an exception, its own.
    EXPECT_EQ(std::string(c.key) == "thrower", try_catch.HasCaught());
  }
}

// Record of the latest TakeOptions call. The bound function is a plain one with no test object to
// write to, so the result goes through the global below.
struct OptionalCall {
  int calls = 0;
  bool had_options = false;
  bool out_of_arguments = false;
  std::string tag;
};
OptionalCall g_call;

// `args` is supplied by the binding and uses up no script argument, so `first` is the script's
// first argument and `options` its second.
int32_t TakeOptions(gin::Arguments* args,
                    int32_t first,
                    std::optional<ScriptDictionary> options) {
  ++g_call.calls;
  g_call.had_options = options.has_value();
  // Separates an argument that was left out from one that is no object: `takeOptions(1)` sets the
  // flag, `takeOptions(1, undefined)` does not, though both arrive without options.
  g_call.out_of_arguments = args->insufficient_arguments();
  g_call.tag.clear();
  // An object without `tag` leaves the string empty, as in the `[]` case.
  if (options) {
    options->Get("tag", &g_call.tag);
  }
  return first;
}

TEST(OptionReadersTest, OptionalTrailingArgumentNeverFailsTheCall) {
  test::NodeTestEnvironment env;
  ASSERT_TRUE(SetExportMethod(env.isolate(), env.context()->Global(),
                              "takeOptions", &TakeOptions));
  struct Case {
    const char* call;
    bool had_options;
    bool out_of_arguments;
    const char* tag;
  };
  // An array is an object and so counts as options. Numbers, strings, null and undefined arrive as
  // no options, and the call still goes through.
  const Case cases[] = {
      {"takeOptions(1, { tag: 'a' })", true, false, "a"},
      {"takeOptions(1, [])", true, false, ""},
      {"takeOptions(1, 5)", false, false, ""},
      {"takeOptions(1, 'text')", false, false, ""},
      {"takeOptions(1, null)", false, false, ""},
      {"takeOptions(1, undefined)", false, false, ""},
      {"takeOptions(1)", false, true, ""},
      // Arguments after the options are left alone.
      {"takeOptions(1, { tag: 'b' }, 7)", true, false, "b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call);
    // Clears the record so that the count of 1 below belongs to this row alone.
    g_call = {};
    // The returned `1` is the first argument handed back, which shows that the call reached the
    // function and did not throw.
    EXPECT_EQ("1", env.RunScriptToString(c.call));
    EXPECT_EQ(1, g_call.calls);
    EXPECT_EQ(c.had_options, g_call.had_options);
    EXPECT_EQ(c.out_of_arguments, g_call.out_of_arguments);
    EXPECT_EQ(c.tag, g_call.tag);
  }
}

}  // namespace
}  // namespace vireo
