// Page scripts in a real renderer child with the production renderer
// client: contexts per world, Node.js per runtime context, the main
// script's messages reaching the page and the page's messages reaching the
// browser.

#include <gtest/gtest.h>
#include <v8-json.h>
#include <v8-primitive.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/files/file.h"
#include "platform/base/files/file_path.h"
#include "platform/base/functional/bind.h"
#include "platform/base/run_loop.h"
#include "platform/base/test/test_timeouts.h"
#include "platform/blink/public/common/messaging/message_serialization.h"
#include "platform/content/public/common/content_client.h"
#include "platform/content/public/common/content_switches.h"
#include "platform/mojo/bindings/connector.h"
#include "src/bridge/ipc_value_envelope.h"
#include "src/common/renderer_switches.h"
#include "src/renderer/test/frame_test_renderer.h"
#include "tests/support/child_process.h"
#include "tests/support/node/node_test_environment.h"
#include "tests/support/renderer/renderer_child_link.h"

namespace vireo {
namespace {

// The browser's end of the page-to-main road: keeps every call as a line,
// values as JSON ("send 0 ch [1,2]", "invoke 0 ch [..]", "sync 0 ch [..]",
// "post ch <json>", "host ch [..]", and "event <text>" for the test host's
// reports), and answers requests and blocking sends from `answers`.
class MainRecorder : public mojom::RendererToMainIpc {
 public:
  // The environment is borrowed and must outlive the recorder: its isolate and context turn every
  // recorded payload into JSON and every answer back into a message.
  explicit MainRecorder(test::NodeTestEnvironment* env) : env_(env) {}

  // Looks through the lines kept so far before it runs a loop, so a line that came early still
  // counts. Lines are not removed, so a second wait for the same text returns at once on the old
  // line; tests that need a fresh one send a different value.
  bool WaitFor(const std::string& line,
               base::TimeDelta timeout = base::TestTimeouts::action_timeout()) {
    if (Seen(line)) {
      return true;
    }
    base::RunLoop run_loop;
    wanted_ = line;
    quit_ = run_loop.QuitClosure();
    const bool arrived = base::test::RunLoopWithTimeout(run_loop, timeout);
    // The closure belongs to the local run loop, so it is dropped here; Add takes an empty quit_
    // to mean that nobody waits.
    quit_.Reset();
    return arrived && Seen(line);
  }
  // The first line from index `from` on that starts with `prefix`; empty
  // when none came in time.
  std::string WaitForPrefix(
      const std::string& prefix,
      size_t from,
      base::TimeDelta timeout = base::TestTimeouts::action_timeout()) {
    // Used twice, before the loop for lines that are already there and after it for the one that
    // stopped the loop. Add reports only that something matched, not which line it was.
    auto find = [&]() -> std::string {
      for (size_t i = from; i < lines_.size(); ++i) {
        if (lines_[i].rfind(prefix, 0) == 0) {
          return lines_[i];
        }
      }
      return {};
    };
    std::string line = find();
    if (!line.empty()) {
      return line;
    }
    base::RunLoop run_loop;
    wanted_prefix_ = prefix;
    quit_ = run_loop.QuitClosure();
    const bool arrived = base::test::RunLoopWithTimeout(run_loop, timeout);
    quit_.Reset();
    // An empty prefix stands for no prefix wait. Left set, it would let a later line with this
    // prefix stop an unrelated WaitFor early.
    wanted_prefix_.clear();
    if (!arrived) {
      return {};
    }
    return find();
  }
  // The whole line has to be equal, so the flag, the channel and the exact JSON spelling are all
  // part of what a test asks for.
  bool Seen(const std::string& line) const {
    return std::find(lines_.begin(), lines_.end(), line) != lines_.end();
  }
  const std::vector<std::string>& lines() const { return lines_; }
  // The JSON value answered on `channel`; null when none is set.
  std::map<std::string, std::string> answers;

  // Each endpoint that the channel hands over gets a receiver of its own, all calling this one
  // recorder. They are kept until the recorder is destroyed, since dropping a receiver would close
  // its endpoint and lose the messages still on their way.
  void Bind(mojo::PendingAssociatedEndpoint endpoint) {
    auto receiver =
        std::make_unique<mojo::AssociatedReceiver<mojom::RendererToMainIpc>>(
            this);
    receiver->Bind(mojo::PendingAssociatedReceiver<mojom::RendererToMainIpc>(
        std::move(endpoint)));
    receivers_.push_back(std::move(receiver));
  }

  // mojom::RendererToMainIpc:
  void SendMessage(bool internal,
                   const std::string& channel,
                   blink::CloneableMessage payload) override {
    // The test host's reports hold plain text rather than a serialized value, so their bytes are
    // copied as they are. This must come before the branches below, which would try to deserialize
    // them.
    if (channel == "event") {
      Add("event " + std::string(payload.encoded_message.begin(),
                                 payload.encoded_message.end()));
      return;
    }
    if (channel == count_channel) {
      // Counted, not kept: "[i]" must follow "[i - 1]".
      v8::HandleScope scope(env_->isolate());
      v8::Local<v8::Value> value = DeserializeFromIpc(env_->isolate(), payload);
      v8::Local<v8::Value> first;
      // With counted at 5 the payload must be [5]. The flag is and-ed with its old value, so one
      // wrong, missing or non-integer element keeps it false for good, while counted still
      // advances and gives the true number of messages.
      in_order =
          in_order && value->IsArray() &&
          value.As<v8::Array>()->Get(env_->context(), 0).ToLocal(&first) &&
          first->IsInt32() && first.As<v8::Int32>()->Value() == counted;
      ++counted;
      return;
    }
    Add("send " + std::to_string(internal) + " " + channel + " " +
        Json(payload));
  }
  // One-way messages on this channel are counted instead of kept.
  std::string count_channel;
  int counted = 0;
  bool in_order = true;
  void SendMessageWithReply(bool internal,
                            const std::string& channel,
                            blink::CloneableMessage payload,
                            AnswerCallback callback) override {
    // Recorded before the reply is sent, so the invoke line stands ahead of whatever the page
    // sends once it has its answer.
    Add("invoke " + std::to_string(internal) + " " + channel + " " +
        Json(payload));
    std::move(callback).Run(Answer(channel));
  }
  void PostTransferable(const std::string& channel,
                        blink::TransferableMessage payload) override {
    // The number of ports is part of the line, so a test sees whether a transfer arrived: a post
    // of {p: 1} without ports reads post post {"p":1} ports 0.
    const std::string line = "post " + channel + " " + Json(payload) +
                             " ports " + std::to_string(payload.ports.size());
    // The ports are stored before the line is added, because Add may wake a test that reads ports
    // straight after its wait.
    for (blink::MessagePortChannel& port : payload.ports) {
      ports.push_back(std::move(port));
    }
    Add(line);
  }
  // The ports of every post, in order.
  std::vector<blink::MessagePortChannel> ports;
  void SendMessageSync(bool internal,
                       const std::string& channel,
                       blink::CloneableMessage payload,
                       AnswerCallback callback) override {
    Add("sync " + std::to_string(internal) + " " + channel + " " +
        Json(payload));
    // The page's script stands still in sendSync until this runs, so the answer is given at once
    // and must not depend on anything the page does later.
    std::move(callback).Run(Answer(channel));
  }
  void SendToEmbedder(const std::string& channel,
                      blink::CloneableMessage payload) override {
    Add("host " + channel + " " + Json(payload));
  }

