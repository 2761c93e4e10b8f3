// Every word of a 10,000-word text checked from a page through its frame
// object's word query (judged in the renderer, with the dictionary the
// browser handed it),
// against nspell with the dictionary-en dictionary checking the same words
// in a script-runtime process, in one run of one application. Prints each
// time, each checker's misspelled count and the ratio (aim: 1.0 or less).

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>

#include "bench/ratio_reporter.h"

int main(int /*argc*/, char** argv) {
  std::string self = argv[0];
  const std::string vireo = self.substr(0, self.rfind('/')) + "/../vireo";
  // A fresh session folder: no custom words of an earlier run.
  std::string folder =
      (std::filesystem::temp_directory_path() / "vireo-spelling-bench-XXXXXX")
          .string();
  std::map<std::string, double> app;
  if (mkdtemp(folder.data())) {
    app = vireo::bench::ReadNamedTimes(vireo + " --user-data-dir=" + folder +
                                       " " VIREO_BENCH_SOURCE_DIR
                                       "/bench/apps/spellcheck_words");
    std::filesystem::remove_all(folder);
  }
  vireo::bench::RatioReporter reporter(vireo::bench::RatioReporter::Pairs{
      {"page-words", "nspell-words"},
  });
  for (const auto& [name, value] : app) {
    if (name.ends_with("-misspelled")) {
      printf("%-20s %10.0f words\n", name.c_str(), value);
      continue;
    }
    printf("%-20s %10.3f ms\n", name.c_str(), value);
    reporter.AddExternalTime(name, value);
  }
  if (app.empty()) {
    printf(
        "the spelling application did not run (make bench installs its "
        "baseline packages)\n");
  }
  // Both times come from the application: only the ratio is left to say.
  fflush(stdout);
  reporter.Finalize();
  return app.empty() ? 1 : 0;
}
