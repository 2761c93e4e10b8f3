/*
 * Drives the script face of a wrapped web contents from C++. The fixture builds one contents,
 * publishes its object and the module's exports as script globals, and the tests then run small
 * scripts against them and compare the text that comes back. Calls that may throw go through one
 * helper that turns either result into a string, while calls with later effects go through another
 * that drains the message loop. Some tests also reach under the script, through the wrapper, the
 * contents or its DevTools host, to check state that script can't see or to end an object while
 * script still holds it.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "platform/base/files/scoped_temp_dir.h"
#include "platform/base/json/json_writer.h"
#include "platform/base/strings/string_number_conversions.h"
#include "platform/base/strings/string_split.h"
#include "platform/base/values.h"
#include "platform/content/public/browser/content_browser_client.h"
#include "platform/content/public/browser/devtools_agent_host.h"
#include "platform/content/public/browser/devtools_agent_host_client.h"
#include "platform/content/public/browser/render_frame_host.h"
#include "platform/content/public/browser/web_contents.h"
#include "platform/content/public/common/content_client.h"
#include "platform/gin/arguments.h"
#include "platform/gin/converter.h"
#include "platform/ui/gfx/geometry/size.h"
#include "src/bridge/binding_names.h"
#include "src/bridge/emitter_prototype.h"
#include "src/contents/contents_names.h"
#include "src/contents/frame_wrapper.h"
#include "src/contents/web_contents_conversions.h"
#include "src/contents/web_contents_module.h"
#include "src/contents/web_contents_surface_names.h"
#include "src/contents/web_contents_wrapper.h"
#include "tests/support/node/node_test_environment.h"

namespace vireo {
namespace {

namespace surface = web_contents_surface_names;

// The argument error for script argument `index` of type `type`.
std::string BadArgument(int index, const char* type) {
  // The spare 32 characters are for the index and type name that replace the format's
  // placeholders. A longer result would be cut short by snprintf, not written past the end.
  char text[sizeof(gin::kArgumentConversionErrorFormat) + 32];
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
  // The format is a named constant and not a literal here, which is why the warning is switched
  // off around this one call. Indexes count from zero: a bad second argument is index 1.
  std::snprintf(text, sizeof(text), gin::kArgumentConversionErrorFormat, index,
                type);
#pragma GCC diagnostic pop
  return std::string("TypeError: ") + text;
}

// One contents wrapped as `contents`, with the module's exports as
// `module`.
class WebContentsSurfaceTest : public testing::Test {
 protected:
  // A failed ASSERT in here makes gtest skip the test body, but TearDown still runs, so TearDown
  // must cope with a half-built fixture.
  void SetUp() override {
    v8::Local<v8::Object> prototype =
        env_.RunScript("require('events').EventEmitter.prototype")
            .As<v8::Object>();
    // Stored before the contents is wrapped below, so the emitter prototype is in place by the
    // time any object is created.
    StoreEmitterPrototype(env_.isolate(), &prototype);
    // Both clients are registered by address. They are members of the fixture, and TearDown clears
    // the registrations before they are destroyed.
    content::SetContentClient(&content_client_);
    content_client_.set_browser_for_testing(&browser_client_);
    contents_ = content::WebContents::Create(
        content::WebContents::CreateParams(nullptr));
    // The pair is the script object and the C++ wrapper behind it. The fixture keeps only a plain
    // pointer to the wrapper and publishes the object as a global.
    auto [object, wrapper] =
        WebContentsWrapper::GetOrCreateFor(env_.isolate(), contents_.get());
    ASSERT_TRUE(wrapper);
    wrapper_ = wrapper;
    v8::Local<v8::Object> exports = v8::Object::New(env_.isolate());
    FillWebContentsModuleExports(env_.isolate(), env_.context(), exports);
    Set("contents", object);
    Set("module", exports);
  }

  // The order matters: script lets go of its objects first, a collection and a loop run let their
  // cleanup happen, and then the contents goes while the content clients are still registered. A
  // test may already have deleted the wrapper or reset the contents, so wrapper_ isn't touched
  // here and resetting an empty contents_ does nothing.
  void TearDown() override {
    env_.RunScript("contents = undefined; module = undefined;");
    env_.CollectGarbage();
    env_.RunUntilIdle();
    contents_.reset();
    content_client_.set_browser_for_testing(nullptr);
    content::SetContentClient(nullptr);
  }

  // Makes the value a property of the global object, so that scripts can use it by its bare name.
  // Check() ends the process if the property can't be set.
  void Set(const char* name, v8::Local<v8::Value> value) {
    env_.context()
        ->Global()
        ->Set(env_.context(), gin::StringToV8(env_.isolate(), name), value)
        .Check();
  }

  // "<name>: <message>" of what `call` throws, or "returned <value>".
  std::string Outcome(const std::string& call) {
    // The call is pasted in as the argument of JSON.stringify, so it must be a single expression,
    // and a comma expression needs its own parentheses or its second half becomes another
    // argument. Strings come back in quotes, as in: returned "remote". For undefined, stringify
    // gives undefined, which reads as: returned undefined. The message loop is not run here.
    return env_.RunScriptToString(
        "try { 'returned ' + JSON.stringify(" + call +
        ") } catch (e) { e.name + ': ' + e.message }");
  }

  std::string Run(const std::string& script) {
    // The result is taken before the loop runs, so it can't show what pending tasks do afterwards.
    // A test that waits for a promise needs one Run to start it and a second call to read what it
    // left behind.
    std::string result = env_.RunScriptToString(script);
    env_.RunUntilIdle();
    return result;
  }

  // Members are destroyed in reverse order, so the environment, declared first, outlives the
  // clients and the contents.
  test::NodeTestEnvironment env_;
  content::ContentClient content_client_;
  content::ContentBrowserClient browser_client_;
  std::unique_ptr<content::WebContents> contents_;
  // Not owned by the fixture. It dangles once a test deletes the wrapper.
  WebContentsWrapper* wrapper_ = nullptr;
};

// The bound rows of the reconciled table, by number: name length ("-" for
// the destroyed query, whose name is not fixed) and kind (m method, g
// getter). Rows not listed wait for the parts that give their behaviour;
// the two last entries are the runtime's own, outside the table.
TEST_F(WebContentsSurfaceTest, ThePrototypeFollowsTheReconciledTable) {
  const char* kBoundRows =
      "0:-:m,1:7:m,2:5:m,3:23:m,4:23:m,5:12:m,6:14:m,7:5:m,8:8:m,9:6:m,"
      "10:19:m,11:11:m,12:6:m,13:8:m,14:9:m,17:4:m,18:10:m,19:7:m,20:13:m,"
      "21:10:m,22:14:m,23:11:m,24:12:m,25:10:m,26:15:m,27:26:m,28:14:m,"
      "29:29:m,30:11:m,31:13:m,32:15:m,33:9:m,34:23:m,35:12:m,36:12:m,37:8:m,"
      "53:4:m,54:4:m,55:3:m,56:4:m,58:5:m,59:18:m,60:6:m,61:9:m,62:8:m,"
      "44:21:m,45:22:m,48:22:m,49:13:m,50:12:m,51:18:m,38:12:m,39:13:m,40:16:m,"
      "41:17:m,42:16:m,43:16:m,46:14:m,47:14:m,92:23:m,93:19:m,94:19:m,"
      "95:20:m,99:12:m,100:15:m,63:11:m,64:14:"
      "m,102:11:m,69:5:m,70:9:m,"
      "66:7:m,"
      "67:18:m,-:10:m,71:14:m,72:22:m,73:20:m,75:9:m,76:14:m,77:11:m,"
      "78:13:m,79:12:m,"
      "80:10:m,81:12:m,82:12:m,83:10:m,84:12:m,85:12:m,86:13:m,87:13:m,"
      "88:7:m,89:17:m,90:21:m,91:21:m,98:27:m,101:26:m,103:11:m,97:10:m,96:5:m,"
      "104:11:m,105:22:m,107:25:m,108:21:m,109:16:m,"
      "110:25:m,111:21:m,112:16:m,113:23:m,114:21:m,115:2:g,117:15:g,118:19:g,"
      "119:8:g,120:9:g,122:12:g,123:15:m,-:4:m,-:18:m,-:19:m";
  // The rows' numbers are kept for the reader; the prototype shows the
  // lengths and kinds in this order.
  std::string expected;
  // Drops the number before the first colon: "1:7:m" becomes "7:m", and "0:-:m" becomes "-:m". The
  // rows stay in the order written, not in numeric order.
  for (std::string row : base::SplitString(
           kBoundRows, ",", base::TRIM_WHITESPACE, base::SPLIT_WANT_NONEMPTY)) {
    const size_t colon = row.find(':');
    expected += (expected.empty() ? "" : ",") + row.substr(colon + 1);
  }
  // Own string-keyed names come back in the order they were defined, so moving a binding fails
  // this test just as renaming one to another length does. The length of isDestroyed is masked to
  // match the "-" in the first row.
  const std::string seen = env_.RunScriptToString(R"(
    const proto = Object.getPrototypeOf(contents);
    Object.getOwnPropertyNames(proto)
        .filter((name) => name !== 'constructor')
        .map((name) => {
          const d = Object.getOwnPropertyDescriptor(proto, name);
          const kind = d.get ? 'g' : 'm';
          const length = name === 'isDestroyed' ? '-' : name.length;
          return length + ':' + kind;
        }).join(',')
  )");
  EXPECT_EQ(seen, expected);
  EXPECT_EQ(env_.RunScriptToString("module.WebContents.name"),
            contents_names::kClassName);
  // The lengths are those of WebContents, fromId, fromFrame, fromDevToolsTargetId and
  // getAllWebContents, in export order. Were the instanceof test false, the script would give
  // "false" in place of the list.
  EXPECT_EQ(env_.RunScriptToString(
                "contents instanceof module.WebContents && "
                "Object.keys(module).map((k) => k.length).join(',')"),
            "11,6,9,20,17");
}

// Only a token that parses, and is not the null one, sets the attached
// flag; a guest without an embedder link takes nothing more.
TEST_F(WebContentsSurfaceTest, OnlyAFrameTokenAttaches) {
  // Near misses are included: the fourth has 32 characters but ends in G, which is no hex digit,
  // and the last has only 16 digits.
  for (const char* bad :
       {"'not a token'", "''", "'00000000000000000000000000000000'",
        "'0123456789ABCDEF0123456789ABCDEG'", "'0123456789ABCDEF'"}) {
    EXPECT_EQ(Outcome(std::string("contents.attachToIframe(") + bad + ")"),
              "returned undefined")
        << bad;
    // A refused token raises no error and returns undefined, so the refusal can only be seen in
    // the wrapper's flag.
    EXPECT_FALSE(wrapper_->attached()) << bad;
  }
  Run("contents.attachToIframe('0123456789ABCDEF0123456789ABCDEF')");
  EXPECT_TRUE(wrapper_->attached());
}

TEST_F(WebContentsSurfaceTest, ReceiversAndArguments) {
  const std::string kWrongReceiver = std::string("TypeError: ") +
                                     kWrongReceiverErrorPrefix +
                                     contents_names::kClassName;
  // Expected when a required argument is left out altogether, as opposed to one that is present
  // but of the wrong type.
  const std::string kTooFew =
      std::string("TypeError: ") + gin::kInsufficientArgumentsError;
  struct Case {
    std::string call;
    std::string outcome;
  };
  // The cases share one contents and run in order: the empty user agent must be read before the
  // last case sets one. The destroyed query is the exception among the receiver checks, answering
  // true for a foreign object where the others throw. A list with a bad element, as in [5], is
  // reported as the whole argument being bad, with the type "object" that typeof gives an array.
  const Case kCases[] = {
      {"contents.getURL.call({})", kWrongReceiver},
      {"contents.navBack.call(5)", kWrongReceiver},
      {"Object.getOwnPropertyDescriptor(Object.getPrototypeOf(contents), "
       "'id').get.call({})",
       kWrongReceiver},
      {"contents.isDestroyed.call({})", "returned true"},
      {"contents.isDestroyed()", "returned false"},
      {"contents.loadPage('data:text/html,x')", kTooFew},
      {"contents.loadPage('data:text/html,x', 5)", BadArgument(1, "number")},
      {"contents.restoreNavStack('a', [])", BadArgument(0, "string")},
      {"contents.restoreNavStack(0, {})", BadArgument(1, "object")},
      {"contents.restoreNavStack(0, [5])", BadArgument(1, "object")},
      {"contents.getNavigationEntryForIndex(3)", "returned null"},
      {"contents.getNavigationEntryForIndex(-1)", "returned null"},
      {"contents.removeNavigationEntryForIndex(3)", "returned false"},
      {"contents.equal(contents)", "returned true"},
      {"contents.equal({})", BadArgument(0, "object")},
      {"contents.getType()", "returned \"remote\""},
      {"contents.isOffscreen()", "returned false"},
      {"contents.hostWebContents", "returned null"},
      {"contents.ignoreLegacyRendererSignal(1, 2, 3)", "returned undefined"},
      {"typeof contents.mainFrame", "returned \"object\""},
      {"contents.getUserAgent()", "returned \"\""},
      // A page without a zoom of its own answers the defaults.
      {"[contents.getZoomLevel(), contents.getZoomFactor()]", "returned [0,1]"},
      {"(contents.setUserAgent('agent/1'), contents.getUserAgent())",
       "returned \"agent/1\""},
  };
  for (const Case& test_case : kCases) {
    SCOPED_TRACE(test_case.call);
    EXPECT_EQ(Outcome(test_case.call), test_case.outcome);
  }
  // Getters have no setter.
  EXPECT_EQ(env_.RunScriptToString("const id = contents.id; contents.id = "
                                   "id + 7; contents.id === id"),
            "true");
  // Script sees the same id as the C++ wrapper, which is also the number that the module's fromId
  // looks up.
  EXPECT_EQ(env_.RunScriptToString("contents.id"),
            base::NumberToString(wrapper_->id()));
}

TEST_F(WebContentsSurfaceTest, ADestroyedObjectAnswersOnlyTheDestroyedQuery) {
  // Copied now, because the wrapper can't be asked once it is deleted.
  const int32_t id = wrapper_->id();
  // Only the wrapper goes. The contents is still alive and script still holds the object, which
  // must now answer for itself without a wrapper.
  delete wrapper_;
  EXPECT_EQ(Outcome("contents.isDestroyed()"), "returned true");
  const std::string kDestroyed =
      std::string("TypeError: ") + kDestroyedObjectError;
  // Calls every own member, getters included, on the dead object. The filter keeps the first
  // outcome and those that differ from it, so one lone message means that all agreed. A member
  // that still worked would show up after a "|" as its name followed by "ran".
  const std::string others = env_.RunScriptToString(R"(
    const proto = Object.getPrototypeOf(contents);
    Object.getOwnPropertyNames(proto)
        .filter((name) => name !== 'constructor' && name !== 'isDestroyed')
        .map((name) => {
          const d = Object.getOwnPropertyDescriptor(proto, name);
          try {
            d.get ? d.get.call(contents) : d.value.call(contents, 0, []);
            return name + ' ran';
          } catch (e) {
            return e.name + ': ' + e.message;
          }
        }).filter((outcome, i, all) => outcome !== all[0] || i === 0)
          .join('|')
  )");
  EXPECT_EQ(others, kDestroyed);
  EXPECT_EQ(Outcome("module.fromId(" + base::NumberToString(id) + ")"),
            "returned undefined");
}

// The fixture's contents has a main frame whose renderer never started.
TEST_F(WebContentsSurfaceTest, AHeapSnapshotNeedsALiveMainFrame) {
  base::ScopedTempDir folder;
  // The folder and anything in it are removed when the test leaves this scope.
  ASSERT_TRUE(folder.CreateUniqueTempDir());
  const std::string file =
      folder.GetPath().AppendASCII("page.heapsnapshot").AsUTF8Unsafe();
  std::string quoted;
  // Written as JSON, the path becomes a valid script string literal, with any backslashes or
  // quotes in it escaped.
  ASSERT_TRUE(base::JSONWriter::Write(base::Value(file), &quoted));
  // The refusal arrives as a rejected promise and not as a throw. Run drains the loop, so the
  // global is set before the next script reads it.
  Run("contents.takeHeapSnapshot(" + quoted +
      ").catch((e) => { globalThis.refused = e.message; })");
  EXPECT_EQ(env_.RunScriptToString("refused"),
            web_contents_surface_names::kHeapSnapshotFrameGoneError);
}

TEST_F(WebContentsSurfaceTest, TheModuleFindsLiveContents) {
  const std::string id = base::NumberToString(wrapper_->id());
  EXPECT_EQ(Outcome("module.fromId(" + id + ") === contents"), "returned true");
  // An id that belongs to no contents gives undefined and not an error, unlike a wrong kind of
  // argument to fromFrame below.
  EXPECT_EQ(Outcome("module.fromId(-5)"), "returned undefined");
  EXPECT_EQ(Outcome("module.getAllWebContents().includes(contents)"),
            "returned true");
  EXPECT_EQ(Outcome("module.fromFrame({})"), BadArgument(0, "object"));
  // A target finds the contents it inspects, until the contents goes.
  scoped_refptr<content::DevToolsAgentHost> target =
      content::DevToolsAgentHost::GetOrCreateFor(contents_.get());
  ASSERT_TRUE(target);
  EXPECT_EQ(Outcome("module.fromDevToolsTargetId('" + target->GetId() +
                    "') === contents"),
            "returned true");
  EXPECT_EQ(Outcome("module.fromDevToolsTargetId('nothing')"),
            "returned undefined");
  // A target reads as {id, url}.
  Set("targets", ConvertDevToolsTargetListToV8(env_.isolate(), {target}));
  // The outer list has one element per target, here one, holding its key names and whether its id
  // matches.
  EXPECT_EQ(Outcome("targets.map((t) => [Object.keys(t), t.id === '" +
                    target->GetId() + "'])"),
            "returned [[[\"id\",\"url\"],true]]");
  // The main frame's object leads back; once the page is gone it finds
  // nothing.
  Set("frame", FrameWrapper::GetOrCreateFor(env_.isolate(),
                                            contents_->GetPrimaryMainFrame())
                   .first);
  EXPECT_EQ(Outcome("module.fromFrame(frame) === contents"), "returned true");
  // A frame object is no receiver of the class either.
  EXPECT_EQ(Outcome("contents.getURL.call(frame)"),
            std::string("TypeError: ") + kWrongReceiverErrorPrefix +
                contents_names::kClassName);
  // The id is copied because the target is released on the next line, and the lookup after the
  // page has gone still needs it.
  const std::string target_id = target->GetId();
  target = nullptr;
  contents_.reset();
  // The script's frame object outlives its page. It is still accepted as a frame, so the answer is
  // undefined and not an argument error.
  EXPECT_EQ(Outcome("module.fromFrame(frame)"), "returned undefined");
  EXPECT_EQ(Outcome("module.fromDevToolsTargetId('" + target_id + "')"),
            "returned undefined");
  // TearDown clears only contents and module, so the globals added here are dropped by the test
  // itself.
  env_.RunScript("frame = undefined; targets = undefined;");
}

TEST_F(WebContentsSurfaceTest, AFreshContentsHasNoHistoryToShow) {
  // The list is empty although the history size is 1 and the current index 0: the one entry of a
  // page that has loaded nothing is counted but not listed.
  EXPECT_EQ(Outcome("contents.listEntries()"), "returned []");
  EXPECT_EQ(Outcome("contents.getHistorySize()"), "returned 1");
  EXPECT_EQ(Outcome("contents.getCurrentIndex()"), "returned 0");
  EXPECT_EQ(Outcome("[-1, 0, 1].map((i) => contents.canGoToIndex(i))"),
            "returned [false,true,false]");
  // Index 0 is in range here, but it is the current entry, and that one can't be removed.
  EXPECT_EQ(Outcome("contents.removeNavigationEntryForIndex(0)"),
            "returned false");
  // With one entry at index 0, an offset of 1 would lead to index 1, past the end.
  EXPECT_EQ(Outcome("[contents.canNavBack(), contents.canNavForward(), "
                    "contents.canNavToOffset(1)]"),
            "returned [false,false,false]");
}

// Three saved entries, the second with page state.
constexpr char kSavedHistory[] = R"([
  {url: 'data:text/html,a', title: 'A'},
  {url: 'data:text/html,b', title: 'B', pageState: 'AHN0YXRl'},
  {url: 'data:text/html,c', title: 'C'},
])";

TEST_F(WebContentsSurfaceTest, ARestoredHistoryLoadsItsCurrentEntry) {
  // The saved list is pasted in as a script literal, not as JSON, so its unquoted keys and
  // trailing comma are fine. Index 1 picks the second entry as current, and Run lets its load
  // finish.
  Run(std::string("contents.restoreNavStack(1, ") + kSavedHistory + ")");
  EXPECT_EQ(Outcome("[contents.getURL(), contents.getCurrentIndex(), "
                    "contents.getHistorySize()]"),
            "returned [\"data:text/html,b\",1,3]");
  // Keys of 3 and 5 characters, or 3, 5 and 9 with the page state in
  // padded Base64, in that order.
  EXPECT_EQ(Outcome("contents.listEntries().map((e) => Object.keys(e))"),
            "returned [[\"url\",\"title\"],[\"url\",\"title\","
            "\"pageState\"],[\"url\",\"title\"]]");
  EXPECT_EQ(Outcome("contents.getNavigationEntryForIndex(1).pageState"),
            "returned \"AHN0YXRl\"");
  // Back from index 1 to index 0, the first entry.
  Run("contents.navBack()");
  EXPECT_EQ(Outcome("contents.getURL()"), "returned \"data:text/html,a\"");
  // The offset counts from the current entry: 0 + 2 gives index 2, the third.
  Run("contents.navToOffset(2)");
  EXPECT_EQ(Outcome("contents.getURL()"), "returned \"data:text/html,c\"");
  // Valid indexes are 0 to 2, so both calls fall just outside and leave the current entry where it
  // was.
  Run("contents.navToIndex(-1); contents.navToIndex(3)");
  EXPECT_EQ(Outcome("contents.getCurrentIndex()"), "returned 2");
  // Not the current entry: removed.
  EXPECT_EQ(Outcome("[contents.removeNavigationEntryForIndex(2), "
                    "contents.removeNavigationEntryForIndex(0), "
                    "contents.getHistorySize()]"),
            "returned [false,true,2]");
  // Only the current entry survives, so B, still in the list after A was removed, goes too.
  Run("contents.forgetHistory()");
  EXPECT_EQ(Outcome("contents.listEntries().map((e) => e.title)"),
            "returned [\"C\"]");
  // Having navigated, the page refuses another restore.
  const std::string refused = Outcome(
      std::string("contents.restoreNavStack(0, ") + kSavedHistory + ")");
  EXPECT_EQ(refused,
            std::string("Error: ") + surface::kRestoreAfterNavigationError);
  // Takes off the 7 characters of "Error: " and pins the length of the message itself at 73.
  EXPECT_EQ(refused.size() - 7, 73u);
}

TEST_F(WebContentsSurfaceTest, RestoringChecksEveryEntryFirst) {
  struct Case {
    const char* arguments;
    std::string outcome;
    int entries_after;
  };
  // Entries are checked before the index: the second case has both a bad entry and an index of 2
  // for a list of two, and the entry error wins. The number that ends that message is the index
  // argument, not the bad entry's position, which would be 1. The one case that really restores
  // comes last, because a page that has navigated refuses another restore.
  const Case kCases[] = {
      {"0, []", "returned undefined", 1},
      {"2, [{url: 'data:text/html,a', title: 'A'}, {url: 'data:text/html,b'}]",
       std::string("Error: ") + surface::kBadEntryErrorPrefix + "2.", 1},
      {"0, [{url: 5, title: 'A'}]",
       std::string("Error: ") + surface::kBadEntryErrorPrefix + "0.", 1},
      {"3, [{url: 'data:text/html,a', title: 'A'}]",
       std::string("Error: ") + surface::kRestoreIndexError, 1},
      {"-1, [{url: 'data:text/html,a', title: 'A'}]",
       std::string("Error: ") + surface::kRestoreIndexError, 1},
      // Bad Base64 restores without page state.
      {"0, [{url: 'data:text/html,a', title: 'A', pageState: 'AHN0YXRl='}]",
       "returned undefined", 1},
  };
  for (const Case& test_case : kCases) {
    SCOPED_TRACE(test_case.arguments);
    EXPECT_EQ(Outcome(std::string("contents.restoreNavStack(") +
                      test_case.arguments + ")"),
              test_case.outcome);
    // A refused list must leave nothing behind, even when its first entry was good. The size stays
    // 1 in the last case too, where the restored entry is the only one.
    EXPECT_EQ(Outcome("contents.getHistorySize()"),
              "returned " + std::to_string(test_case.entries_after));
  }
  // Outcome doesn't run the loop, so the restored entry's load is given its chance here before the
  // list is read.
  env_.RunUntilIdle();
  EXPECT_EQ(Outcome("contents.listEntries().map((e) => Object.keys(e))"),
            "returned [[\"url\",\"title\"]]");
}

// The debugger against the contents' target with its answers held: what
// goes out (the journal), the refusals that send nothing, and the ids.
TEST_F(WebContentsSurfaceTest, TheDebuggerSendsWhatItShould) {
  // The same host that the script's debugger attaches to, so its journal shows what the debugger
  // sent.
  scoped_refptr<content::DevToolsAgentHost> host =
      content::DevToolsAgentHost::GetOrCreateFor(contents_.get());
  // The responder reports each command as dealt with but sends no answer, so commands stay waiting
  // until a detach refuses them.
  host->SetResponderForTesting(base::BindRepeating(
      [](content::DevToolsAgentHost*, content::DevToolsAgentHostClient*,
         const std::string&) { return true; }));
  // In a block: the debugger goes with the contents at the end.
  Run(R"({
    globalThis.seen = [];
    const note = (p) => p.then((v) => seen.push('resolved'),
                               (e) => seen.push(e.message));
    const d = contents.debugger;
    note(d.sendCommand('A.before'));
    d.attach();
    note(d.sendCommand(7));
    note(d.sendCommand('A.one', {}, ''));
    note(d.sendCommand('A.one', { x: 1 }, 5));
    note(d.sendCommand('A.two', undefined, 'S1'));
    d.detach();
    note(d.sendCommand('A.after'));
    d.attach();
    note(d.sendCommand('A.three', 'not an object'));
  })");
  // A second Run, because the notes are pushed when the promises settle. A.three is missing from
  // the list, as it is still waiting for its answer.
  EXPECT_EQ(Run("JSON.stringify(seen)"),
            "[\"No target available\",\"Invalid method\","
            "\"Empty session id is not allowed\","
            "\"Debugger detached before it answered\","
            "\"Debugger detached before it answered\","
            "\"No target available\"]");
  // Refused commands use up no id, and detaching doesn't restart the count: A.three, the first
  // after the second attach, gets 3. A session id that isn't a string, such as 5, and params that
  // aren't an object are left out of the message and not refused.
  const std::vector<std::string> expected = {
      R"({"id":1,"method":"A.one","params":{"x":1}})",
      R"({"id":2,"method":"A.two","sessionId":"S1"})",
      R"({"id":3,"method":"A.three"})",
  };
  EXPECT_EQ(host->journal(), expected);
  // Left until both lists have been compared, since detaching refuses the waiting A.three and so
  // would add one more note.
  Run("contents.debugger.detach()");
}

// What comes back: results, errors, events and what is dropped; waiting
// commands are refused in order when the target closes.
TEST_F(WebContentsSurfaceTest, TheDebuggerSettlesWhatComesBack) {
  scoped_refptr<content::DevToolsAgentHost> host =
      content::DevToolsAgentHost::GetOrCreateFor(contents_.get());
  // Filled in by the responder below, which writes through this variable's address on every
  // command. It therefore stays null until the script has sent one.
  content::DevToolsAgentHostClient* client = nullptr;
  host->SetResponderForTesting(base::BindRepeating(
      [](content::DevToolsAgentHostClient** out, content::DevToolsAgentHost*,
         content::DevToolsAgentHostClient* from, const std::string&) {
        *out = from;
        return true;
      },
      &client));
  // In a block: the debugger goes with the contents at the end.
  Run(R"({
    globalThis.seen = [];
    const d = contents.debugger;
    const note = (name, p) => p.then(
        (v) => seen.push(name + ' ' + JSON.stringify(v)),
        (e) => seen.push(name + ' ! ' + e.message));
    d.on('message', (e, method, params, session) =>
        seen.push('event ' + method + ' ' + JSON.stringify(params) + ' ' +
                  JSON.stringify(session)));
    d.on('detach', (e, reason) => seen.push('detach ' + reason));
    d.attach();
    for (let i = 1; i <= 6; i++) note('c' + i, d.sendCommand('M.m' + i));
  })");
  ASSERT_TRUE(client);
  // Five of these nine reach the script. An error without a message rejects with an empty one, and
  // a missing result resolves to {}. An id that isn't a number doesn't make an answer, so E.string
  // counts as an event, and E.bare shows the defaults for params and session. The unknown id 99,
  // the array, the text that isn't JSON and the object with neither id nor method are dropped.
  const char* kAnswers[] = {
      R"({"id":1,"error":{"code":-1}})",
      R"({"id":2})",
      R"({"id":3,"result":{"a":[1,"b"]}})",
      R"({"id":99,"result":{}})",
      R"([1,2])",
      "not json",
      R"({"id":"x","method":"E.string","params":{"k":1},"sessionId":"S"})",
      R"({"method":"E.bare"})",
      R"({"params":{}})",
  };
  for (const char* answer : kAnswers) {
    host->InjectForTesting(client, answer);
  }
  // Held: 4, 5 and 6; the contents' target closes.
  host->CloseForTesting();
  // The target has already closed, so this detach must add nothing: the list below ends with a
  // single detach event. Run also drains the loop before the list is read.
  Run("contents.debugger.detach()");
  // The refusals of 4, 5 and 6 come before the detach event, so a listener for that event finds no
  // command still waiting.
  EXPECT_EQ(Run("seen.join('\\n')"),
            "c1 ! \n"
            "c2 {}\n"
            "c3 {\"a\":[1,\"b\"]}\n"
            "event E.string {\"k\":1} \"S\"\n"
            "event E.bare {} \"\"\n"
            "c4 ! Debugger detached before it answered\n"
            "c5 ! Debugger detached before it answered\n"
            "c6 ! Debugger detached before it answered\n"
            "detach target closed");
  EXPECT_EQ(Run("contents.debugger.isAttached()"), "false");
}

// The fixture's wrapper adopted a contents someone else made: whoever made
// it emulates it, whatever this object asks.
TEST_F(WebContentsSurfaceTest, AnAdoptedContentsKeepsItsView) {
  ASSERT_NE(contents_->GetPrimaryMainFrame(), nullptr);
  // With no view, an unchanged size would prove nothing about who controls the emulation.
  ASSERT_NE(contents_->GetPrimaryMainFrame()->GetView(), nullptr);
  // Compared with itself later, so the test doesn't depend on what size the contents starts with.
  const gfx::Size before = contents_->GetPageMediaSize();
  Run("contents.enableDeviceEmulation({ screenPosition: 'mobile', "
      "viewSize: { width: 320, height: 200 } })");
  EXPECT_EQ(contents_->GetPageMediaSize(), before);
}

}  // namespace
}  // namespace vireo
