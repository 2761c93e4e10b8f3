/*
 * Keeps inserted sheets in two maps joined by one growing number: the key leads to the number and
 * the number to the sheet. Insert and Remove must change both maps together. Markup walks the
 * number map, so of two sheets with equal weight the later one comes later in the markup.
 */
#include "platform/blink/renderer/inserted_sheets.h"

#include <cctype>

namespace blink {

InsertedSheets::InsertedSheets() = default;
InsertedSheets::~InsertedSheets() = default;

std::string InsertedSheets::Insert(const std::string& text,
                                   StyleSheetOrigin origin) {
  const uint64_t number = ++next_;
  std::string key = "sheet-" + std::to_string(number);
  sheets_.emplace(number, Sheet{text, origin});
  keys_.emplace(key, number);
  return key;
}

void InsertedSheets::Remove(const std::string& key) {
  auto found = keys_.find(key);
  if (found == keys_.end()) {
    return;
  }
  sheets_.erase(found->second);
  keys_.erase(found);
}

// The counter next_ is left alone, so a key held from before cannot come to name a later sheet.
void InsertedSheets::Clear() {
  sheets_.clear();
  keys_.clear();
}

std::string InsertedSheets::Markup(StyleSheetOrigin origin) const {
  std::string markup;
  for (const auto& [number, sheet] : sheets_) {
    if (sheet.origin != origin) {
      continue;
    }
    // The sheet's text must not end its style element early.
    std::string text;
    text.reserve(sheet.text.size());
    for (size_t i = 0; i < sheet.text.size(); ++i) {
      const char c = sheet.text[i];
      // For example a</b becomes a<\/b, where CSS reads the backslash and slash as an escaped
      // slash. A lone < or one at the very end is copied as it is.
      if (c == '<' && i + 1 < sheet.text.size() && sheet.text[i + 1] == '/') {
        text += "<\\/";
        ++i;
        continue;
      }
      text += c;
    }
    markup += "<style>" + text + "</style>";
  }
  return markup;
}

}  // namespace blink
