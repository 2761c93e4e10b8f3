#ifndef PLATFORM_BLINK_PUBLIC_WEB_WEB_TEXT_CHECK_CLIENT_H_
#define PLATFORM_BLINK_PUBLIC_WEB_WEB_TEXT_CHECK_CLIENT_H_

#include <v8-object.h>
#include <v8-persistent-handle.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace blink {

enum class WebTextDecorationType : int32_t { kSpelling = 1, kGrammar = 2 };

// One mark on checked text, in UTF-16 units.
struct WebTextCheckingResult {
  WebTextDecorationType decoration = WebTextDecorationType::kSpelling;
  int32_t location = 0;
  int32_t length = 0;
  std::vector<std::u16string> replacements;
};

// The marks of the last check of a frame's field: the field, the text
// they were made for and the marks. Kept natively: the page's document
// never holds them.
class WebTextCheckClient;
struct WebFieldSpellingMarks {
  // Who made them; compared, never called.
  const WebTextCheckClient* checker = nullptr;
  v8::Global<v8::Object> field;
  std::u16string text;
  std::vector<WebTextCheckingResult> results;
};

// The answer to one checking request: exactly one of the two calls, at
// most once; dropping it unanswered is allowed.
class WebTextCheckingCompletion {
 public:
  virtual ~WebTextCheckingCompletion() = default;
  virtual void DidFinishCheckingText(
      const std::vector<WebTextCheckingResult>& results) = 0;
  virtual void DidCancelCheckingText() = 0;
};

// Checks the text of a frame's editable fields for the engine.
class WebTextCheckClient {
 public:
  virtual ~WebTextCheckClient() = default;
  virtual void RequestCheckingOfText(
      const std::u16string& text,
      std::unique_ptr<WebTextCheckingCompletion> completion) = 0;
  // The corrections offered for a word this client marked; none by
  // default.
  virtual std::vector<std::u16string> GetSpellingSuggestions(
      const std::u16string& /*word*/) {
    return {};
  }
};

// The frame's own spell-check slot: who answers for the frame's words.
class WebSpellCheckPanelHostClient {
 public:
  virtual ~WebSpellCheckPanelHostClient() = default;
};

}  // namespace blink

#endif  // PLATFORM_BLINK_PUBLIC_WEB_WEB_TEXT_CHECK_CLIENT_H_