 private:
  // The line is kept first and the loop stopped second, since the waiter searches lines_ again
  // when it wakes.
  void Add(const std::string& line) {
    lines_.push_back(line);
    // rfind with position 0 tests for a prefix without searching further. An empty prefix would
    // match every line, hence the check for it in front.
    if (quit_ && (line == wanted_ || (!wanted_prefix_.empty() &&
                                      line.rfind(wanted_prefix_, 0) == 0))) {
      quit_.Run();
    }
  }

  // Turns a payload into the text the tests compare. The arguments of a send travel as one array,
  // so ipc.send('one', 1, 'two') is recorded as [1,"two"] and a send without arguments as []. A
  // value that cannot be written as JSON becomes a question mark instead of ending the test.
  std::string Json(const blink::CloneableMessage& message) {
    v8::Isolate* isolate = env_->isolate();
    v8::HandleScope scope(isolate);
    v8::Local<v8::Value> value = DeserializeFromIpc(isolate, message);
    v8::Local<v8::String> json;
    if (!v8::JSON::Stringify(env_->context(), value).ToLocal(&json)) {
      return "?";
    }
    return *v8::String::Utf8Value(isolate, json);
  }

  // Builds the reply for invoke and sendSync from the JSON text a test put in answers. A channel
  // without an entry is answered with null, so pages with no preloads set up need no entry. The
  // text must be valid JSON: ToLocalChecked ends the whole test process when parsing fails.
  blink::CloneableMessage Answer(const std::string& channel) {
    v8::Isolate* isolate = env_->isolate();
    v8::HandleScope scope(isolate);
    auto found = answers.find(channel);
    const std::string json = found == answers.end() ? "null" : found->second;
    v8::Local<v8::Value> value =
        v8::JSON::Parse(
            env_->context(),
            v8::String::NewFromUtf8(isolate, json.c_str()).ToLocalChecked())
            .ToLocalChecked();
    blink::CloneableMessage message;
    EXPECT_TRUE(SerializeForIpc(isolate, value, &message));
    return message;
  }

  test::NodeTestEnvironment* const env_;
  std::vector<
      std::unique_ptr<mojo::AssociatedReceiver<mojom::RendererToMainIpc>>>
      receivers_;
  std::vector<std::string> lines_;
  std::string wanted_;
  std::string wanted_prefix_;
  base::RepeatingClosure quit_;
};

// The test's end of a port pipe: keeps each message's value as JSON.
class PortEnd : public mojo::MessageReceiver {
 public:
  // The connector takes over the pipe and calls back into this object by pointer, so a PortEnd has
  // to stay where it was made for as long as messages may come.
  PortEnd(test::NodeTestEnvironment* env, mojo::ScopedMessagePipeHandle pipe)
      : env_(env), connector_(std::move(pipe)) {
    connector_.set_incoming_receiver(this);
  }

  // Goes the whole way a port message goes: JSON to a V8 value, the value to a serialized message,
  // and that into a Mojo message on the pipe. The JSON must be valid, as in MainRecorder's
  // answers.
  void Post(const std::string& json) {
    v8::HandleScope scope(env_->isolate());
    blink::TransferableMessage message;
    ASSERT_TRUE(SerializeForIpc(
        env_->isolate(),
        v8::JSON::Parse(env_->context(),
                        v8::String::NewFromUtf8(env_->isolate(), json.c_str())
                            .ToLocalChecked())
            .ToLocalChecked(),
        &message));
    mojo::Message carrier = blink::mojom::EncodePortMessage(message);
    connector_.Accept(&carrier);
  }

  // Returns false for a message that does not decode as a port message, which tells the connector
  // that it was refused. A message that decodes but has no JSON form is accepted and leaves
  // nothing in got, so a test then sees a missing entry.
  bool Accept(mojo::Message* message) override {
    blink::TransferableMessage payload;
    if (!blink::mojom::DecodePortMessage(message, &payload)) {
      return false;
    }
    v8::HandleScope scope(env_->isolate());
    v8::Local<v8::String> json;
    if (v8::JSON::Stringify(env_->context(),
                            DeserializeFromIpc(env_->isolate(), payload))
            .ToLocal(&json)) {
      got.push_back(*v8::String::Utf8Value(env_->isolate(), json));
    }
    return true;
  }

  std::vector<std::string> got;

 private:
  test::NodeTestEnvironment* const env_;
  mojo::Connector connector_;
};

// Holds one live renderer child per test. Commands go out through control_, and everything the
// page or the test host sends back arrives in main_ as lines, so a test works by loading a frame,
// evaluating script in one of its worlds and waiting for lines.
class PageScriptsChildProcessTest : public testing::Test {
 protected:
  // The global pointer refers to a member of this fixture, so the destructor clears it while that
  // member still exists.
  PageScriptsChildProcessTest() { content::SetContentClient(&content_client_); }
  ~PageScriptsChildProcessTest() override {
    content::SetContentClient(nullptr);
  }

  // The renderer's switches: unsandboxed unless a suite asks otherwise.
  virtual std::vector<std::string> RendererSwitches() {
    return {::switches::kNoSandbox};
  }

  // The launch comes first because the channel belongs to the child. The recorder must be
  // registered before the wait, since the started event itself arrives through it.
  // RendererSwitches is called here and not in the constructor, where a virtual call would not
  // reach the overrides of derived suites.
  void SetUp() override {
    ASSERT_TRUE(
        child_.Launch(kFrameTestRendererSwitch, nullptr, RendererSwitches()));
    // Unretained holds because main_ is declared before child_ and so is destroyed after it.
    child_.channel()->AddAssociatedInterface(
        mojom::RendererToMainIpc::Name_,
        base::BindRepeating(&MainRecorder::Bind, base::Unretained(&main_)));
    child_.channel()->GetInterfaceByName(
        kFrameTestControlName,
        control_.BindNewPipeAndPassReceiver().PassPipe());
    ASSERT_TRUE(main_.WaitFor("event started"));
  }

  // The control pipe goes before the link to the child that serves it is closed.
  void TearDown() override {
    control_.reset();
    child_.Close();
  }

  void Control(const std::string& channel, const std::string& text) {
    control_->DeliverMessage(false, channel, test::TextMessage(text));
  }

  // Commits `html` in frame `id` (a child of `parent` at iframe `index`
  // when `parent` is not 0) with the page switches `switches`.
  void Load(int id,
            const std::string& switches,
            const std::string& html,
            int parent = 0,
            int index = 0) {
    Control("frame", std::to_string(id) + " " + std::to_string(parent) + " " +
                         std::to_string(index) + " " +
                         (switches.empty() ? "-" : switches) +
                         "\nfile:///site/page" + std::to_string(id) +
                         ".html\n" + html);
  }

  // The JSON of `source`'s value in `world` of frame `id`.
  std::string Eval(
      int id,
      int world,
      const std::string& source,
      base::TimeDelta timeout = base::TestTimeouts::action_timeout()) {
    // Taken before the command goes out, so that the search begins after all earlier eval lines
    // and an old answer is not mistaken for this one.
    const size_t before = main_.lines().size();
    Control("eval",
            std::to_string(id) + " " + std::to_string(world) + "\n" + source);
    const std::string line =
        main_.WaitForPrefix("event eval ", before, timeout);
    // The prefix "event eval " has 11 characters, so "event eval [true]" yields [true]. The text
    // for a missing answer is not valid JSON and so cannot equal a value that a test expects from
    // a page.
    return line.empty() ? "<no answer>" : line.substr(11);
  }

