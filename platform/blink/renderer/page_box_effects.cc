/*
 * Paints box shadows and outlines with cairo, and reads a box's opacity, working from the text of
 * its styles. Each painter parses the style anew and asks `BorderBoxOf` for the geometry, so
 * nothing is kept between calls. Outer shadows are clipped to outside the border box and inset
 * ones to inside the padding box, which lets the two be painted separately, before and after the
 * background. Blurs are approximated by stacking translucent rounded rectangles.
 */
#include "platform/blink/renderer/page_box_effects.h"

#include <cairo.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/blink/renderer/page_style_text.h"

namespace blink {

namespace {

// The first character decides whether `text` is a length. On false `*px` keeps its value, which
// callers use to hold their default, such as the outline's width of 3.
bool LengthOf(const litehtml::element& box, const std::string& text, int* px) {
  if (text.empty() || !(std::isdigit(static_cast<unsigned char>(text[0])) ||
                        text[0] == '-' || text[0] == '.')) {
    return false;
  }
  litehtml::css_length length;
  length.fromString(text, "");
  *px = box.get_document()->cvt_units(length, box.get_font_size(), 0);
  return true;
}

// On false `*color` is left as it was, so the caller's starting colour stands.
bool ColorOf(const litehtml::element& box,
             const std::string& text,
             litehtml::web_color* color) {
  if (!litehtml::web_color::is_color(text.c_str())) {
    return false;
  }
  *color = litehtml::web_color::from_string(text.c_str(),
                                            box.get_document()->container());
  return true;
}

struct BorderBox {
  double x, y, width, height, radius;
};

// The borders the engine parsed for `tag`, which it keeps to itself.
const litehtml::css_borders& CssBordersOf(const litehtml::html_tag& tag) {
  // The borders are a protected member. Naming it through a derived type gives a member pointer
  // that also works on a plain `html_tag`, so no `Reader` is ever created.
  struct Reader : litehtml::html_tag {
    static const litehtml::css_borders& Of(const litehtml::html_tag& t) {
      return t.*(&Reader::m_css_borders);
    }
  };
  return Reader::Of(tag);
}

// The engine's position is the content box, so padding and border are added outwards on each side.
// Content at 20 with padding 5 and border 2 starts its border box at 13, before `x` is added.
BorderBox BorderBoxOf(const litehtml::element& box, int x, int y) {
  const litehtml::position& pos =
      const_cast<litehtml::element&>(box).get_position();
  BorderBox out;
  out.x = x + pos.x - box.padding_left() - box.border_left();
  out.y = y + pos.y - box.padding_top() - box.border_top();
  out.width = pos.width + box.padding_left() + box.padding_right() +
              box.border_left() + box.border_right();
  out.height = pos.height + box.padding_top() + box.padding_bottom() +
               box.border_top() + box.border_bottom();
  // The engine keeps the radii it parsed (of the shorthand or of each
  // corner) with the element's borders.
  int radius = 0;
  // An element that is not an `html_tag` gets square corners. The horizontal radius of the top
  // left corner stands for all four.
  if (const auto* tag = dynamic_cast<const litehtml::html_tag*>(&box)) {
    litehtml::css_border_radius radii = CssBordersOf(*tag).radius;
    radius = radii
                 .calc_percents(static_cast<int>(out.width),
                                static_cast<int>(out.height))
                 .top_left_x;
  }
  out.radius =
      std::clamp<double>(radius, 0, std::min(out.width, out.height) / 2);
  return out;
}

// Only adds to the path: the caller fills, clips or strokes it. An empty rectangle adds nothing,
// and a negative radius, as a negative spread can give, becomes 0.
void RoundedRect(cairo_t* cr,
                 double x,
                 double y,
                 double w,
                 double h,
                 double r) {
  if (w <= 0 || h <= 0) {
    return;
  }
  r = std::clamp(r, 0.0, std::min(w, h) / 2);
  // Without a new sub-path cairo would draw a line from the path's current point to the first arc.
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
  cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
  cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
}

void SetColor(cairo_t* cr, const litehtml::web_color& color, double alpha) {
  cairo_set_source_rgba(cr, color.red / 255.0, color.green / 255.0,
                        color.blue / 255.0, color.alpha / 255.0 * alpha);
}

}  // namespace

namespace {

struct Shadow {
  double x, y, blur, spread;
  litehtml::web_color color;
  bool inset;
};

// The box's shadows, the first (painted on top) last.
std::vector<Shadow> ShadowsOf(const litehtml::element& box) {
  std::vector<Shadow> out;
  const std::string text = StyleTextOf(box, "box-shadow");
  if (text.empty() || text == "none") {
    return out;
  }
  for (const std::string& shadow : SplitOutsideParentheses(text, ",")) {
    std::vector<int> lengths;
    Shadow parsed{0, 0, 0, 0, litehtml::web_color(0, 0, 0, 255), false};
    // `inset`, the lengths and the colour may come in any order, but the lengths keep theirs: "red
    // 2px 4px 6px" gives x 2, y 4, blur 6 and spread 0.
    for (const std::string& word : SplitOutsideParentheses(shadow, " ")) {
      int px = 0;
      if (word == "inset") {
        parsed.inset = true;
      } else if (LengthOf(box, word, &px)) {
        lengths.push_back(px);
      } else {
        ColorOf(box, word, &parsed.color);
      }
    }
    // Drops this shadow alone, for want of both offsets or because its colour is wholly
    // transparent; the rest of the list still counts.
    if (lengths.size() < 2 || parsed.color.alpha == 0) {
      continue;
    }
    parsed.x = lengths[0];
    parsed.y = lengths[1];
    parsed.blur = lengths.size() > 2 ? std::max(0, lengths[2]) : 0;
    parsed.spread = lengths.size() > 3 ? lengths[3] : 0;
    out.push_back(parsed);
  }
  std::reverse(out.begin(), out.end());
  return out;
}

}  // namespace

void PaintBoxShadows(cairo_t* cr, const litehtml::element& box, int x, int y) {
  const std::vector<Shadow> shadows = ShadowsOf(box);
  if (shadows.empty()) {
    return;
  }
  const BorderBox border = BorderBoxOf(box, x, y);
  for (const Shadow& shadow : shadows) {
    if (shadow.inset) {
      continue;
    }
    const double blur = shadow.blur;
    const double spread = shadow.spread;
    const double sx = border.x + shadow.x - spread;
    const double sy = border.y + shadow.y - spread;
    const double sw = border.width + 2 * spread;
    const double sh = border.height + 2 * spread;
    // Saved and restored around each shadow, as a clip can only shrink: without this the next
    // shadow would be cut by this one's clip.
    cairo_save(cr);
    // Outside the box only: the box's own background covers the rest.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    // Under the even-odd rule the area covered once is kept and the border box, covered twice, is
    // cut out. The margin of twice the blur leaves room for the widest layer, which grows by half
    // the blur.
    cairo_rectangle(cr, sx - blur * 2 - 1, sy - blur * 2 - 1, sw + blur * 4 + 2,
                    sh + blur * 4 + 2);
    RoundedRect(cr, border.x, border.y, border.width, border.height,
                border.radius);
    cairo_clip(cr);
    if (blur <= 0) {
      RoundedRect(cr, sx, sy, sw, sh, border.radius + spread);
      SetColor(cr, shadow.color, 1);
      cairo_fill(cr);
    } else {
      // A blur as layers fading out across its width.
      const int steps = std::clamp(static_cast<int>(blur), 2, 12);
      // Drawn from the widest to the narrowest, so the layers overlap and the shade builds up
      // inwards. A blur of 8 takes 8 steps, growing by 4 at first and by -3 at last, each at an
      // eighth of the colour's alpha.
      for (int i = steps; i >= 1; --i) {
        const double grow = blur * (i - steps / 2.0) / steps;
        RoundedRect(cr, sx - grow, sy - grow, sw + 2 * grow, sh + 2 * grow,
                    border.radius + spread + std::max(0.0, grow));
        SetColor(cr, shadow.color, 1.0 / steps);
        cairo_fill(cr);
      }
    }
    cairo_restore(cr);
  }
}

void PaintInsetShadows(cairo_t* cr,
                       const litehtml::element& box,
                       int x,
                       int y) {
  const std::vector<Shadow> shadows = ShadowsOf(box);
  if (shadows.empty()) {
    return;
  }
  const BorderBox border = BorderBoxOf(box, x, y);
  // Inside the padding box.
  const double px = border.x + box.border_left();
  const double py = border.y + box.border_top();
  const double pw = border.width - box.border_left() - box.border_right();
  const double ph = border.height - box.border_top() - box.border_bottom();
  // The inner curve is the outer one less the thicker of the left and top borders: a radius of 10
  // inside a border of 4 leaves 6.
  const double radius = std::max(
      0.0, border.radius - std::max(box.border_left(), box.border_top()));
  if (pw <= 0 || ph <= 0) {
    return;
  }
  for (const Shadow& shadow : shadows) {
    if (!shadow.inset) {
      continue;
    }
    cairo_save(cr);
    // This clip hides the parts of the fills below that fall outside the padding box, including
    // the extra pixel around their outer rectangle.
    RoundedRect(cr, px, py, pw, ph, radius);
    cairo_clip(cr);
    // The padding box less the hole the shadow leaves: the hole is the
    // padding box moved by the offsets and shrunk by the spread.
    const double hx = px + shadow.x + shadow.spread;
    const double hy = py + shadow.y + shadow.spread;
    // A padding box 100 wide at 0, with an x offset of 5 and a spread of 2, has a hole from 7 to
    // 103: the shadow shows on the left 7 pixels and not on the right.
    const double hw = pw - 2 * shadow.spread;
    const double hh = ph - 2 * shadow.spread;
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    const double blur = shadow.blur;
    const int steps = blur <= 0 ? 1 : std::clamp(static_cast<int>(blur), 2, 12);
    for (int i = 0; i < steps; ++i) {
      // A blur as holes growing into the shadow, each a layer's alpha.
      const double shrink = blur <= 0 ? 0 : blur * (i - steps / 2.0) / steps;
      cairo_rectangle(cr, px - 1, py - 1, pw + 2, ph + 2);
      // With a blur of 8 the hole starts 4 smaller on each side and ends 3 larger. If spread or
      // blur leaves it no size, no hole is added and the whole padding box is filled.
      RoundedRect(cr, hx - shrink, hy - shrink, hw + 2 * shrink,
                  hh + 2 * shrink, std::max(0.0, radius - shadow.spread));
      SetColor(cr, shadow.color, 1.0 / steps);
      cairo_fill(cr);
    }
    cairo_restore(cr);
  }
}

void PaintOutline(cairo_t* cr, const litehtml::element& box, int x, int y) {
  std::string style = StyleTextOf(box, "outline-style");
  std::string width_text = StyleTextOf(box, "outline-width");
  std::string color_text = StyleTextOf(box, "outline-color");
  // The longhands read above win: a word of the shorthand only fills a part that is still empty.
  for (const std::string& word :
       SplitOutsideParentheses(StyleTextOf(box, "outline"), " ")) {
    int px = 0;
    if (word == "none" || word == "solid" || word == "dashed" ||
        word == "dotted" || word == "double" || word == "auto") {
      if (style.empty()) {
        style = word;
      }
    } else if (LengthOf(box, word, &px) || word == "thin" || word == "medium" ||
               word == "thick") {
      if (width_text.empty()) {
        width_text = word;
      }
    } else if (color_text.empty()) {
      color_text = word;
    }
  }
  if (style.empty() || style == "none" || style == "hidden") {
    return;
  }
  // The `medium` width, also used when the text is missing or cannot be read.
  int width = 3;
  if (width_text == "thin") {
    width = 1;
  } else if (width_text == "thick") {
    width = 5;
  } else if (!width_text.empty() && !LengthOf(box, width_text, &width)) {
    width = 3;
  }
  if (width <= 0) {
    return;
  }
  litehtml::web_color color(0, 0, 0, 255);
  if (!color_text.empty() && color_text != "currentcolor" &&
      color_text != "invert") {
    ColorOf(box, color_text, &color);
  } else {
    ColorOf(
        box,
        StyleTextOf(box, "color").empty() ? "black" : StyleTextOf(box, "color"),
        &color);
  }
  int offset = 0;
  LengthOf(box, StyleTextOf(box, "outline-offset"), &offset);
  const BorderBox border = BorderBoxOf(box, x, y);
  // A stroke straddles its path, so half the width is added. With an offset of 2 and a width of 4
  // the path runs 4 outside the border box and the line covers 2 to 6.
  const double grow = offset + width / 2.0;
  cairo_save(cr);
  // Square corners stay square however far out the outline lies; rounded ones grow with it.
  RoundedRect(cr, border.x - grow, border.y - grow, border.width + 2 * grow,
              border.height + 2 * grow,
              border.radius > 0 ? border.radius + grow : 0);
  cairo_set_line_width(cr, width);
  if (style == "dashed" || style == "dotted") {
    // A single dash length serves for both the strokes and the gaps: a width of 2 gives 6 on and 6
    // off when dashed, 2 and 2 when dotted.
    const double dash = style == "dashed" ? width * 3.0 : width;
    cairo_set_dash(cr, &dash, 1, 0);
  }
  SetColor(cr, color, 1);
  cairo_stroke(cr);
  cairo_restore(cr);
}

// Takes a number or a percentage, "50%" and "0.5" alike, and holds the result between 0 and 1.
double OpacityOf(const litehtml::element& box) {
  const std::string text = StyleTextOf(box, "opacity");
  if (text.empty()) {
    return 1;
  }
  double value = std::atof(text.c_str());
  if (text.back() == '%') {
    value /= 100;
  }
  return std::clamp(value, 0.0, 1.0);
}

}  // namespace blink
