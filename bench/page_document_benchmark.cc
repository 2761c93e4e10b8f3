// First document ready in a fresh renderer: the content layer launches a
// renderer child (the test renderer that hosts page documents), which starts
// V8, makes a fresh context, runs the DOM library, parses a page and reports
// its load event back over the page-message interface; against the same
// page in headless Chromium (bench/setup-chromium installs Debian's), from
// process start to its loaded DOM on stdout. Beside
// them, in one process, what every later window or frame pays: a fresh
// context with the library's top level (compiled from the process's code
// cache), and that plus parsing the page; the page as a spare renderer's
// first document, its realm trained before it came; and what a further
// window pays
// once the isolate's document realm runs: its document and a world context
// with its wrappers and globals. The whole application, too, from its
// process start to its one window's page loaded; and, once settled, one
// page's renderer memory beside Chromium's renderer of the same page.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdio.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <v8-initialization.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "bench/process_tree.h"
#include "bench/ratio_reporter.h"
#include "platform/base/command_line.h"
#include "platform/base/files/file_path.h"
#include "platform/base/files/file_util.h"
#include "platform/base/functional/bind.h"
#include "platform/base/path_service.h"
#include "platform/base/run_loop.h"
#include "platform/base/test/task_environment.h"
#include "platform/base/test/test_timeouts.h"
#include "platform/blink/renderer/document_realm.h"
#include "platform/blink/renderer/dom_world.h"
#include "platform/blink/renderer/execution_context.h"
#include "platform/blink/renderer/page_document.h"
#include "platform/blink/renderer/page_document_bundle.h"
#include "platform/content/public/browser/child_process_launcher.h"
#include "platform/content/public/common/content_client.h"
#include "platform/content/public/common/content_paths.h"
#include "platform/content/public/common/content_switches.h"
#include "platform/mojo/bindings/associated.h"
#include "platform/mojo/bindings/remote.h"
#include "src/bridge/node_helpers_names.h"
#include "src/common/mojom/main_to_renderer_ipc.h"
#include "src/common/mojom/renderer_to_main_ipc.h"
#include "src/renderer/test/page_document_test_renderer_client.h"
#include "tests/support/node/node_test_environment.h"

extern char** environ;

