#ifndef SRC_CONTENTS_WEB_CONTENTS_COMPLETION_NAMES_H_
#define SRC_CONTENTS_WEB_CONTENTS_COMPLETION_NAMES_H_

#include <cstddef>
#include <string_view>

// Texts the web-contents object's asynchronous operations settle with.
namespace vireo::web_contents_completion_names {

constexpr size_t Length(std::string_view text) {
  return text.size();
}

// A heap snapshot the page's renderer did not write.
inline constexpr char kHeapSnapshotFailed[] = "Failed to take heap snapshot";
// Logged before the path and the reason of a developer-tools file that
// could not be written.
inline constexpr char kFrontEndFileWriteError[] =
    "Could not write the developer-tools file ";
// A heap snapshot whose renderer ended before it answered.
inline constexpr char kHeapSnapshotRendererGone[] =
    "The renderer process ended before the heap snapshot was written";
// Before the status of a PDF that was not printed.
inline constexpr char kPdfFailedPrefix[] = "Failed to generate PDF: ";
// Print's answer when the contents went away before printing began.
inline constexpr char kPrintContentsGone[] = "closed";
static_assert(Length(kHeapSnapshotFailed) == 28 &&
              Length(kPdfFailedPrefix) == 24 &&
              Length(kPrintContentsGone) == 6);

}  // namespace vireo::web_contents_completion_names

#endif  // SRC_CONTENTS_WEB_CONTENTS_COMPLETION_NAMES_H_
