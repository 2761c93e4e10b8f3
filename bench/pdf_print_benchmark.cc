// Start to a written PDF of a 20-page document: an application that loads
// the page in a hidden window, prints it with `printToPDF` and writes the
// file, against headless Chromium's `--print-to-pdf` of the same file
// (Debian's `chromium`; bench/setup-chromium installs it), each run as a
// whole process, in one run. Prints the median times, their ratio and the
// median time of the in-process `printToPDF` call.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bench/ratio_reporter.h"

extern char** environ;

namespace {

constexpr int kRuns = 7;
constexpr int kPages = 20;

// Twenty sections, each a heading, a list and paragraphs of text with a
// link, every one ending its page.
std::string Document() {
  std::string html =
      "<!DOCTYPE html><html><head><title>Report</title><style>"
      "body{font:14px serif;margin:0}"
      "section{page-break-after:always}"
      "h1{font-size:24px;border-bottom:2px solid #336}"
      "p{line-height:1.4}</style></head><body>";
  for (int page = 1; page <= kPages; ++page) {
    html += "<section><h1>Chapter " + std::to_string(page) + "</h1><ul>";
    for (int item = 1; item <= 4; ++item) {
      html += "<li>Point " + std::to_string(item) + " of the chapter</li>";
    }
    html += "</ul>";
    for (int paragraph = 0; paragraph < 5; ++paragraph) {
      html += "<p>";
      for (int sentence = 0; sentence < 6; ++sentence) {
        html +=
            "The quick brown fox jumps over the lazy dog while the "
            "printer lays the page out line by line. ";
      }
      html += "<a href=\"https://example.test/" + std::to_string(page) +
              "\">More</a></p>";
    }
    html += "</section>";
  }
  return html + "</body></html>";
}

bool IsPdf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  char magic[5] = {};
  in.read(magic, 5);
  return in.gcount() == 5 && std::string(magic, 5) == "%PDF-";
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The page count pdfinfo reads, or -1 without pdfinfo or a readable file.
int PageCount(const std::string& path) {
  const std::string out = path + ".info";
  if (std::system(
          ("pdfinfo '" + path + "' > '" + out + "' 2>/dev/null").c_str()) !=
      0) {
    return -1;
  }
  const std::string info = ReadFile(out);
  const size_t found = info.find("Pages:");
  return found == std::string::npos ? -1 : std::atoi(info.c_str() + found + 6);
}

double MedianOf(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// The median of `runs` timed runs whose output PDF exists; negative when
// any run failed. `after` reads what each run left beside its PDF.
template <typename After>
double Median(const std::vector<std::string>& args,
              const std::string& out,
              After after) {
  std::vector<double> times;
  for (int i = 0; i < kRuns; ++i) {
    std::filesystem::remove(out);
    const double millis = vireo::bench::TimedRun(args);
    if (millis < 0 || !IsPdf(out)) {
      return -1;
    }
    times.push_back(millis);
    after();
  }
  return MedianOf(times);
}

}  // namespace

int main(int argc, char** argv) {
  const std::string self = argc > 0 ? argv[0] : "";
  const std::string vireo = self.substr(0, self.rfind('/')) + "/../vireo";
  std::string pattern =
      (std::filesystem::temp_directory_path() / "vireo-pdf-bench-XXXXXX")
          .string();
  if (!mkdtemp(pattern.data())) {
    std::perror("mkdtemp");
    return 1;
  }
  const std::string dir = pattern;
  const std::string page = dir + "/document.html";
  std::ofstream(page) << Document();

  const std::string timing = dir + "/call.ms";
  std::vector<double> calls;
  const double ours =
      Median({vireo, VIREO_BENCH_SOURCE_DIR "/bench/apps/print_pdf", page,
              dir + "/vireo.pdf", timing},
             dir + "/vireo.pdf",
             [&] { calls.push_back(std::atof(ReadFile(timing).c_str())); });
  std::printf("vireo start to PDF: %.1f ms (median of %d, %d pages)\n", ours,
              kRuns, ours > 0 ? PageCount(dir + "/vireo.pdf") : -1);
  if (ours > 0) {
    std::printf("vireo printToPDF call: %.1f ms (median of %d)\n",
                MedianOf(calls), kRuns);
  }
  double theirs = -1;
  if (std::system("command -v chromium >/dev/null 2>&1") == 0) {
    theirs =
        Median({"chromium", "--headless", "--no-sandbox", "--disable-gpu",
                "--no-first-run", "--no-pdf-header-footer",
                "--user-data-dir=" + dir + "/chromium-profile",
                "--print-to-pdf=" + dir + "/chromium.pdf", "file://" + page},
               dir + "/chromium.pdf", [] {});
    std::printf(
        "headless chromium --print-to-pdf: %.1f ms (median of %d, %d pages)\n",
        theirs, kRuns, theirs > 0 ? PageCount(dir + "/chromium.pdf") : -1);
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
