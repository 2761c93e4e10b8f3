// Workers in a real renderer child with the production renderer client:
// Node.js in a page's dedicated workers, and the preload realm of service
// workers with its message service.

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
#include "platform/blink/public/common/messaging/cloneable_message.h"
#include "platform/content/public/common/content_client.h"
#include "platform/content/public/common/content_switches.h"
#include "src/bridge/ipc_value_envelope.h"
#include "src/browser/browser_names.h"
#include "src/common/renderer_switches.h"
#include "src/renderer/test/frame_test_renderer.h"
#include "tests/support/child_process.h"
#include "tests/support/node/node_test_environment.h"
#include "tests/support/renderer/renderer_child_link.h"

namespace vireo {
namespace {

// The browser's end: keeps the test host's reports ("event <text>") and the
// page's one-way sends ("send <channel> <JSON of the arguments>").
class Recorder : public test::PageEventRecorder {
 public:
  explicit Recorder(test::NodeTestEnvironment* env) : env_(env) {}

  // The test host and each page hold an end of their own.
  void Bind(mojo::PendingAssociatedEndpoint endpoint) {
    // One receiver per endpoint, since a receiver serves a single pipe. All of them call this same
    // object, so the reports of the host and of every page land in one log.
    auto receiver =
        std::make_unique<mojo::AssociatedReceiver<mojom::RendererToMainIpc>>(
            this);
    receiver->Bind(mojo::PendingAssociatedReceiver<mojom::RendererToMainIpc>(
        std::move(endpoint)));
    receivers_.push_back(std::move(receiver));
  }
  // Empties the log as well, so an index into events() kept elsewhere is stale afterwards.
  // Relaunch sets seen_ back to 0 for that reason.
  void Reset() {
    receivers_.clear();
    ClearEvents();
  }

  // Runs until more than `count` reports have come; false when none came
  // in time.
  bool WaitForMore(size_t count) {
    // A report that came before the call counts too. Without this check the loop below would wait
    // for yet another one and could time out.
    if (events().size() > count) {
      return true;
    }
    base::RunLoop run_loop;
    quit_ = run_loop.QuitClosure();
    const bool arrived = base::test::RunLoopWithTimeout(run_loop);
    // The closure belongs to the local loop. Dropping it keeps a report that arrives outside a
    // wait from reaching a loop that is gone; OnEvent then finds quit_ empty and does nothing.
    quit_.Reset();
    return arrived && events().size() > count;
  }

  // Blocking sends (the page's preload list) are answered null.
  void SendMessageSync(bool /*internal*/,
                       const std::string& /*channel*/,
                       blink::CloneableMessage /*payload*/,
                       AnswerCallback callback) override {
    // The handles made below need an open scope, as this is called from the message loop with no
    // JavaScript on the stack.
    v8::HandleScope scope(env_->isolate());
    blink::CloneableMessage answer;
    EXPECT_TRUE(
        SerializeForIpc(env_->isolate(), v8::Null(env_->isolate()), &answer));
    // The page's script stands still until this runs, so an answer is sent whatever the channel.
    std::move(callback).Run(std::move(answer));
  }

  void SendMessage(bool internal,
                   const std::string& channel,
                   blink::CloneableMessage payload) override {
    // The test host's own reports are already in the log's form and go through unchanged.
    // Everything else is a page's send and is rewritten below.
    if (channel == "event") {
      test::PageEventRecorder::SendMessage(internal, channel,
                                           std::move(payload));
      return;
    }
    v8::HandleScope scope(env_->isolate());
    v8::Local<v8::String> json;
    // Stays "?" when the arguments have no JSON form, so the send still shows up in the log and a
    // waiting test fails on its text instead of on a timeout.
    std::string text = "?";
    if (v8::JSON::Stringify(env_->context(),
                            DeserializeFromIpc(env_->isolate(), payload))
            .ToLocal(&json)) {
      text = *v8::String::Utf8Value(env_->isolate(), json);
    }
    // Kept beside the events, so that one wait serves both.
    test::PageEventRecorder::SendMessage(
        false, "event", test::TextMessage("send " + channel + " " + text));
  }

 protected:
  // Wakes WaitForMore. The closure is a repeating one because several reports may arrive before
  // the loop has stopped.
  void OnEvent(const std::string& /*event*/) override {
    if (quit_) {
      quit_.Run();
    }
  }

