// Many windows at once: 1, 10 and 50 windows, each with a 100 KB page,
// opened by one application, with the spare renderer on and off, against
// headless Chromium opening the same pages as tabs of one browser (Debian's
// `chromium`; bench/setup-chromium installs it). For each: the time from
// launch to all pages loaded, the CPU of the whole process tree per window
// once it settled (a spare's warm-up included), and the proportional set
// size of the page processes per window. Then the time a new window takes
// to a loaded tiny page, with a spare ready and without. Each with renderers
// spawned and forked from the fork server. Prints the ratios.

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "bench/process_tree.h"

// Runs one program after another over generated pages and prints what each run cost. main writes
// the pages, and for each window count RunVireo and RunChromium launch a child through Spawn, wait
// for a sign that its pages loaded, let Measure sample its process tree from /proc, and end it
// through EndChild. Both fill the same Result, so that rows and ratios compare like with like. The
// application reports on its standard output, while Chromium's pages report over loopback to a
// BeaconServer, whose thread shares a locked set with the main thread. Runs never overlap, since
// EndChild waits for the child.
extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// main sets these three before it writes a page or starts a child; the other functions only read
// them.
std::string g_dir;      // The pages and profiles of this run.
std::string g_vireo;    // The executable under test.
double g_tick = 100.0;  // Clock ticks a second.

double MillisSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start)
      .count();
}

// A file that cannot be opened gives an empty string, not an error. ReadStat relies on this when a
// process has ended since it was listed.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  return std::string((std::istreambuf_iterator<char>(in)),
                     std::istreambuf_iterator<char>());
}

// A page of about 100 KB: headings, paragraphs, lists and a table.
// `beacon_port` > 0 adds a script that tells the benchmark it loaded.
std::string HundredKilobytePage(int index, int beacon_port) {
  std::string html = "<!DOCTYPE html>\n<html><head><title>page " +
                     std::to_string(index) + "</title>\n";
  if (beacon_port > 0) {
    html +=
        "<script>addEventListener('load', () => { fetch('http://127.0.0.1:" +
        std::to_string(beacon_port) + "/loaded/" + std::to_string(index) +
        "', {mode: 'no-cors'}).catch(() => {}); });</script>\n";
  }
  html += "</head><body>\n";
  // Size ends this loop, not a section count: the page passes 102400 bytes by less than one
  // section, plus the closing tags.
  for (int section = 0; html.size() < 100 * 1024; ++section) {
    html += "<section id=\"s" + std::to_string(section) + "\"><h2>Section " +
            std::to_string(section) + "</h2>\n";
    html +=
        "<p class=\"text\">A paragraph with <a href=\"#s0\">a link</a>, "
        "<em>emphasis</em> and <strong>strong words</strong> to walk.</p>\n";
    html += "<ul><li>one</li><li>two</li><li>three</li></ul>\n";
    html +=
        "<table><tr><td>1</td><td>2</td></tr><tr><td>3</td><td>4</td>"
        "</tr></table></section>\n";
  }
  return html + "</body></html>\n";
}

void WritePages(const std::string& dir, int count, int beacon_port) {
  std::filesystem::create_directories(dir);
  for (int i = 0; i < count; ++i) {
    std::ofstream(dir + "/page" + std::to_string(i) + ".html")
        << HundredKilobytePage(i, beacon_port);
  }
}

std::string PageUrl(const std::string& dir, int index) {
  return "file://" + dir + "/page" + std::to_string(index) + ".html";
}

struct ProcStat {
  double cpu_seconds = 0;
};

