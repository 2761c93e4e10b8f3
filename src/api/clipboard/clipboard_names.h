/*
 * Holds the texts that the clipboard module shares with script: the binding name, the function
 * names, the object keys, the buffer selector and the error messages. Being inline constexpr
 * arrays, they can be included from several source files and still be one object each. The static
 * assertions pin the length of the texts, so an accidental edit that adds or drops a character
 * stops the build, whereas one that keeps the length passes.
 */
#ifndef SRC_API_CLIPBOARD_CLIPBOARD_NAMES_H_
#define SRC_API_CLIPBOARD_CLIPBOARD_NAMES_H_

#include <string_view>

namespace vireo::clipboard_names {

// The name under which the module record is registered with Node.js.
inline constexpr char kModuleName[] = "clipboard";

// Module functions, in the order they are set.
inline constexpr char kAvailableFormats[] = "availableFormats";
inline constexpr char kHas[] = "has";
inline constexpr char kRead[] = "read";
inline constexpr char kWrite[] = "write";
inline constexpr char kReadText[] = "readText";
inline constexpr char kWriteText[] = "writeText";
// Script spells the format in capitals, as in "readRTF", unlike the constant's own name; the same
// holds for HTML.
inline constexpr char kReadRtf[] = "readRTF";
inline constexpr char kWriteRtf[] = "writeRTF";
inline constexpr char kReadHtml[] = "readHTML";
inline constexpr char kWriteHtml[] = "writeHTML";
inline constexpr char kReadBookmark[] = "readBookmark";
inline constexpr char kWriteBookmark[] = "writeBookmark";
inline constexpr char kReadImage[] = "readImage";
inline constexpr char kWriteImage[] = "writeImage";
inline constexpr char kReadFindText[] = "readFindText";
inline constexpr char kWriteFindText[] = "writeFindText";
// The buffer pair moves the raw bytes of a named format; the plain "read" returns the same bytes
// as a string.
inline constexpr char kReadBuffer[] = "readBuffer";
inline constexpr char kWriteBuffer[] = "writeBuffer";
inline constexpr char kWriteFilePathsForDrag[] = "writeFilePathsForDrag";
inline constexpr char kClear[] = "clear";
// The size leaves out the terminating null: "availableFormats" counts 9 + 7 = 16, though its array
// has 17 elements. A renamed function needs its number changed too.
static_assert(std::string_view(kAvailableFormats).size() == 16);
static_assert(std::string_view(kHas).size() == 3);
static_assert(std::string_view(kRead).size() == 4);
static_assert(std::string_view(kWrite).size() == 5);
static_assert(std::string_view(kReadText).size() == 8);
static_assert(std::string_view(kWriteText).size() == 9);
static_assert(std::string_view(kReadRtf).size() == 7);
static_assert(std::string_view(kWriteRtf).size() == 8);
static_assert(std::string_view(kReadHtml).size() == 8);
static_assert(std::string_view(kWriteHtml).size() == 9);
static_assert(std::string_view(kReadBookmark).size() == 12);
static_assert(std::string_view(kWriteBookmark).size() == 13);
static_assert(std::string_view(kReadImage).size() == 9);
static_assert(std::string_view(kWriteImage).size() == 10);
static_assert(std::string_view(kReadFindText).size() == 12);
static_assert(std::string_view(kWriteFindText).size() == 13);
static_assert(std::string_view(kReadBuffer).size() == 10);
static_assert(std::string_view(kWriteBuffer).size() == 11);
static_assert(std::string_view(kWriteFilePathsForDrag).size() == 21);
static_assert(std::string_view(kClear).size() == 5);

// Keys of the combined write's data object and of the bookmark object.
inline constexpr char kTextKey[] = "text";
// Read only when the text key is present, because the text serves as the bookmark's address.
inline constexpr char kBookmarkKey[] = "bookmark";
inline constexpr char kRtfKey[] = "rtf";
inline constexpr char kHtmlKey[] = "html";
inline constexpr char kImageKey[] = "image";
// Title and url are set on the object that the bookmark read returns; the combined write does not
// look at them.
inline constexpr char kTitleKey[] = "title";
inline constexpr char kUrlKey[] = "url";
static_assert(std::string_view(kTextKey).size() == 4);
static_assert(std::string_view(kBookmarkKey).size() == 8);
static_assert(std::string_view(kRtfKey).size() == 3);
static_assert(std::string_view(kHtmlKey).size() == 4);
static_assert(std::string_view(kImageKey).size() == 5);
static_assert(std::string_view(kTitleKey).size() == 5);
static_assert(std::string_view(kUrlKey).size() == 3);

// The buffer argument that selects the selection buffer.
inline constexpr char kSelectionBuffer[] = "selection";

// Messages of the errors thrown to script, so their wording is visible there.
inline constexpr char kDataNotBuffer[] = "data must be a buffer object";
inline constexpr char kImageBeforeReady[] =
    "The clipboard image cannot be read until the application's 'ready' "
    "event.";
static_assert(std::string_view(kDataNotBuffer).size() == 28);
// The two adjacent literals join into one text: 67 characters, including the space after 'ready',
// plus the 6 of "event." make 73.
static_assert(std::string_view(kImageBeforeReady).size() == 73);

}  // namespace vireo::clipboard_names

#endif  // SRC_API_CLIPBOARD_CLIPBOARD_NAMES_H_
