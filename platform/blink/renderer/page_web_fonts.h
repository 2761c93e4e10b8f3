#ifndef PLATFORM_BLINK_RENDERER_PAGE_WEB_FONTS_H_
#define PLATFORM_BLINK_RENDERER_PAGE_WEB_FONTS_H_

#include <v8-isolate.h>

#include <map>
#include <string>
#include <string_view>
#include <vector>

typedef struct _PangoFontMap PangoFontMap;
typedef struct _cairo_font_face cairo_font_face_t;

namespace blink {

class WebLocalFrame;

// The fonts a page brings (its font faces' bytes), for this renderer
// alone: each face FreeType reads is kept in memory, given a family name of
// the renderer's own that no page can write, and made known to a font
// configuration of this renderer's (the system's fonts and the page's), so
// that the layout and the canvas draw with it. Faces live as long as the
// renderer; nothing reaches the disk.

// Registers font bytes (TrueType, OpenType, WOFF or WOFF2) and answers the
// family name the face answers to; empty when FreeType cannot read them as
// a scalable font. The same bytes answer the same name.
std::string RegisterWebFont(std::string_view bytes);

// The family name of the system's font whose full or PostScript name is
// `name` (a face's local() source); empty for none.
std::string LocalFontFamily(std::string_view name);

// The font map text is laid out and drawn with on this thread: the
// renderer's own once a page registered a face on it, else the default.
PangoFontMap* LayoutFontMap();

// The cairo face of a registered family, for the canvas; null for any
// other name or off the thread that registered it.
cairo_font_face_t* WebFontCairoFace(const std::string& family);

// The web fonts a layout's markup names: the markup may start with a
// comment our layout serialiser writes, mapping the page's family names
// to registered faces with their weights and styles.
class WebFontTable {
 public:
  // Reads the table from the start of `markup`: a comment of lines
  // "family\tname\tlow\thigh\titalic" (the family URI-encoded); empty
  // without one.
  static WebFontTable FromMarkup(std::string_view markup);

  bool empty() const { return faces_.empty(); }
  // A CSS family list as pango reads one, each family the page gave faces
  // replaced by those faces' names, the best match for `weight` and
  // `italic` first; unquoted, generic names kept, names of the renderer's
  // own faces that the page wrote itself left out.
  std::string Families(const char* list, int weight, bool italic) const;

 private:
  struct Face {
    std::string name;
    int low = 400;
    int high = 400;
    bool italic = false;
  };
  // By the page's family name, lower-cased, and by that name without its
  // spaces where it has any.
  std::map<std::string, std::vector<Face>> faces_;
  std::map<std::string, std::vector<Face>> compact_;
};

// Hands the frame's document realm its font loader (url loads through the
// frame's loader, with the CORS rule of fonts) and its registry of bytes.
void WatchWebFonts(WebLocalFrame* frame);

// The registered family the canvas of the calling world's document draws
// `family` with (its best face for `bold` and `italic`); empty when the
// page gave that family no loaded face.
std::string CanvasWebFont(v8::Isolate* isolate,
                          const std::string& family,
                          bool bold,
                          bool italic);

}  // namespace blink

#endif  // PLATFORM_BLINK_RENDERER_PAGE_WEB_FONTS_H_