  // The order of these members matters: main_ uses env_, and child_ holds a pointer to main_.
  // Destruction runs in reverse, so the control pipe and the child go first and the environment
  // goes last.
  test::NodeTestEnvironment env_;
  content::ContentClient content_client_;
  MainRecorder main_{&env_};
  test::RendererChildLink child_{&main_};
  mojo::Remote<mojom::MainToRendererIpc> control_;
};

// The world in which preloads and the runtime live under contextIsolation; the tests use world 0
// for the page's own scripts.
constexpr int kRuntimeWorld = 999;

// Shows where require exists for each mix of switches. With contextIsolation the page's own world
// must lack it while the runtime world has it, so that page is loaded twice, once for each world.
TEST_F(PageScriptsChildProcessTest, NodeReachesTheRuntimeContextOfEachWorld) {
  struct Case {
    const char* switches;
    int world;
    const char* typeof_require;
  } cases[] = {
      {"nodeIntegration", 0, "\"function\""},
      // Node.js leaves a page that did not ask for it once preloads ran.
      {"", 0, "\"undefined\""},
      {"contextIsolation", 0, "\"undefined\""},
      {"contextIsolation", kRuntimeWorld, "\"function\""},
  };
  // Each case takes a new frame id and removes its frame afterwards, so no globals of one page can
  // answer for the next.
  int id = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.switches) + " world " + std::to_string(c.world));
    Load(id, c.switches, "<!doctype html><p>no scripts</p>");
    EXPECT_EQ(Eval(id, c.world, "typeof require"), c.typeof_require);
    Control("remove", std::to_string(id));
    ++id;
  }
}

// The last case matters most: allowing Node.js in subframes gives the child nothing when
// nodeIntegration itself is off.
TEST_F(PageScriptsChildProcessTest, SubFramesGetNodeOnlyWhenThePageAllowsIt) {
  struct Case {
    const char* switches;
    const char* typeof_require;
  } cases[] = {
      {"", "\"undefined\""},
      {"nodeIntegration,nodeIntegrationInSubFrames", "\"function\""},
      {"nodeIntegrationInSubFrames", "\"undefined\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.switches);
    Load(1, c.switches, "<iframe src=child.html></iframe>");
    Load(2, c.switches, "<p>child</p>", /*parent=*/1);
    EXPECT_EQ(Eval(2, 0, "typeof require"), c.typeof_require);
    // Proves that frame 2 really sits in the parent's iframe. Without this check the cases that
    // expect "undefined" could pass on a page that was never attached as a child.
    EXPECT_EQ(Eval(2, 0, "frameElement.tagName"), "\"IFRAME\"");
    Control("remove", "1");
  }
}

TEST_F(PageScriptsChildProcessTest, ProcessObjectCarriesTheFrameFields) {
  Load(1, "nodeIntegration", "<p>one</p>");
  EXPECT_EQ(Eval(1, 0, "[process.inMainFrame, process.isolatedContext]"),
            "[true,false]");
  // The id ends in a counter: 1 for the first commit in this renderer and, after the two loads
  // below, 3.
  EXPECT_EQ(Eval(1, 0, "process.runtimeId.endsWith('-1')"), "true");
  // Each commit makes a new context: the third carries 3.
  Load(1, "nodeIntegration", "<p>two</p>");
  Load(1, "nodeIntegration", "<p>three</p>");
  EXPECT_EQ(Eval(1, 0, "process.runtimeId.endsWith('-3')"), "true");
  EXPECT_EQ(Eval(1, 0,
                 "[typeof _pagefetch, typeof _pageEventSource, "
                 "typeof _pageHeaders]"),
            "[\"function\",\"function\",\"function\"]");
}

// A timer that works on the first page might stop working once its context is replaced, so the
// same page is committed twice in one frame. The two pages send different numbers, because the
// second wait would otherwise be met by the first page's line.
TEST_F(PageScriptsChildProcessTest, TimersOfAReloadedPageRun) {
  const char* page =
      "<script>setTimeout(() => require('vireo').ipc.send('tick', "
      "location_), 0)</script>";
  // "location_" is a placeholder of exactly 9 characters, which replace swaps for the page's
  // number, so this page sends tick with 1.
  Load(1, "nodeIntegration",
       std::string(page).replace(std::string(page).find("location_"), 9, "1"));
  ASSERT_TRUE(main_.WaitFor("send 0 tick [1]"));
  Load(1, "nodeIntegration",
       std::string(page).replace(std::string(page).find("location_"), 9, "2"));
  EXPECT_TRUE(main_.WaitFor("send 0 tick [2]"));
}

TEST_F(PageScriptsChildProcessTest, PreloadsHearDocumentStartBeforeEnd) {
  const std::string dir = test::MakeTempDir();
  const std::string preload = dir + "/preload.js";
  // The stream is a temporary, so it is flushed and closed at the end of this statement, before
  // the load below makes the renderer read the file.
  std::ofstream(preload)
      << "const phases = [];\n"
         "process.on('document-started', () => phases.push('start'));\n"
         "process.on('document-ended', () => {\n"
         "  phases.push('end');\n"
         "  require('vireo').ipc.send('phases', phases);\n"
         "});\n";
  // The renderer asks for its preloads with a blocking send while it loads the page, so the answer
  // must be in place before Load. Here it is a JSON array holding the script's path.
  main_.answers["vireo-preload-scripts"] = "[\"" + preload + "\"]";
  Load(1, "", "<script>window.ran = true</script>");
  // The outer brackets are the argument list and the inner ones the phases array itself, sent as
  // the single argument.
  EXPECT_TRUE(main_.WaitFor("send 0 phases [[\"start\",\"end\"]]"));
  // The 1 marks the runtime's own send; calls made by page script are recorded with 0.
  EXPECT_TRUE(main_.Seen("sync 1 vireo-preload-scripts []"));
}

TEST_F(PageScriptsChildProcessTest, MainScriptMessagesReachTheRuntimeWorld) {
  struct Case {
    const char* switches;
    int world;
  } cases[] = {{"nodeIntegration", 0}, {"contextIsolation", kRuntimeWorld}};
  int id = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.switches);
    mojo::Remote<mojom::MainToRendererIpc> to_frame;
    // The interface is requested before the page exists. The message is sent only after Eval has
    // confirmed that the listener is registered, since one delivered earlier would find nobody
    // listening.
    child_.channel()->GetInterface(to_frame.BindNewPipeAndPassReceiver());
    Load(id, c.switches, "<p>page</p>");
    ASSERT_EQ(Eval(id, c.world,
                   "const { ipc } = require('vireo');\n"
                   "ipc.on('ch', (event, value) =>\n"
                   "  ipc.send('got', value, event.ports.length));\n"
                   "true"),
              "true");
    blink::CloneableMessage message;
    {
      v8::HandleScope scope(env_.isolate());
      ASSERT_TRUE(SerializeForIpc(env_.isolate(), env_.RunScript("({a: 1})"),
                                  &message));
    }
    // The page answers with the value and its number of ports, which is 0 here because a plain
    // message carries none. The value was built in the test's own isolate, so {"a":1} coming back
    // shows that it survived serialization in both directions.
    to_frame->DeliverMessage(false, "ch", std::move(message));
    EXPECT_TRUE(main_.WaitFor("send 0 got [{\"a\":1},0]"));
    Control("remove", std::to_string(id));
    ++id;
  }
}