// CPU time a live process has used so far, in user and kernel mode together. Returns nothing if
// the process is gone or the line is too short.
std::optional<ProcStat> ReadStat(pid_t pid) {
  std::string text = ReadFile("/proc/" + std::to_string(pid) + "/stat");
  // The command name stands in parentheses and may itself hold spaces or ')', so only the last ')'
  // marks its end. For "12 (a) b) S 1 ..." the fields split below start at "S".
  size_t close = text.rfind(')');
  if (close == std::string::npos) {
    return std::nullopt;
  }
  std::istringstream fields(text.substr(close + 2));
  std::vector<std::string> values;
  for (std::string value; fields >> value;) {
    values.push_back(value);
  }
  // Fields from the state on: utime is the 12th, stime the 13th.
  if (values.size() < 13) {
    return std::nullopt;
  }
  ProcStat stat;
  // Both values are clock ticks: 150 user and 50 kernel ticks at 100 ticks a second make 2.0
  // seconds.
  stat.cpu_seconds =
      (std::atof(values[11].c_str()) + std::atof(values[12].c_str())) / g_tick;
  return stat;
}

// The two sums cover different processes: CPU is that of the whole tree, memory that of the
// renderers and the fork server only.
struct TreeSample {
  double cpu_seconds = 0;
  double renderer_pss_kb = 0;
  int renderers = 0;
};

// A process that ended between the listing and the read adds no CPU. Ticks that a parent collected
// from its dead children are not read either, so the sum covers the processes alive now.
TreeSample SampleTree(pid_t root) {
  TreeSample sample;
  for (pid_t pid : vireo::bench::ProcessTree(root)) {
    if (std::optional<ProcStat> stat = ReadStat(pid)) {
      sample.cpu_seconds += stat->cpu_seconds;
    }
    // The fork server adds to the memory but not to the count of renderers, so the printed number
    // of page processes leaves it out.
    if (vireo::bench::IsRenderer(pid)) {
      sample.renderer_pss_kb += vireo::bench::PssKilobytes(pid);
      ++sample.renderers;
    } else if (vireo::bench::IsForkServer(pid)) {
      // It shares its pages with the renderers it forked: its part counts.
      sample.renderer_pss_kb += vireo::bench::PssKilobytes(pid);
    }
  }
  return sample;
}

// A child whose standard output the benchmark reads; its descriptors are
// close-on-exec, so no other child holds the pipe.
struct Child {
  pid_t pid = 0;
  // -1 means there is no descriptor; EndChild skips those.
  int out = -1;
  // With a debugging pipe: the child's descriptor 3 (it reads) and 4 (it
  // writes), our ends.
  int to_child = -1;
  int from_child = -1;
};

Child Spawn(const std::vector<std::string>& args,
            const std::vector<std::string>& extra_env,
            bool debugging_pipe = false) {
  Child child;
  int fds[2];
  int to[2] = {-1, -1};
  int from[2] = {-1, -1};
  if (pipe2(fds, O_CLOEXEC) != 0 ||
      (debugging_pipe &&
       (pipe2(to, O_CLOEXEC) != 0 || pipe2(from, O_CLOEXEC) != 0))) {
    return child;
  }
  // Our settings go before the inherited ones, because getenv returns the first match: a variable
  // set here wins over one of the same name in the benchmark's own environment.
  std::vector<std::string> env_texts(extra_env);
  for (char** entry = environ; *entry; ++entry) {
    env_texts.push_back(*entry);
  }
  std::vector<char*> envp;
  // The pointers are taken only once the vector is complete. A later push_back could move the
  // strings and leave the earlier pointers dangling.
  for (std::string& text : env_texts) {
    envp.push_back(text.data());
  }
  envp.push_back(nullptr);
  // argv wants writable char pointers and `args` is const, so the strings are copied; the copy
  // must live until the spawn below returns.
  std::vector<std::string> copy(args);
  std::vector<char*> argv;
  for (std::string& arg : copy) {
    argv.push_back(arg.data());
  }
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // All the pipe ends are close-on-exec, but a duplicate made by dup2 is not. So the child keeps
  // just the numbers named here and none of the original ends.
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
  if (debugging_pipe) {
    posix_spawn_file_actions_adddup2(&actions, to[0], 3);
    posix_spawn_file_actions_adddup2(&actions, from[1], 4);
  }
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null",
                                   O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null",
                                   O_RDONLY, 0);
  // A name without a slash, such as "chromium", is searched for on PATH; a path such as g_vireo is
  // used as it stands. On failure the pid goes back to 0, which tells EndChild that there is
  // nothing to kill or wait for.
  if (posix_spawnp(&child.pid, argv[0], &actions, nullptr, argv.data(),
                   envp.data()) != 0) {
    child.pid = 0;
  }
  posix_spawn_file_actions_destroy(&actions);
  // The parent must drop its copy of the write end. While it stayed open, read would never report
  // the end of the output, and WaitForLine would sit out its whole timeout after the child had
  // died.
  close(fds[1]);
  child.out = fds[0];
  if (debugging_pipe) {
    close(to[0]);
    close(from[1]);
    child.to_child = to[1];
    child.from_child = from[0];
  }
  return child;
}