namespace {

std::string g_page_dir;
std::string g_page_path;
std::string g_vireo;  // The executable under test.

// What a further window's context with its globals may take.
constexpr double kWindowContextGoalMs = 10;

// The page's size: about 100 KB, a large but ordinary page.
constexpr std::streamoff kPageBytes = 100 * 1024;

// A page of about `kPageBytes`: head with title, icons and theme colour,
// then sections of text, lists, links and a table.
std::string MakePage() {
  std::ostringstream page;
  page << "<!doctype html><html lang=en><head><meta charset=utf-8>"
          "<title>Benchmark page</title>"
          "<link rel=icon href=favicon.png>"
          "<meta name=theme-color content='#336699'>"
          "<style>body { font: 14px sans-serif } .note { color: #555 }</style>"
          "</head><body><header><h1>Benchmark page</h1><nav>";
  for (int i = 0; i < 10; ++i) {
    page << "<a href='section" << i << ".html'>Section " << i << "</a> ";
  }
  page << "</nav></header><main>";
  for (int i = 0; page.tellp() < kPageBytes; ++i) {
    page << "<section id=s" << i << " class='part note'><h2>Part " << i
         << "</h2><p>Lorem ipsum dolor sit amet, <em>consectetur</em> "
            "adipiscing elit &amp; sed do eiusmod tempor.</p><ul>";
    for (int j = 0; j < 4; ++j) {
      page << "<li><a href='#s" << i << "'>item " << j << "</a></li>";
    }
    page << "</ul><table><tr><td>a</td><td>b</td></tr></table></section>";
  }
  page << "</main><script>var ignored = 1;</script></body></html>";
  return page.str();
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Tells the load event to stdout and ends the loop.
class ReadyDelegate : public blink::PageDocumentDelegate {
 public:
  explicit ReadyDelegate(base::RepeatingClosure quit) : quit_(quit) {}
  void DidFinishLoad() override { quit_.Run(); }

 private:
  base::RepeatingClosure quit_;
};

// Seconds from the start of `args` until it writes its first line; negative
// when it did not run or did not exit 0.
double TimeToFirstLine(std::vector<std::string> args) {
  int out[2];
  if (pipe2(out, O_CLOEXEC) != 0) {
    return -1;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null",
                                   O_WRONLY, 0);
  std::vector<char*> argv;
  for (std::string& arg : args) {
    argv.push_back(arg.data());
  }
  argv.push_back(nullptr);
  auto start = std::chrono::steady_clock::now();
  pid_t pid;
  int spawned =
      posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  if (spawned != 0) {
    close(out[0]);
    return -1;
  }
  char c;
  bool got_line = false;
  while (read(out[0], &c, 1) == 1) {
    if (c == '\n') {
      got_line = true;
      break;
    }
  }
  auto first_line = std::chrono::steady_clock::now();
  // The rest of the output is read too: a child writing into a closed pipe
  // would fail.
  char rest[4096];
  while (read(out[0], rest, sizeof(rest)) > 0) {
  }
  close(out[0]);
  int status;
  waitpid(pid, &status, 0);
  if (!got_line || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    return -1;
  }
  return std::chrono::duration<double>(first_line - start).count();
}

void RunProcess(benchmark::State& state, std::vector<std::string> args) {
  for (auto _ : state) {
    double seconds = TimeToFirstLine(args);
    if (seconds < 0) {
      state.SkipWithError("the process did not run");
      return;
    }
    state.SetIterationTime(seconds);
  }
}

blink::CloneableMessage TextMessage(const std::string& text) {
  blink::CloneableMessage message;
  message.owned_encoded_message.assign(text.begin(), text.end());
  message.encoded_message = message.owned_encoded_message;
  return message;
}

// The browser's end of a renderer: quits its loop on the event wanted.
class EventWaiter : public vireo::mojom::RendererToMainIpc {
 public:
  explicit EventWaiter(base::RepeatingClosure quit) : quit_(quit) {}
  void SendMessage(bool /*internal*/,
                   const std::string& channel,
                   blink::CloneableMessage payload) override {
    std::string event(payload.encoded_message.begin(),
                      payload.encoded_message.end());
    if (channel == "event" && event == "load") {
      loaded = true;
      quit_.Run();
    }
  }
  void SendMessageWithReply(bool,
                            const std::string&,
                            blink::CloneableMessage,
                            AnswerCallback) override {}
  void PostTransferable(const std::string&,
                        blink::TransferableMessage) override {}
  void SendMessageSync(bool,
                       const std::string&,
                       blink::CloneableMessage,
                       AnswerCallback callback) override {
    std::move(callback).Run(blink::CloneableMessage());
  }
  void SendToEmbedder(const std::string&, blink::CloneableMessage) override {}
  bool loaded = false;

 private:
  base::RepeatingClosure quit_;
};

class NoExitNotices : public content::ChildProcessLauncher::Client {
 public:
  void OnChildProcessExited(int) override {}
  void OnChildProcessCrashed(int) override {}
};

// Seconds from launching a renderer until its page's load event arrives;
// negative when it did not.
double LoadInFreshRenderer(const std::string& page_text) {
  base::CommandLine extra(base::CommandLine::NO_PROGRAM);
  extra.AppendSwitch(vireo::kPageDocumentTestRendererSwitch);
  NoExitNotices exits;
  base::RunLoop run_loop;
  EventWaiter waiter(run_loop.QuitClosure());
  mojo::AssociatedReceiver<vireo::mojom::RendererToMainIpc> receiver(&waiter);
  auto start = std::chrono::steady_clock::now();
  std::unique_ptr<content::ChildProcessLauncher> launcher =
      content::ChildProcessLauncher::Launch(::switches::kRendererProcess, extra,
                                            &exits);
  if (!launcher) {
    return -1;
  }
  mojo::AssociatedInterfaceChannel channel(launcher->TakeChannel());
  channel.AddAssociatedInterface(
      vireo::mojom::RendererToMainIpc::Name_,
      base::BindRepeating(
          [](mojo::AssociatedReceiver<vireo::mojom::RendererToMainIpc>*
                 receiver,
             mojo::PendingAssociatedEndpoint endpoint) {
            receiver->Bind(
                mojo::PendingAssociatedReceiver<
                    vireo::mojom::RendererToMainIpc>(std::move(endpoint)));
          },
          base::Unretained(&receiver)));
  mojo::Remote<vireo::mojom::MainToRendererIpc> to_renderer;
  channel.GetInterface(to_renderer.BindNewPipeAndPassReceiver());
  to_renderer->DeliverMessage(false, "load", TextMessage(page_text));
  bool arrived = base::test::RunLoopWithTimeout(run_loop);
  auto loaded = std::chrono::steady_clock::now();
  receiver.reset();
  if (!arrived || !waiter.loaded) {
    return -1;
  }
  return std::chrono::duration<double>(loaded - start).count();
}

// This thread's CPU time in milliseconds.
double ThreadCpuMs() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

// CPU seconds of the children waited for so far.
double ChildrenCpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_CHILDREN, &usage);
  return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
         (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

void BM_FirstDocumentReadyFreshRenderer(benchmark::State& state) {
  std::string page_text =
      "file://" + g_page_path + "\n" + ReadFile(g_page_path);
  const double cpu_before = ChildrenCpuSeconds();
  for (auto _ : state) {
    double seconds = LoadInFreshRenderer(page_text);
    if (seconds < 0) {
      state.SkipWithError("the renderer did not load the page");
      return;
    }
    state.SetIterationTime(seconds);
  }
  // The renderers' CPU, their whole life (start, page and exit), per load;
  // counted once the launcher has waited for them.
  state.counters["renderer_cpu_ms"] =
      benchmark::Counter((ChildrenCpuSeconds() - cpu_before) * 1000,
                         benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_FirstDocumentReadyFreshRenderer)
    ->UseManualTime()
    ->Iterations(8)
    ->Unit(benchmark::kMillisecond);

void BM_HeadlessChromium(benchmark::State& state) {
  if (TimeToFirstLine({"sh", "-c", "command -v chromium"}) < 0) {
    state.SkipWithError("no chromium: run bench/setup-chromium");
    return;
  }
  RunProcess(state, {"chromium", "--headless", "--no-sandbox", "--disable-gpu",
                     "--no-first-run", "--disable-extensions",
                     "--user-data-dir=" + g_page_dir + "/chromium-profile",
                     "--dump-dom", "file://" + g_page_path});
}
BENCHMARK(BM_HeadlessChromium)
    ->UseManualTime()
    ->Iterations(8)
    ->Unit(benchmark::kMillisecond);

// The windows benchmark's application with this page in its one window:
// from the process's start to its "loaded" line, its first output.
std::vector<std::string> AppWithPage(int hold_ms) {
  return {"env", "VIREO_BENCH_PAGES=file://" + g_page_path,
          "VIREO_BENCH_HOLD_MS=" + std::to_string(hold_ms), g_vireo,
          VIREO_BENCH_SOURCE_DIR "/bench/apps/windows"};
}

void BM_FirstDocumentReadyApp(benchmark::State& state) {
  RunProcess(state, AppWithPage(0));
}
BENCHMARK(BM_FirstDocumentReadyApp)
    ->UseManualTime()
    ->Iterations(8)
    ->Unit(benchmark::kMillisecond);

// The whole standard output of `args`; none when it did not run or did not
// exit 0.
std::optional<std::string> OutputOf(std::vector<std::string> args) {
  int out[2];
  if (pipe2(out, O_CLOEXEC) != 0) {
    return std::nullopt;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null",
                                   O_WRONLY, 0);
  std::vector<char*> argv;
  for (std::string& arg : args) {
    argv.push_back(arg.data());
  }
  argv.push_back(nullptr);
  pid_t pid;
  int spawned =
      posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  if (spawned != 0) {
    close(out[0]);
    return std::nullopt;
  }
  std::string text;
  char chunk[4096];
  for (ssize_t got; (got = read(out[0], chunk, sizeof(chunk))) > 0;) {
    text.append(chunk, static_cast<size_t>(got));
  }
  close(out[0]);
  int status;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    return std::nullopt;
  }
  return text;
}

// The parse baseline: Chromium's own parse of the same page, from its
// navigation timing (response end to DOM interactive), which a script
// appended to the page writes into the DOM that Chromium then dumps.
void BM_ChromiumParse(benchmark::State& state) {
  if (TimeToFirstLine({"sh", "-c", "command -v chromium"}) < 0) {
    state.SkipWithError("no chromium: run bench/setup-chromium");
    return;
  }
  const std::string timed_path = g_page_dir + "/timed.html";
  std::ofstream(timed_path)
      << ReadFile(g_page_path)
      << "<script>addEventListener('DOMContentLoaded', () => {"
         "const n = performance.getEntriesByType('navigation')[0];"
         "document.body.dataset.parseMs = "
         "String(n.domInteractive - n.responseEnd); });</script>";
  constexpr std::string_view kMark = "data-parse-ms=\"";
  for (auto _ : state) {
    std::optional<std::string> dom =
        OutputOf({"chromium", "--headless", "--no-sandbox", "--disable-gpu",
                  "--no-first-run", "--disable-extensions",
                  "--user-data-dir=" + g_page_dir + "/chromium-profile",
                  "--dump-dom", "file://" + timed_path});
    const size_t at = dom ? dom->find(kMark) : std::string::npos;
    if (at == std::string::npos) {
      state.SkipWithError("chromium gave no parse timing");
      return;
    }
    const double ms = std::atof(dom->c_str() + at + kMark.size());
    state.SetIterationTime(ms / 1000.0);
  }
}
BENCHMARK(BM_ChromiumParse)
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

vireo::test::NodeTestEnvironment& Environment() {
  static vireo::test::NodeTestEnvironment* const env =
      new vireo::test::NodeTestEnvironment;
  return *env;
}

// A fresh context and the library's top level, no page.
void BM_LibraryTopLevelInFreshContext(benchmark::State& state) {
  v8::Isolate* isolate = Environment().isolate();
  blink::PageDocumentBundle& bundle = blink::PageDocumentBundle::Get();
  for (auto _ : state) {
    v8::HandleScope scope(isolate);
    v8::Local<v8::Context> context =
        blink::PageDocumentBundle::NewContext(isolate);
    v8::Context::Scope context_scope(context);
    v8::Local<v8::Script> script;
    if (!bundle.Compile(context).ToLocal(&script) ||
        script->Run(context).IsEmpty()) {
      state.SkipWithError("the library did not run");
      return;
    }
  }
  isolate->ContextDisposedNotification();
}
BENCHMARK(BM_LibraryTopLevelInFreshContext)->Unit(benchmark::kMillisecond);

// Compiling the library, not running it: from the code cache embedded at
// build time (argument 1) or from source (argument 0).
void BM_LibraryCompile(benchmark::State& state) {
  v8::Isolate* isolate = Environment().isolate();
  blink::PageDocumentBundle& bundle = blink::PageDocumentBundle::Get();
  const bool from_cache = state.range(0) != 0;
  if (!from_cache) {
    bundle.SetCodeCacheForTesting(nullptr);
  }
  for (auto _ : state) {
    // Not from V8's own cache of what the isolate compiled.
    state.PauseTiming();
    isolate->LowMemoryNotification();
    state.ResumeTiming();
    v8::HandleScope scope(isolate);
    v8::Local<v8::Context> context =
        blink::PageDocumentBundle::NewContext(isolate);
    v8::Context::Scope context_scope(context);
    v8::Local<v8::Script> script;
    if (!bundle.Compile(context).ToLocal(&script)) {
      state.SkipWithError("the library did not compile");
      break;
    }
    if (from_cache && bundle.last_compile_kind() !=
                          blink::PageDocumentBundle::CompileKind::kFromCache) {
      state.SkipWithError("V8 refused the embedded code cache");
      break;
    }
  }
  bundle.ResetCodeCacheForTesting();
  state.SetLabel(from_cache ? "embedded code cache" : "from source");
}
BENCHMARK(BM_LibraryCompile)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// A fresh context alone, the floor of the two above.
void BM_FreshContext(benchmark::State& state) {
  v8::Isolate* isolate = Environment().isolate();
  for (auto _ : state) {
    v8::HandleScope scope(isolate);
    v8::Local<v8::Context> context =
        blink::PageDocumentBundle::NewContext(isolate);
    benchmark::DoNotOptimize(context);
  }
}
BENCHMARK(BM_FreshContext)->Unit(benchmark::kMillisecond);

// A whole document in a fresh context, to its load event.
void BM_DocumentInFreshContext(benchmark::State& state) {
  vireo::test::NodeTestEnvironment& env = Environment();
  std::string html = ReadFile(g_page_path);
  for (auto _ : state) {
    base::RunLoop loop;
    ReadyDelegate delegate(loop.QuitClosure());
    std::unique_ptr<blink::PageDocument> document = blink::PageDocument::Create(
        env.isolate(), GURL("file://" + g_page_path), html, &delegate);
    if (!document) {
      state.SkipWithError("the page did not parse");
      return;
    }
    loop.Run();
  }
}
BENCHMARK(BM_DocumentInFreshContext)->Unit(benchmark::kMillisecond);

// The same page in a realm already started (kept by another document), as
// a further frame or document of a renderer parses it: the library's code
// and what the engine learned of it stay.
void BM_DocumentInStartedRealm(benchmark::State& state) {
  vireo::test::NodeTestEnvironment& env = Environment();
  std::unique_ptr<blink::PageDocument> keeper = blink::PageDocument::Create(
      env.isolate(), GURL("file:///keeper.html"), "<p>keeper</p>", nullptr);
  if (!keeper) {
    state.SkipWithError("the realm did not start");
    return;
  }
  std::string html = ReadFile(g_page_path);
  for (auto _ : state) {
    base::RunLoop loop;
    ReadyDelegate delegate(loop.QuitClosure());
    std::unique_ptr<blink::PageDocument> document = blink::PageDocument::Create(
        env.isolate(), GURL("file://" + g_page_path), html, &delegate);
    if (!document) {
      state.SkipWithError("the page did not parse");
      return;
    }
    loop.Run();
  }
}
BENCHMARK(BM_DocumentInStartedRealm)->Unit(benchmark::kMillisecond);

// The first document of a spare renderer: a realm started and trained on
// its sample page before the page comes, as the spare does while it waits
// (the training's CPU, off the page's path, is `train_cpu_ms`); beside it
// the same with no training (argument 0), the realm's start left out of
// both.
void BM_DocumentInTrainedRealm(benchmark::State& state) {
  vireo::test::NodeTestEnvironment& env = Environment();
  std::string html = ReadFile(g_page_path);
  double train_cpu_ms = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::string error;
    if (!blink::DocumentRealm::Warm(env.isolate(), &error)) {
      state.SkipWithError("the realm did not start");
      return;
    }
    const double before = ThreadCpuMs();
    for (int i = 0; i < state.range(0); ++i) {
      blink::DocumentRealm::TrainWarm(env.isolate());
    }
    train_cpu_ms += ThreadCpuMs() - before;
    // The spare waits for its page: the engine's background compiles end.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    state.ResumeTiming();
    base::RunLoop loop;
    ReadyDelegate delegate(loop.QuitClosure());
    std::unique_ptr<blink::PageDocument> document = blink::PageDocument::Create(
        env.isolate(), GURL("file://" + g_page_path), html, &delegate);
    if (!document) {
      state.SkipWithError("the page did not parse");
      return;
    }
    loop.Run();
    // The realm goes with its document, outside the time.
    state.PauseTiming();
    document.reset();
    state.ResumeTiming();
  }
  state.counters["train_cpu_ms"] =
      benchmark::Counter(train_cpu_ms, benchmark::Counter::kAvgIterations);
  state.SetLabel(state.range(0) ? "trained" : "untrained");
}
// The ratio to Chromium's parse reads the trained run, the last.
BENCHMARK(BM_DocumentInTrainedRealm)
    ->Arg(0)
    ->Arg(blink::DocumentRealm::kWarmTrainingRounds)
    ->Unit(benchmark::kMillisecond);

// A further window: a small document in the started realm, a world
// context made from the realm's global template, its wrappers and
// interface globals, and a first script reading the document through them.
void BM_WindowContextInStartedRealm(benchmark::State& state) {
  vireo::test::NodeTestEnvironment& env = Environment();
  v8::Isolate* isolate = env.isolate();
  // Keeps the realm started across iterations, as a frame does.
  std::unique_ptr<blink::PageDocument> keeper = blink::PageDocument::Create(
      isolate, GURL("file:///keeper.html"), "<p>keeper</p>", nullptr);
  if (!keeper) {
    state.SkipWithError("the realm did not start");
    return;
  }
  const char kPage[] =
      "<!DOCTYPE html><html><head><title>w</title></head><body>"
      "<div id=a class=b>hi</div></body></html>";
  for (auto _ : state) {
    v8::HandleScope scope(isolate);
    std::unique_ptr<blink::PageDocument> document =
        blink::PageDocument::Create(isolate, GURL("file:///w.html"), kPage,
                                    nullptr, nullptr, /*post_events=*/false);
    v8::Local<v8::Context> context =
        v8::Context::New(isolate, nullptr, document->realm()->GlobalTemplate());
    for (int slot = 0; slot < blink::kEngineSlotCount; ++slot) {
      context->SetAlignedPointerInEmbedderData(slot, nullptr);
    }
    blink::SetExecutionContextKind(context,
                                   blink::ExecutionContextKind::kWindow);
    auto world = std::make_unique<blink::DomWorld>(
        document->realm(), context, document->window(),
        blink::DomWorld::ExceptionSink());
    world->InstallInterfaces();
    v8::Context::Scope context_scope(context);
    v8::Local<v8::Script> script;
    v8::Local<v8::Value> result;
    if (!v8::Script::Compile(
             context,
             v8::String::NewFromUtf8Literal(
                 isolate,
                 "document.getElementById('a') instanceof HTMLDivElement && "
                 "typeof addEventListener === 'function'"))
             .ToLocal(&script) ||
        !script->Run(context).ToLocal(&result) || !result->IsTrue()) {
      state.SkipWithError("the window did not answer");
      return;
    }
    world.reset();
  }
  isolate->ContextDisposedNotification();
}
BENCHMARK(BM_WindowContextInStartedRealm)->Unit(benchmark::kMillisecond);

// A child whose standard output is read through `out` (or -1 when it goes
// to /dev/null); the pipe is close-on-exec, so no grandchild holds it.
struct Spawned {
  pid_t pid = -1;
  int out = -1;
};

Spawned SpawnChild(std::vector<std::string> args, bool read_output) {
  Spawned child;
  int out[2] = {-1, -1};
  if (read_output && pipe2(out, O_CLOEXEC) != 0) {
    return child;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (read_output) {
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  } else {
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null",
                                     O_WRONLY, 0);
  }
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null",
                                   O_WRONLY, 0);
  std::vector<char*> argv;
  for (std::string& arg : args) {
    argv.push_back(arg.data());
  }
  argv.push_back(nullptr);
  if (posix_spawnp(&child.pid, argv[0], &actions, nullptr, argv.data(),
                   environ) != 0) {
    child.pid = -1;
  }
  posix_spawn_file_actions_destroy(&actions);
  if (read_output) {
    close(out[1]);
    child.out = out[0];
  }
  return child;
}