// Two receivers are requested before any page is ready, and only the later one may stay connected.
// The page listens on both channels, so a message from either remote would show up as a got line.
TEST_F(PageScriptsChildProcessTest, OnlyTheNewestReceiverBeforeTheReadyPoint) {
  mojo::Remote<mojom::MainToRendererIpc> older;
  mojo::Remote<mojom::MainToRendererIpc> newer;
  child_.channel()->GetInterface(older.BindNewPipeAndPassReceiver());
  child_.channel()->GetInterface(newer.BindNewPipeAndPassReceiver());
  Load(1, "nodeIntegration", "<p>page</p>");
  ASSERT_EQ(Eval(1, 0,
                 "const { ipc } = require('vireo');\n"
                 "for (const ch of ['a', 'b'])\n"
                 "  ipc.on(ch, () => ipc.send('got', ch));\n"
                 "true"),
            "true");
  blink::CloneableMessage a;
  blink::CloneableMessage b;
  {
    v8::HandleScope scope(env_.isolate());
    ASSERT_TRUE(SerializeForIpc(env_.isolate(), env_.RunScript("[]"), &a));
    ASSERT_TRUE(SerializeForIpc(env_.isolate(), env_.RunScript("[]"), &b));
  }
  older->DeliverMessage(false, "a", std::move(a));
  newer->DeliverMessage(false, "b", std::move(b));
  // Each remote has a pipe of its own, so the arrival of b alone says nothing about a.
  ASSERT_TRUE(main_.WaitFor("send 0 got [\"b\"]"));
  // A round trip later, the older message still has not come.
  Eval(1, 0, "1");
  EXPECT_FALSE(main_.Seen("send 0 got [\"a\"]"));

  const std::string path = test::MakeTempDir() + "/page.heapsnapshot";
  base::File file(base::FilePath(path),
                  base::File::FLAG_CREATE_ALWAYS | base::File::FLAG_WRITE);
  ASSERT_TRUE(file.IsValid());
  base::RunLoop run_loop;
  bool written = false;
  // The same remote must still serve calls with a reply. The callback writes to a local variable
  // through a pointer, so the loop below has to run until the reply has come.
  newer->WriteHeapSnapshot(std::move(file),
                           base::BindOnce(
                               [](bool* written, base::OnceClosure quit,
                                  bool success, int32_t /*os_error*/) {
                                 *written = success;
                                 std::move(quit).Run();
                               },
                               &written, run_loop.QuitClosure()));
  ASSERT_TRUE(base::test::RunLoopWithTimeout(run_loop));
  EXPECT_TRUE(written);
  // Position 0 means that the file starts with this text; an empty or foreign file gives another
  // position and fails.
  EXPECT_EQ(test::ReadFileOrEmpty(path).rfind("{\"snapshot\":", 0), 0u);
}

// Covers every way a page can send in one script. The blocking send stands last, so its answer
// becomes the value of the whole script and is what Eval returns.
TEST_F(PageScriptsChildProcessTest, PageSendsReachTheBrowser) {
  main_.answers["ask"] = "42";
  main_.answers["block"] = "{\"ok\":true}";
  Load(1, "nodeIntegration", "<p>page</p>");
  EXPECT_EQ(Eval(1, 0,
                 "const { ipc } = require('vireo');\n"
                 "ipc.send('one', 1, 'two');\n"
                 "ipc.invoke('ask', 'q').then((a) => ipc.send('answer', a));\n"
                 "ipc.toEmbedder('host', 3);\n"
                 "ipc.postMessage('post', {p: 1});\n"
                 "ipc.sendSync('block', 4)"),
            "{\"ok\":true}");
  // This line is sent only after the invoke has been answered, later than all the other calls in
  // the script. Once it is here the rest must be too, so Seen is enough below.
  EXPECT_TRUE(main_.WaitFor("send 0 answer [42]"));
  EXPECT_TRUE(main_.Seen("send 0 one [1,\"two\"]"));
  EXPECT_TRUE(main_.Seen("invoke 0 ask [\"q\"]"));
  EXPECT_TRUE(main_.Seen("host host [3]"));
  EXPECT_TRUE(main_.Seen("post post {\"p\":1} ports 0"));
  EXPECT_TRUE(main_.Seen("sync 0 block [4]"));
}

TEST_F(PageScriptsChildProcessTest, RefusedSendsThrowAndSendNothing) {
  Load(1, "nodeIntegration,nodeIntegrationInSubFrames",
       "<iframe src=child.html></iframe>");
  Load(2, "nodeIntegration,nodeIntegrationInSubFrames", "<p>child</p>",
       /*parent=*/1);
  // The child leaves its ipc object on the parent's iframe element, so that the parent can still
  // call it after the child frame is gone. The transfer list holds a number, which is no
  // transferable object, so postMessage must throw before anything is sent.
  EXPECT_EQ(Eval(2, 0,
                 "const { ipc } = require('vireo');\n"
                 "frameElement.childIpc = ipc;\n"
                 "try { ipc.postMessage('bad', 1, [1]); 'sent' }\n"
                 "catch (e) { `${e.constructor.name} ${e.message}` }"),
            "\"TypeError Invalid value for transfer\"");
  Control("remove", "2");
  EXPECT_EQ(Eval(1, 0,
                 "try { document.querySelector('iframe').childIpc.send('late');"
                 " 'sent' } catch (e) { e.message }"),
            "\"This frame has gone: its IPC is disconnected\"");
  // Eval answers arrive through the same recorder as page sends, so a refused message that had
  // slipped out would already be in the lines by now.
  EXPECT_FALSE(main_.Seen("post bad 1 ports 0"));
  for (const std::string& line : main_.lines()) {
    EXPECT_EQ(line.find("late"), std::string::npos) << line;
  }
}

TEST_F(PageScriptsChildProcessTest, PortsReachThePageAndTalkBack) {
  mojo::Remote<mojom::MainToRendererIpc> to_frame;
  child_.channel()->GetInterface(to_frame.BindNewPipeAndPassReceiver());
  Load(1, "nodeIntegration", "<p>page</p>");
  ASSERT_EQ(Eval(1, 0,
                 "const { ipc } = require('vireo');\n"
                 "ipc.on('ports', (event, value) => {\n"
                 "  event.ports.forEach((port, i) => port.postMessage(i));\n"
                 "  ipc.send('got', value, event.ports.length);\n"
                 "});\n"
                 "const channel = new MessageChannel();\n"
                 "channel.port1.onmessage = (e) => ipc.send('port', e.data);\n"
                 "ipc.postMessage('channel', 'take', [channel.port2]);\n"
                 "true"),
            "true");
  // Two ports to the page, in order; each answers its index.
  blink::MessagePortDescriptorPair first;
  blink::MessagePortDescriptorPair second;
  // The test keeps port 0 of each pair and gives port 1 to the page. What the page posts on its
  // first port therefore lands in first_end.
  PortEnd first_end(&env_, first.TakePort0().TakeHandleToEntangle());
  PortEnd second_end(&env_, second.TakePort0().TakeHandleToEntangle());
  blink::TransferableMessage message;
  {
    v8::HandleScope scope(env_.isolate());
    ASSERT_TRUE(
        SerializeForIpc(env_.isolate(), env_.RunScript("'two'"), &message));
  }
  // The order of the vector is the order of event.ports, and the page posts each port's index: the
  // first end should get 0 and the second 1.
  message.ports.emplace_back(first.TakePort1().TakeHandleToEntangle());
  message.ports.emplace_back(second.TakePort1().TakeHandleToEntangle());
  to_frame->DeliverTransferable("ports", std::move(message));
  ASSERT_TRUE(main_.WaitFor("send 0 got [\"two\",2]"));
  // The page's port messages travel on pipes of their own and may come later than the got line. A
  // further round trip keeps the test's loop running so that they can be delivered.
  Eval(1, 0, "1");
  EXPECT_EQ(first_end.got, std::vector<std::string>{"0"});
  EXPECT_EQ(second_end.got, std::vector<std::string>{"1"});

  // The page's own port, posted to the browser, talks back to the page.
  ASSERT_TRUE(main_.WaitFor("post channel \"take\" ports 1"));
  ASSERT_EQ(main_.ports.size(), 1u);
  // Takes the pipe out of the port the recorder stored, so main_.ports[0] cannot be used again
  // afterwards.
  PortEnd page_port(&env_, main_.ports[0].ReleaseHandle());
  page_port.Post("{\"back\":true}");
  EXPECT_TRUE(main_.WaitFor("send 0 port [{\"back\":true}]"));
}

