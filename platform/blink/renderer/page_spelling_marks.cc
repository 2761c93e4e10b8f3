/*
 * Underlines marked words with a red wave. For an element that carries the spelling attribute, its
 * value is parsed into ranges, then the element's text pieces are walked in order while non-space
 * UTF-16 units are counted. A run of neighbouring marked units within one piece becomes one wave,
 * placed by the piece's edge offsets. The count goes on from piece to piece, so a word broken over
 * two lines is still found by its range.
 */
#include "platform/blink/renderer/page_spelling_marks.h"

#include <cairo.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/blink/renderer/page_layout.h"

namespace blink {

namespace {

// The wave's half period and height, in CSS pixels.
constexpr double kHalfWave = 2;
constexpr double kAmplitude = 1;

// A range is half open: "3-7" marks units 3 to 6. Words without a dash and ranges that are empty
// or reversed, such as "7-7", are dropped.
std::vector<std::pair<int, int>> ParseRanges(const std::string& value) {
  std::vector<std::pair<int, int>> ranges;
  std::istringstream words(value);
  std::string word;
  while (words >> word) {
    const size_t dash = word.find('-');
    if (dash == std::string::npos) {
      continue;
    }
    const int start = std::atoi(word.substr(0, dash).c_str());
    const int end = std::atoi(word.substr(dash + 1).c_str());
    if (start >= 0 && end > start) {
      ranges.emplace_back(start, end);
    }
  }
  return ranges;
}

bool Marked(const std::vector<std::pair<int, int>>& ranges, int unit) {
  return std::any_of(ranges.begin(), ranges.end(), [unit](const auto& range) {
    return range.first <= unit && unit < range.second;
  });
}

// From 0 to 5 the points lie at 2, 4 and 5, above, below and above `y`; the last step is cut short
// so that the wave ends with the word.
void DrawWave(cairo_t* cr, double left, double right, double y) {
  if (right - left < 1) {
    return;
  }
  cairo_move_to(cr, left, y);
  bool up = true;
  for (double x = left; x < right; x += kHalfWave) {
    const double next = std::min(right, x + kHalfWave);
    cairo_line_to(cr, next, y + (up ? -kAmplitude : kAmplitude));
    up = !up;
  }
  cairo_stroke(cr);
}

// A stray continuation byte counts as one byte, so the walk over the text still moves forward.
int Utf8Length(unsigned char lead) {
  if (lead >= 0xF0)
    return 4;
  if (lead >= 0xE0)
    return 3;
  if (lead >= 0xC0)
    return 2;
  return 1;
}

bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r';
}

}  // namespace

void DrawSpellingMarks(const PageLayout& layout, cairo_t* cr) {
  const std::map<int, std::string> marked =
      layout.AttributeValues(kSpellingMarksAttribute);
  if (marked.empty() || !cr) {
    return;
  }
  cairo_save(cr);
  cairo_set_source_rgb(cr, 1, 0, 0);
  cairo_set_line_width(cr, 1);
  for (const auto& [index, value] : marked) {
    const std::vector<std::pair<int, int>> ranges = ParseRanges(value);
    if (ranges.empty()) {
      continue;
    }
    // Inside boxes that clip their content the text shows clipped to them
    // and moved by their scroll offsets.
    cairo_save(cr);
    // A clip's box is set before its own scroll shift but after the shifts of the clips before it,
    // so this order matters.
    for (const PageLayout::ContentClip& clip : layout.ClipsAround(index)) {
      cairo_rectangle(cr, clip.box.x(), clip.box.y(), clip.box.width(),
                      clip.box.height());
      cairo_clip(cr);
      cairo_translate(cr, -clip.scroll_x, -clip.scroll_y);
    }
    // Non-space units of the element's text before the current one.
    int seen = 0;
    for (const PageLayout::TextPiece& piece : layout.TextPiecesOf(index)) {
      const double y = piece.box.bottom() - 1.5;
      // Offsets from the piece's left edge; -1 means that no run is open.
      int from = -1;
      int to = -1;
      size_t unit = 0;
      const auto flush = [&] {
        if (from >= 0) {
          DrawWave(cr, piece.box.x() + from, piece.box.x() + to, y);
        }
        from = to = -1;
      };
      for (size_t at = 0; at < piece.text.size();) {
        const auto lead = static_cast<unsigned char>(piece.text[at]);
        const int length = Utf8Length(lead);
        const size_t units = lead >= 0xF0 ? 2 : 1;
        // A space moves `unit`, which indexes the edges, but not `seen`, which the ranges count
        // in.
        if (length == 1 && IsSpace(piece.text[at])) {
          flush();
        } else {
          // A surrogate pair is two units of one mark.
          if (Marked(ranges, seen) && unit + units < piece.edges.size()) {
            if (from < 0) {
              from = piece.edges[unit];
            }
            // `edges` holds one offset more than there are units: unit i spans edges[i] to edges[i
            // + 1].
            to = piece.edges[unit + units];
          } else {
            flush();
          }
          seen += static_cast<int>(units);
        }
        unit += units;
        at += length;
      }
      flush();
    }
    cairo_restore(cr);
  }
  cairo_restore(cr);
}

}  // namespace blink