 private:
  // Not owned. The fixture declares its environment before the recorder, so the isolate outlives
  // every use here.
  test::NodeTestEnvironment* const env_;
  std::vector<
      std::unique_ptr<mojo::AssociatedReceiver<mojom::RendererToMainIpc>>>
      receivers_;
  base::RepeatingClosure quit_;
};

// Drives one renderer child at a time. Launch starts it, Control sends orders over the control
// pipe, and what the host and the pages answer comes back as text in main_'s log, where NextReport
// and AnyReport look for it. A test that needs other switches calls Relaunch and then Launch
// again.
class WorkersChildProcessTest : public testing::Test {
 protected:
  WorkersChildProcessTest() { content::SetContentClient(&content_client_); }
  ~WorkersChildProcessTest() override {
    // The pipe and the child go before the content client is unset, so nothing of the child's
    // connection is left when the client disappears.
    control_.reset();
    child_.Close();
    content::SetContentClient(nullptr);
  }

  void Launch(std::vector<std::string> switches) {
    switches.push_back(::switches::kNoSandbox);
    ASSERT_TRUE(child_.Launch(kFrameTestRendererSwitch, nullptr, switches));
    // The child's reports arrive through this interface, so it has to be registered before the
    // wait for "started" below. The unretained pointer holds because main_ is declared before
    // child_ and so is destroyed after it.
    child_.channel()->AddAssociatedInterface(
        mojom::RendererToMainIpc::Name_,
        base::BindRepeating(
            [](Recorder* recorder, mojo::PendingAssociatedEndpoint endpoint) {
              recorder->Bind(std::move(endpoint));
            },
            base::Unretained(&main_)));
    child_.channel()->GetInterfaceByName(
        kFrameTestControlName,
        control_.BindNewPipeAndPassReceiver().PassPipe());
    ASSERT_TRUE(main_.WaitFor("started"));
  }

  // Orders travel on one pipe and arrive in the order sent. Tests rely on that, for example when
  // "realm-template" has to take effect before "sw-start".
  void Control(const std::string& channel, const std::string& text) {
    control_->DeliverMessage(false, channel, test::TextMessage(text));
  }

  // The next report starting with `prefix`, without it; "<none>" when none
  // came in time.
  std::string NextReport(const std::string& prefix) {
    // Moves seen_ past the report it returns, so two evaluations in a row each get their own
    // answer although both start with "sw-eval ". Reports of other kinds that are skipped on the
    // way are not seen by a later call.
    return FindReport(prefix, &seen_);
  }
  // The first such report of all, whenever it came.
  std::string AnyReport(const std::string& prefix) {
    // Leaves seen_ alone, so asking twice for one prefix gives the same report. This suits page
    // sends, whose order among several workers is not fixed.
    size_t from = 0;
    return FindReport(prefix, &from);
  }
  // Scans the log from *from on and waits for more when nothing matches. *from moves only on a
  // match, so after a wait the same stretch is scanned again with the new reports at its end. The
  // time limit applies to each wait for a further report, not to the whole search.
  std::string FindReport(const std::string& prefix, size_t* from) {
    for (;;) {
      for (size_t i = *from; i < main_.events().size(); ++i) {
        // rfind with position 0 can match only at the start, which makes it a prefix test.
        if (main_.events()[i].rfind(prefix, 0) == 0) {
          *from = i + 1;
          return main_.events()[i].substr(prefix.size());
        }
      }
      if (!main_.WaitForMore(main_.events().size())) {
        return "<none>";
      }
    }
  }

  // A page of frame 1 that runs `script` in its main world.
  // A page whose scripts have Node.js, as the pages of these tests talk to
  // the browser through `require('vireo')`.
  void LoadPage(const std::string& script) {
    // The order is a line of frame settings, a line with the page's address, then the markup. The
    // script stands inside a script element, so it must not contain a closing script tag itself.
    Control("frame", "1 0 0 nodeIntegration\nfile:///site/page.html\n<script>" +
                         script + "</script>");
  }

  // The directory is made on first use and kept across launches. Writing the same name again
  // replaces the file, as the first test does for each of its cases. The stream is a temporary, so
  // the file is closed before its address is returned.
  std::string WriteWorker(const std::string& name, const std::string& text) {
    if (dir_.empty()) {
      dir_ = test::MakeTempDir();
    }
    const std::string path = dir_ + "/" + name;
    std::ofstream(path) << text;
    return "file://" + path;
  }

