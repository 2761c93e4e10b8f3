// getComputedStyle over the 1,000 elements of a styled page (a sheet of
// class, descendant and attribute rules, media queries, custom properties
// and inline styles), after a class change on the body makes every style
// stale: in a page's world of the document realm, against the same page's
// same loop in headless Chromium (installed for benchmarks by
// `VIREO_SETUP_BENCH=1 scripts/setup`), timed inside the page.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <stdio.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "bench/ratio_reporter.h"
#include "platform/blink/renderer/document_realm.h"
#include "platform/blink/renderer/dom_world.h"
#include "platform/blink/renderer/execution_context.h"
#include "platform/blink/renderer/page_document.h"
#include "tests/support/node/node_test_environment.h"

// Times a loop that restyles a page and reads two computed properties of every element, once in a
// DomWorld inside this process and once in a headless Chromium child. Both start from the page
// MakePage builds: main writes it to a temporary directory for Chromium, while the in-process
// benchmark cuts the page's script off and calls the loop from C++. Chromium's figure comes back
// through the page title in the dumped DOM, which OutputOf captures. main has to set up the
// environment and the page path before the benchmarks run, and removes the directory after them.
extern char** environ;

namespace {

// Set once by main before the benchmarks run. It also holds Chromium's profile, so removing this
// one directory clears away everything the run wrote.
std::string g_page_dir;
std::string g_page_path;

// Keep this a multiple of 4: MakePage divides it by 4 to get the number of cards, and a remainder
// would be dropped.
constexpr int kElements = 1000;

// The loop both engines run: restyles the page, then reads two
// properties of every element; answers its milliseconds.
constexpr char kLoop[] = R"((() => {
  document.body.classList.toggle('flip');
  const all = document.body.querySelectorAll('*');
  const start = performance.now();
  let sum = 0;
  for (let i = 0; i < all.length; i++) {
    const style = getComputedStyle(all[i]);
    sum += style.color.length + style.marginTop.length;
  }
  window.sum = sum;
  return performance.now() - start;
}))";

std::string MakePage() {
  std::ostringstream page;
  page << "<!doctype html><html><head><title>style</title><style>\n"
          ":root { --accent: #336699; --gap: 4px }\n"
          "body { font: 14px sans-serif; color: #222 }\n"
          "body.flip .card { color: var(--accent) }\n"
          "@media (max-width: 10000px) { .card { margin-top: var(--gap) } }\n"
          "@media print { .card { color: red } }\n";
  // The cards take their class and data-k modulo 100, so each of these rule sets matches two or
  // three cards. Card 137 has c37 and data-k 37: padding 37 % 7 = 2px, a span of 10 + 37 % 5 =
  // 12px and an em coloured rgb(37, 0, 0).
  for (int i = 0; i < 100; ++i) {
    page << ".c" << i << " { padding: " << i % 7 << "px; }\n"
         << ".c" << i << " > span { font-size: " << 10 + i % 5 << "px }\n"
         << "[data-k='" << i << "'] em { color: rgb(" << i << ", 0, 0) }\n";
  }
  page << "</style></head><body>";
  // 250 cards of four elements each: 1,000 in the body.
  for (int i = 0; i < kElements / 4; ++i) {
    // The div, span, p and em are the four elements counted per card; adding a tag here changes
    // the total away from kElements.
    page << "<div class='card c" << i % 100 << "' data-k='" << i % 100
         << "'><span>title</span><p style='margin-left: 1em'>text <em>" << i
         << "</em></p></div>";
  }
  // One untimed call comes first, then nine timed ones; after the numeric sort times[4] is their
  // median. The title is how the result leaves the browser, so its "ms " prefix must match what
  // BM_ComputedStyleHeadlessChromium searches for.
  page << "<script>\n"
          "const loop = "
       << kLoop
       << ";\n"
          "loop();\n"
          "const times = [];\n"
          "for (let i = 0; i < 9; i++) times.push(loop());\n"
          "times.sort((a, b) => a - b);\n"
          "document.title = 'ms ' + times[4];\n"
          "</script></body></html>";
  return page.str();
}

