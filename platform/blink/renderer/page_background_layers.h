#ifndef PLATFORM_BLINK_RENDERER_PAGE_BACKGROUND_LAYERS_H_
#define PLATFORM_BLINK_RENDERER_PAGE_BACKGROUND_LAYERS_H_

#include <litehtml.h>

#include <cstring>
#include <functional>
#include <iterator>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/blink/renderer/page_gradients.h"

namespace blink {

// The prefix of the names the page document writes each background layer
// list under, whole, beside the layout engine's own longhands (which hold
// the first layer only): "-vireo-background-image" and the like.
inline constexpr std::string_view kLayerListPrefix = "-vireo-";

// The items of a layer list, split at its top-level commas and trimmed.
std::vector<std::string> SplitLayerList(std::string_view list);

// Paints backgrounds of several layers, handed the top one first: the
// layout's painter.
class BackgroundLayerPainter {
 public:
  // Paints `layers` (the top one first, each with its own clip box, all
  // within the first's border box and radii) bottom to top over the
  // colour of the first.
  virtual void PaintBackgroundLayers(
      litehtml::uint_ptr hdc,
      std::span<const litehtml::background_paint> layers) = 0;

  // Paints `layers` as PaintBackgroundLayers does, but only through the
  // glyphs of the text `draw_text` draws (a box's `background-clip:
  // text`): nothing else `draw_text` draws shows.
  virtual void PaintBackgroundLayersThroughText(
      litehtml::uint_ptr hdc,
      std::span<const litehtml::background_paint> layers,
      const std::function<void()>& draw_text) = 0;

 protected:
  ~BackgroundLayerPainter() = default;
};

// A box whose background may have layers below its top one.
class LayeredBackground {
 public:
  // The images the layers below the top one name.
  virtual std::vector<std::string> LowerLayerImages() const = 0;

  // The layers below the top one, the nearest first.
  virtual const std::vector<litehtml::background>& LowerLayers() const = 0;

 protected:
  ~LayeredBackground() = default;
};

// Places a gradient layer's tile in `paint` (its size and position): a
// gradient has no size of its own, so an automatic size is the origin
// box's.
void PlaceGradientTile(const litehtml::css_position& position,
                       litehtml::background_paint* paint);

// A gradient image with its stops' places in em and rem (of `em` and
// `rem` pixels) in pixels.
std::string GradientInPixels(std::string_view image, double em, double rem);

// An element of the layout engine's kind `Base` that paints every layer
// of its background, each by its own entry of the layer lists (a shorter
// list repeats), and gradients at their own size and position.
template <class Base>
class LayeredBackgroundBox : public Base, public LayeredBackground {
 public:
  using Base::Base;

  void parse_styles(bool is_reparse) override {
    Base::parse_styles(is_reparse);
    ReadLowerLayers();
    clips_to_text_ = ClipsToText();
  }

  void draw_background(litehtml::uint_ptr hdc,
                       int x,
                       int y,
                       const litehtml::position* clip) override {
    const litehtml::background* top = TopLayer();
    auto* painter = dynamic_cast<BackgroundLayerPainter*>(
        this->get_document()->container());
    const std::vector<litehtml::background>& lower = LowerLayersOf(top);
    if (!top || !painter ||
        (lower.empty() && !IsGradient(top->m_image) && !clips_to_text_)) {
      Base::draw_background(hdc, x, y, clip);
      return;
    }
    if (this->m_display == litehtml::display_inline ||
        this->m_display == litehtml::display_table_row) {
      DrawBoxesBackground(painter, hdc, x, y, clip, top, lower);
      return;
    }
    litehtml::position pos = this->m_pos;
    pos.x += x;
    pos.y += y;
    litehtml::position border_box = pos;
    border_box += this->m_padding;
    border_box += this->m_borders;
    if (!border_box.does_intersect(clip)) {
      return;
    }
    const std::vector<litehtml::background_paint> paints =
        LayerPaints(pos, top, lower);
    if (clips_to_text_) {
      // The box's own text (and its descendants' in the flow), drawn
      // where it will be drawn after the background.
      painter->PaintBackgroundLayersThroughText(hdc, paints, [&]() {
        for (litehtml::draw_flag flag :
             {litehtml::draw_block, litehtml::draw_floats,
              litehtml::draw_inlines}) {
          Base::draw_children(hdc, x, y, clip, flag, 0);
        }
      });
    } else {
      painter->PaintBackgroundLayers(hdc, paints);
    }
    litehtml::borders borders = this->m_css_borders;
    borders.radius = this->m_css_borders.radius.calc_percents(
        border_box.width, border_box.height);
    this->get_document()->container()->draw_borders(hdc, borders, border_box,
                                                    !this->have_parent());
  }

