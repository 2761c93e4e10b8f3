#include "platform/blink/renderer/page_box_transforms.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "platform/blink/renderer/page_style_text.h"

namespace blink {

namespace {

struct Box {
  const litehtml::element* element;
  double width;
  double height;
};

// A length in px; percentages of `whole`.
bool Length(const Box& box, const std::string& text, double whole, double* px) {
  if (text.empty()) {
    return false;
  }
  char* end = nullptr;
  const double number = std::strtod(text.c_str(), &end);
  if (end == text.c_str()) {
    return false;
  }
  const std::string unit(end);
  if (unit.empty() || unit == "px") {
    *px = number;
  } else if (unit == "%") {
    *px = number * whole / 100;
  } else {
    litehtml::css_length length;
    length.fromString(text, "");
    *px = box.element->get_document()->cvt_units(
        length, box.element->get_font_size(), 0);
  }
  return true;
}

// An angle in radians.
bool Angle(const std::string& text, double* radians) {
  char* end = nullptr;
  const double number = std::strtod(text.c_str(), &end);
  if (end == text.c_str()) {
    return false;
  }
  const std::string unit(end);
  if (unit == "deg" || (unit.empty() && number == 0)) {
    *radians = number * M_PI / 180;
  } else if (unit == "rad") {
    *radians = number;
  } else if (unit == "turn") {
    *radians = number * 2 * M_PI;
  } else if (unit == "grad") {
    *radians = number * M_PI / 200;
  } else {
    return false;
  }
  return true;
}

// A scale factor: a number or a percentage.
bool Factor(const std::string& text, double* factor) {
  char* end = nullptr;
  const double number = std::strtod(text.c_str(), &end);
  if (end == text.c_str()) {
    return false;
  }
  if (*end == '%') {
    *factor = number / 100;
    return end[1] == '\0';
  }
  *factor = number;
  return *end == '\0';
}

void Skew(cairo_matrix_t* matrix, double ax, double ay) {
  cairo_matrix_t skew;
  cairo_matrix_init(&skew, 1, std::tan(ay), std::tan(ax), 1, 0, 0);
  cairo_matrix_multiply(matrix, &skew, matrix);
}

// Applies one function of a transform list; false when it is not one.
bool ApplyFunction(const Box& box,
                   const std::string& name,
                   const std::vector<std::string>& args,
                   cairo_matrix_t* matrix) {
  const size_t n = args.size();
  double a = 0;
  double b = 0;
  if (name == "translate" || name == "translate3d") {
    if (n < 1 || n > 3 || !Length(box, args[0], box.width, &a) ||
        (n > 1 && !Length(box, args[1], box.height, &b))) {
      return false;
    }
    cairo_matrix_translate(matrix, a, b);
  } else if (name == "translatex" || name == "translatey") {
    const bool x = name == "translatex";
    if (n != 1 || !Length(box, args[0], x ? box.width : box.height, &a)) {
      return false;
    }
    cairo_matrix_translate(matrix, x ? a : 0, x ? 0 : a);
  } else if (name == "scale" || name == "scale3d") {
    if (n < 1 || n > 3 || !Factor(args[0], &a) ||
        (n > 1 && !Factor(args[1], &b))) {
      return false;
    }
    cairo_matrix_scale(matrix, a, n > 1 ? b : a);
  } else if (name == "scalex" || name == "scaley") {
    if (n != 1 || !Factor(args[0], &a)) {
      return false;
    }
    cairo_matrix_scale(matrix, name == "scalex" ? a : 1,
                       name == "scaley" ? a : 1);
  } else if (name == "rotate" || name == "rotatez") {
    if (n != 1 || !Angle(args[0], &a)) {
      return false;
    }
    cairo_matrix_rotate(matrix, a);
  } else if (name == "skew") {
    if (n < 1 || n > 2 || !Angle(args[0], &a) ||
        (n > 1 && !Angle(args[1], &b))) {
      return false;
    }
    Skew(matrix, a, b);
  } else if (name == "skewx" || name == "skewy") {
    if (n != 1 || !Angle(args[0], &a)) {
      return false;
    }
    Skew(matrix, name == "skewx" ? a : 0, name == "skewy" ? a : 0);
  } else if (name == "matrix") {
    double v[6];
    if (n != 6) {
      return false;
    }
    for (size_t i = 0; i < 6; ++i) {
      if (!Factor(args[i], &v[i])) {
        return false;
      }
    }
    cairo_matrix_t given;
    cairo_matrix_init(&given, v[0], v[1], v[2], v[3], v[4], v[5]);
    cairo_matrix_multiply(matrix, &given, matrix);
  } else {
    return false;
  }
  return true;
}

// Applies a transform list; an invalid list applies nothing.
bool ApplyList(const Box& box, const std::string& text, cairo_matrix_t* out) {
  cairo_matrix_t matrix;
  cairo_matrix_init_identity(&matrix);
  for (const std::string& word : SplitOutsideParentheses(text, " ,")) {
    const size_t open = word.find('(');
    if (open == std::string::npos || word.back() != ')') {
      return false;
    }
    const std::string name = word.substr(0, open);
    const std::vector<std::string> args = SplitOutsideParentheses(
        word.substr(open + 1, word.size() - open - 2), " ,");
    if (!ApplyFunction(box, name, args, &matrix)) {
      return false;
    }
  }
  cairo_matrix_multiply(out, &matrix, out);
  return true;
}

// The origin's offset along one axis: a keyword, a length or a percentage.
double OriginPart(const Box& box, const std::string& word, double whole) {
  if (word == "left" || word == "top") {
    return 0;
  }
  if (word == "right" || word == "bottom") {
    return whole;
  }
  if (word == "center") {
    return whole / 2;
  }
  double px = whole / 2;
  Length(box, word, whole, &px);
  return px;
}

}  // namespace

bool TransformOf(const litehtml::element& element,
                 int x,
                 int y,
                 cairo_matrix_t* out) {
  const std::string transform = StyleTextOf(element, "transform");
  const std::string translate = StyleTextOf(element, "translate");
  const std::string rotate = StyleTextOf(element, "rotate");
  const std::string scale = StyleTextOf(element, "scale");
  auto none = [](const std::string& text) {
    return text.empty() || text == "none";
  };
  if (none(transform) && none(translate) && none(rotate) && none(scale)) {
    return false;
  }
  if (element.get_display() == litehtml::display_inline) {
    return false;
  }
  const litehtml::position& pos =
      const_cast<litehtml::element&>(element).get_position();
  Box box{&element,
          static_cast<double>(pos.width + element.padding_left() +
                              element.padding_right() + element.border_left() +
                              element.border_right()),
          static_cast<double>(pos.height + element.padding_top() +
                              element.padding_bottom() + element.border_top() +
                              element.border_bottom())};
  const double left =
      x + pos.x - element.padding_left() - element.border_left();
  const double top = y + pos.y - element.padding_top() - element.border_top();
  std::vector<std::string> origin =
      SplitOutsideParentheses(StyleTextOf(element, "transform-origin"), " ,");
  // A lone vertical keyword, or a pair given vertical first.
  if (!origin.empty() && (origin[0] == "top" || origin[0] == "bottom")) {
    origin.insert(origin.begin(),
                  origin.size() > 1 ? origin[1] : std::string("center"));
    if (origin.size() > 2) {
      origin.erase(origin.begin() + 2);
    }
  }
  const double ox =
      left +
      (origin.empty() ? box.width / 2 : OriginPart(box, origin[0], box.width));
  const double oy =
      top + (origin.size() < 2 ? box.height / 2
                               : OriginPart(box, origin[1], box.height));
  cairo_matrix_t matrix;
  cairo_matrix_init_identity(&matrix);
  if (!none(translate)) {
    ApplyList(box, "translate(" + translate + ")", &matrix);
  }
  if (!none(rotate)) {
    // Only turns about the z axis are painted: "angle" or "z angle".
    const std::vector<std::string> words =
        SplitOutsideParentheses(rotate, " ,");
    if (words.size() == 1 || (words.size() == 2 && words[0] == "z")) {
      ApplyList(box, "rotate(" + words.back() + ")", &matrix);
    }
  }
  if (!none(scale)) {
    ApplyList(box, "scale(" + scale + ")", &matrix);
  }
  if (!none(transform)) {
    ApplyList(box, transform, &matrix);
  }
  if (matrix.xx == 1 && matrix.yx == 0 && matrix.xy == 0 && matrix.yy == 1 &&
      matrix.x0 == 0 && matrix.y0 == 0) {
    return false;
  }
  // About the origin: move it to 0, transform, move it back.
  cairo_matrix_t around;
  cairo_matrix_init_translate(&around, ox, oy);
  cairo_matrix_multiply(&around, &matrix, &around);
  cairo_matrix_translate(&around, -ox, -oy);
  *out = around;
  return true;
}

bool ContainsPositioned(const litehtml::element& box) {
  if (box.get_display() == litehtml::display_inline) {
    return false;
  }
  auto set = [&box](const char* name) {
    const std::string text = StyleTextOf(box, name);
    return !text.empty() && text != "none";
  };
  if (set("transform") || set("translate") || set("rotate") || set("scale") ||
      set("filter")) {
    return true;
  }
  auto lists = [&box](const char* name,
                      std::initializer_list<std::string_view> words) {
    for (const std::string& part :
         SplitOutsideParentheses(StyleTextOf(box, name), " ,")) {
      for (std::string_view word : words) {
        if (part == word) {
          return true;
        }
      }
    }
    return false;
  };
  return lists("will-change", {"transform", "translate", "rotate", "scale",
                               "filter", "perspective"}) ||
         lists("contain", {"paint", "layout", "strict", "content"});
}

void PlaceFixedBelowAsAbsolute(const litehtml::element& box) {
  const int count = static_cast<int>(box.get_children_count());
  for (int i = 0; i < count; ++i) {
    const litehtml::element::ptr child = box.get_child(i);
    if (auto* contained = dynamic_cast<FixedContainment*>(child.get())) {
      contained->PlaceFixedAsAbsolute();
    }
    PlaceFixedBelowAsAbsolute(*child);
  }
}

bool AncestorContainsFixed(const litehtml::element& box) {
  for (litehtml::element::ptr parent = box.parent(); parent;
       parent = parent->parent()) {
    if (auto* contained = dynamic_cast<FixedContainment*>(parent.get())) {
      if (contained->ContainsFixed()) {
        return true;
      }
    }
  }
  return false;
}

}  // namespace blink