// Built on the first call and never deleted, so the isolate stays usable for every benchmark and
// no destructor runs at exit.
vireo::test::NodeTestEnvironment& Environment() {
  static vireo::test::NodeTestEnvironment* const env =
      new vireo::test::NodeTestEnvironment;
  return *env;
}

void BM_ComputedStyle(benchmark::State& state) {
  v8::Isolate* isolate = Environment().isolate();
  v8::HandleScope scope(isolate);
  // The erase below drops everything from the script tag to the end, closing body and html tags
  // included; an HTML parser closes those by itself. It relies on MakePage writing a script tag,
  // since erasing from npos throws.
  std::string page = MakePage();
  // The page's own script is Chromium's timing; here the loop runs alone.
  page.erase(page.find("<script>"));
  std::unique_ptr<blink::PageDocument> document = blink::PageDocument::Create(
      isolate, GURL("file:///style.html"), page, nullptr, nullptr,
      /*post_events=*/false);
  if (!document) {
    state.SkipWithError("the page did not parse");
    return;
  }
  v8::Local<v8::Context> context =
      v8::Context::New(isolate, nullptr, document->realm()->GlobalTemplate());
  // The slots are filled with null before the kind is set and the world is built; done later, this
  // loop would overwrite anything those steps had stored in a slot.
  for (int slot = 0; slot < blink::kEngineSlotCount; ++slot) {
    context->SetAlignedPointerInEmbedderData(slot, nullptr);
  }
  blink::SetExecutionContextKind(context, blink::ExecutionContextKind::kWindow);
  auto world = std::make_unique<blink::DomWorld>(
      document->realm(), context, document->window(),
      blink::DomWorld::ExceptionSink());
  world->InstallInterfaces();
  v8::Context::Scope context_scope(context);
  // The world has no clock of its own here: the loop's own reading is
  // not used, the iteration is timed around it.
  std::string source = std::string(
                           "globalThis.performance = { now: () => 0 };"
                           "globalThis.window = globalThis;") +
                       "(" + kLoop + ")";
  v8::Local<v8::Script> script;
  v8::Local<v8::Value> loop;
  // kLoop is a parenthesised arrow function that is not called, so running the script only yields
  // the function as its completion value. The benchmark then calls that function itself, without
  // compiling again.
  if (!v8::Script::Compile(
           context,
           v8::String::NewFromUtf8(isolate, source.c_str()).ToLocalChecked())
           .ToLocal(&script) ||
      !script->Run(context).ToLocal(&loop) || !loop->IsFunction()) {
    state.SkipWithError("the loop did not compile");
    return;
  }
  // Once untimed, as the page does before its timed runs.
  {
    v8::TryCatch try_catch(isolate);
    if (loop.As<v8::Function>()
            ->Call(context, context->Global(), 0, nullptr)
            .IsEmpty()) {
      state.SkipWithError("the loop threw");
      return;
    }
  }
  // Each call toggles the flip class on the body, so every iteration starts with stale styles
  // rather than results left over from the one before.
  for (auto _ : state) {
    // Frees the handles of this iteration when it ends; otherwise they would pile up in the outer
    // scope for the whole run.
    v8::HandleScope iteration_scope(isolate);
    auto start = std::chrono::steady_clock::now();
    v8::TryCatch try_catch(isolate);
    if (loop.As<v8::Function>()
            ->Call(context, context->Global(), 0, nullptr)
            .IsEmpty()) {
      // Converting an exception to text can itself fail and leave a null pointer, hence the fixed
      // message as fallback.
      v8::String::Utf8Value text(isolate, try_catch.Exception());
      state.SkipWithError(*text ? *text : "the loop threw");
      return;
    }
    state.SetIterationTime(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start)
            .count());
  }
  // The world was built on the document's realm and window, so it goes before the document does,
  // here while its context is still entered.
  world.reset();
}
BENCHMARK(BM_ComputedStyle)
    ->UseManualTime()
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond);