  // Whether the box paints layers of its own (more than one, a gradient's
  // tile, or through its text) rather than as the engine does.
  bool PaintsLayers() const {
    return !lower_.empty() || IsGradient(this->m_bg.m_image) || clips_to_text_;
  }

  const std::vector<litehtml::background>& LowerLayers() const override {
    return lower_;
  }

  std::vector<std::string> LowerLayerImages() const override {
    std::vector<std::string> images;
    for (const litehtml::background& layer : lower_) {
      if (!layer.m_image.empty() && !IsGradient(layer.m_image)) {
        images.push_back(layer.m_image);
      }
    }
    return images;
  }

 private:
  // Whether the top layer is clipped to the text (`background-clip: text`
  // or its prefixed form).
  bool ClipsToText() const {
    for (const char* name : {"background-clip", "-webkit-background-clip"}) {
      const char* value = this->get_style_property(name, false, nullptr);
      if (value && SplitLayerList(value).front() == "text") {
        return true;
      }
    }
    return false;
  }

  static bool IsGradient(std::string_view image) {
    return image.starts_with(kGradientScheme);
  }

  // The top layer painted here, maybe the body's (which the root paints);
  // with layers below, it is painted even when it shows nothing itself.
  const litehtml::background* TopLayer() {
    const litehtml::background* top = this->get_background();
    if (top || lower_.empty()) {
      return top;
    }
    const litehtml::element::ptr parent = this->parent();
    const bool painted_by_root =
        this->is_body() && parent && !parent->get_background(true);
    return painted_by_root ? nullptr : &this->m_bg;
  }

  // The layers below `top`: the body's when `top` is its.
  const std::vector<litehtml::background>& LowerLayersOf(
      const litehtml::background* top) {
    if (top && top != &this->m_bg) {
      for (size_t i = 0; i < this->get_children_count(); ++i) {
        const litehtml::element::ptr child =
            this->get_child(static_cast<int>(i));
        const auto* layered =
            dynamic_cast<const LayeredBackground*>(child.get());
        if (child->is_body() && layered) {
          return layered->LowerLayers();
        }
      }
    }
    return lower_;
  }

  // Each layer's paint over the content box `pos`, the top one first.
  std::vector<litehtml::background_paint> LayerPaints(
      const litehtml::position& pos,
      const litehtml::background* top,
      const std::vector<litehtml::background>& lower) {
    std::vector<const litehtml::background*> layers = {top};
    for (const litehtml::background& layer : lower) {
      layers.push_back(&layer);
    }
    std::vector<litehtml::background_paint> paints;
    paints.reserve(layers.size());
    for (const litehtml::background* layer : layers) {
      litehtml::background_paint paint;
      this->init_background_paint(pos, paint, layer);
      if (IsGradient(layer->m_image)) {
        PlaceGradientTile(layer->m_position, &paint);
        if (paint.image.find("em") != std::string::npos) {
          const litehtml::element::ptr root = this->get_document()->root();
          paint.image = GradientInPixels(
              paint.image, this->get_font_size(),
              root ? root->get_font_size() : this->get_font_size());
        }
      }
      paints.push_back(paint);
    }
    return paints;
  }

