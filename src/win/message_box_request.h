#ifndef SRC_WIN_MESSAGE_BOX_REQUEST_H_
#define SRC_WIN_MESSAGE_BOX_REQUEST_H_

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/gfx/image_skia.h"
#include "platform/win/windows_types.h"

namespace vireo {

// Options of the native message box. Plain copyable data.
struct MessageBoxRequest {
  HWND parent_window = nullptr;  // None when null.
  int32_t type = 0;
  std::vector<std::string> buttons;
  std::optional<int32_t> id;
  int32_t default_id = -1;
  int32_t cancel_id = -1;
  bool no_link = false;
  std::string title;
  std::string message;
  std::string detail;
  std::string checkbox_label;
  bool checkbox_checked = false;
  gfx::ImageSkia icon;
  int32_t text_width = 0;
};

}  // namespace vireo

#endif  // SRC_WIN_MESSAGE_BOX_REQUEST_H_
