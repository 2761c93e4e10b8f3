/*
 * Turns the CSS transform properties of litehtml elements into cairo matrices for painting, and
 * tells which boxes hold fixed descendants. Style text is split into functions, each becomes a 4x4
 * matrix, and Then multiplies it into a running one. TransformOf joins that product with the
 * transform origin and the parent's perspective, then flattens it to the 2D matrix cairo takes.
 * BackFaceHidden uses the same parsing to find which way a box faces. The last three functions
 * read styles or walk the element tree without matrices. No state is kept here between calls.
 */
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

// The size percentages resolve against, chosen by the caller: the border box in TransformOf and
// ParentDepth, the content box in BackFaceHidden. `element` is borrowed and supplies the font size
// and document for other units.
struct Box {
  const litehtml::element* element;
  double width;
  double height;
};

// A length in px; percentages of `whole`.
bool Length(const Box& box, const std::string& text, double whole, double* px) {
  // `px` is written only on success; OriginPart relies on that to keep its fallback. With `whole`
  // at 200, "25%" gives 50.
  if (text.empty()) {
    return false;
  }
  char* end = nullptr;
  const double number = std::strtod(text.c_str(), &end);
  // strtod leaves `end` at the start when the text does not begin with a number, as with "auto".
  if (end == text.c_str()) {
    return false;
  }
  const std::string unit(end);
  // A bare number counts as px, so "12" and "12px" give the same result.
  if (unit.empty() || unit == "px") {
    *px = number;
  } else if (unit == "%") {
    *px = number * whole / 100;
  } else {
    // The remaining units are parsed again from the full text, number included, and converted with
    // the element's font size, which units such as em need.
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
  // Zero is the one angle accepted without a unit: "0" passes, while "45" falls through to the
  // failure below.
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
  // "50%" gives 0.5. Text after the number or the percent sign makes the result false, yet
  // `factor` has been written by then, so callers must check the result before using it.
  if (*end == '%') {
    *factor = number / 100;
    return end[1] == '\0';
  }
  *factor = number;
  return *end == '\0';
}

// A 4x4 matrix acting on column vectors (x, y, z, 1), rows first.
struct Matrix {
  // Starts as the identity, so the builders below set only the entries that differ. Column 3 holds
  // the translation and row 3 the perspective terms.
  double m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
};

// `matrix` then acts as itself after `next`: the list's later functions
// act first.
void Then(Matrix* matrix, const Matrix& next) {
  // Computes `matrix` times `next` into a separate product, because each entry still needs the old
  // values of its whole row. With a translation by 10 in `matrix` and a scale by 2 in `next`, x =
  // 3 is scaled to 6 first and then moved to 16.
  Matrix product;
  for (int row = 0; row < 4; ++row) {
    for (int col = 0; col < 4; ++col) {
      double sum = 0;
      for (int k = 0; k < 4; ++k) {
        sum += matrix->m[row][k] * next.m[k][col];
      }
      product.m[row][col] = sum;
    }
  }
  *matrix = product;
}

Matrix Translation(double x, double y, double z) {
  Matrix out;
  out.m[0][3] = x;
  out.m[1][3] = y;
  out.m[2][3] = z;
  return out;
}

Matrix Scaling(double x, double y, double z) {
  Matrix out;
  out.m[0][0] = x;
  out.m[1][1] = y;
  out.m[2][2] = z;
  return out;
}

// A turn by `angle` about the axis (x, y, z); none about a null axis.
Matrix Turn(double x, double y, double z, double angle) {
  Matrix out;
  const double length = std::sqrt(x * x + y * y + z * z);
  // Returning the identity here also keeps the divisions below from dividing by zero.
  if (length == 0) {
    return out;
  }
  // The formula below holds for a unit axis only; after this step (0, 0, 5) turns a box just as
  // (0, 0, 1) does.
  x /= length;
  y /= length;
  z /= length;
  const double c = std::cos(angle);
  const double s = std::sin(angle);
  const double t = 1 - c;
  // The axis-angle rotation matrix. For 90 degrees about z, c is 0 and s is 1, so (1, 0) goes to
  // (0, 1): clockwise in a paint whose y grows downwards.
  const double r[3][3] = {
      {t * x * x + c, t * x * y - s * z, t * x * z + s * y},
      {t * x * y + s * z, t * y * y + c, t * y * z - s * x},
      {t * x * z - s * y, t * y * z + s * x, t * z * z + c}};
  for (int row = 0; row < 3; ++row) {
    for (int col = 0; col < 3; ++col) {
      out.m[row][col] = r[row][col];
    }
  }
  return out;
}

Matrix Skewing(double ax, double ay) {
  Matrix out;
  // Each point moves along x in proportion to its y: at 45 degrees (0, 10) goes to about (10, 10).
  // The entry for `ay` does the same with the axes exchanged.
  out.m[0][1] = std::tan(ax);
  out.m[1][0] = std::tan(ay);
  return out;
}

// Depth seen from `distance` away: nothing at zero or below.
Matrix Depth(double distance) {
  Matrix out;
  if (distance > 0) {
    // Makes w equal 1 - z / distance. At distance 100 a point at z = 50 gets w = 0.5, and
    // Project's division by w doubles its x and y.
    out.m[3][2] = -1 / distance;
  }
  return out;
}

// Applies one function of a transform list; false when it is not one.
bool ApplyFunction(const Box& box,
                   const std::string& name,
                   const std::vector<std::string>& args,
                   Matrix* matrix) {
  // Names are compared in lower case. In each branch the argument count is tested before an
  // argument is read, so the short-circuit order keeps the indexing in range. `matrix` changes
  // only once all arguments have parsed.
  const size_t n = args.size();
  double a = 0;
  double b = 0;
  double c = 0;
  double d = 0;
  if (name == "translate" || name == "translate3d") {
    const bool three = name == "translate3d";
    // With a single argument `b` stays 0, so translate(10px) moves along x alone. Depth has no box
    // size to refer to, so a percentage there resolves to 0.
    if ((three ? n != 3 : n < 1 || n > 2) ||
        !Length(box, args[0], box.width, &a) ||
        (n > 1 && !Length(box, args[1], box.height, &b)) ||
        (n > 2 && !Length(box, args[2], 0, &c))) {
      return false;
    }
    Then(matrix, Translation(a, b, c));
  } else if (name == "translatex" || name == "translatey" ||
             name == "translatez") {
    const char axis = name.back();
    if (n != 1 || !Length(box, args[0],
                          axis == 'x'   ? box.width
                          : axis == 'y' ? box.height
                                        : 0,
                          &a)) {
      return false;
    }
    Then(matrix, Translation(axis == 'x' ? a : 0, axis == 'y' ? a : 0,
                             axis == 'z' ? a : 0));
  } else if (name == "scale" || name == "scale3d") {
    const bool three = name == "scale3d";
    if ((three ? n != 3 : n < 1 || n > 2) || !Factor(args[0], &a) ||
        (n > 1 && !Factor(args[1], &b)) || (n > 2 && !Factor(args[2], &c))) {
      return false;
    }
    // A lone factor serves both axes: scale(2) doubles width and height, and z keeps 1 unless
    // scale3d gives it.
    Then(matrix, Scaling(a, n > 1 ? b : a, three ? c : 1));
  } else if (name == "scalex" || name == "scaley" || name == "scalez") {
    if (n != 1 || !Factor(args[0], &a)) {
      return false;
    }
    const char axis = name.back();
    Then(matrix, Scaling(axis == 'x' ? a : 1, axis == 'y' ? a : 1,
                         axis == 'z' ? a : 1));
  } else if (name == "rotate" || name == "rotatez" || name == "rotatex" ||
             name == "rotatey") {
    if (n != 1 || !Angle(args[0], &a)) {
      return false;
    }
    const char axis = name == "rotate" ? 'z' : name.back();
    // The comparisons convert to 1 or 0 and so form the unit axis: 'y' gives (0, 1, 0).
    Then(matrix, Turn(axis == 'x', axis == 'y', axis == 'z', a));
  } else if (name == "rotate3d") {
    if (n != 4 || !Factor(args[0], &a) || !Factor(args[1], &b) ||
        !Factor(args[2], &c) || !Angle(args[3], &d)) {
      return false;
    }
    Then(matrix, Turn(a, b, c, d));
  } else if (name == "perspective") {
    if (n != 1) {
      return false;
    }
    if (args[0] != "none" && !Length(box, args[0], 0, &a)) {
      return false;
    }
    // "none" and lengths of zero or below give the identity, so the function counts as valid and
    // the rest of the list still applies.
    Then(matrix, Depth(args[0] == "none" ? 0 : a));
  } else if (name == "skew") {
    if (n < 1 || n > 2 || !Angle(args[0], &a) ||
        (n > 1 && !Angle(args[1], &b))) {
      return false;
    }
    Then(matrix, Skewing(a, b));
  } else if (name == "skewx" || name == "skewy") {
    if (n != 1 || !Angle(args[0], &a)) {
      return false;
    }
    Then(matrix, Skewing(name == "skewx" ? a : 0, name == "skewy" ? a : 0));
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
    // The six values fill the top two rows column by column: x becomes v[0] * x + v[2] * y + v[4],
    // and y becomes v[1] * x + v[3] * y + v[5].
    Matrix given;
    given.m[0][0] = v[0];
    given.m[1][0] = v[1];
    given.m[0][1] = v[2];
    given.m[1][1] = v[3];
    given.m[0][3] = v[4];
    given.m[1][3] = v[5];
    Then(matrix, given);
  } else if (name == "matrix3d") {
    if (n != 16) {
      return false;
    }
    Matrix given;
    // Given a column at a time.
    for (size_t i = 0; i < 16; ++i) {
      // The remainder picks the row and the quotient the column: argument 12 lands in m[0][3], the
      // x translation.
      if (!Factor(args[i], &given.m[i % 4][i / 4])) {
        return false;
      }
    }
    Then(matrix, given);
  } else {
    return false;
  }
  return true;
}

// Applies a transform list; an invalid list applies nothing.
bool ApplyList(const Box& box, const std::string& text, Matrix* out) {
  // Functions gather in a local matrix that reaches `out` only after the last one parses; a bad
  // third function therefore discards the first two as well.
  Matrix matrix;
  for (const std::string& word : SplitOutsideParentheses(text, " ,")) {
    const size_t open = word.find('(');
    if (open == std::string::npos || word.back() != ')') {
      return false;
    }
    const std::string name = word.substr(0, open);
    // The last character is known to be ')' and lies after `open`, so the length cannot wrap below
    // zero; "f()" gives 0 and an empty argument list.
    const std::vector<std::string> args = SplitOutsideParentheses(
        word.substr(open + 1, word.size() - open - 2), " ,");
    if (!ApplyFunction(box, name, args, &matrix)) {
      return false;
    }
  }
  Then(out, matrix);
  return true;
}

bool None(const std::string& text) {
  return text.empty() || text == "none";
}

// The box's `translate`, `rotate`, `scale` and `transform`, in that
// order, about its origin at 0; false when it sets none.
bool OwnMatrix(const Box& box, Matrix* matrix) {
  // True means that some property is set, not that the matrix changed: a value ApplyList rejects
  // adds nothing and the others still count. As each list is multiplied on the right, `transform`
  // acts on a point first and `translate` last. With `translate: 10px` and `scale: 2`, x = 1 goes
  // to 12.
  const litehtml::element& element = *box.element;
  const std::string transform = StyleTextOf(element, "transform");
  const std::string translate = StyleTextOf(element, "translate");
  const std::string rotate = StyleTextOf(element, "rotate");
  const std::string scale = StyleTextOf(element, "scale");
  if (None(transform) && None(translate) && None(rotate) && None(scale)) {
    return false;
  }
  if (!None(translate)) {
    // The value is wrapped as a function call so that ApplyList can parse it: "1px 2px 3px"
    // becomes "translate3d(1px 2px 3px)", whose arguments may be split by spaces.
    const size_t parts = SplitOutsideParentheses(translate, " ").size();
    ApplyList(box,
              (parts == 3 ? "translate3d(" : "translate(") + translate + ")",
              matrix);
  }
  if (!None(rotate)) {
    // "angle", "x|y|z angle" or "x y z angle".
    const std::vector<std::string> words =
        SplitOutsideParentheses(rotate, " ,");
    if (words.size() == 1) {
      ApplyList(box, "rotate(" + words[0] + ")", matrix);
    } else if (words.size() == 2 &&
               (words[0] == "x" || words[0] == "y" || words[0] == "z")) {
      // "x 45deg" becomes "rotatex(45deg)".
      ApplyList(box, "rotate" + words[0] + "(" + words[1] + ")", matrix);
    } else if (words.size() == 4) {
      ApplyList(box,
                "rotate3d(" + words[0] + "," + words[1] + "," + words[2] + "," +
                    words[3] + ")",
                matrix);
    }
  }
  if (!None(scale)) {
    const size_t parts = SplitOutsideParentheses(scale, " ").size();
    ApplyList(box, (parts == 3 ? "scale3d(" : "scale(") + scale + ")", matrix);
  }
  if (!None(transform)) {
    ApplyList(box, transform, matrix);
  }
  return true;
}

// Where the plane's point (x, y) shows through `matrix`; false when it is
// behind the viewer.
bool Project(const Matrix& matrix, double x, double y, double* px, double* py) {
  // The plane lies at z = 0, so column 2 of the matrix drops out of all three sums.
  const double w = matrix.m[3][0] * x + matrix.m[3][1] * y + matrix.m[3][3];
  if (w <= 0) {
    return false;
  }
  *px = (matrix.m[0][0] * x + matrix.m[0][1] * y + matrix.m[0][3]) / w;
  *py = (matrix.m[1][0] * x + matrix.m[1][1] * y + matrix.m[1][3]) / w;
  return true;
}

// The plane's drawing through `matrix` flattened to the paint: exact
// without depth; with it, the plane's projected middle lines, as near as a
// flat matrix comes to the projected box.
bool Flattened(const Matrix& matrix,
               double left,
               double top,
               double width,
               double height,
               cairo_matrix_t* out) {
  // With this bottom row w is 1 for every point of the plane, so no division is needed. m[3][2] is
  // not tested because it only multiplies z, which is 0 here.
  if (matrix.m[3][0] == 0 && matrix.m[3][1] == 0 && matrix.m[3][3] == 1) {
    // cairo takes its matrix by columns: xx, yx, xy, yy, then the offset.
    cairo_matrix_init(out, matrix.m[0][0], matrix.m[1][0], matrix.m[0][1],
                      matrix.m[1][1], matrix.m[0][3], matrix.m[1][3]);
    return true;
  }
  // The slopes below divide by both sizes, so an empty box has no projection here, though it
  // passes through the exact case above.
  if (width <= 0 || height <= 0) {
    return false;
  }
  const double cx = left + width / 2;
  const double cy = top + height / 2;
  double p[5][2];
  const double points[5][2] = {
      {cx, cy}, {left, cy}, {left + width, cy}, {cx, top}, {cx, top + height}};
  for (int i = 0; i < 5; ++i) {
    if (!Project(matrix, points[i][0], points[i][1], &p[i][0], &p[i][1])) {
      return false;
    }
  }
  // Slopes of the projected middle lines: if a box 100 wide has its left and right middles land at
  // x = 20 and x = 80, xx is 0.6. The offset passed to cairo is then chosen so that the box's
  // centre lands exactly on its projection, p[0].
  const double xx = (p[2][0] - p[1][0]) / width;
  const double yx = (p[2][1] - p[1][1]) / width;
  const double xy = (p[4][0] - p[3][0]) / height;
  const double yy = (p[4][1] - p[3][1]) / height;
  cairo_matrix_init(out, xx, yx, xy, yy, p[0][0] - xx * cx - xy * cy,
                    p[0][1] - yx * cx - yy * cy);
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
  // A word that Length cannot read leaves this untouched, so the origin falls back to the middle.
  double px = whole / 2;
  Length(box, word, whole, &px);
  return px;
}

// The box's border box: its left, top, width and height in the paint,
// its content box's parent at (x, y).
struct BorderBox {
  double left;
  double top;
  double width;
  double height;
};

// `pos` is the content box, so padding and border are taken off its corner and added to its size.
// With x = 10, pos.x = 20, left padding 5 and left border 1, the left edge is 24.
BorderBox BorderBoxOf(const litehtml::element& element, double x, double y) {
  const litehtml::position& pos =
      const_cast<litehtml::element&>(element).get_position();
  return {x + pos.x - element.padding_left() - element.border_left(),
          y + pos.y - element.padding_top() - element.border_top(),
          static_cast<double>(pos.width + element.padding_left() +
                              element.padding_right() + element.border_left() +
                              element.border_right()),
          static_cast<double>(pos.height + element.padding_top() +
                              element.padding_bottom() + element.border_top() +
                              element.border_bottom())};
}

// An origin (`transform-origin`, `perspective-origin`) in the paint.
void OriginOf(const Box& box,
              const BorderBox& edges,
              const char* property,
              double* ox,
              double* oy) {
  std::vector<std::string> origin =
      SplitOutsideParentheses(StyleTextOf(*box.element, property), " ,");
  // A lone vertical keyword, or a pair given vertical first.
  if (!origin.empty() && (origin[0] == "top" || origin[0] == "bottom")) {
    // "top" becomes "center top". "top left" becomes "left top left", and the erase below then
    // drops the old second word, leaving "left top".
    origin.insert(origin.begin(),
                  origin.size() > 1 ? origin[1] : std::string("center"));
    if (origin.size() > 2) {
      origin.erase(origin.begin() + 2);
    }
  }
  *ox = edges.left + (origin.empty() ? box.width / 2
                                     : OriginPart(box, origin[0], box.width));
  *oy =
      edges.top + (origin.size() < 2 ? box.height / 2
                                     : OriginPart(box, origin[1], box.height));
}

// The depth the box's parent gives its children (`perspective`), about
// the parent's `perspective-origin`; false for none.
bool ParentDepth(const litehtml::element& element,
                 double x,
                 double y,
                 Matrix* out) {
  const litehtml::element::ptr parent = element.parent();
  if (!parent) {
    return false;
  }
  const std::string text = StyleTextOf(*parent, "perspective");
  if (None(text)) {
    return false;
  }
  // (x, y) already includes the parent's own position, and BorderBoxOf adds it again; hence the
  // subtraction.
  const BorderBox edges = BorderBoxOf(*parent, x - parent->get_position().x,
                                      y - parent->get_position().y);
  const Box box{parent.get(), edges.width, edges.height};
  double distance = 0;
  if (!Length(box, text, 0, &distance) || distance <= 0) {
    return false;
  }
  double px = 0;
  double py = 0;
  OriginOf(box, edges, "perspective-origin", &px, &py);
  *out = Translation(px, py, 0);
  // Reading right to left, a point is moved so that the perspective origin lies at 0, given its
  // depth, and moved back. The vanishing point therefore falls on that origin.
  Then(out, Depth(distance));
  Then(out, Translation(-px, -py, 0));
  return true;
}

}  // namespace

