#ifndef SRC_WINDOW_WINDOW_TASKBAR_H_
#define SRC_WINDOW_WINDOW_TASKBAR_H_

#include <v8-isolate.h>
#include <v8-local-handle.h>
#include <v8-object.h>
#include <v8-value.h>

#include <string>
#include <vector>

#include "src/win/thumbnail_toolbar_button.h"
#include "src/window/window_converters.h"

namespace gin {
class Arguments;
}

namespace vireo {

class WindowWrapper;

// The window methods of its taskbar button: progress, overlay, thumbnail
// toolbar, thumbnail clip and tooltip, shell properties. UI thread only.

// `progress` and an optional options object naming the mode.
void SetWindowProgressBar(WindowWrapper* window,
                          double progress,
                          gin::Arguments* args);
void SetWindowTaskbarOverlay(WindowWrapper* window,
                             v8::Local<v8::Value> image,
                             const std::string& description,
                             gin::Arguments* args);
// Throws the argument error for a list that does not convert.
bool SetWindowThumbnailButtons(WindowWrapper* window, gin::Arguments* args);
bool SetWindowThumbnailClip(WindowWrapper* window, const WindowRect& clip);
bool SetWindowThumbnailToolTip(WindowWrapper* window,
                               const std::string& tooltip);
void SetWindowShellProperties(WindowWrapper* window,
                              v8::Local<v8::Object> options,
                              gin::Arguments* args);

// An array of button objects, each with an icon; `out` is left as it was
// when any element fails.
bool ConvertThumbnailButtonList(v8::Isolate* isolate,
                                v8::Local<v8::Value> value,
                                std::vector<ThumbnailToolbarButton>* out);

}  // namespace vireo

#endif  // SRC_WINDOW_WINDOW_TASKBAR_H_