// The first line of `child`'s output that starts with `prefix`, within
// `timeout`; empty at the deadline or the end of its output.
std::string WaitForLine(const Child& child,
                        const std::string& prefix,
                        std::chrono::seconds timeout) {
  const Clock::time_point deadline = Clock::now() + timeout;
  std::string buffer;
  while (Clock::now() < deadline) {
    // The short poll brings the loop back to the deadline check at least every 100 ms, even if the
    // child prints nothing.
    pollfd fd{child.out, POLLIN, 0};
    if (poll(&fd, 1, 100) <= 0) {
      continue;
    }
    char chunk[4096];
    ssize_t got = read(child.out, chunk, sizeof(chunk));
    if (got <= 0) {
      return std::string();
    }
    buffer.append(chunk, static_cast<size_t>(got));
    // The buffer keeps all output so far and is searched again from its start after each read, so
    // a line split between two reads is still found: "loa" gives nothing, then "ded 812\n"
    // completes it. Text with no newline after it is never returned.
    for (size_t start = 0, end;
         (end = buffer.find('\n', start)) != std::string::npos;
         start = end + 1) {
      std::string line = buffer.substr(start, end - start);
      if (line.rfind(prefix, 0) == 0) {
        return line;
      }
    }
  }
  return std::string();
}

// Waits for the child in either case. Without `kill_it` this blocks until the child exits by
// itself, so pass false only for a child that ends on its own.
void EndChild(Child& child, bool kill_it) {
  if (child.pid > 0) {
    if (kill_it) {
      kill(child.pid, SIGKILL);
    }
    int status = 0;
    waitpid(child.pid, &status, 0);
  }
  // Closed only after the wait, so that a child still finishing does not lose the reader of its
  // output.
  for (int fd : {child.out, child.to_child, child.from_child}) {
    if (fd >= 0) {
      close(fd);
    }
  }
  // With the pid and descriptors cleared, a second call does nothing.
  child = Child();
}