  void StartServiceWorker(int64_t version, const std::string& source = "") {
    // The first line holds the version and the scope, the second the script's address, and the
    // rest is the script's source, which may be empty.
    Control("sw-start", std::to_string(version) +
                            " https://app.test/\nhttps://app.test/sw.js\n" +
                            source);
    // Once this answers, the host serves the worker's interface too.
    EXPECT_EQ(EvalInServiceWorker(version, "worker", "true"), "true");
  }
  std::string EvalInServiceWorker(int64_t version,
                                  const char* where,
                                  const std::string& source) {
    // `where` picks the context: "worker" for the service worker's own, "realm" for its preload
    // realm. The value comes back as JSON, so a string has quotes around it, while the host's
    // plain "no realm" has none. The answer does not name its version, so read each one before
    // sending the next.
    Control("sw-eval", std::to_string(version) + " " + where + "\n" + source);
    return NextReport("sw-eval ");
  }
  // The service worker's end of the main script's messages.
  void ConnectServiceWorker(int64_t version,
                            mojo::Remote<mojom::MainToRendererIpc>* remote) {
    // Returns without knowing whether anyone serves that name. If nobody does, the pipe closes
    // later, which AskForHeapSnapshot reports as "none".
    child_.channel()->GetInterfaceByName(
        ServiceWorkerInterfaceName(version),
        remote->BindNewPipeAndPassReceiver().PassPipe());
  }
  // Answers false, or "none" when the end went before answering; the
  // answer also shows that what was sent before it has been handled.
  std::string AskForHeapSnapshot(mojo::Remote<mojom::MainToRendererIpc>& to) {
    const std::string path = test::MakeTempDir() + "/worker.heapsnapshot";
    base::File file(base::FilePath(path),
                    base::File::FLAG_CREATE_ALWAYS | base::File::FLAG_WRITE);
    base::RunLoop run_loop;
    std::string answer = "none";
    // Either event ends the loop: the reply sets `answer` first, while a closed pipe leaves it at
    // "none". Without this handler a pipe that nobody serves would run into the timeout.
    to.set_disconnect_handler(run_loop.QuitClosure());
    to->WriteHeapSnapshot(std::move(file),
                          base::BindOnce(
                              [](std::string* answer, base::OnceClosure quit,
                                 bool written, int32_t /*os_error*/) {
                                *answer = written ? "true" : "false";
                                std::move(quit).Run();
                              },
                              &answer, run_loop.QuitClosure()));
    EXPECT_TRUE(base::test::RunLoopWithTimeout(run_loop));
    return answer;
  }
  // Fills a message the caller owns, so that it also works on the message part of a
  // TransferableMessage. The value is built in the test's own isolate, not in the child's.
  void Serialize(const std::string& json, blink::CloneableMessage* message) {
    v8::HandleScope scope(env_.isolate());
    EXPECT_TRUE(SerializeForIpc(
        env_.isolate(),
        v8::JSON::Parse(env_.context(),
                        v8::String::NewFromUtf8(env_.isolate(), json.c_str())
                            .ToLocalChecked())
            .ToLocalChecked(),
        message));
  }
  blink::CloneableMessage Message(const std::string& json) {
    blink::CloneableMessage message;
    Serialize(json, &message);
    return message;
  }
  // Ends the child, for a case that needs other switches.
  void Relaunch() {
    // Starts nothing itself; the caller goes on with Launch, which binds control_ afresh. seen_
    // must return to 0 along with the emptied log, or NextReport would skip the next child's first
    // reports.
    control_.reset();
    child_.Close();
    seen_ = 0;
    main_.Reset();
  }