TEST_F(PageScriptsChildProcessTest,
       IsolatedWorldsSeeNodesThroughTheirOwnWrappers) {
  Load(1, "contextIsolation", "<p id=p>text</p>");
  // Leaves one mark on the element's wrapper and one on its prototype. If the worlds shared either
  // object, the page would see mark or injected below; the text is the same in both because they
  // share the node behind the wrappers.
  EXPECT_EQ(Eval(1, kRuntimeWorld,
                 "const p = document.getElementById('p');\n"
                 "p.mark = 'isolated';\n"
                 "Object.getPrototypeOf(p).injected = 1;\n"
                 "[p === document.getElementById('p'), p.textContent]"),
            "[true,\"text\"]");
  EXPECT_EQ(Eval(1, 0,
                 "const p = document.getElementById('p');\n"
                 "[typeof p.mark, typeof p.injected, p.textContent]"),
            "[\"undefined\",\"undefined\",\"text\"]");
}

// Pages written without their html, head or body elements read as a
// browser's parser makes them.
TEST_F(PageScriptsChildProcessTest, PagesGetTheirImpliedStructure) {
  struct Case {
    const char* html;
    // The title, the tag of the first element in head and the tag of the first element in body. An
    // empty head gives null in the middle, because the && stops at the null firstElementChild.
    const char* seen;
  } cases[] = {
      {"<!doctype html><title>Titled</title><p>text</p>",
       "[\"Titled\",\"TITLE\",\"P\"]"},
      {"<html><head><title>Whole</title></head><body><i></i></body></html>",
       "[\"Whole\",\"TITLE\",\"I\"]"},
      {"<p>untitled</p>", "[\"\",null,\"P\"]"},
  };
  int id = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.html);
    Load(id, "", c.html);
    EXPECT_EQ(Eval(id, 0,
                   "[document.title,\n"
                   " document.head.firstElementChild &&\n"
                   "     document.head.firstElementChild.tagName,\n"
                   " document.body.firstElementChild.tagName]"),
              c.seen);
    Control("remove", std::to_string(id));
    ++id;
  }
}

// Fixes the key length limit from both sides: a key of 40 characters is refused with a warning,
// one of 39 is kept. Removing a key that was never set must be quiet, which the warning count of 1
// also shows.
TEST_F(PageScriptsChildProcessTest, CrashKeysOfTheRendererAreSetClearedListed) {
  Load(1, "nodeIntegration", "<p>page</p>");
  ASSERT_EQ(Eval(1, 0,
                 "const { crashReporter, ipc } = require('vireo');\n"
                 "const warnings = [];\n"
                 "process.on('warning', (w) => warnings.push(w.message));\n"
                 "const long = 'k'.repeat(40);\n"
                 "crashReporter.addExtraParameter(long, 'refused');\n"
                 "crashReporter.addExtraParameter('k'.repeat(39), 'kept');\n"
                 "crashReporter.addExtraParameter('page', 'one');\n"
                 "crashReporter.addExtraParameter('gone', 'two');\n"
                 "crashReporter.removeExtraParameter('gone');\n"
                 "crashReporter.removeExtraParameter('never-set');\n"
                 // The warning comes in a tick of its own, which a timer
                 // may run before.
                 "const report = () => {\n"
                 "  if (!warnings.length) return setTimeout(report, 10);\n"
                 "  const keys = crashReporter.getParameters();\n"
                 "  ipc.send('keys', warnings.length,\n"
                 "      warnings[0].endsWith(`'${long}'`), long in keys,\n"
                 "      keys['k'.repeat(39)], keys.page, 'gone' in keys,\n"
                 "      'never-set' in keys);\n"
                 "};\n"
                 "setTimeout(report, 0);\n"
                 "true"),
            "true");
  // In order: one warning, which ends with the quoted long key; the long key absent; the
  // 39-character key and page holding their values; gone removed; never-set still absent.
  EXPECT_TRUE(
      main_.WaitFor("send 0 keys [1,true,false,\"kept\",\"one\",false,false]"))
      << main_.lines().back();
}

// Under context isolation a page with guest-frame support gets the guest
// support object in its main world (the test renderer's guest-support
// script leaves it at `guestHelper`).
TEST_F(PageScriptsChildProcessTest, GuestSupportObjectOnlyForGuestPages) {
  // Only both switches together give the page the object. Each switch is also tried alone, to show
  // that neither is enough by itself.
  struct Case {
    const char* switches;
    const char* seen;
  } cases[] = {
      {"contextIsolation,webviewTag",
       "[\"callFunctionInCreationContextOf\",\"setNoRuntime\"]"},
      {"contextIsolation", "\"none\""},
      {"webviewTag", "\"none\""},
  };
  int id = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.switches);
    Load(id, c.switches, "<p>page</p>");
    EXPECT_EQ(Eval(id, 0,
                   "typeof guestHelper === 'object' ? "
                   "Object.keys(guestHelper) : 'none'"),
              c.seen);
    Control("remove", std::to_string(id));
    ++id;
  }
}

TEST_F(PageScriptsChildProcessTest, GuestSupportCarriesTheRuntimeWorldState) {
  const std::string preload = test::MakeTempDir() + "/preload.js";
  // The preload runs in the isolated world and leaves its state as a hidden value on that world's
  // global object, where the page's scripts cannot read it directly.
  std::ofstream(preload) << "const { setHiddenValue } = process._linkedBinding("
                            "'script_utilities');\n"
                            "setHiddenValue(globalThis, 'guestSupportState',\n"
                            "    { views: [1, 2], name: 'state' });\n";
  main_.answers["vireo-preload-scripts"] = "[\"" + preload + "\"]";
  Load(1, "contextIsolation,webviewTag", "<p>page</p>");
  // The instanceof check is made against the page's own Object, so true means that the state
  // reached the page as an object of its world and not as one leaked from the preload's.
  EXPECT_EQ(Eval(1, 0,
                 "const state = guestHelper.guestSupportState;\n"
                 "[state, state instanceof Object]"),
            "[{\"views\":[1,2],\"name\":\"state\"},true]");
}

