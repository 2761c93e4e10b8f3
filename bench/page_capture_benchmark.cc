// Start to a PNG of an 800 x 600 page: an application that loads the page
// in a hidden window, captures it and writes the PNG, against headless
// Chromium's `--screenshot` of the same file (Debian's `chromium`;
// bench/setup-chromium installs it), each run as a whole process, in one
// run. Prints the median times and their ratio.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/ratio_reporter.h"

extern char** environ;

namespace {

constexpr int kRuns = 7;

// A page of blocks, floats, a table and text filling the view.
std::string Page() {
  std::string html =
      "<!DOCTYPE html><html><head><style>"
      "body{margin:0;font:16px sans-serif}"
      ".card{float:left;width:180px;height:120px;margin:10px;"
      "border:2px solid #336;background:#eef}"
      "#banner{position:absolute;left:10px;top:500px;width:780px;"
      "height:80px;background:#c33;color:white}"
      "</style></head><body>";
  for (int i = 0; i < 12; ++i) {
    html += "<div class=card><h3>Card " + std::to_string(i) +
            "</h3><p>Some text in a box.</p></div>";
  }
  html +=
      "<div id=banner><table><tr><td>one</td><td>two</td></tr></table>"
      "</div></body></html>";
  return html;
}

bool IsPng(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  char magic[8] = {};
  in.read(magic, 8);
  return in.gcount() == 8 && std::string(magic + 1, 3) == "PNG";
}

// The median of `runs` timed runs whose output PNG exists; negative when
// any run failed.
double Median(const std::vector<std::string>& args, const std::string& out) {
  std::vector<double> times;
  for (int i = 0; i < kRuns; ++i) {
    std::filesystem::remove(out);
    const double millis = vireo::bench::TimedRun(args);
    if (millis < 0 || !IsPng(out)) {
      return -1;
    }
    times.push_back(millis);
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const std::string self = argc > 0 ? argv[0] : "";
  const std::string vireo = self.substr(0, self.rfind('/')) + "/../vireo";
  std::string pattern =
      (std::filesystem::temp_directory_path() / "vireo-capture-bench-XXXXXX")
          .string();
  if (!mkdtemp(pattern.data())) {
    std::perror("mkdtemp");
    return 1;
  }
  const std::string dir = pattern;
  const std::string page = dir + "/page.html";
  std::ofstream(page) << Page();

  const double ours =
      Median({vireo, VIREO_BENCH_SOURCE_DIR "/bench/apps/capture", page,
              dir + "/vireo.png"},
             dir + "/vireo.png");
  std::printf("vireo start to PNG: %.1f ms (median of %d)\n", ours, kRuns);
  double theirs = -1;
  if (std::system("command -v chromium >/dev/null 2>&1") == 0) {
    theirs = Median({"chromium", "--headless", "--no-sandbox", "--disable-gpu",
                     "--no-first-run", "--hide-scrollbars",
                     "--user-data-dir=" + dir + "/chromium-profile",
                     "--window-size=800,600",
                     "--screenshot=" + dir + "/chromium.png", "file://" + page},
                    dir + "/chromium.png");
    std::printf("headless chromium --screenshot: %.1f ms (median of %d)\n",
                theirs, kRuns);
  } else {
    std::printf(
        "No Chromium baseline: `chromium` is not on PATH (bench/setup-chromium "
        "installs it)\n");
  }
  if (ours > 0 && theirs > 0) {
    std::printf("vireo / chromium: %.2fx\n", ours / theirs);
  }
  std::filesystem::remove_all(dir);
  return ours > 0 ? 0 : 1;
}