// Counts the pages that said they loaded, on a loopback port.
class BeaconServer {
 public:
  // The port is left at 0 in the address, so the kernel picks a free one and getsockname reads it
  // back. The thread starts last, when the listener and the port are set. If a step fails, no
  // thread runs and port() stays 0.
  BeaconServer() {
    listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    if (bind(listener_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        listen(listener_, 128) != 0 ||
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address),
                    &length) != 0) {
      return;
    }
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { Serve(); });
  }
  // The thread is joined before the listener is closed, as Serve still polls it. When idle, Serve
  // sees the flag within its 50 ms poll.
  ~BeaconServer() {
    stop_ = true;
    if (thread_.joinable()) {
      thread_.join();
    }
    close(listener_);
  }
  int port() const { return port_; }
  // Call it before each launch: pages left from an earlier run would otherwise count toward the
  // new one.
  void Reset() {
    std::lock_guard<std::mutex> hold(lock_);
    loaded_.clear();
  }
  size_t loaded() {
    std::lock_guard<std::mutex> hold(lock_);
    return loaded_.size();
  }

 private:
  void Serve() {
    while (!stop_) {
      pollfd fd{listener_, POLLIN, 0};
      if (poll(&fd, 1, 50) <= 0) {
        continue;
      }
      int connection = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      if (connection < 0) {
        continue;
      }
      char request[2048];
      // One byte is kept back for the terminator that strstr needs.
      ssize_t got = recv(connection, request, sizeof(request) - 1, 0);
      if (got > 0) {
        request[got] = '\0';
        const char* path = std::strstr(request, "/loaded/");
        if (path) {
          std::lock_guard<std::mutex> hold(lock_);
          // "/loaded/" is 8 characters long, and atoi stops at the space after the number: "GET
          // /loaded/17 HTTP/1.1" gives 17. In a set, a page that reports twice counts once.
          loaded_.insert(std::atoi(path + 8));
        }
      }
      const char kAnswer[] =
          "HTTP/1.1 204 No Content\r\nAccess-Control-Allow-Origin: *\r\n"
          "Connection: close\r\n\r\n";
      // The size less one leaves out the string's terminator. MSG_NOSIGNAL turns a connection the
      // page has already closed into an error, where SIGPIPE would end the benchmark.
      send(connection, kAnswer, sizeof(kAnswer) - 1, MSG_NOSIGNAL);
      close(connection);
    }
  }

  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread thread_;
  std::mutex lock_;
  std::set<int> loaded_;
};

// The figures count only if `ok` is set, which Measure does last; otherwise `why` holds the reason
// that PrintRow shows.
struct Result {
  bool ok = false;
  std::string why;
  double wall_ms = 0;    // Launch to all loaded.
  double in_app_ms = 0;  // First window made to all loaded (ours only).
  double cpu_ms_per_window = 0;
  double pss_mib_per_window = 0;
  int renderers = 0;
};

// Reads the tree once loaded, and again once settled.
void Measure(pid_t root, int windows, Result* result) {
  // The caller has already taken wall_ms, so this pause adds nothing to the load time. It gives
  // work begun after loading, such as a spare's warm-up, time to show in the sample.
  std::this_thread::sleep_for(std::chrono::milliseconds(1000));
  TreeSample settled = SampleTree(root);
  // The CPU time counts from each process's start, so launching is part of it: 3.0 seconds over 10
  // windows is 300 ms a window. Likewise 512000 KB over 10 windows is 50 MiB each.
  result->cpu_ms_per_window = settled.cpu_seconds * 1000 / windows;
  result->pss_mib_per_window = settled.renderer_pss_kb / 1024 / windows;
  result->renderers = settled.renderers;
  result->ok = true;
}

Result RunVireo(int windows, bool spare, bool fork_server) {
  Result result;
  std::string pages;
  // The addresses go into one variable, separated by spaces.
  for (int i = 0; i < windows; ++i) {
    pages += (i ? " " : "") + PageUrl(g_dir + "/pages", i);
  }
  // The hold is longer than the 1000 ms Measure sleeps, because the application must still be
  // running when its tree is sampled.
  std::vector<std::string> env = {"VIREO_BENCH_PAGES=" + pages,
                                  "VIREO_BENCH_HOLD_MS=2500"};
  if (!spare) {
    env.push_back("VIREO_DISABLE_SPARE_RENDERER=1");
  }
  if (fork_server) {
    env.push_back("VIREO_RENDERER_FORK_SERVER=1");
  }
  const Clock::time_point start = Clock::now();
  Child child =
      Spawn({g_vireo, VIREO_BENCH_SOURCE_DIR "/bench/apps/windows"}, env);
  std::string line = WaitForLine(child, "loaded ", std::chrono::seconds(120));
  result.wall_ms = MillisSince(start);
  // Empty means the deadline passed or the output ended. The process may still be running, so it
  // is killed.
  if (line.empty()) {
    result.why = "the application never said its pages loaded";
    EndChild(child, true);
    return result;
  }
  // Skips the 7 characters of "loaded ": from "loaded 812.5" this reads 812.5.
  result.in_app_ms = std::atof(line.c_str() + 7);
  Measure(child.pid, windows, &result);
  EndChild(child, false);
  return result;
}