// Whether `child` writes a line starting with `prefix` within `timeout`.
bool WaitForLine(const Spawned& child,
                 std::string_view prefix,
                 std::chrono::seconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  std::string line;
  while (std::chrono::steady_clock::now() < deadline) {
    pollfd fd{child.out, POLLIN, 0};
    if (poll(&fd, 1, 100) <= 0) {
      continue;
    }
    char c;
    if (read(child.out, &c, 1) != 1) {
      return false;
    }
    if (c != '\n') {
      line.push_back(c);
      continue;
    }
    if (line.rfind(prefix, 0) == 0) {
      return true;
    }
    line.clear();
  }
  return false;
}

struct PageMemory {
  bool ok = false;
  std::string why;
  vireo::bench::RendererMemory page;  // The largest renderer: the page's.
  size_t renderers = 0;
};

// The renderers below `pid` once the largest one's resident set stopped
// growing (no more than 1% over a second), within 20 seconds.
PageMemory SettledRenderers(pid_t pid) {
  PageMemory memory;
  double last_rss = -1;
  int steady = 0;
  for (int i = 0; i < 80 && steady < 4; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    std::vector<vireo::bench::RendererMemory> renderers =
        vireo::bench::RenderersBelow(pid);
    if (renderers.empty()) {
      continue;
    }
    const double rss = renderers.front().rss_kb;
    steady = last_rss > 0 && rss <= last_rss * 1.01 ? steady + 1 : 0;
    last_rss = rss;
    memory.page = renderers.front();
    memory.renderers = renderers.size();
  }
  memory.ok = memory.renderers > 0;
  if (!memory.ok) {
    memory.why = "no renderer process ran";
  }
  return memory;
}