// Works on a parent with two iframes, of which only the first is marked with setNoRuntime. The
// marking has to happen before the child frames are loaded, as it decides what their contexts are
// given.
TEST_F(PageScriptsChildProcessTest, GuestSupportMethodsReachFramesAndElements) {
  const char* switches =
      "contextIsolation,webviewTag,nodeIntegrationInSubFrames";
  Load(1, switches,
       "<iframe src=child.html></iframe><iframe src=other.html></iframe>");
  // The function runs with a null receiver and no arguments; an object of
  // no frame's context leaves it unrun.
  EXPECT_EQ(Eval(1, 0,
                 "const calls = [];\n"
                 "guestHelper.callFunctionInCreationContextOf({},\n"
                 "    function(...args) { calls.push([this === globalThis,\n"
                 "                                    args.length]); });\n"
                 "guestHelper.setNoRuntime(document.querySelector('iframe'));\n"
                 "calls"),
            "[[true,0]]");
  // The marked element's frame gets its isolated world without Node.js,
  // and no guest support object.
  Load(2, switches, "<p>child</p>", /*parent=*/1);
  EXPECT_EQ(Eval(2, kRuntimeWorld, "typeof require"), "\"undefined\"");
  EXPECT_EQ(Eval(2, 0, "typeof guestHelper"), "\"undefined\"");
  // The unmarked sibling is the counterpart: it is loaded with the same switches and still gets
  // the object, so its absence in frame 2 comes from the mark.
  Load(3, switches, "<p>other</p>", /*parent=*/1, /*index=*/1);
  EXPECT_EQ(Eval(3, 0, "typeof guestHelper"), "\"object\"");
}

// Sends elements across the bridge in both directions. Each world compares with what its own
// getElementById returns, so true means that the element arrived as that world's own wrapper and
// not as a copy or a proxy.
TEST_F(PageScriptsChildProcessTest, ElementsCrossWorldsAsTheirOwnWrappers) {
  Load(1, "contextIsolation", "<p id=p>text</p><i id=i></i>");
  ASSERT_EQ(Eval(1, kRuntimeWorld,
                 "const { bridge } = require('vireo');\n"
                 "const mine = (id) => document.getElementById(id);\n"
                 "bridge.publishToWorldId(0, 'api', {\n"
                 "  get: () => mine('p'),\n"
                 "  list: () => [mine('p'), mine('p')],\n"
                 "  isMine: (element, id) => element === mine(id),\n"
                 "  notElement: () => ({ text: mine('p').textContent }),\n"
                 "});\n"
                 "true"),
            "true");
  // isMine gives true for the paragraph and false for the other element, which shows that the
  // identity of the node is kept. The last value is an ordinary object and is copied as one.
  EXPECT_EQ(Eval(1, 0,
                 "const p = document.getElementById('p');\n"
                 "const [a, b] = api.list();\n"
                 "[api.get() === p, a === p && b === p,\n"
                 " api.isMine(p, 'p'), api.isMine(document.getElementById('i'),"
                 " 'p'),\n"
                 " api.notElement()]"),
            "[true,true,true,false,{\"text\":\"text\"}]");
}

// A renderer whose command line turns the bridge's writable-publish
// feature on, as a page's preferences may ask.
class WritablePublishPageScriptsTest : public PageScriptsChildProcessTest {
 protected:
  // Replaces the base list instead of adding to it, so the switch that turns the sandbox off has
  // to be repeated here.
  std::vector<std::string> RendererSwitches() override {
    return {::switches::kNoSandbox, std::string(::switches::kEnableFeatures) +
                                        "=BridgePublishesWritableValues"};
  }
};

// The writes run in strict mode, where writing to a frozen object throws. Without it a refused
// write would be skipped in silence.
TEST_F(WritablePublishPageScriptsTest, PublishedValuesStayWritable) {
  Load(1, "contextIsolation", "<p>page</p>");
  ASSERT_EQ(Eval(1, kRuntimeWorld,
                 "require('vireo').bridge.publishToWorldId(0, 'api',\n"
                 "    { inner: { deep: 1 }, list: [1] });\n"
                 "true"),
            "true");
  EXPECT_EQ(Eval(1, 0,
                 "(() => { 'use strict';\n"
                 "  api.inner.deep = 2; api.list.push(2); api.extra = 3;\n"
                 "  return [api.inner.deep, api.list, api.extra,\n"
                 "          Object.isFrozen(api)]; })()"),
            "[2,[1,2],3,false]");
}

// The same road in a sandboxed renderer, where preloads run without
// Node.js on the preload bootstrap's binding object.
class SandboxedPageScriptsTest : public PageScriptsChildProcessTest {
 protected:
  // This list takes the place of the base one, so the switch that turns the sandbox off is gone
  // for the whole suite.
  std::vector<std::string> RendererSwitches() override {
    return {switches::kEnableSandbox};
  }

  // The preload sources the browser answers with, as JSON.
  void SetPreloads(const std::vector<std::string>& sources) {
    // Builds the answer to the preload request. Each source goes through JSON.stringify first,
    // because scripts contain quotes and line breaks that would break the JSON around them. Two
    // sources a and b give [{"source":"a"},{"source":"b"}]; the comma is added once the text is
    // longer than its opening bracket. Call this before Load, which sets off the request.
    std::string json = "[";
    for (const std::string& source : sources) {
      v8::HandleScope scope(env_.isolate());
      v8::Local<v8::String> text;
      ASSERT_TRUE(v8::JSON::Stringify(
                      env_.context(),
                      v8::String::NewFromUtf8(env_.isolate(), source.c_str())
                          .ToLocalChecked())
                      .ToLocal(&text));
      json += std::string(json.size() > 1 ? "," : "") +
              "{\"source\":" + *v8::String::Utf8Value(env_.isolate(), text) +
              "}";
    }
    main_.answers["vireo-preload-scripts"] = json + "]";
  }
};