bool HaveChromium() {
  // The shell's `command -v` exits with 0 only if it finds the name; its output is dropped.
  return std::system("command -v chromium >/dev/null 2>&1") == 0;
}

// Chromium's headless shell takes one page on its command line: the
// others open as tabs through its debugging pipe.
Result RunChromium(int windows, BeaconServer* beacons) {
  Result result;
  beacons->Reset();
  // Each window count has a profile directory of its own, so no run starts with what an earlier
  // one cached. The first page is given here, the rest through the pipe that the debugging flag
  // makes Chromium read on descriptor 3.
  std::vector<std::string> args = {"chromium",
                                   "--headless",
                                   "--no-sandbox",
                                   "--disable-gpu",
                                   "--no-first-run",
                                   "--remote-debugging-pipe",
                                   "--user-data-dir=" + g_dir +
                                       "/chromium-profile-" +
                                       std::to_string(windows),
                                   PageUrl(g_dir + "/beacon-pages", 0)};
  const Clock::time_point start = Clock::now();
  Child child = Spawn(args, {}, /*debugging_pipe=*/true);
  // Starts at 1, as page 0 is on the command line. The commands are sent without waiting for
  // answers, and stay in the pipe until the browser reads them.
  for (int i = 1; i < windows; ++i) {
    std::string message =
        "{\"id\":" + std::to_string(i) +
        ",\"method\":\"Target.createTarget\",\"params\":{\"url\":\"" +
        PageUrl(g_dir + "/beacon-pages", i) + "\"}}";
    // On the debugging pipe a zero byte ends each message.
    message.push_back('\0');
    if (write(child.to_child, message.data(), message.size()) !=
        static_cast<ssize_t>(message.size())) {
      break;
    }
  }
  // Its answers are read and dropped, so that its pipe never fills.
  char sink[65536];
  while (beacons->loaded() < static_cast<size_t>(windows) &&
         MillisSince(start) < 120000) {
    // The 2 ms wait also bounds how late the loop notices the last beacon, and so the error it
    // adds to wall_ms.
    pollfd fd{child.from_child, POLLIN, 0};
    if (poll(&fd, 1, 2) > 0 &&
        read(child.from_child, sink, sizeof(sink)) <= 0) {
      break;
    }
  }
  result.wall_ms = MillisSince(start);
  // The loop above also ends at the deadline or when the browser closes its pipe, so the count is
  // checked again.
  if (beacons->loaded() < static_cast<size_t>(windows)) {
    result.why = "only " + std::to_string(beacons->loaded()) + " of " +
                 std::to_string(windows) + " tabs said they loaded";
    EndChild(child, true);
    return result;
  }
  Measure(child.pid, windows, &result);
  // Killed even after success: nothing here asks the browser to quit, so a plain wait could block
  // for good.
  EndChild(child, true);
  return result;
}

void PrintRow(const char* name, int windows, const Result& result) {
  if (!result.ok) {
    std::printf("%-22s %3d windows: not measured: %s\n", name, windows,
                result.why.c_str());
    return;
  }
  std::printf(
      "%-22s %3d windows: all loaded %8.1f ms (in app %8.1f ms), CPU %7.1f "
      "ms/window, PSS %6.1f MiB/window (%d page processes)\n",
      name, windows, result.wall_ms, result.in_app_ms, result.cpu_ms_per_window,
      result.pss_mib_per_window, result.renderers);
}

