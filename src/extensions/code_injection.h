#ifndef SRC_EXTENSIONS_CODE_INJECTION_H_
#define SRC_EXTENSIONS_CODE_INJECTION_H_

#include <string>
#include <string_view>
#include <vector>

#include "src/extensions/content_script_injector.h"

namespace vireo {

// What the browser asks one frame's renderer to do for an extension: run
// scripts, or add or remove style sheets. Travels as JSON.
struct CodeInjection {
  enum class Action { kRunScript = 0, kAddStyle = 1, kRemoveStyle = 2 };

  CodeInjection();
  CodeInjection(const CodeInjection&);
  CodeInjection& operator=(const CodeInjection&);
  ~CodeInjection();

  Action action = Action::kRunScript;
  std::string extension_id;
  // Script texts, run in order (the last one's value is the answer), or
  // style texts.
  std::vector<std::string> sources;
  // One per style source: sheets added under a key go with it.
  std::vector<std::string> keys;
  // The page's own world; otherwise the extension's isolated world.
  bool main_world = false;
  // Runs as soon as the frame has a document, whatever its stage.
  bool immediately = false;
  RunLocation run_at = RunLocation::kDocumentIdle;
  bool user_origin = false;
  // A script's promise is awaited and its value answered.
  bool wait_for_promise = false;
  // A blank or srcdoc document counts as its creator's page; otherwise it
  // is not touched.
  bool match_about_blank = false;
  // The call came with a user gesture: the frame is activated before the
  // script runs.
  bool user_gesture = false;
};

std::string WriteCodeInjection(const CodeInjection& injection);
// False for a text that is no injection.
bool ReadCodeInjection(std::string_view json, CodeInjection* injection);

// The keys of a frame's answer: an error text, or the value.
inline constexpr char kCodeResultError[] = "error";
inline constexpr char kCodeResultValue[] = "value";

}  // namespace vireo

#endif  // SRC_EXTENSIONS_CODE_INJECTION_H_