void EndSpawned(Spawned& child, bool kill_it) {
  if (child.pid > 0) {
    if (kill_it) {
      kill(child.pid, SIGTERM);
    }
    int status;
    waitpid(child.pid, &status, 0);
  }
  if (child.out >= 0) {
    close(child.out);
  }
}

// This runtime's renderer of the page in the application's one window,
// with no spare renderer beside it.
PageMemory VireoPageMemory() {
  std::vector<std::string> args = AppWithPage(/*hold_ms=*/8000);
  args.insert(args.begin() + 1, "VIREO_DISABLE_SPARE_RENDERER=1");
  Spawned child = SpawnChild(args, /*read_output=*/true);
  PageMemory memory;
  if (child.pid <= 0 ||
      !WaitForLine(child, "loaded ", std::chrono::seconds(60))) {
    memory.why = "the application never said its page loaded";
  } else {
    memory = SettledRenderers(child.pid);
  }
  EndSpawned(child, /*kill_it=*/true);
  return memory;
}

// Headless Chromium's renderer of the same page; its debugging port keeps
// it running once the page loaded.
PageMemory ChromiumPageMemory() {
  PageMemory memory;
  if (TimeToFirstLine({"sh", "-c", "command -v chromium"}) < 0) {
    memory.why = "no chromium: run bench/setup-chromium";
    return memory;
  }
  Spawned child = SpawnChild(
      {"chromium", "--headless", "--no-sandbox", "--disable-gpu",
       "--no-first-run", "--disable-extensions", "--remote-debugging-port=0",
       "--user-data-dir=" + g_page_dir + "/chromium-memory-profile",
       "file://" + g_page_path},
      /*read_output=*/false);
  if (child.pid <= 0) {
    memory.why = "chromium did not start";
    return memory;
  }
  memory = SettledRenderers(child.pid);
  EndSpawned(child, /*kill_it=*/true);
  return memory;
}

