/*
 * Checks, with tables of cases, what Node.js is given at start for each kind of process: the
 * command-line options passed on, the NODE_OPTIONS text after splitting and filtering, and the
 * initialisation and environment flags. The functions under test turn plain values into plain
 * values, so no isolate or environment is started. Filtered text is also split again, which ties
 * the filter to the splitter. The flag tables hold exact values, so a change of policy or of a bit
 * shows up as a failed row.
 */
#include "src/bridge/node_arguments.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vireo {
namespace {

using Args = std::vector<std::string>;

TEST(NodeArgumentsTest, PassesOnlyAllowedOptionsAfterProductName) {
  struct Case {
    const char* name;
    NodeRuntimeKind kind;
    InspectorArguments inspector;
    Args args;
    Args expected;
  };
  // The result starts with the product name whatever the first argument was: /opt/app/vireo
  // becomes vireo, and an empty list still yields it. Names are compared whole, up to any equals
  // sign, so --inspect=9229 passes where --inspector does not. Nothing after the end-of-options
  // mark is passed on, as the dropped x shows.
  const Case cases[] = {
      {"executable path and plain arguments are dropped",
       NodeRuntimeKind::kBrowser,
       InspectorArguments::kAllowed,
       {"/opt/app/vireo", "main.js", "--no-sandbox"},
       {"vireo"}},
      {"end of options passes, in order",
       NodeRuntimeKind::kBrowser,
       InspectorArguments::kRefused,
       {"/opt/app/vireo", "--max-http-header-size=9000", "--", "x"},
       {"vireo", "--max-http-header-size=9000", "--"}},
      {"inspector options pass only when allowed",
       NodeRuntimeKind::kUtility,
       InspectorArguments::kAllowed,
       {"vireo", "--inspect=9229", "--inspect-brk", "--inspector"},
       {"vireo", "--inspect=9229", "--inspect-brk"}},
      {"inspector options refused",
       NodeRuntimeKind::kUtility,
       InspectorArguments::kRefused,
       {"vireo", "--inspect=9229", "--inspect_port=1", "--use-openssl-ca"},
       {"vireo", "--use-openssl-ca"}},
      {"a value does not make a name allowed",
       NodeRuntimeKind::kBrowser,
       InspectorArguments::kAllowed,
       {"vireo", "--require=--use-openssl-ca", "--use-openssl-ca=1"},
       {"vireo", "--use-openssl-ca=1"}},
      {"renderers end with the fetch option",
       NodeRuntimeKind::kRenderer,
       InspectorArguments::kRefused,
       {"vireo", "--"},
       {"vireo", "--", "--no-experimental-fetch"}},
      {"workers end with the fetch option",
       NodeRuntimeKind::kWorker,
       InspectorArguments::kRefused,
       {},
       {"vireo", "--no-experimental-fetch"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(BuildNodeArguments(c.kind, c.args, c.inspector), c.expected);
  }
}

TEST(NodeArgumentsTest, SplitsNodeOptionsAsNodeDoes) {
  struct Case {
    const char* value;
    bool parses;
    Args expected;
  };
  // Quotes may open and close inside an option, so "--re"quire reads as --require. A backslash
  // escapes inside quotes but is an ordinary character outside them, which is why --a\b comes back
  // unchanged. An unclosed quote fails, and so does a quoted text that ends in a backslash with
  // nothing left to escape.
  const Case cases[] = {
      {"  --a   --b=1 ", true, {"--a", "--b=1"}},
      {R"(--title="a b" "--re"quire)", true, {"--title=a b", "--require"}},
      {R"("--x=\"q\" \\")", true, {R"(--x="q" \)"}},
      {R"(--a\b)", true, {R"(--a\b)"}},
      {R"("--a)", false, {}},
      {R"("--a\)", false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    Args out;
    EXPECT_EQ(SplitNodeOptions(c.value, &out), c.parses);
    // After a failure the contents of out are not specified here, so callers should look at the
    // return value first.
    if (c.parses) {
      EXPECT_EQ(out, c.expected);
    }
  }
}

TEST(NodeArgumentsTest, FiltersNodeOptionsFromEnvironment) {
  struct Case {
    const char* value;
    AppPackaging packaging;
    const char* expected;
  };
  // The filter judges options after splitting, so quotes are gone by then, and an underscore
  // counts as a hyphen in --experimental_loader. An option with its value attached, such as
  // --import=x, leaves the next one alone, while a bare -r takes evil.js with it. A bare -r at the
  // end has no value to take and is simply dropped.
  const Case cases[] = {
      // Unrefused options come back each followed by one space.
      {"   --no-deprecation     --max-old-space-size=64  ",
       AppPackaging::kUnpackaged, "--no-deprecation --max-old-space-size=64 "},
      {"  --require=a.js   -r  ", AppPackaging::kUnpackaged, ""},
      // Quotes and spelling cannot hide a refused option.
      {R"("--require" evil.js --loader=x "--experimental_loader=y")",
       AppPackaging::kUnpackaged, ""},
      {"--import=x --no-deprecation", AppPackaging::kUnpackaged,
       "--no-deprecation "},
      // A refused option's separate value goes with it.
      {"-r evil.js --trace-warnings", AppPackaging::kUnpackaged,
       "--trace-warnings "},
      // Kept options are quoted again where Node would split them.
      {R"(--title="my app")", AppPackaging::kUnpackaged,
       R"("--title=my app" )"},
      // A packaged application keeps only its short list.
      {"--max-http-header-size=9000 --no-deprecation", AppPackaging::kPackaged,
       "--max-http-header-size=9000 "},
      // What Node could not split is dropped whole.
      {R"(--no-deprecation "--require=x)", AppPackaging::kUnpackaged, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    const std::string filtered = FilterNodeOptions(c.value, c.packaging);
    EXPECT_EQ(filtered, c.expected);
    // The result reads back as the options kept.
    Args reparsed;
    EXPECT_TRUE(SplitNodeOptions(filtered, &reparsed));
  }
}

TEST(NodeArgumentsTest, StartFlagsPerKind) {
  struct Case {
    NodeRuntimeKind kind;
    uint64_t options_allowed;
    uint64_t options_removed;
  };
  // Every kind leaves the signal handlers (and so the WebAssembly trap
  // handler) to the engine; Node 18 has no flag that keeps it from setting
  // up cppgc.
  const Case cases[] = {
      {NodeRuntimeKind::kBrowser, 225, 227},
      {NodeRuntimeKind::kWorker, 225, 227},
      {NodeRuntimeKind::kUtility, 224, 226},
      {NodeRuntimeKind::kRenderer, 225, 227},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.kind));
    // The two columns differ by 2 in each row, as in 225 and 227: that bit stops Node from reading
    // NODE_OPTIONS. Utility lies one below the other kinds because it lacks the lowest bit.
    EXPECT_EQ(ProcessInitializationFlagsFor(c.kind, NodeOptionsEnv::kAllowed),
              c.options_allowed);
    EXPECT_EQ(ProcessInitializationFlagsFor(c.kind, NodeOptionsEnv::kRemoved),
              c.options_removed);
  }
}

TEST(NodeArgumentsTest, EnvironmentFlagsPerKindAndInspectorFlag) {
  struct Case {
    NodeRuntimeKind kind;
    uint64_t inspector_allowed;
    uint64_t inspector_refused;
  };
  namespace flags = node::EnvironmentFlags;
  // Browser and utility keep Node's module loader; without inspector
  // arguments only process state is owned, so no debug-signal trigger.
  constexpr uint64_t kCommon =
      flags::kHideConsoleWindows | flags::kNoGlobalSearchPaths;
  // With these bits Node leaves out its ESM loader, its browser-like globals and its own inspector
  // agent, which suits an environment that shares a process with a page.
  constexpr uint64_t kPage = kCommon | flags::kNoRegisterESMLoader |
                             flags::kNoBrowserGlobals |
                             flags::kNoCreateInspector;
  // Adding gives the same result as combining bits only while kDefaultFlags shares none with the
  // rest. The page set lies 776 above the common one, the sum of its three further flags.
  static_assert(kCommon + flags::kDefaultFlags == 161);
  static_assert(kPage + flags::kDefaultFlags == 937);
  // kDefaultFlags is a bit of its own, which Node expands to owning both process state and the
  // inspector. Refusing the inspector therefore means replacing that bit with kOwnsProcessState,
  // not clearing one.
  const Case cases[] = {
      {NodeRuntimeKind::kBrowser, kCommon | flags::kDefaultFlags,
       kCommon | flags::kOwnsProcessState},
      {NodeRuntimeKind::kUtility, kCommon | flags::kDefaultFlags,
       kCommon | flags::kOwnsProcessState},
      {NodeRuntimeKind::kRenderer, kPage | flags::kDefaultFlags,
       kPage | flags::kOwnsProcessState},
      // A worker never owns the process state its page's environment owns.
      {NodeRuntimeKind::kWorker, kPage | flags::kOwnsInspector, kPage},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.kind));
    EXPECT_EQ(EnvironmentFlagsFor(c.kind, InspectorArguments::kAllowed),
              c.inspector_allowed);
    const uint64_t refused =
        EnvironmentFlagsFor(c.kind, InspectorArguments::kRefused);
    EXPECT_EQ(refused, c.inspector_refused);
    EXPECT_EQ(refused & flags::kOwnsInspector, 0u);
  }
}

}  // namespace
}  // namespace vireo