// (x, y) is the corner of the parent's content box in the paint. `out` is written only when the
// result is true; false means the box paints untransformed.
bool TransformOf(const litehtml::element& element,
                 int x,
                 int y,
                 cairo_matrix_t* out) {
  if (element.get_display() == litehtml::display_inline) {
    return false;
  }
  const BorderBox edges = BorderBoxOf(element, x, y);
  const Box box{&element, edges.width, edges.height};
  Matrix own;
  if (!OwnMatrix(box, &own)) {
    return false;
  }
  double ox = 0;
  double oy = 0;
  OriginOf(box, edges, "transform-origin", &ox, &oy);
  // About the origin: move it to 0, transform, move it back; seen through
  // the parent's depth.
  Matrix whole;
  // Must come first, since it overwrites `whole`. When it returns false `whole` stays the
  // identity, so the result needs no check.
  ParentDepth(element, x, y, &whole);
  // With `scale: 2` and the origin at x = 50, a point at 60 goes to 10, then 20, then 70, while
  // the origin itself stays put.
  Then(&whole, Translation(ox, oy, 0));
  Then(&whole, own);
  Then(&whole, Translation(-ox, -oy, 0));
  cairo_matrix_t flat;
  if (!Flattened(whole, edges.left, edges.top, edges.width, edges.height,
                 &flat)) {
    // Behind the viewer: nothing of it shows.
    cairo_matrix_init_scale(&flat, 0, 0);
  }
  // Styles can be set and still move nothing in the plane, such as translatez(10px) without
  // perspective; these are reported as no transform.
  if (flat.xx == 1 && flat.yx == 0 && flat.xy == 0 && flat.yy == 1 &&
      flat.x0 == 0 && flat.y0 == 0) {
    return false;
  }
  *out = flat;
  return true;
}

