// Files dragged out of the contents' window by the main script.

#include <vector>

#include "platform/gin/arguments.h"
#include "platform/gin/converter.h"
#include "src/bridge/converters/basic_converters.h"
#include "src/contents/file_drag.h"
#include "src/contents/file_drag_names.h"
#include "src/contents/web_contents_conversions.h"
#include "src/contents/web_contents_wrapper.h"
#include "src/contents/window_relay.h"
#include "src/types/image/native_image_wrapper.h"

namespace vireo {

namespace names = file_drag_names;

// The checks run in a fixed order: a missing icon throws, an unusable icon returns silently, and
// only then does an empty file list throw. So a call with a bad icon and no files ends without an
// error. Options that aren't an object read as having no keys and end in the missing icon error.
void WebContentsWrapper::StartDrag(gin::Arguments* args) {
  v8::Isolate* isolate = args->isolate();
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Value> options_value;
  v8::Local<v8::Object> options;
  if (args->GetNext(&options_value) && options_value->IsObject()) {
    options = options_value.As<v8::Object>();
  }
  // Absent options and a failed property read both come back as undefined, so the code below has
  // one case to test.
  auto read = [&](const char* key) -> v8::Local<v8::Value> {
    v8::Local<v8::Value> value;
    if (options.IsEmpty() ||
        !options->Get(context, gin::StringToV8(isolate, key)).ToLocal(&value)) {
      return v8::Undefined(isolate);
    }
    return value;
  };
  std::vector<base::FilePath> files;
  v8::Local<v8::Value> list = read(names::kFilesKey);
  // The list wins over the single file. A list that converts, even to nothing, is final; the
  // single key is read only when the list is undefined or fails to convert, and a partial result
  // is cleared first.
  if (list->IsUndefined() || !ConvertToFilePathList(isolate, list, &files)) {
    files.clear();
    base::FilePath file;
    v8::Local<v8::Value> single = read(names::kFileKey);
    if (!single->IsUndefined() && !single->IsNull() &&
        ConvertToFilePath(isolate, single, &file)) {
      files.push_back(file);
    }
  }
  v8::Local<v8::Value> icon_value = read(names::kIconKey);
  if (icon_value->IsUndefined()) {
    isolate->ThrowException(v8::Exception::Error(
        gin::StringToV8(isolate, names::kMissingIconMessage)));
    return;
  }
  NativeImageWrapper* icon = nullptr;
  // An icon that is no usable image drags nothing, silently.
  if (!ConvertToNativeImage(isolate, icon_value, &icon,
                            ImageArgumentFailureMode::kSilent) ||
      !icon || icon->image().IsEmpty()) {
    return;
  }
  if (files.empty()) {
    isolate->ThrowException(
        v8::Exception::Error(gin::StringToV8(isolate, names::kNoFilesMessage)));
    return;
  }
  // Without an owner window the drag starts with a null widget.
  WindowRelay* window = owner_window();
  StartFileDrag(files, icon->image(),
                window ? window->GetAcceleratedWidget() : nullptr);
}

}  // namespace vireo