void PrintPageMemory(const char* name, const PageMemory& memory) {
  if (!memory.ok) {
    printf("%-26s not measured: %s\n", name, memory.why.c_str());
    return;
  }
  printf("%-26s RSS %7.1f MiB, PSS %7.1f MiB (%zu renderer processes)\n", name,
         memory.page.rss_kb / 1024, memory.page.pss_kb / 1024,
         memory.renderers);
}

void ReportRendererMemory() {
  printf("One 100 KB page's renderer, settled after its load:\n");
  const PageMemory ours = VireoPageMemory();
  const PageMemory theirs = ChromiumPageMemory();
  PrintPageMemory("vireo renderer", ours);
  PrintPageMemory("headless chromium renderer", theirs);
  if (ours.ok && theirs.ok && theirs.page.rss_kb > 0) {
    printf("ratio renderer RSS vireo / chromium: %.2f\n",
           ours.page.rss_kb / theirs.page.rss_kb);
  } else {
    printf("ratio renderer RSS vireo / chromium: not measured: %s\n",
           (ours.ok ? theirs : ours).why.c_str());
  }
}

}  // namespace

int main(int argc, char** argv) {
  char self[4096];
  ssize_t length = readlink("/proc/self/exe", self, sizeof(self) - 1);
  if (length <= 0) {
    return 1;
  }
  std::string bench_dir(self, static_cast<size_t>(length));
  bench_dir.erase(bench_dir.rfind('/'));
  g_vireo = bench_dir + "/../vireo";
  // The Node environment's task environment also runs the browser side of
  // the renderers launched.
  Environment();
  // The runtime's V8 flags in place of the test environment's, so that V8
  // takes the code caches the build made for them.
  v8::V8::SetFlagsFromString("--no-expose-gc");
  v8::V8::SetFlagsFromString(vireo::kIsolateHostV8Flags.data(),
                             vireo::kIsolateHostV8Flags.size());
  // The DOM library's cache is made for a renderer's page engine, which
  // starts before Node.js turns on its import attributes.
  v8::V8::SetFlagsFromString("--no-harmony-import-attributes");
  static content::ContentClient* const content_client =
      new content::ContentClient;
  content::SetContentClient(content_client);
  base::PathService::Override(content::CHILD_PROCESS_EXE,
                              base::FilePath(bench_dir + "/../vireo"));
  base::FilePath dir;
  if (!base::CreateNewTempDirectory("vireo-page-bench", &dir)) {
    return 1;
  }
  g_page_dir = dir.value();
  g_page_path = g_page_dir + "/index.html";
  std::ofstream(g_page_path) << MakePage();
  // A filtered run measures only the benchmarks it names.
  bool filtered = false;
  for (int i = 1; i < argc; ++i) {
    filtered =
        filtered || std::string_view(argv[i]).starts_with("--benchmark_filter");
  }
  benchmark::Initialize(&argc, argv);
  vireo::bench::RatioReporter reporter(vireo::bench::RatioReporter::Pairs{
      {"BM_FirstDocumentReadyApp", "BM_HeadlessChromium"},
      {"BM_FirstDocumentReadyFreshRenderer", "BM_HeadlessChromium"},
      {"BM_DocumentInFreshContext", "BM_ChromiumParse"},
      {"BM_DocumentInStartedRealm", "BM_ChromiumParse"},
      {"BM_DocumentInTrainedRealm", "BM_ChromiumParse"},
      {"BM_FirstDocumentReadyFreshRenderer", "BM_ChromiumParse"},
      {"BM_WindowContextInStartedRealm", "goal of 10 ms"}});
  // At most 1.00 meets it.
  reporter.AddExternalTime("goal of 10 ms", kWindowContextGoalMs);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  if (filtered) {
    printf("ratio renderer RSS vireo / chromium: not measured: filtered out\n");
  } else {
    ReportRendererMemory();
  }
  return base::DeletePathRecursively(dir) ? 0 : 1;
}