// Everything `args` writes to stdout; empty when it did not run or did not
// exit 0.
std::string OutputOf(std::vector<std::string> args) {
  int out[2];
  // Close-on-exec keeps both pipe ends out of the child; the copy that dup2 puts on stdout does
  // not carry the flag and survives the exec.
  if (pipe2(out, O_CLOEXEC) != 0) {
    return {};
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null",
                                   O_WRONLY, 0);
  // The pointers refer to the strings in args, which must not change until the spawn. args needs
  // at least the program name, which posix_spawnp looks up on PATH.
  std::vector<char*> argv;
  for (std::string& arg : args) {
    argv.push_back(arg.data());
  }
  argv.push_back(nullptr);
  pid_t pid;
  int spawned =
      posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent has to give up its write end before reading, or read would never report end of file
  // once the child exits.
  close(out[1]);
  if (spawned != 0) {
    close(out[0]);
    return {};
  }
  std::string text;
  char buffer[4096];
  ssize_t got;
  // The output is drained before waitpid: a child blocked on a full pipe would never exit if the
  // wait came first.
  while ((got = read(out[0], buffer, sizeof(buffer))) > 0) {
    text.append(buffer, static_cast<size_t>(got));
  }
  close(out[0]);
  int status;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    return {};
  }
  return text;
}

bool HasChromium() {
  return system("command -v chromium >/dev/null 2>&1") == 0;
}

void BM_ComputedStyleHeadlessChromium(benchmark::State& state) {
  if (!HasChromium()) {
    state.SkipWithError(
        "the baseline is missing: no chromium (VIREO_SETUP_BENCH=1 "
        "scripts/setup installs it)");
    return;
  }
  for (auto _ : state) {
    // Each iteration launches a whole browser, but only the median the page measured is reported,
    // so start-up and parsing stay out of the time.
    std::string dom = OutputOf({"chromium", "--headless", "--no-sandbox",
                                "--disable-gpu", "--no-first-run",
                                "--user-data-dir=" + g_page_dir + "/profile",
                                "--dump-dom", "file://" + g_page_path});
    const size_t at = dom.find("<title>ms ");
    if (at == std::string::npos) {
      state.SkipWithError("chromium did not run the page");
      return;
    }
    // Ten is the length of "<title>ms ", and atof stops at the closing tag: "<title>ms
    // 12.5</title>" gives 12.5, reported as 0.0125 because SetIterationTime takes seconds.
    const double ms = std::atof(dom.c_str() + at + 10);
    state.SetIterationTime(ms / 1000.0);
  }
}
BENCHMARK(BM_ComputedStyleHeadlessChromium)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  Environment();
  std::string dir =
      (std::filesystem::temp_directory_path() / "vireo-style-benchXXXXXX")
          .string();
  // mkdtemp replaces the X characters inside dir itself, so dir holds the real name afterwards.
  if (!mkdtemp(dir.data())) {
    return 1;
  }
  g_page_dir = dir;
  g_page_path = g_page_dir + "/style.html";
  // The temporary stream closes at the end of this statement, so the page is complete on disk
  // before Chromium opens it.
  std::ofstream(g_page_path) << MakePage();
  int result = vireo::bench::RunWithRatioPairs(
      argc, argv, {{"BM_ComputedStyle", "BM_ComputedStyleHeadlessChromium"}});
  if (!HasChromium()) {
    printf(
        "ratio BM_ComputedStyle / BM_ComputedStyleHeadlessChromium: the "
        "baseline is missing (no chromium)\n");
  }
  std::string remove = "rm -rf '" + g_page_dir + "'";
  // A failed removal turns the exit status into 1 even when the benchmarks succeeded.
  return system(remove.c_str()) == 0 ? result : 1;
}
