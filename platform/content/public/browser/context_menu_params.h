#ifndef PLATFORM_CONTENT_PUBLIC_BROWSER_CONTEXT_MENU_PARAMS_H_
#define PLATFORM_CONTENT_PUBLIC_BROWSER_CONTEXT_MENU_PARAMS_H_

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/content/public/common/referrer.h"
#include "platform/network/url/gurl.h"
#include "platform/ui/gfx/geometry/rect.h"

namespace content {

// What a page reports when the user asks it for its context menu.
struct ContextMenuParams {
  // 0 none, 1 image, 2 video, 3 audio, 4 canvas, 5 file, 6 plugin.
  int32_t media_type = 0;
  int32_t x = 0;
  int32_t y = 0;
  GURL link_url;
  std::u16string link_text;
  GURL src_url;
  bool has_image_contents = false;
  int32_t media_flags = 0;
  std::u16string selection_text;
  std::u16string title_text;
  std::u16string alt_text;
  std::u16string suggested_filename;
  std::u16string misspelled_word;
  std::vector<std::u16string> dictionary_suggestions;
  bool spellcheck_enabled = false;
  bool is_editable = false;
  int32_t edit_flags = 0;
  std::string frame_charset;
  network::mojom::ReferrerPolicy referrer_policy =
      network::mojom::ReferrerPolicy::kDefault;
  // How the menu was asked for, 0 to 10.
  int32_t source_type = 0;
  gfx::Rect selection_rect;
  std::optional<int32_t> form_control_type;
  GURL page_url;
  GURL frame_url;
  // The frame the menu is for.
  int render_process_id = 0;
  int render_frame_id = 0;
};

}  // namespace content

#endif  // PLATFORM_CONTENT_PUBLIC_BROWSER_CONTEXT_MENU_PARAMS_H_