// Checks the binding object piece by piece: get returns the same object for the same name and
// throws for an unknown one, compileAndRunScript returns the script's value, here 6 * 7 = 42, and
// process ignores a write to pid but takes one to argv.
TEST_F(SandboxedPageScriptsTest, PreloadsGetTheBindingObject) {
  SetPreloads({R"(
    const { ipc } = require('vireo');
    const names = ['get', 'compileAndRunScript', 'process']
        .map((name) => typeof binding[name]);
    const same = binding.get('build_features') ===
        binding.get('build_features');
    let unknown;
    try { binding.get('nowhere'); } catch (e) { unknown = e.message; }
    process.pid = -1;
    process.argv = ['changed'];
    ipc.send('binding', names, same, unknown, binding.compileAndRunScript('6 * 7'),
             process.pid > 0, process.argv[0], process.sandboxed, process.type);
  )"});
  Load(1, "", "<p>page</p>");
  EXPECT_TRUE(main_.WaitFor(
      "send 0 binding [[\"function\",\"function\",\"object\"],true,"
      "\"No native module nowhere\",42,true,\"changed\",true,\"renderer\"]"))
      << (main_.lines().empty() ? "" : main_.lines().back());
  // The preload had require, yet the page must not, even though this page is loaded without
  // contextIsolation.
  EXPECT_EQ(Eval(1, 0, "typeof require"), "\"undefined\"");
}

TEST_F(SandboxedPageScriptsTest, SandboxedPreloadsSetCrashKeys) {
  SetPreloads({R"(
    const { crashReporter, ipc } = require('vireo');
    crashReporter.addExtraParameter('sandboxed-key', 'set');
    ipc.send('keys', crashReporter.getParameters()['sandboxed-key']);
  )"});
  Load(1, "", "<p>page</p>");
  EXPECT_TRUE(main_.WaitFor("send 0 keys [\"set\"]"));
}

TEST_F(SandboxedPageScriptsTest,
       ReadyFollowsEvenAThrowingBundleAndExitFollowsRelease) {
  // The listeners are registered before the throw, so they exist although the bundle fails. Each
  // event sends the whole list so far, which makes the order of events visible in a single line.
  SetPreloads({R"(
    const { ipc } = require('vireo');
    const phases = [];
    for (const name of ['booted', 'document-started', 'document-ended', 'exit']) {
      process.on(name, () => { phases.push(name); ipc.send('phases', phases); });
    }
    throw new Error('a failing preload');
  )"});
  Load(1, "", "<p>page</p>");
  ASSERT_TRUE(main_.WaitFor(
      "send 0 phases [[\"booted\",\"document-started\",\"document-ended\"]]"));
  // Loading the same frame again releases the first page's context. The expected line has exit
  // after three earlier phases, so it must come from the old preload's own array; the new page's
  // preload starts with an empty one.
  Load(1, "", "<p>again</p>");
  EXPECT_TRUE(main_.WaitFor(
      "send 0 phases [[\"booted\",\"document-started\",\"document-ended\","
      "\"exit\"]]"));
}

// The page talks to the main script only through what the preload
// published: one-way, with a reply and synchronously, and hears the main
// script through a published callback.
TEST_F(PageScriptsChildProcessTest, PageTalksToTheMainScriptThroughTheBridge) {
  main_.answers["ask"] = "42";
  main_.answers["block"] = "{\"ok\":true}";
  mojo::Remote<mojom::MainToRendererIpc> to_frame;
  child_.channel()->GetInterface(to_frame.BindNewPipeAndPassReceiver());
  Load(1, "contextIsolation", "<p>page</p>");
  // The preload wraps each ipc call in a function of its own and gives the page only those.
  // listener stays null until the page registers a callback, so news that came before then would
  // be dropped.
  ASSERT_EQ(
      Eval(1, kRuntimeWorld,
           "(() => { const { bridge, ipc } = require('vireo');\n"
           "  let listener = null;\n"
           "  ipc.on('news', (event, value) => listener && listener(value));\n"
           "  bridge.publishToWorldId(0, 'api', {\n"
           "    send: (channel, value) => ipc.send(channel, value),\n"
           "    invoke: (channel) => ipc.invoke(channel),\n"
           "    sendSync: (channel) => ipc.sendSync(channel),\n"
           "    onNews: (callback) => { listener = callback; },\n"
           "  });\n"
           "  return true; })()"),
      "true");
  // The blocking call stands last and its answer is part of the result. The callback for news is
  // registered in this script as well, so it is in place before the message below is sent.
  EXPECT_EQ(Eval(1, 0,
                 "api.send('one', {k: [1]});\n"
                 "api.invoke('ask').then((a) => api.send('answer', a));\n"
                 "api.onNews((value) => api.send('page-heard', value));\n"
                 "[typeof require, api.sendSync('block')]"),
            "[\"undefined\",{\"ok\":true}]");
  EXPECT_TRUE(main_.WaitFor("send 0 answer [42]"));
  EXPECT_TRUE(main_.Seen("send 0 one [{\"k\":[1]}]"));
  blink::CloneableMessage message;
  {
    v8::HandleScope scope(env_.isolate());
    ASSERT_TRUE(
        SerializeForIpc(env_.isolate(), env_.RunScript("({a: 1})"), &message));
  }
  to_frame->DeliverMessage(false, "news", std::move(message));
  // The value passes from the test to the preload's listener, through the published callback into
  // the page, and back out through api.send.
  EXPECT_TRUE(main_.WaitFor("send 0 page-heard [{\"a\":1}]"));
  // Walking what the page sees finds only its own objects and proxies.
  EXPECT_EQ(
      Eval(1, 0,
           "(() => { const seen = new Set(); let foreign = 0;\n"
           "  const walk = (v) => {\n"
           "    if ((typeof v !== 'object' && typeof v !== 'function') ||\n"
           "        v === null || seen.has(v)) return;\n"
           "    seen.add(v);\n"
           "    // Anything of another world has another Object.\n"
           "    if (v !== Object.prototype && !(v instanceof Object))\n"
           "      foreign++;\n"
           "    for (const key of Reflect.ownKeys(v)) {\n"
           "      const d = Object.getOwnPropertyDescriptor(v, key);\n"
           "      walk(d.value); walk(d.get); walk(d.set);\n"
           "    }\n"
           "    walk(Object.getPrototypeOf(v));\n"
           "  };\n"
           "  walk(api); return [seen.size > 4, foreign]; })()"),
      "[true,0]");
}

TEST_F(PageScriptsChildProcessTest, BridgeOverridesMainWorldGlobals) {
  Load(1, "contextIsolation", "<p>page</p>");
  // An empty path names no global: the override with one must leave nothing behind, and the
  // accessor call with one returns false, while the call naming counter returns true.
  EXPECT_EQ(Eval(1, kRuntimeWorld,
                 "(() => { const { bridge } = require('vireo');\n"
                 "  bridge.replaceMainWorldGlobalFromIsolatedOne(\n"
                 "      ['config'], { mode: 'x' }, false);\n"
                 "  bridge.replaceMainWorldGlobalFromIsolatedOne(\n"
                 "      [], { ignored: true }, false);\n"
                 "  let reads = 0;\n"
                 "  return [bridge.redefineMainWorldGlobalAccessorFromWorld(\n"
                 "              [], () => 1, undefined),\n"
                 "          bridge.redefineMainWorldGlobalAccessorFromWorld(\n"
                 "              ['counter'], () => ++reads, undefined)]; })()"),
            "[false,true]");
  // counter gives 1 and then 2 because each read runs the preload's getter again; a value copied
  // once would give 1 twice.
  EXPECT_EQ(Eval(1, 0, "[config.mode, counter, counter, typeof ignored]"),
            "[\"x\",1,2,\"undefined\"]");
}

TEST_F(SandboxedPageScriptsTest, SandboxedPreloadsPublishWithTheBridge) {
  SetPreloads({R"(
    const { bridge } = require('vireo');
    bridge.publishToWorldId(0, 'api', { twice: (n) => n * 2 });
  )"});
  Load(1, "contextIsolation", "<p>page</p>");
  // binding belongs to the preload's surroundings and must not appear in the page, while the
  // published function works across the worlds: twice(4) is 8.
  EXPECT_EQ(Eval(1, 0, "[typeof binding, api.twice(4)]"), "[\"undefined\",8]");
}

}  // namespace
}  // namespace vireo

namespace vireo {
namespace {

// Counts the ends of all children in one object. ends grows with each end and crashes only with
// those by a signal, so comparing both with the number of launches reveals a child that ended
// twice or exited normally.
class CrashCounter : public content::ChildProcessLauncher::Client {
 public:
  void OnChildProcessExited(int /*exit_code*/) override { Ended(false); }
  void OnChildProcessCrashed(int /*signal*/) override { Ended(true); }
  int crashes = 0;
  int ends = 0;
  base::RepeatingClosure quit;

 private:
  void Ended(bool crashed) {
    ++ends;
    crashes += crashed ? 1 : 0;
    if (quit) {
      quit.Run();
    }
  }
};

// Starts a fresh renderer a hundred times, loads a page and crashes it. Only counter, the
// environment and the content client live through all the rounds, so whatever one crash leaves
// behind in the browser process has to be borne by the next launch.
TEST(RendererCrashesTest, HundredCrashesInARowEachEndOnce) {
  test::NodeTestEnvironment env;
  content::ContentClient content_client;
  content::SetContentClient(&content_client);
  CrashCounter counter;
  constexpr int kCrashes = 100;
  for (int i = 0; i < kCrashes; ++i) {
    // Made before child so that it is destroyed after it, since the link and the bound callback
    // both point to it.
    MainRecorder main(&env);
    test::RendererChildLink child(&main);
    ASSERT_TRUE(child.Launch(kFrameTestRendererSwitch, &counter,
                             {::switches::kNoSandbox}));
    child.channel()->AddAssociatedInterface(
        mojom::RendererToMainIpc::Name_,
        base::BindRepeating(&MainRecorder::Bind, base::Unretained(&main)));
    mojo::Remote<mojom::MainToRendererIpc> control;
    child.channel()->GetInterfaceByName(
        kFrameTestControlName, control.BindNewPipeAndPassReceiver().PassPipe());
    ASSERT_TRUE(main.WaitFor("event started"));
    control->DeliverMessage(
        false, "frame",
        test::TextMessage("1 0 0 -\nfile:///site/page.html\n<p>page</p>"));
    control->DeliverMessage(false, "crash", test::TextMessage(""));
    const int before = counter.ends;
    base::RunLoop run_loop;
    counter.quit = run_loop.QuitClosure();
    // If the end has already been counted no further one will stop the loop, so the loop runs only
    // when the count has not moved.
    ASSERT_TRUE(counter.ends > before ||
                base::test::RunLoopWithTimeout(run_loop))
        << "crash " << i;
    // The loop is local to this round. With quit cleared, an end reported while the child is being
    // closed would only be counted and not touch a finished loop.
    counter.quit.Reset();
    control.reset();
    child.Close();
  }
  // Equal counts mean that each child ended exactly once and by a signal, and that closing a
  // crashed child adds no second end.
  EXPECT_EQ(counter.crashes, kCrashes);
  EXPECT_EQ(counter.ends, kCrashes);
  content::SetContentClient(nullptr);
}

}  // namespace
}  // namespace vireo

namespace vireo {
namespace {

// The peak resident memory of this process, in KiB.
long PeakResidentKiB() {
  for (const std::string& line : test::ReadLines("/proc/self/status")) {
    // "VmHWM:" has 6 characters. From "VmHWM:   5120 kB" the rest goes to stol, which skips the
    // blanks, stops at the unit and returns 5120.
    if (line.rfind("VmHWM:", 0) == 0) {
      return std::stol(line.substr(6));
    }
  }
  // Reached when the status file has no such line, as when it could not be read.
  return -1;
}

// A million messages take seconds on a loaded machine.
constexpr base::TimeDelta kMillionTimeout = base::Seconds(90);

TEST_F(PageScriptsChildProcessTest,
       AMillionMessagesArriveInOrderInBoundedMemory) {
  Load(1, "nodeIntegration", "<p>page</p>");
  // Measured after the page has loaded, so that starting up is not counted. The kernel's peak
  // value does not fall again, so the later difference is how far the peak was pushed up by the
  // messages.
  const long before = PeakResidentKiB();
  // Set before the page sends, because keeping a million lines would itself use the memory this
  // test limits.
  main_.count_channel = "n";
  ASSERT_EQ(Eval(1, 0,
                 "const { ipc } = require('vireo');\n"
                 "for (let i = 0; i < 1000000; ++i) ipc.send('n', i);\n"
                 "ipc.send('sent');\n"
                 "true",
                 kMillionTimeout),
            "true");
  // This message goes out after all the counted ones and on a channel that is kept. Its arrival
  // therefore means that the count is final, and it has no number to disturb the order check.
  ASSERT_TRUE(main_.WaitFor("send 0 sent []", kMillionTimeout));
  EXPECT_EQ(main_.counted, 1000000);
  EXPECT_TRUE(main_.in_order);
  // The browser never holds more than a bounded backlog of one child. The
  // address sanitizer's quarantine keeps freed memory, so it is not
  // measured there.
#if !defined(__SANITIZE_ADDRESS__)
  EXPECT_LT(PeakResidentKiB() - before, 128 * 1024);
#else
  (void)before;
#endif
}

}  // namespace
}  // namespace vireo

namespace vireo {
namespace {

// A preload world publishes an API on the page with the bridge; each step
// runs in order in one page with context isolation on.
TEST_F(PageScriptsChildProcessTest, BridgePublishesCopiesAndProxiesToThePage) {
  Load(1, "contextIsolation", "<p id=p>text</p>");
  // The steps depend on each other: the first one leaves bridge and secretObject as globals of the
  // runtime world and publishes api and answer on the page, and the later steps use them. They
  // cannot be reordered or run alone.
  const struct {
    int world;
    const char* source;
    // The JSON of the step's value. In the second step, for example, require is undefined,
    // double(21) is 42, inner.deep is 1 and answer is 42. Where an error is expected, some steps
    // compare only the length of its message, so rewording such a message can change a number
    // here.
    const char* expected;
  } kSteps[] = {
      {kRuntimeWorld,
       "(() => { const { bridge } = require('vireo');\n"
       "  globalThis.bridge = bridge;\n"
       "  const inner = { deep: 1 };\n"
       "  globalThis.secretObject = inner;\n"
       "  bridge.publishToWorldId(0, 'api', {\n"
       "    inner, list: [1, { x: 2 }], bytes: new Uint8Array([1, 2]),\n"
       "    [Symbol.for('hidden')]: { open: true },\n"
       "    double: (n) => n * 2,\n"
       "    later: () => Promise.resolve({ k: 'v' }),\n"
       "    isSecret: (o) => o === secretObject,\n"
       "  });\n"
       "  bridge.publishToWorldId(0, 'answer', 42);\n"
       "  return Object.keys(bridge).length; })()",
       "4"},
      {0, "[typeof require, api.double(21), api.inner.deep, answer]",
       "[\"undefined\",42,1,42]"},
      {0,
       "(() => { 'use strict'; const failures = [];\n"
       "  for (const write of [() => { api.inner.deep = 2; },\n"
       "                       () => { api.list[1].x = 3; },\n"
       "                       () => { api.extra = 1; },\n"
       "                       () => { answer = 1; }]) {\n"
       "    try { write(); failures.push(false); }\n"
       "    catch (e) { failures.push(e instanceof TypeError); }\n"
       "  }\n"
       "  api.bytes[0] = 9;\n"
       "  api[Symbol.for('hidden')].open = false;\n"
       "  return [failures, api.bytes[0], Object.isFrozen(api.bytes),\n"
       "          api[Symbol.for('hidden')].open]; })()",
       "[[true,true,true,true],9,false,false]"},
      {0,
       "[api.isSecret(api.inner), Object.getPrototypeOf(api.inner) === "
       "Object.prototype]",
       "[false,true]"},
      {kRuntimeWorld,
       "(() => { try { bridge.publishToWorldId(0, 'hasOwnProperty', 1); }\n"
       "  catch (e) { return [e.constructor.name, e.message.length]; } })()",
       "[\"Error\",70]"},
      {kRuntimeWorld,
       "(() => { const closure = 'hidden';\n"
       "  const seen = bridge.runInWorldById(0, { func: (a) =>\n"
       "    [typeof closure, typeof api, a.n], args: [{ n: 5 }] });\n"
       "  let thrown; try { bridge.runInWorldById(0, { func: () => {\n"
       "    throw new TypeError('x'); } }); } catch (e) { thrown = e.message; "
       "}\n"
       "  let ran = false; let early;\n"
       "  try { bridge.runInWorldById(0, { func: () => { ran = true; },\n"
       "    args: 'no' }); } catch (e) { early = e.message.length; }\n"
       "  return [seen, thrown, ran, early]; })()",
       "[[\"undefined\",\"object\",5],\"TypeError: x\",false,23]"},
  };
  for (const auto& step : kSteps) {
    SCOPED_TRACE(step.source);
    // A failed step does not stop the loop, so if the publishing step fails the later ones are
    // likely to fail with it; read the first failure first.
    EXPECT_EQ(Eval(1, step.world, step.source), step.expected);
  }
}

}  // namespace
}  // namespace vireo
