#include "platform/win/command_line.h"
#include "src/app/executable_entry.h"

// The start of the executable's image, which stands for its module handle.
extern "C" char __executable_start;

int main() {
  return vireo::ExecutableEntry(
      reinterpret_cast<HINSTANCE>(&__executable_start), nullptr,
      GetCommandLineW(), /*show_command=*/1);
}