bool BackFaceHidden(const litehtml::element& element) {
  if (StyleTextOf(element, "backface-visibility") != "hidden") {
    return false;
  }
  // The box's turn in the space it shares with the ancestors that keep
  // their children in 3D.
  Matrix linear;
  for (const litehtml::element* box = &element; box;) {
    const litehtml::position& pos =
        const_cast<litehtml::element&>(*box).get_position();
    Matrix own;
    if (OwnMatrix(Box{box, static_cast<double>(pos.width),
                      static_cast<double>(pos.height)},
                  &own)) {
      // The ancestor's matrix goes on the left, so the turn gathered from the inner boxes acts
      // first. `own` takes the product because Then writes to its left operand.
      Then(&own, linear);
      linear = own;
    }
    // The walk ends at the first parent without preserve-3d, whose own transform is left out.
    // `box` is a raw pointer that outlives this local, so the tree must keep the parent alive.
    const litehtml::element::ptr parent = box->parent();
    box = parent && StyleTextOf(*parent, "transform-style") == "preserve-3d"
              ? parent.get()
              : nullptr;
  }
  const double(&m)[4][4] = linear.m;
  // This minor over the determinant is the inverse's entry [2][2]. rotatey(180deg) gives -1 / 1,
  // so the back shows; scale(-1, 1) gives -1 / -1, a mirrored front that stays visible. A zero
  // determinant has no inverse and counts as not hidden.
  const double facing = m[0][0] * m[1][1] - m[0][1] * m[1][0];
  const double det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                     m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                     m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
  // The face's normal points away where the inverse's depth entry is
  // below zero.
  return det != 0 && facing / det < 0;
}

// Goes by the presence of a value, not its effect: a `transform` that amounts to the identity
// counts here, although TransformOf returns false for it.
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
    // Whole words must match, so a list such as "opacity, transform" counts through its second
    // entry.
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

// Visits every descendant but leaves `box` itself alone. Children that are not a FixedContainment
// are still descended through. The child count is read once, so PlaceFixedAsAbsolute must not add
// or remove children of `box`.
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

// Starts at the parent, so the answer never depends on `box` itself. Ancestors that are not a
// FixedContainment are passed over, and one that contains fixed boxes, at whatever height, is
// enough.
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