  // The order of these members matters: main_ points to env_ and child_ points to main_, and
  // destruction runs in reverse.
  test::NodeTestEnvironment env_;
  content::ContentClient content_client_;
  Recorder main_{&env_};
  test::RendererChildLink child_{&main_};
  mojo::Remote<mojom::MainToRendererIpc> control_;
  // Index in main_.events() of the first report NextReport has not looked at yet.
  size_t seen_ = 0;
  std::string dir_;
};

// The page has Node.js in both cases and passes on what its worker saw, so only the worker's side
// varies. In the expected text the outer array is the list of send's arguments and the inner one
// is the worker's message. The last value shows that timers exist without Node.js too.
TEST_F(WorkersChildProcessTest, DedicatedWorkersGetNodeOnlyWithTheSwitch) {
  struct Case {
    bool with_switch;
    const char* seen;
  } cases[] = {
      {true, R"([["function","object","worker","b.js",true]])"},
      {false, R"([["undefined","undefined",null,null,true]])"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.with_switch ? "with the switch" : "without");
    std::vector<std::string> switches;
    if (c.with_switch) {
      switches.push_back(switches::kNodeIntegrationInWorker);
    }
    Launch(switches);
    const std::string worker =
        WriteWorker("facts.js",
                    "const node = typeof require === 'function';\n"
                    "postMessage([typeof require, typeof process,\n"
                    "  node ? process.type : null,\n"
                    "  node ? require('path').basename('/a/b.js') : null,\n"
                    "  typeof setTimeout === 'function']);\n");
    LoadPage("const w = new Worker('" + worker +
             "');\n"
             "w.onmessage = (e) => require('vireo').ipc.send('facts', "
             "e.data);");
    EXPECT_EQ(AnyReport("send facts "), c.seen);
    // Switches are given to a process when it starts, so each case needs a child of its own.
    Relaunch();
  }
}

TEST_F(WorkersChildProcessTest, PagesAndWorkersTalkAndTerminationEndsBusyOnes) {
  Launch({});
  // Values cross as structured clones both ways; a worker that never
  // returns to its loop still ends, and what it would post is dropped.
  const std::string echo = WriteWorker(
      "echo.js",
      "onmessage = (e) => postMessage([e.data.m.get(1), e.data.d.getTime(),\n"
      "  new Set([3])]);\n");
  const std::string busy = WriteWorker("busy.js",
                                       "postMessage('spinning');\n"
                                       "for (;;) {}\n");
  // The page unpacks the Map, Date and Set results into plain values before sending, because the
  // recorder's JSON would show a Set as {}. "ended" is sent after terminate() returned, so it
  // shows that the page was not held up by the endless loop.
  LoadPage(
      "const { ipc } = require('vireo');\n"
      "const echo = new Worker('" +
      echo +
      "');\n"
      "echo.onmessage = (e) => ipc.send('echo', e.data[0], e.data[1],\n"
      "  e.data[2] instanceof Set && e.data[2].has(3));\n"
      "echo.postMessage({ m: new Map([[1, 'one']]), d: new Date(5) });\n"
      "const busy = new Worker('" +
      busy +
      "');\n"
      "busy.onmessage = () => { busy.terminate(); ipc.send('ended'); };\n"
      "new Worker('missing.js').onerror = (e) =>\n"
      "  ipc.send('missing', e.message);\n");
  EXPECT_EQ(AnyReport("send missing "),
            R"(["Failed to load the worker script file:///site/missing.js"])");
  EXPECT_EQ(AnyReport("send echo "), R"(["one",5,true])");
  // The prefix has no trailing space here, so the one between channel and arguments stays in the
  // result; [] is the empty argument list.
  EXPECT_EQ(AnyReport("send ended"), " []");
}

TEST_F(WorkersChildProcessTest, EachWorkerRunsItsOwnLoop) {
  Launch({switches::kNodeIntegrationInWorker});
  // The second worker's loop has a timer far off; terminating it must not
  // stop the first worker's loop.
  const std::string first = WriteWorker(
      "first.js",
      "onmessage = (e) => {\n"
      "  if (e.data === 'go') setTimeout(() => postMessage('fired'), 5);\n"
      "};\n"
      "postMessage('ready');\n");
  const std::string second =
      WriteWorker("second.js",
                  "setTimeout(() => postMessage('too late'), 60000);\n"
                  "postMessage('ready');\n");
  // Both workers must have reported ready before the second is ended, and the first gets its "go"
  // only after that. Its 5 ms timer is therefore set and fired entirely after the other loop's
  // end.
  LoadPage(
      "const { ipc } = require('vireo');\n"
      "const a = new Worker('" +
      first + "');\nconst b = new Worker('" + second +
      "');\n"
      "let ready = 0;\n"
      "const started = () => {\n"
      "  if (++ready < 2) return;\n"
      "  b.terminate();\n"
      "  ipc.send('terminated');\n"
      "  a.postMessage('go');\n"
      "};\n"
      "a.onmessage = (e) => e.data === 'ready' ? started() :\n"
      "  ipc.send('first', e.data);\n"
      "b.onmessage = (e) => e.data === 'ready' ? started() :\n"
      "  ipc.send('second', e.data);\n");
  EXPECT_EQ(AnyReport("send terminated"), " []");
  EXPECT_EQ(AnyReport("send first "), R"(["fired"])");
}

TEST_F(WorkersChildProcessTest, ServiceWorkersNeverGetNode) {
  Launch({switches::kNodeIntegrationInWorker});
  // A page with Node.js starts it in the process first.
  LoadPage("require('vireo').ipc.send('page', typeof require);");
  // Waiting for the page makes sure Node.js runs in the process before the worker starts.
  // Otherwise a missing `require` could just mean that Node.js had not started yet.
  ASSERT_EQ(AnyReport("send page "), R"(["function"])");
  StartServiceWorker(3);
  EXPECT_EQ(EvalInServiceWorker(3, "worker",
                                "[typeof require, typeof process, "
                                "typeof postMessage]"),
            R"(["undefined","undefined","function"])");
}

// A realm needs both the switch and the template; either one missing gives "no realm". The
// expected values also show that process.sandboxed is true in the realm although Launch passes the
// no-sandbox switch, and that the realm lacks the worker's postMessage.
TEST_F(WorkersChildProcessTest, PreloadRealmsComeWithTheSwitchAndTemplate) {
  struct Case {
    bool with_switch;
    const char* template_knob;
    const char* seen;
  } cases[] = {
      {true, "on", R"([true,false,false,"service-worker",true,"undefined"])"},
      {true, "off", "no realm"},
      {false, "on", "no realm"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.with_switch ? "switch " : "no switch ") +
                 c.template_knob);
    std::vector<std::string> switches;
    if (c.with_switch) {
      switches.push_back(switches::kServiceWorkerPreload);
    }
    Launch(switches);
    // Sent ahead of the start, so the worker comes up with this setting in place.
    Control("realm-template", c.template_knob);
    StartServiceWorker(1);
    EXPECT_EQ(EvalInServiceWorker(1, "realm",
                                  "[process.isolatedContext,\n"
                                  " 'inMainFrame' in process,\n"
                                  " 'runtimeId' in process, process.type,\n"
                                  " process.sandboxed, typeof postMessage]"),
              c.seen);
    // The worker's own context stays apart from the realm's.
    EXPECT_EQ(EvalInServiceWorker(1, "worker", "typeof require"),
              R"("undefined")");
    Relaunch();
  }
}

TEST_F(WorkersChildProcessTest, RealmHearsTheMainScriptButNoTransfers) {
  Launch({switches::kServiceWorkerPreload});
  StartServiceWorker(1);
  // The listener must be in place before the first message is sent. The closing `true` gives the
  // evaluation a simple value to answer with, which confirms that the script ran to its end.
  ASSERT_EQ(EvalInServiceWorker(1, "realm",
                                "globalThis.got = [];\n"
                                "require('vireo').ipc.on('ch', (e, v) =>\n"
                                "  got.push([v, e.ports.length]));\n"
                                "true"),
            "true");
  mojo::Remote<mojom::MainToRendererIpc> to_worker;
  ConnectServiceWorker(1, &to_worker);
  to_worker->DeliverMessage(false, "ch", Message("{\"a\":1}"));
  blink::TransferableMessage transfer;
  Serialize("2", &transfer);
  blink::MessagePortDescriptorPair pair;
  // Attaches a real port, so the message is a transfer and not just a value in another wrapper.
  transfer.ports.emplace_back(pair.TakePort1().TakeHandleToEntangle());
  to_worker->DeliverTransferable("ch", std::move(transfer));
  // Answered on the same pipe: both messages were handled before it.
  EXPECT_EQ(AskForHeapSnapshot(to_worker), "false");
  // One entry, with no ports: the first message. Had the transfer been delivered, a second entry
  // would follow.
  EXPECT_EQ(EvalInServiceWorker(1, "realm", "got"), R"([[{"a":1},0]])");
}

TEST_F(WorkersChildProcessTest, MessagesWithoutARealmAreDropped) {
  struct Case {
    bool with_switch;
    const char* snapshot;  // "none": nobody serves the worker's end.
  } cases[] = {
      {false, "none"},
      // A service without a realm to deliver to.
      {true, "false"},
  };
  // Both cases drop the message but differ in who holds the pipe: without the switch it closes
  // unanswered, and with it a service replies "false". The worker's empty `got` then shows that
  // the message did not surface as an ordinary message event either.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.with_switch ? "with the switch" : "without");
    std::vector<std::string> switches;
    if (c.with_switch) {
      switches.push_back(switches::kServiceWorkerPreload);
    }
    Launch(switches);
    Control("realm-template", "off");
    StartServiceWorker(1,
                       "globalThis.got = [];\n"
                       "self.addEventListener('message', (e) =>\n"
                       "  got.push(e.data));\n");
    mojo::Remote<mojom::MainToRendererIpc> to_worker;
    ConnectServiceWorker(1, &to_worker);
    to_worker->DeliverMessage(false, "ch", Message("1"));
    EXPECT_EQ(AskForHeapSnapshot(to_worker), c.snapshot);
    EXPECT_EQ(EvalInServiceWorker(1, "worker", "got"), "[]");
    Relaunch();
  }
}

TEST_F(WorkersChildProcessTest, RestartedWorkerHasANewMessageService) {
  Launch({switches::kServiceWorkerPreload});
  StartServiceWorker(5);
  ASSERT_EQ(EvalInServiceWorker(5, "realm", "globalThis.mark = 'first'"),
            R"("first")");
  mojo::Remote<mojom::MainToRendererIpc> old_end;
  ConnectServiceWorker(5, &old_end);
  // Shows that this end is connected to a live service, so the disconnect awaited below comes from
  // the stop and not from a pipe that was never served.
  ASSERT_EQ(AskForHeapSnapshot(old_end), "false");

  Control("sw-stop", "5");
  {
    base::RunLoop run_loop;
    // Replaces the handler left by AskForHeapSnapshot, whose loop is gone. Waiting here keeps the
    // second start from overlapping with the old service, which has the same version and so the
    // same interface name.
    old_end.set_disconnect_handler(run_loop.QuitClosure());
    EXPECT_TRUE(base::test::RunLoopWithTimeout(run_loop));
  }
  StartServiceWorker(5);
  // An undefined `mark` shows that the realm is a new one and not the first one kept. The listener
  // is registered again because the old one went with its realm.
  EXPECT_EQ(EvalInServiceWorker(5, "realm",
                                "globalThis.got = [];\n"
                                "require('vireo').ipc.on('ch', (e, v) =>\n"
                                "  got.push(v));\n"
                                "typeof mark"),
            R"("undefined")");
  mojo::Remote<mojom::MainToRendererIpc> new_end;
  ConnectServiceWorker(5, &new_end);
  new_end->DeliverMessage(false, "ch", Message("\"again\""));
  EXPECT_EQ(AskForHeapSnapshot(new_end), "false");
  EXPECT_EQ(EvalInServiceWorker(5, "realm", "got"), R"(["again"])");
}

TEST_F(WorkersChildProcessTest, RealmReachesOnlyItsWorkersContext) {
  Launch({switches::kServiceWorkerPreload});
  StartServiceWorker(2, "globalThis.answer = 42;\n");
  // The function handed to world 0 sees `answer`, a global of the worker, while the realm's own
  // `typeof answer` is "undefined". So the function runs in the worker's context and the two sets
  // of globals stay apart.
  EXPECT_EQ(
      EvalInServiceWorker(2, "realm",
                          "const { bridge } = require('vireo');\n"
                          "bridge.publishToWorldId(0, 'fromRealm', { n: 1 });\n"
                          "[bridge.runInWorldById(0, { func: () => answer }),\n"
                          " typeof answer]"),
      R"([42,"undefined"])");
  // The published object arrives in the worker frozen, so the worker's script cannot change it.
  EXPECT_EQ(EvalInServiceWorker(2, "worker",
                                "[fromRealm.n, Object.isFrozen(fromRealm)]"),
            "[1,true]");
  // The catch turns the error into the evaluation's value. If the call were let through, the
  // answer would be "ran" instead of the message.
  EXPECT_EQ(EvalInServiceWorker(
                2, "realm",
                "try { require('vireo').bridge.runInWorldById(999,\n"
                "  { func: () => 1 }); 'ran' } catch (e) { e.message }"),
            "\"A preload realm reaches only world 0, its service worker's "
            "context.\"");
}

}  // namespace
}  // namespace vireo
