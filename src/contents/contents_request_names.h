#ifndef SRC_CONTENTS_CONTENTS_REQUEST_NAMES_H_
#define SRC_CONTENTS_CONTENTS_REQUEST_NAMES_H_

#include <array>
#include <cstddef>
#include <string_view>

// Script-visible texts of what a page's engine asks of its contents: the
// cursor it shows, the input it got, the size it would like.
namespace vireo::contents_request_names {

// The cursor event: (event, type) or, for a custom cursor, (event, type,
// image, scale, size, hotspot).
inline constexpr char kCursorChangedEvent[] = "cursor-changed";
static_assert(std::string_view(kCursorChangedEvent).size() == 14);

// The cursor types' texts, from type -1 on.
inline constexpr int kFirstCursorType = -1;
inline constexpr std::array<std::string_view, 55> kCursorTypeNames = {
    "null",
    "default",
    "crosshair",
    "pointer",
    "text",
    "wait",
    "help",
    "e-resize",
    "n-resize",
    "ne-resize",
    "nw-resize",
    "s-resize",
    "se-resize",
    "sw-resize",
    "w-resize",
    "ns-resize",
    "ew-resize",
    "nesw-resize",
    "nwse-resize",
    "col-resize",
    "row-resize",
    "m-panning",
    "e-panning",
    "n-panning",
    "ne-panning",
    "nw-panning",
    "s-panning",
    "se-panning",
    "sw-panning",
    "w-panning",
    "move",
    "vertical-text",
    "cell",
    "context-menu",
    "alias",
    "progress",
    "nodrop",
    "copy",
    "none",
    "not-allowed",
    "zoom-in",
    "zoom-out",
    "grab",
    "grabbing",
    "m-panning-vertical",
    "m-panning-horizontal",
    "custom",
    "drag-drop-none",
    "drag-drop-move",
    "drag-drop-copy",
    "drag-drop-link",
    "ew-no-resize",
    "ns-no-resize",
    "nesw-no-resize",
    "nwse-no-resize",
};
// A type outside the table.
inline constexpr char kDefaultCursorName[] = "default";
static_assert(kCursorTypeNames[0 - kFirstCursorType] == "default" &&
              kCursorTypeNames[2 - kFirstCursorType] == "pointer" &&
              kCursorTypeNames[45 - kFirstCursorType] == "custom" &&
              kCursorTypeNames[53 - kFirstCursorType] == "nwse-no-resize" &&
              std::string_view(kDefaultCursorName).size() == 7);

// The text of cursor type `type`.
constexpr std::string_view CursorTypeName(int type) {
  const int index = type - kFirstCursorType;
  if (index < 0 || index >= static_cast<int>(kCursorTypeNames.size())) {
    return kDefaultCursorName;
  }
  return kCursorTypeNames[static_cast<size_t>(index)];
}

// The input event: (event, the input as the page got it).
inline constexpr char kInputEvent[] = "input-event";
// The preferred-size event: (event, { width, height }).
inline constexpr char kPreferredSizeChangedEvent[] = "preferred-size-changed";
static_assert(std::string_view(kInputEvent).size() == 11 &&
              std::string_view(kPreferredSizeChangedEvent).size() == 22);
// Once per main-frame document, when its renderer has it laid out: (event).
inline constexpr char kPageLaidOutEvent[] = "page-laid-out";
static_assert(std::string_view(kPageLaidOutEvent).size() == 13);

// The host's prompt: (event, details, answer). The details name the frame,
// the prompt's kind (by its code: 1 confirm, 2 choose, any other input),
// its default text and its choices.
inline constexpr char kHostPromptEvent[] = "host-prompt";
inline constexpr char kPromptFrameKey[] = "frame";
inline constexpr char kPromptKindKey[] = "promptKind";
inline constexpr char kPromptDefaultTextKey[] = "defaultText";
inline constexpr char kPromptChoicesKey[] = "defaultChoiceList";
inline constexpr char kConfirmPromptKind[] = "confirm";
inline constexpr char kChoosePromptKind[] = "choose";
inline constexpr char kInputPromptKind[] = "input";
static_assert(std::string_view(kHostPromptEvent).size() == 11 &&
              std::string_view(kPromptFrameKey).size() == 5 &&
              std::string_view(kPromptKindKey).size() == 10 &&
              std::string_view(kPromptDefaultTextKey).size() == 11 &&
              std::string_view(kPromptChoicesKey).size() == 17 &&
              std::string_view(kConfirmPromptKind).size() == 7 &&
              std::string_view(kChoosePromptKind).size() == 6 &&
              std::string_view(kInputPromptKind).size() == 5);

// Asked before the host goes on with a request: (event); preventing it
// holds the request back.
inline constexpr char kBeforeHostRequestEvent[] = "before-host-request";
// A progress notice: (event, { percentage }).
inline constexpr char kProgressNoticeEvent[] = "progress-notice";
inline constexpr char kProgressPercentageKey[] = "percentage";
static_assert(std::string_view(kBeforeHostRequestEvent).size() == 19 &&
              std::string_view(kProgressNoticeEvent).size() == 15 &&
              std::string_view(kProgressPercentageKey).size() == 10);

}  // namespace vireo::contents_request_names

#endif  // SRC_CONTENTS_CONTENTS_REQUEST_NAMES_H_