// Ours over theirs, so below 1 means ours took less: 300 against 400 prints 0.75x. With nothing
// measured on the other side the line is left out, which also avoids a division by zero.
void PrintRatio(const char* what, double ours, double theirs) {
  if (theirs > 0) {
    std::printf("    %-34s %6.2fx\n", what, ours / theirs);
  }
}

// Takes a copy, so the caller's order survives the sort. Of 15 values it returns the eighth; of an
// even number, the upper of the middle two. No values give 0.
double Median(std::vector<double> values) {
  if (values.empty()) {
    return 0;
  }
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// A new window to a loaded tiny page, one after another.
std::vector<double> NewWindowTimes(bool spare, bool fork_server) {
  std::filesystem::create_directories(g_dir + "/tiny");
  std::ofstream(g_dir + "/tiny/page0.html")
      << "<!DOCTYPE html><html><head><title>tiny</title></head><body><p>tiny"
         "</p></body></html>\n";
  // One launch makes all 15 measurements, so the application's own start is not part of a window's
  // time.
  std::vector<std::string> env = {
      "VIREO_BENCH_PAGES=" + PageUrl(g_dir + "/tiny", 0),
      "VIREO_BENCH_REPEAT=15", "VIREO_BENCH_HOLD_MS=0"};
  if (!spare) {
    env.push_back("VIREO_DISABLE_SPARE_RENDERER=1");
  }
  if (fork_server) {
    env.push_back("VIREO_RENDERER_FORK_SERVER=1");
  }
  Child child =
      Spawn({g_vireo, VIREO_BENCH_SOURCE_DIR "/bench/apps/windows"}, env);
  std::string line =
      WaitForLine(child, "new-window ", std::chrono::seconds(120));
  // A line means the application got to its report, so it is left to exit by itself; without one
  // it is killed.
  EndChild(child, line.empty());
  std::vector<double> times;
  // Skips the 11 characters of "new-window ": "new-window 41.2 39.8" gives two times. No line
  // gives an empty list.
  std::istringstream values(line.empty() ? "" : line.substr(11));
  for (double value; values >> value;) {
    times.push_back(value);
  }
  return times;
}

}  // namespace

