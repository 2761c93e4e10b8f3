#ifndef PLATFORM_UI_GFX_TEXT_UTILS_H_
#define PLATFORM_UI_GFX_TEXT_UTILS_H_

#include <string>
#include <string_view>

namespace gfx {

// Mnemonic markers in a label: '&' marks the next character, "&&" stands
// for one '&' and a trailing '&' is dropped. Returns the label without its
// markers; `accelerated_char_pos` gets the index of the first marked
// character in the result (-1 for none) and `accelerated_char_span` its
// length in UTF-16 units (0 for none). Either may be null.
std::u16string LocateAndRemoveAcceleratorChar(std::u16string_view text,
                                              int* accelerated_char_pos,
                                              int* accelerated_char_span);

// The label without its mnemonic markers.
std::u16string RemoveAccelerator(std::u16string_view text);

}  // namespace gfx

#endif  // PLATFORM_UI_GFX_TEXT_UTILS_H_
