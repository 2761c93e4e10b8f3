// Paint events of an offscreen page: an application paints an 800 x 600
// page changing every few milliseconds at 60 and at 240 frames a second,
// as bitmaps and as shared textures, and reports the events it got per
// second over the rate asked for (aim 1.0 at 60, at least 0.5 at 240), the
// bytes of pixels crossing from the renderer per frame of that small
// change against a whole frame's, and the time from a DOM change to the
// first paint event showing it.

#include <cstdio>
#include <string>

namespace {

// Runs `command`; its standard output, empty when it failed.
std::string Output(const std::string& command) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) {
    return out;
  }
  char buffer[4096];
  while (size_t read = fread(buffer, 1, sizeof buffer, pipe)) {
    out.append(buffer, read);
  }
  return pclose(pipe) == 0 ? out : std::string();
}

}  // namespace

int main(int argc, char** argv) {
  const std::string self = argc > 0 ? argv[0] : "";
  const std::string vireo = self.substr(0, self.rfind('/')) + "/../vireo";
  const std::string out = Output("'" + vireo +
                                 "' '" VIREO_BENCH_SOURCE_DIR
                                 "/bench/apps/paint_events' 2>/dev/null");
  const size_t line = out.rfind("{\"rates\"");
  if (line == std::string::npos) {
    std::printf("paint events: the application reported nothing\n");
    return 1;
  }
  // {"rates":{"60":{...},"240":{...}},"sharedTextureRates":{...},
  //  "wholeFrameBytes":...,"changeToPaintMs":...}
  std::printf("paint events (achieved per second, and over requested): %s",
              out.substr(line).c_str());
  return 0;
}