  // An inline box's or a row's layers over each of its boxes (the first
  // rounded on its left, the last on its right), then its borders as the
  // engine draws them.
  void DrawBoxesBackground(BackgroundLayerPainter* painter,
                           litehtml::uint_ptr hdc,
                           int x,
                           int y,
                           const litehtml::position* clip,
                           const litehtml::background* top,
                           const std::vector<litehtml::background>& lower) {
    litehtml::position::vector boxes;
    this->get_inline_boxes(boxes);
    for (size_t i = 0; i < boxes.size(); ++i) {
      litehtml::position box = boxes[i];
      box.x += x;
      box.y += y;
      if (!box.does_intersect(clip)) {
        continue;
      }
      litehtml::position content_box = box;
      content_box -= this->m_borders;
      content_box -= this->m_padding;
      std::vector<litehtml::background_paint> paints =
          LayerPaints(content_box, top, lower);
      for (litehtml::background_paint& paint : paints) {
        litehtml::css_border_radius radius = this->m_css_borders.radius;
        const litehtml::css_length none;
        if (i > 0) {
          radius.top_left_x = none;
          radius.top_left_y = none;
          radius.bottom_left_x = none;
          radius.bottom_left_y = none;
        }
        if (i + 1 < boxes.size()) {
          radius.top_right_x = none;
          radius.top_right_y = none;
          radius.bottom_right_x = none;
          radius.bottom_right_y = none;
        }
        paint.border_radius = radius.calc_percents(paint.border_box.width,
                                                   paint.border_box.height);
      }
      painter->PaintBackgroundLayers(hdc, paints);
    }
    // The borders only: the layers are painted.
    const litehtml::background kept = this->m_bg;
    this->m_bg.m_image.clear();
    this->m_bg.m_color = litehtml::web_color(0, 0, 0, 0);
    Base::draw_background(hdc, x, y, clip);
    this->m_bg = kept;
  }

  // Each layer below the top one, read as the engine reads the top one:
  // its entries of the lists set in as the longhands for the while.
  void ReadLowerLayers() {
    lower_.clear();
    static constexpr const char* kLonghands[] = {
        "background-image",  "background-position", "background-size",
        "background-repeat", "background-origin",   "background-clip"};
    // Most boxes have no list of images (kLayerListPrefix's
    // "background-image"), or one of one: nothing more is read of them.
    const char* images =
        this->get_style_property("-vireo-background-image", false, nullptr);
    if (!images || !std::strchr(images, ',')) {
      return;
    }
    std::vector<std::vector<std::string>> lists;
    for (const char* name : kLonghands) {
      const std::string carried = std::string(kLayerListPrefix) + name;
      const char* value =
          this->get_style_property(carried.c_str(), false, nullptr);
      lists.push_back(value ? SplitLayerList(value)
                            : std::vector<std::string>());
    }
    if (lists[0].size() < 2) {
      return;
    }
    const litehtml::style kept_style = this->m_style;
    const litehtml::background kept_background = this->m_bg;
    const char* base =
        this->get_style_property("background-image-baseurl", false, "");
    const std::string base_url = base ? base : "";
    for (size_t layer = 1; layer < lists[0].size(); ++layer) {
      for (size_t i = 0; i < std::size(kLonghands); ++i) {
        if (!lists[i].empty()) {
          this->m_style.add_property(kLonghands[i],
                                     lists[i][layer % lists[i].size()].c_str(),
                                     base_url.c_str(), true, this);
        }
      }
      this->parse_background();
      lower_.push_back(this->m_bg);
    }
    this->m_style = kept_style;
    this->m_bg = kept_background;
  }

  // The layers below the top one, the nearest first.
  std::vector<litehtml::background> lower_;
  bool clips_to_text_ = false;
};

}  // namespace blink

#endif  // PLATFORM_BLINK_RENDERER_PAGE_BACKGROUND_LAYERS_H_