int main(int argc, char** argv) {
  std::string self = argc > 0 ? argv[0] : "";
  // The executable is looked for one directory above the benchmark's own: /out/bench/x leads to
  // /out/bench/../vireo.
  g_vireo = self.substr(0, self.rfind('/')) + "/../vireo";
  g_tick = static_cast<double>(sysconf(_SC_CLK_TCK));
  // Line buffering shows each row as soon as it is printed, even when the output goes to a file or
  // a pipe.
  setvbuf(stdout, nullptr, _IOLBF, 0);
  std::string templ =
      (std::filesystem::temp_directory_path() / "vireo-windows-bench-XXXXXX")
          .string();
  // mkdtemp writes the chosen name over the X's, so it needs a writable buffer that ends in a zero
  // byte.
  std::vector<char> buffer(templ.begin(), templ.end());
  buffer.push_back('\0');
  if (!mkdtemp(buffer.data())) {
    std::perror("mkdtemp");
    return 1;
  }
  g_dir = buffer.data();
  const int kCounts[] = {1, 10, 50};
  // 50 is the largest entry of kCounts; a larger count needs more pages here and in the beacon set
  // below.
  WritePages(g_dir + "/pages", 50, 0);
  // Must come before the beacon pages, since its port is written into them. The plain pages carry
  // no script, as the application reports the load itself.
  BeaconServer beacons;
  WritePages(g_dir + "/beacon-pages", 50, beacons.port());
  const bool chromium = HaveChromium();
  if (!chromium) {
    std::printf(
        "No Chromium baseline: `chromium` is not on PATH (bench/setup-chromium "
        "installs it; scripts/setup does with VIREO_SETUP_BENCH=1).\n");
  }

  std::map<int, Result> one_window;
  for (int windows : kCounts) {
    Result on = RunVireo(windows, /*spare=*/true, /*fork_server=*/false);
    Result off = RunVireo(windows, /*spare=*/false, /*fork_server=*/false);
    Result forked_on = RunVireo(windows, /*spare=*/true, /*fork_server=*/true);
    Result forked_off =
        RunVireo(windows, /*spare=*/false, /*fork_server=*/true);
    // Starts out as not measured, with a reason, so that the row and the checks below work the
    // same without Chromium.
    Result theirs;
    theirs.why = "no chromium on PATH";
    if (chromium) {
      theirs = RunChromium(windows, &beacons);
    }
    PrintRow("spawned, spare on", windows, on);
    PrintRow("spawned, spare off", windows, off);
    PrintRow("forked, spare on", windows, forked_on);
    PrintRow("forked, spare off", windows, forked_off);
    PrintRow("headless chromium tabs", windows, theirs);
    if (on.ok && off.ok) {
      std::printf("  spawned, spare on / spare off:\n");
      PrintRatio("all loaded", on.wall_ms, off.wall_ms);
      PrintRatio("CPU per window", on.cpu_ms_per_window, off.cpu_ms_per_window);
      PrintRatio("PSS per window", on.pss_mib_per_window,
                 off.pss_mib_per_window);
    }
    // Runs the same comparison for both spare settings; the tuples hold pointers, so no Result is
    // copied.
    for (const auto& [label, forked, spawned] :
         {std::tuple{"fork server / spawned, spare on:", &forked_on, &on},
          std::tuple{"fork server / spawned, spare off:", &forked_off, &off}}) {
      if (forked->ok && spawned->ok) {
        std::printf("  %s\n", label);
        PrintRatio("all loaded", forked->wall_ms, spawned->wall_ms);
        PrintRatio("CPU per window", forked->cpu_ms_per_window,
                   spawned->cpu_ms_per_window);
        PrintRatio("PSS per window", forked->pss_mib_per_window,
                   spawned->pss_mib_per_window);
      }
    }
    if (forked_on.ok && theirs.ok) {
      std::printf("  vireo (forked, spare on) / chromium:\n");
      PrintRatio("all loaded", forked_on.wall_ms, theirs.wall_ms);
      PrintRatio("CPU per window", forked_on.cpu_ms_per_window,
                 theirs.cpu_ms_per_window);
      PrintRatio("PSS per window", forked_on.pss_mib_per_window,
                 theirs.pss_mib_per_window);
    } else if (!theirs.ok) {
      std::printf("  vireo / chromium: not measured: %s\n", theirs.why.c_str());
    }
    // Keeps the forked run with the spare on for each count, not just for one window; the ratio
    // after the loop compares the counts 1 and 50.
    one_window[windows] = forked_on;
  }
  if (one_window[1].ok && one_window[50].ok) {
    PrintRatio("CPU per window, 50 windows / 1",
               one_window[50].cpu_ms_per_window,
               one_window[1].cpu_ms_per_window);
  }

  std::vector<double> with_spare = NewWindowTimes(true, false);
  std::vector<double> without = NewWindowTimes(false, false);
  std::vector<double> forked_with_spare = NewWindowTimes(true, true);
  std::vector<double> forked_without = NewWindowTimes(false, true);
  std::printf(
      "new window to a loaded tiny page (median of %zu): spare on "
      "%.1f ms, spare off %.1f ms; fork server: spare on %.1f ms, spare off "
      "%.1f ms\n",
      with_spare.size(), Median(with_spare), Median(without),
      Median(forked_with_spare), Median(forked_without));
  PrintRatio("new window, spare on / off", Median(with_spare), Median(without));
  PrintRatio("new window, forked / spawned, spare off", Median(forked_without),
             Median(without));
  // The children started here have been waited for by now. This removes the pages and the browser
  // profiles together.
  std::filesystem::remove_all(g_dir);
  return 0;
}
