// Runs a fuzz target without a fuzzing engine: every file of the corpus
// folders given as arguments, then a fixed number of inputs mutated from
// them with a fixed seed, so that every run checks the same inputs.

#include <dirent.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

constexpr int kMutatedInputs = 20000;

// Returns the contents of each entry in one folder, without descending into subfolders. A folder
// that can't be opened gives an empty list, not an error.
std::vector<std::string> ReadCorpus(const char* folder) {
  std::vector<std::string> inputs;
  DIR* dir = opendir(folder);
  if (!dir) {
    return inputs;
  }
  while (dirent* entry = readdir(dir)) {
    // Skips "." and ".." along with hidden files.
    if (entry->d_name[0] == '.') {
      continue;
    }
    std::ifstream file(std::string(folder) + "/" + entry->d_name,
                       std::ios::binary);
    std::stringstream contents;
    contents << file.rdbuf();
    inputs.push_back(contents.str());
  }
  closedir(dir);
  return inputs;
}

void Run(const std::string& input) {
  LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(input.data()),
                         input.size());
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> corpus;
  for (int i = 1; i < argc; ++i) {
    std::vector<std::string> inputs = ReadCorpus(argv[i]);
    corpus.insert(corpus.end(), inputs.begin(), inputs.end());
  }
  // One empty input keeps the run going without a corpus, and keeps `corpus.size()` from being
  // zero in the remainder below.
  if (corpus.empty()) {
    corpus.emplace_back();
  }
  for (const std::string& input : corpus) {
    Run(input);
  }
  // The seed is constant, and the standard fixes this generator's sequence.
  std::mt19937 random(12345);
  for (int i = 0; i < kMutatedInputs; ++i) {
    // A copy, so edits don't pile up in the corpus from one round to the next.
    std::string input = corpus[random() % corpus.size()];
    int edits = 1 + static_cast<int>(random() % 8);
    for (int e = 0; e < edits; ++e) {
      // `at` may equal the size: for 3 bytes it is 0 to 3. An insertion at 3 appends, while
      // erasing or replacing there does nothing, hence the bounds checks below.
      size_t at = input.empty() ? 0 : random() % (input.size() + 1);
      switch (random() % 3) {
        case 0:
          input.insert(at, 1, static_cast<char>(random()));
          break;
        case 1:
          if (at < input.size()) {
            input.erase(at, 1);
          }
          break;
        default:
          if (at < input.size()) {
            input[at] = static_cast<char>(random());
          }
          break;
      }
    }
    Run(input);
  }
  printf("%zu corpus inputs and %d mutated inputs ran\n", corpus.size(),
         kMutatedInputs);
  return 0;
}
