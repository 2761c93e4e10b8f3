// The native side of a page's 2D canvas contexts: each canvas's (and each
// bitmap's) pixels in a bitmap cairo draws into. The world's script keeps
// the handles in its contexts and hands over paths already transformed,
// with the drawing state as numbers.

#include "platform/blink/renderer/canvas_2d_natives.h"

#include <cairo.h>
#include <v8-array-buffer.h>
#include <v8-container.h>
#include <v8-context.h>
#include <v8-exception.h>
#include <v8-external.h>
#include <v8-function-callback.h>
#include <v8-isolate.h>
#include <v8-object.h>
#include <v8-primitive.h>
#include <v8-template.h>
#include <v8-typed-array.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/blink/renderer/document_realm.h"
#include "platform/blink/renderer/dom_world.h"
#include "platform/blink/renderer/host_objects.h"
#include "platform/blink/renderer/page_document.h"
#include "platform/blink/renderer/page_subresources.h"
#include "platform/blink/renderer/page_web_fonts.h"
#include "platform/blink/renderer/web_local_frame.h"
#include "platform/ui/gfx/codec/image_decoder.h"
#include "platform/ui/gfx/codec/png_codec.h"

namespace blink {
namespace {

// The most pixels one canvas holds; a larger one draws nothing, as a
// canvas whose backing store cannot be made.
constexpr double kMaxPixels = 64.0 * 1024 * 1024;

// The pixel memory belongs to `bitmap`; the cairo surface and context only point into it. The
// destructor body runs before the members go, so both cairo objects are dropped while the memory
// still exists. `surface` and `cr` are set together by Allocate and are both null when a canvas
// has no pixels, which is why the natives test one of them before drawing.
struct Surface {
  ~Surface() { Release(); }
  // Nulling the pointers lets this run twice, as it does when Allocate has released the surface,
  // made no new one, and the destructor follows.
  void Release() {
    if (cr) {
      cairo_destroy(cr);
      cr = nullptr;
    }
    if (surface) {
      cairo_surface_destroy(surface);
      surface = nullptr;
    }
  }
  // The pixels as they stand, for reading them directly.
  const SkBitmap& Pixels() {
    // Cairo may hold drawing back, so the flush is needed before the memory is read or written
    // directly. After a direct write, the writer must also mark the surface dirty.
    if (surface) {
      cairo_surface_flush(surface);
    }
    return bitmap;
  }

  SkBitmap bitmap;
  cairo_surface_t* surface = nullptr;
  cairo_t* cr = nullptr;
  // False once another origin's pixels were drawn in: nothing may read it
  // back then.
  bool origin_clean = true;
  // Weak reference to the script object that owns this surface. NewSurface sets it up so that
  // collecting the object deletes the surface.
  v8::Global<v8::Object> handle;
};

// The key under which a canvas element of the page document keeps its
// context's surface, for layout.
v8::Local<v8::Private> SurfaceKey(v8::Isolate* isolate) {
  // ForApi gives the same private symbol for the same name within an isolate, so Attach and
  // CanvasBitmapForLayout meet at one property without storing the key anywhere.
  return v8::Private::ForApi(
      isolate, v8::String::NewFromUtf8Literal(isolate, "vireo.canvasSurface"));
}

// The key under which a surface's handle holds the surface. Handles are
// plain objects (no template cached past a worker's isolate).
v8::Local<v8::Private> HandleKey(v8::Isolate* isolate) {
  return v8::Private::ForApi(
      isolate, v8::String::NewFromUtf8Literal(isolate, "vireo.canvasHandle"));
}

// No conversion takes place, so no `valueOf` of the page runs here. A missing argument is
// undefined and reads as 0, while NaN and infinities pass through for the caller to handle.
double NumberOf(v8::Local<v8::Value> value) {
  return value->IsNumber() ? value.As<v8::Number>()->Value() : 0;
}

// Casting a double that does not fit an int is undefined behaviour, hence the finite test and the
// clamp: 3e9 becomes 1000000000, NaN becomes 0. Fractions are cut toward zero, so -2.9 gives -2.
int IntOf(v8::Local<v8::Value> value) {
  const double number = NumberOf(value);
  return std::isfinite(number) ? static_cast<int>(std::clamp(number, -1e9, 1e9))
                               : 0;
}

// Gives a borrowed pointer that is valid only while the handle object is alive. An object without
// the private property yields undefined, which is not an External, so foreign objects come back as
// null.
Surface* SurfaceOf(v8::Local<v8::Value> value) {
  if (!value->IsObject()) {
    return nullptr;
  }
  v8::Isolate* isolate = value.As<v8::Object>()->GetIsolate();
  v8::Local<v8::Value> held;
  if (!value.As<v8::Object>()
           ->GetPrivate(isolate->GetCurrentContext(), HandleKey(isolate))
           .ToLocal(&held) ||
      !held->IsExternal()) {
    return nullptr;
  }
  return static_cast<Surface*>(held.As<v8::External>()->Value());
}

// The numbers are copied out, so later changes to the script's array do not reach a draw in
// progress. Anything but a Float64Array gives an empty list, which callers treat as an empty path
// or a default state.
std::vector<double> NumbersOf(v8::Local<v8::Value> value) {
  std::vector<double> numbers;
  if (value->IsFloat64Array()) {
    auto array = value.As<v8::Float64Array>();
    numbers.resize(array->Length());
    array->CopyContents(numbers.data(), numbers.size() * sizeof(double));
  }
  return numbers;
}

// The old cairo objects must go before the bitmap they point into is replaced. The area is
// compared as a double because the int product could overflow: 100000 by 100000 is 1e10, above the
// limit, and is refused. On refusal the bitmap stays empty and `surface` and `cr` stay null.
// `origin_clean` and `handle` are not touched.
void Allocate(Surface* surface, int width, int height) {
  surface->Release();
  surface->bitmap = SkBitmap();
  if (width > 0 && height > 0 &&
      static_cast<double>(width) * height <= kMaxPixels &&
      surface->bitmap.tryAllocN32Pixels(width, height)) {
    // Cairo's ARGB32 is premultiplied and native-endian, as N32 is here.
    surface->surface = cairo_image_surface_create_for_data(
        static_cast<unsigned char*>(surface->bitmap.getPixels()),
        CAIRO_FORMAT_ARGB32, width, height,
        static_cast<int>(surface->bitmap.rowBytes()));
    // A new context starts with no clip and an empty save stack, so whatever the previous one held
    // is lost on a resize.
    surface->cr = cairo_create(surface->surface);
  }
}

v8::Local<v8::Object> NewSurface(v8::Isolate* isolate,
                                 int width,
                                 int height,
                                 Surface** made) {
  // Ownership passes to the returned object: the External in its private property is how SurfaceOf
  // finds the surface, and the weak handle is how the surface gets freed. `made` is a borrowed
  // pointer for filling in the pixels. The surface may have none, so callers that draw at once
  // check `made->cr`.
  v8::Local<v8::Object> object = v8::Object::New(isolate);
  auto* surface = new Surface;
  Allocate(surface, width, height);
  object
      ->SetPrivate(isolate->GetCurrentContext(), HandleKey(isolate),
                   v8::External::New(isolate, surface))
      .FromMaybe(false);
  surface->handle.Reset(isolate, object);
  surface->handle.SetWeak(
      surface,
      [](const v8::WeakCallbackInfo<Surface>& weak) {
        // V8 requires the handle to be reset in this callback. Deleting the surface does that
        // through the destructor of `handle`.
        delete weak.GetParameter();
      },
      v8::WeakCallbackType::kParameter);
  *made = surface;
  return object;
}

// create(width, height)
void Create(const v8::FunctionCallbackInfo<v8::Value>& info) {
  Surface* surface = nullptr;
  v8::Local<v8::Object> object =
      NewSurface(info.GetIsolate(), IntOf(info[0]), IntOf(info[1]), &surface);
  // A zero or oversized canvas still gets a handle. Its `cr` is null, so drawing on it returns
  // early until a resize gives it pixels.
  if (!object.IsEmpty()) {
    info.GetReturnValue().Set(object);
  }
}

// resize(surface, width, height): the pixels start again, transparent.
void Resize(const v8::FunctionCallbackInfo<v8::Value>& info) {
  // The handle object stays the same, so everything that holds it, such as an attached element,
  // sees the new pixels. The clip and the saved states are gone afterwards.
  if (Surface* surface = SurfaceOf(info[0])) {
    Allocate(surface, IntOf(info[1]), IntOf(info[2]));
  }
}

// attach(canvas element, surface): the element shows the surface's pixels
// in the page.
void Attach(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  DomWorld* world = DomWorld::From(context);
  // Only a real surface handle may be stored, since CanvasBitmapForLayout reads it back under the
  // same key. The stored reference also keeps the handle, and with it the surface, alive.
  if (!world || !SurfaceOf(info[1])) {
    return;
  }
  v8::Local<v8::Object> hidden = world->HiddenOf(info[0]);
  if (!hidden.IsEmpty()) {
    hidden->SetPrivate(context, SurfaceKey(isolate), info[1]).FromMaybe(false);
  }
}

// The path of a flat list of (verb, x, y, x1, y1, x2, y2) in device space:
// verbs 0 move, 1 line, 2 cubic, 3 close.
void AddPath(cairo_t* cr, const std::vector<double>& numbers) {
  // The points are in device space, so callers set an identity matrix first. An incomplete group
  // at the end is ignored: 15 numbers make two segments and the last number is dropped.
  for (size_t i = 0; i + 7 <= numbers.size(); i += 7) {
    const double* n = &numbers[i];
    // One bad coordinate drops its own segment and leaves the rest of the path. All six slots are
    // tested whatever the verb, so a move, a line or even a close needs finite filler in the slots
    // it does not use.
    bool finite = true;
    for (int k = 1; k < 7; ++k) {
      finite = finite && std::isfinite(n[k]) && std::abs(n[k]) < 1e9;
    }
    if (!finite) {
      continue;
    }
    switch (static_cast<int>(n[0])) {
      case 0:
        cairo_move_to(cr, n[1], n[2]);
        break;
      case 1:
        cairo_line_to(cr, n[1], n[2]);
        break;
      case 2:
        // The segment stores the end point first and the two control points after it, whereas
        // cairo takes the end point last.
        cairo_curve_to(cr, n[3], n[4], n[5], n[6], n[1], n[2]);
        break;
      case 3:
        cairo_close_path(cr);
        break;
    }
  }
}

// The drawing state, as the script packs it.
struct State {
  double alpha = 1;
  double line_width = 1;
  int cap = 0;
  int join = 0;
  double miter_limit = 10;
  double dash_offset = 0;
  // Index into kOperators, not a cairo operator value.
  int op = 0;
  double shadow_blur = 0;
  double shadow_x = 0;
  double shadow_y = 0;
  // ARGB with the alpha in the top byte, not premultiplied.
  uint32_t shadow_color = 0;
  bool smoothing = true;
  // Maps user space to device space. It has no default here; StateOf sets it to identity before
  // anything else.
  cairo_matrix_t matrix;
  // The filter's blur radius (its deviation), 0 for none.
  double filter_blur = 0;
  std::vector<double> dashes;

  // With no blur and no offset the shadow would lie exactly under the shape, so it is skipped. For
  // example, colour 0x80000000 has alpha 128 and gives a shadow once `shadow_x` is 5, but none
  // while blur and both offsets are 0.
  bool HasShadow() const {
    return (shadow_color >> 24) != 0 &&
           (shadow_blur > 0 || shadow_x != 0 || shadow_y != 0);
  }
};

// The position in this table is the number the script sends, so entries may not be reordered or
// inserted without changing the script too. The indexes differ from cairo's own enum values: 0 is
// source-over here, 1 source-in, 9 source and 11 multiply.
constexpr cairo_operator_t kOperators[] = {
    CAIRO_OPERATOR_OVER,        CAIRO_OPERATOR_IN,
    CAIRO_OPERATOR_OUT,         CAIRO_OPERATOR_ATOP,
    CAIRO_OPERATOR_DEST_OVER,   CAIRO_OPERATOR_DEST_IN,
    CAIRO_OPERATOR_DEST_OUT,    CAIRO_OPERATOR_DEST_ATOP,
    CAIRO_OPERATOR_ADD,         CAIRO_OPERATOR_SOURCE,
    CAIRO_OPERATOR_XOR,         CAIRO_OPERATOR_MULTIPLY,
    CAIRO_OPERATOR_SCREEN,      CAIRO_OPERATOR_OVERLAY,
    CAIRO_OPERATOR_DARKEN,      CAIRO_OPERATOR_LIGHTEN,
    CAIRO_OPERATOR_COLOR_DODGE, CAIRO_OPERATOR_COLOR_BURN,
    CAIRO_OPERATOR_HARD_LIGHT,  CAIRO_OPERATOR_SOFT_LIGHT,
    CAIRO_OPERATOR_DIFFERENCE,  CAIRO_OPERATOR_EXCLUSION,
    CAIRO_OPERATOR_HSL_HUE,     CAIRO_OPERATOR_HSL_SATURATION,
    CAIRO_OPERATOR_HSL_COLOR,   CAIRO_OPERATOR_HSL_LUMINOSITY,
};
constexpr int kOperatorCount =
    static_cast<int>(sizeof(kOperators) / sizeof(kOperators[0]));

// [alpha, line width, cap, join, miter limit, dash offset, operator,
//  shadow blur, x, y, colour, smoothing, a, b, c, d, e, f, filter blur,
//  dashes...]
State StateOf(v8::Local<v8::Value> value) {
  // The first 19 numbers are fixed and the rest are dash lengths, so a list of 21 carries two
  // dashes. A shorter list is not read in part: it gives the defaults with an identity matrix.
  const std::vector<double> n = NumbersOf(value);
  State state;
  cairo_matrix_init_identity(&state.matrix);
  if (n.size() < 19) {
    return state;
  }
  state.alpha = std::clamp(n[0], 0.0, 1.0);
  state.line_width = n[1];
  state.cap = static_cast<int>(n[2]);
  state.join = static_cast<int>(n[3]);
  state.miter_limit = n[4];
  state.dash_offset = std::isfinite(n[5]) ? n[5] : 0;
  // The clamp keeps the later lookup in kOperators inside the table; with 26 entries, 40 becomes
  // 25.
  state.op = std::clamp(static_cast<int>(n[6]), 0, kOperatorCount - 1);
  state.shadow_blur = std::clamp(n[7], 0.0, 1000.0);
  state.shadow_x = std::clamp(n[8], -1e5, 1e5);
  state.shadow_y = std::clamp(n[9], -1e5, 1e5);
  state.shadow_color = static_cast<uint32_t>(n[10]);
  state.smoothing = n[11] != 0;
  cairo_matrix_init(&state.matrix, n[12], n[13], n[14], n[15], n[16], n[17]);
  state.filter_blur = std::isfinite(n[18]) ? std::clamp(n[18], 0.0, 500.0) : 0;
  state.dashes.assign(n.begin() + 19, n.end());
  return state;
}

// A matrix such as a scale by 0 along x has determinant 0 and flattens every shape. Cairo puts a
// context that is given such a matrix into an error state that stays for good, so Paint and
// InStroke test this before setting it. NaN and infinite entries fail the finite test.
bool Invertible(const cairo_matrix_t& m) {
  const double det = m.xx * m.yy - m.yx * m.xy;
  return std::isfinite(det) && det != 0;
}

// Takes a colour that is not premultiplied and multiplies the extra `alpha` into its own:
// 0x80ff0000 with alpha 0.5 gives red at 128 / 255 * 0.5, about 0.25.
void SetColor(cairo_t* cr, uint32_t argb, double alpha) {
  cairo_set_source_rgba(cr, ((argb >> 16) & 0xff) / 255.0,
                        ((argb >> 8) & 0xff) / 255.0, (argb & 0xff) / 255.0,
                        (argb >> 24) / 255.0 * alpha);
}

// A rectangle of device pixels, [x0, x1) x [y0, y1).
struct Box {
  int x0 = 0;
  int y0 = 0;
  int x1 = 0;
  int y1 = 0;
  bool empty() const { return x1 <= x0 || y1 <= y0; }
  int width() const { return x1 - x0; }
  int height() const { return y1 - y0; }
  // Boxes that do not meet give a reversed result: [0, 10) with [20, 30) becomes x0 = 20, x1 = 10.
  // Its width is then negative, so test empty() before using width() or height().
  Box Intersect(const Box& other) const {
    return {std::max(x0, other.x0), std::max(y0, other.y0),
            std::min(x1, other.x1), std::min(y1, other.y1)};
  }
  Box Outset(int by) const { return {x0 - by, y0 - by, x1 + by, y1 + by}; }
};

// Rounds outward so that partly covered pixels are included: -0.2 to 3.1 becomes -1 to 4. The
// limit of 1e7 leaves room in an int for the outsets and shadow offsets added later.
Box BoxOf(double x0, double y0, double x1, double y1) {
  const auto lo = [](double v) {
    return static_cast<int>(std::clamp(std::floor(v), -1e7, 1e7));
  };
  const auto hi = [](double v) {
    return static_cast<int>(std::clamp(std::ceil(v), -1e7, 1e7));
  };
  return {lo(x0), lo(y0), hi(x1), hi(y1)};
}

// Needs a surface with pixels. Callers have already checked `cr`, which exists only together with
// `surface`.
Box CanvasBox(const Surface* surface) {
  return {0, 0, cairo_image_surface_get_width(surface->surface),
          cairo_image_surface_get_height(surface->surface)};
}

// Used for measuring and hit testing, where the answer depends on the path and the settings and
// not on the surface, so one pixel is enough. The context is shared by the whole thread: users
// wrap their work in save and restore, and those that build a path also clear it, because cairo
// does not count the path as saved state.
cairo_t* ScratchContext() {
  thread_local cairo_surface_t* scratch =
      cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
  thread_local cairo_t* cr = cairo_create(scratch);
  return cr;
}

// A paint source: a colour, a gradient or a pattern, in the user space
// of the state's matrix.
struct Source {
  // Holds one reference to the pattern and has no copy handling, so it is passed by pointer or
  // reference; a copy would release the same reference twice.
  ~Source() {
    if (pattern) {
      cairo_pattern_destroy(pattern);
    }
  }
  cairo_pattern_t* pattern = nullptr;
  // Whether the alpha is already in the pattern.
  bool alpha_applied = false;
  // A pattern repeating along one axis only: its tile's size, and which.
  int band = 0;  // 1 repeats along x, 2 along y.
  double tile_width = 0;
  double tile_height = 0;
  // Maps the tile's space to user space. Only the pattern branch of MakeSource sets it, and
  // RenderShape reads it only when `band` is not 0.
  cairo_matrix_t tile_matrix;
  // The pattern's pixels are another origin's.
  bool tainted = false;
};

// Returns an ARGB colour that is not premultiplied, and relies on the stops being sorted by
// offset. With red at 0 and blue at 1, t = 0.25 gives red 191.25, rounded to 191, and blue 63.75,
// rounded to 64: 0xffbf0040. Before the first stop and after the last, the end colour holds.
uint32_t StopColor(const std::vector<double>& stops, double t) {
  // stops: offset, r, g, b, a (0..1 alpha) per stop, by offset.
  const size_t count = stops.size() / 5;
  if (count == 0) {
    return 0;
  }
  auto pack = [](double r, double g, double b, double a) {
    const auto c = [](double v) {
      return static_cast<uint32_t>(std::clamp(std::lround(v), 0L, 255L));
    };
    return (c(a * 255) << 24) | (c(r) << 16) | (c(g) << 8) | c(b);
  };
  if (t <= stops[0]) {
    return pack(stops[1], stops[2], stops[3], stops[4]);
  }
  for (size_t i = 1; i < count; ++i) {
    const double* b = &stops[i * 5];
    // The strict comparison makes hard edges work. With stops at 0, 0.5, 0.5 and 1, t = 0.5 passes
    // over both middle stops as upper bounds and lands on the start of the last span, so it takes
    // the second colour given for 0.5.
    if (t < b[0]) {
      const double* a = &stops[(i - 1) * 5];
      const double span = b[0] - a[0];
      const double f = span > 0 ? (t - a[0]) / span : 1;
      return pack(a[1] + (b[1] - a[1]) * f, a[2] + (b[2] - a[2]) * f,
                  a[3] + (b[3] - a[3]) * f, a[4] + (b[4] - a[4]) * f);
    }
  }
  const double* last = &stops[(count - 1) * 5];
  return pack(last[1], last[2], last[3], last[4]);
}

// A conic gradient has no cairo pattern: its pixels are computed over
// `area` of the target (where the shape falls), in device space.
cairo_pattern_t* ConicPattern(const std::vector<double>& stops,
                              double angle,
                              double cx,
                              double cy,
                              const State& state,
                              const Box& area) {
  // A shape that falls outside the canvas gets a transparent paint rather than null, because null
  // means failure to MakeSource.
  if (area.empty()) {
    return cairo_pattern_create_rgba(0, 0, 0, 0);
  }
  const int width = area.width();
  const int height = area.height();
  cairo_surface_t* image =
      cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  if (cairo_surface_status(image) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(image);
    return nullptr;
  }
  // The pixels are walked in device space but the angle is defined in user space, so each pixel is
  // taken back through the inverse matrix. That way a scaled or skewed context distorts the
  // gradient as it does the shape.
  cairo_matrix_t inverse = state.matrix;
  cairo_matrix_invert(&inverse);
  unsigned char* data = cairo_image_surface_get_data(image);
  const int stride = cairo_image_surface_get_stride(image);
  for (int y = 0; y < height; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(data + y * stride);
    for (int x = 0; x < width; ++x) {
      // The half moves the sample to the middle of the pixel.
      double ux = area.x0 + x + 0.5;
      double uy = area.y0 + y + 0.5;
      cairo_matrix_transform_point(&inverse, &ux, &uy);
      // atan2 gives an angle between -pi and pi; subtracting the floor wraps the turn into 0 to 1.
      // With a start angle of 0, a point straight above the centre has atan2(-1, 0) = -pi / 2, a
      // turn of -0.25, which wraps to 0.75.
      double turn = (std::atan2(uy - cy, ux - cx) - angle) / (2 * M_PI);
      turn -= std::floor(turn);
      const uint32_t c = StopColor(stops, turn);
      const uint32_t a =
          static_cast<uint32_t>(std::lround((c >> 24) * state.alpha));
      // Cairo's ARGB32 wants premultiplied channels. A channel of 200 at alpha 128 becomes (25600
      // + 127) / 255 = 100.
      const auto pre = [a](uint32_t v) { return (v * a + 127) / 255; };
      row[x] = (a << 24) | (pre((c >> 16) & 0xff) << 16) |
               (pre((c >> 8) & 0xff) << 8) | pre(c & 0xff);
    }
  }
  cairo_surface_mark_dirty(image);
  cairo_pattern_t* pattern = cairo_pattern_create_for_surface(image);
  // The pattern keeps its own reference to the image, so ours can go.
  cairo_surface_destroy(image);
  // User space to device pixels, then to the area's.
  cairo_matrix_t to_area;
  // A cairo pattern matrix runs from user space to pattern space. This one applies the state's
  // matrix and then moves the area's corner to 0, 0. RenderShape sets the source under the same
  // state matrix, so each device pixel reads exactly the pixel computed for it.
  cairo_matrix_init_translate(&to_area, -area.x0, -area.y0);
  cairo_matrix_t matrix;
  cairo_matrix_multiply(&matrix, &state.matrix, &to_area);
  cairo_pattern_set_matrix(pattern, &matrix);
  return pattern;
}

// style: an ARGB number; [0 linear x0 y0 x1 y1, stops]; [1 radial x0 y0
// r0 x1 y1 r1, stops]; [2 conic angle x y, stops]; [3 pattern surface,
// repetition 0 repeat 1 repeat-x 2 repeat-y 3 no-repeat, a b c d e f].
bool MakeSource(v8::Local<v8::Context> context,
                v8::Local<v8::Value> style,
                const State& state,
                const std::function<Box()>& area,
                Source* source) {
  // Fills `source`, or returns false when the style cannot paint, and the caller then draws
  // nothing. `area` is a callback because measuring the shape costs a path build, and only a conic
  // gradient needs it.
  if (style->IsNumber()) {
    const auto argb = static_cast<uint32_t>(NumberOf(style));
    source->pattern = cairo_pattern_create_rgba(
        ((argb >> 16) & 0xff) / 255.0, ((argb >> 8) & 0xff) / 255.0,
        (argb & 0xff) / 255.0, (argb >> 24) / 255.0 * state.alpha);
    source->alpha_applied = true;
    return true;
  }
  if (!style->IsArray()) {
    return false;
  }
  auto list = style.As<v8::Array>();
  std::vector<v8::Local<v8::Value>> items;
  // The longest form, a pattern, has 9 entries, so the cap of 16 cuts nothing that is read while
  // keeping a huge array from being walked. Reading an entry can throw, and then the draw is given
  // up.
  for (uint32_t i = 0; i < list->Length() && i < 16; ++i) {
    v8::Local<v8::Value> item;
    if (!list->Get(context, i).ToLocal(&item)) {
      return false;
    }
    items.push_back(item);
  }
  const auto at = [&items](size_t i) {
    return i < items.size() ? NumberOf(items[i]) : 0.0;
  };
  const int kind = static_cast<int>(at(0));
  if (kind <= 2) {
    // The stops follow the kind's geometry: four numbers for linear put them at index 5, six for
    // radial at 7, three for conic at 4.
    const size_t stops_at = kind == 0 ? 5 : kind == 1 ? 7 : 4;
    std::vector<double> stops;
    // Stops as offset, r, g, b, alpha; anything out of range is kept in.
    const std::vector<double> given = stops_at < items.size()
                                          ? NumbersOf(items[stops_at])
                                          : std::vector<double>();
    constexpr double kMax[] = {1, 255, 255, 255, 1};
    for (size_t i = 0; i + 5 <= given.size(); i += 5) {
      for (int k = 0; k < 5; ++k) {
        const double v = given[i + k];
        stops.push_back(std::isfinite(v) ? std::clamp(v, 0.0, kMax[k]) : 0);
      }
    }
    if (kind == 2) {
      source->pattern = ConicPattern(stops, at(1), at(2), at(3), state, area());
      source->alpha_applied = true;
      return source->pattern != nullptr;
    }
    // A gradient between two equal points or circles paints nothing.
    if ((kind == 0 && at(1) == at(3) && at(2) == at(4)) ||
        (kind == 1 && at(1) == at(4) && at(2) == at(5) && at(3) == at(6))) {
      // A transparent paint rather than a failure: the draw still goes ahead, so operators that
      // clear what the shape does not cover keep their effect.
      source->pattern = cairo_pattern_create_rgba(0, 0, 0, 0);
      source->alpha_applied = true;
      return true;
    }
    source->pattern =
        kind == 0 ? cairo_pattern_create_linear(at(1), at(2), at(3), at(4))
                  : cairo_pattern_create_radial(at(1), at(2), at(3), at(4),
                                                at(5), at(6));
    cairo_pattern_set_extend(source->pattern, CAIRO_EXTEND_PAD);
    // The state's alpha is multiplied into every stop here, which is what `alpha_applied` tells
    // Paint, so that it does not apply it a second time.
    for (size_t i = 0; i + 5 <= stops.size(); i += 5) {
      cairo_pattern_add_color_stop_rgba(
          source->pattern, stops[i], stops[i + 1] / 255, stops[i + 2] / 255,
          stops[i + 3] / 255, stops[i + 4] * state.alpha);
    }
    source->alpha_applied = true;
    return true;
  }
  Surface* tile = items.size() > 1 ? SurfaceOf(items[1]) : nullptr;
  if (!tile || !tile->surface) {
    return false;
  }
  cairo_surface_flush(tile->surface);
  // The flag is only passed on; Paint marks the target once it knows that something will be drawn.
  source->tainted = !tile->origin_clean;
  source->pattern = cairo_pattern_create_for_surface(tile->surface);
  const int repetition = static_cast<int>(at(2));
  // Cairo can repeat only along both axes. For repeat-x and repeat-y the source is set to repeat
  // fully, and RenderShape then clips to one row or column of tiles, as `band` tells it.
  cairo_pattern_set_extend(source->pattern, repetition == 3
                                                ? CAIRO_EXTEND_NONE
                                                : CAIRO_EXTEND_REPEAT);
  cairo_pattern_set_filter(source->pattern, state.smoothing
                                                ? CAIRO_FILTER_GOOD
                                                : CAIRO_FILTER_NEAREST);
  // The pattern's own transform, from its space to user space.
  cairo_matrix_t tile_matrix;
  cairo_matrix_init(&tile_matrix, at(3), at(4), at(5), at(6), at(7), at(8));
  // The pattern made above is released by the destructor of `source`, so returning here leaks
  // nothing.
  if (!Invertible(tile_matrix)) {
    return false;
  }
  source->tile_matrix = tile_matrix;
  // Cairo wants the map from user space to the pattern, the opposite of what the script sends. For
  // a tile moved by 10 along x, the inverse takes user x = 10 to tile x = 0.
  cairo_matrix_t inverse = tile_matrix;
  cairo_matrix_invert(&inverse);
  cairo_pattern_set_matrix(source->pattern, &inverse);
  source->band = repetition == 1 ? 1 : repetition == 2 ? 2 : 0;
  source->tile_width = cairo_image_surface_get_width(tile->surface);
  source->tile_height = cairo_image_surface_get_height(tile->surface);
  return true;
}

// The values are the numbers the script sends to draw, which clamps them to 0 to 3 before the
// cast; a new mode needs that range widened.
enum Mode { kFillNonZero = 0, kFillEvenOdd = 1, kStroke = 2, kClear = 3 };

using PathBuilder = std::function<void(cairo_t*)>;

// Width and dashes are in user space, so the state's matrix must be set on the context when the
// stroke is made or measured. An unknown cap falls back to butt and an unknown join to miter.
void SetStroke(cairo_t* cr, const State& state) {
  cairo_set_line_width(cr, state.line_width);
  cairo_set_line_cap(cr, state.cap == 1   ? CAIRO_LINE_CAP_ROUND
                         : state.cap == 2 ? CAIRO_LINE_CAP_SQUARE
                                          : CAIRO_LINE_CAP_BUTT);
  cairo_set_line_join(cr, state.join == 1   ? CAIRO_LINE_JOIN_ROUND
                          : state.join == 2 ? CAIRO_LINE_JOIN_BEVEL
                                            : CAIRO_LINE_JOIN_MITER);
  cairo_set_miter_limit(cr, state.miter_limit);
  cairo_set_dash(cr, state.dashes.empty() ? nullptr : state.dashes.data(),
                 static_cast<int>(state.dashes.size()), state.dash_offset);
}

// The device pixels a shape may touch, before the clip.
Box ShapeBox(const PathBuilder& build, Mode mode, const State& state) {
  // The path is built under the identity matrix because its points are device points. Cairo keeps
  // path points in device space, so setting the matrix afterwards changes only the pen, not the
  // outline.
  cairo_t* cr = ScratchContext();
  cairo_save(cr);
  cairo_identity_matrix(cr);
  cairo_new_path(cr);
  build(cr);
  double x0 = 0;
  double y0 = 0;
  double x1 = 0;
  double y1 = 0;
  if (mode == kStroke) {
    cairo_set_matrix(cr, &state.matrix);
    SetStroke(cr, state);
    cairo_stroke_extents(cr, &x0, &y0, &x1, &y1);
    // User space corners to device space.
    double xs[] = {x0, x1, x0, x1};
    double ys[] = {y0, y0, y1, y1};
    for (int i = 0; i < 4; ++i) {
      cairo_matrix_transform_point(&state.matrix, &xs[i], &ys[i]);
    }
    x0 = *std::min_element(xs, xs + 4);
    x1 = *std::max_element(xs, xs + 4);
    y0 = *std::min_element(ys, ys + 4);
    y1 = *std::max_element(ys, ys + 4);
  } else {
    cairo_path_extents(cr, &x0, &y0, &x1, &y1);
  }
  // cairo_restore does not drop the path, so it is cleared here for the next user of the shared
  // context.
  cairo_new_path(cr);
  cairo_restore(cr);
  // A pixel more for anti-aliasing.
  return BoxOf(x0, y0, x1, y1).Outset(1);
}

// Draws the shape with `source` onto `cr` as source-over (the caller
// composites it).
void RenderShape(cairo_t* cr,
                 const PathBuilder& build,
                 Mode mode,
                 const Source& source,
                 const State& state) {
  cairo_save(cr);
  cairo_set_matrix(cr, &state.matrix);
  // The rectangle is added under the tile's own matrix and turned into device points at once, so
  // undoing that matrix before the clip does not move it. A repeat-x tile 32 high limits drawing
  // to tile rows 0 to 32, however the tile is rotated.
  if (source.band != 0) {
    // One axis repeats: the other keeps to the tile's one row or column.
    cairo_save(cr);
    cairo_transform(cr, &source.tile_matrix);
    if (source.band == 1) {
      cairo_rectangle(cr, -1e7, 0, 2e7, source.tile_height);
    } else {
      cairo_rectangle(cr, 0, -1e7, source.tile_width, 2e7);
    }
    cairo_restore(cr);
    cairo_clip(cr);
  }
  // The matrix changes twice for a reason. Builders expect identity for their device points; then
  // the state's matrix must be back before the source is set, because cairo fixes a pattern to the
  // matrix in force at that moment, and before stroking, because it shapes the pen.
  cairo_identity_matrix(cr);
  cairo_new_path(cr);
  build(cr);
  cairo_set_matrix(cr, &state.matrix);
  cairo_set_source(cr, source.pattern);
  cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
  if (mode == kStroke) {
    SetStroke(cr, state);
    cairo_stroke(cr);
  } else {
    cairo_set_fill_rule(cr, mode == kFillEvenOdd ? CAIRO_FILL_RULE_EVEN_ODD
                                                 : CAIRO_FILL_RULE_WINDING);
    cairo_fill(cr);
  }
  cairo_restore(cr);
}

// Three box blurs approach a gaussian of `sigma`.
void BlurImage(cairo_surface_t* image, double sigma) {
  // Width of one box for this sigma, halved to a radius. Sigma 4 gives floor(7.52 + 0.5) = 8, so
  // radius 4 and a window of 9 pixels. A sigma below about 0.8 comes out as radius 0 and leaves
  // the image sharp.
  const int radius = static_cast<int>(
      std::floor(sigma * 3 * std::sqrt(2 * M_PI) / 4 + 0.5) / 2);
  if (radius <= 0) {
    return;
  }
  cairo_surface_flush(image);
  unsigned char* data = cairo_image_surface_get_data(image);
  const int width = cairo_image_surface_get_width(image);
  const int height = cairo_image_surface_get_height(image);
  const int stride = cairo_image_surface_get_stride(image);
  // Premultiplied channels blur each on its own.
  const int channels =
      cairo_image_surface_get_format(image) == CAIRO_FORMAT_A8 ? 1 : 4;
  // Shared by rows and columns, so it has to fit the longer of the two.
  std::vector<unsigned char> line(std::max(width, height));
  const int window = 2 * radius + 1;
  // A running sum over the window, so the cost does not grow with the radius. The line is copied
  // first because the results overwrite their input. `step` is the distance in bytes between
  // neighbours. Pixels past the ends count as 0 but the divisor stays the full window, so edges
  // fade: 0 0 90 0 0 with radius 1 becomes 0 30 30 30 0.
  auto blur = [&](unsigned char* start, int count, int step) {
    for (int i = 0; i < count; ++i) {
      line[i] = start[i * step];
    }
    int sum = 0;
    for (int i = -radius; i <= radius; ++i) {
      sum += (i >= 0 && i < count) ? line[i] : 0;
    }
    for (int i = 0; i < count; ++i) {
      start[i * step] = static_cast<unsigned char>(sum / window);
      // The sum now belongs to pixel i; dropping the leftmost value and adding the next one on the
      // right centres it on i + 1.
      const int out = i - radius;
      const int in = i + radius + 1;
      sum -= (out >= 0 && out < count) ? line[out] : 0;
      sum += (in >= 0 && in < count) ? line[in] : 0;
    }
  };
  for (int pass = 0; pass < 3; ++pass) {
    // Alpha goes through the same rounding as the colours, so no colour channel ends up above its
    // alpha and the pixels stay valid as premultiplied.
    for (int c = 0; c < channels; ++c) {
      for (int y = 0; y < height; ++y) {
        blur(data + y * stride + c, width, channels);
      }
      for (int x = 0; x < width; ++x) {
        blur(data + x * channels + c, height, stride);
      }
    }
  }
  cairo_surface_mark_dirty(image);
}

// Draws a shape as the canvas does: its shadow, then the shape, each
// composited with the state's operator and alpha inside the clip.
void Paint(Surface* target,
           const PathBuilder& build,
           Mode mode,
           Source& source,
           const State& state) {
  // These checks come before the origin flag is changed, so a call that cannot draw does not taint
  // the canvas. The line width test is written as a negation so that NaN is rejected too.
  cairo_t* cr = target->cr;
  if (!cr || !source.pattern || !Invertible(state.matrix) ||
      (mode == kStroke && !(state.line_width > 0))) {
    return;
  }
  if (source.tainted) {
    // Nothing in Paint sets the flag back to true: one painted source from another origin marks
    // the canvas from then on, even if later drawing covers it.
    target->origin_clean = false;
  }
  const cairo_operator_t op = kOperators[state.op];
  if (state.HasShadow()) {
    // The shadow is drawn where it falls on the canvas, with room for its
    // blur.
    const int pad =
        static_cast<int>(std::ceil(std::min(3 * state.shadow_blur, 2048.0)));
    // The rounded offsets serve only to size the area; the exact ones are used for the drawing
    // itself. The extra pixel in the outset below covers the fraction lost here.
    const int dx = static_cast<int>(std::lround(state.shadow_x));
    const int dy = static_cast<int>(std::lround(state.shadow_y));
    // The area is the shifted shape plus its blur margin, cut to the canvas widened by the same
    // margin, because a shadow just outside the canvas can still blur into it. With blur 10 the
    // margin is 30, so a box starting at x = 10 with a shadow offset of 5 starts at 10 + 5 - 31 =
    // -16.
    const Box shape = ShapeBox(build, mode, state);
    const Box area =
        Box{shape.x0 + dx, shape.y0 + dy, shape.x1 + dx, shape.y1 + dy}
            .Outset(pad + 1)
            .Intersect(CanvasBox(target).Outset(pad));
    cairo_surface_t* shade =
        area.empty() ? nullptr
                     : cairo_image_surface_create(CAIRO_FORMAT_A8, area.width(),
                                                  area.height());
    if (shade && cairo_surface_status(shade) == CAIRO_STATUS_SUCCESS) {
      // Moves the drawing by the shadow's offset and the area's corner without touching any
      // matrix. With offset 5 and an area starting at -16, device x = 10 lands on image x = 31,
      // which is canvas x = 15.
      cairo_surface_set_device_offset(shade, state.shadow_x - area.x0,
                                      state.shadow_y - area.y0);
      cairo_t* shade_cr = cairo_create(shade);
      // The image holds alpha only, so the source's colours drop out and just its coverage and
      // transparency shape the shadow.
      RenderShape(shade_cr, build, mode, source, state);
      cairo_destroy(shade_cr);
      // Without the reset, the offset would shift the image again when it is used as a mask at the
      // area's corner.
      cairo_surface_set_device_offset(shade, 0, 0);
      BlurImage(shade, state.shadow_blur / 2);
      cairo_save(cr);
      cairo_identity_matrix(cr);
      cairo_set_operator(cr, op);
      // When the state's alpha is already part of the source, it is in the mask as well; applying
      // it again here would make the shadow too faint.
      SetColor(cr, state.shadow_color,
               source.alpha_applied ? 1.0 : state.alpha);
      cairo_mask_surface(cr, shade, area.x0, area.y0);
      cairo_restore(cr);
    }
    if (shade) {
      cairo_surface_destroy(shade);
    }
  }
  // A clear needs neither source nor alpha. It does not set a fill rule, so it depends on the
  // context being left at the winding rule, which Clip takes care of.
  if (mode == kClear) {
    cairo_save(cr);
    cairo_identity_matrix(cr);
    cairo_new_path(cr);
    build(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_fill(cr);
    cairo_restore(cr);
    return;
  }
  // Drawing straight onto the canvas gives the same result as the group below in this case and
  // saves a temporary image. A source without the alpha in it qualifies only when that alpha is 1.
  const bool direct = op == CAIRO_OPERATOR_OVER && state.filter_blur == 0 &&
                      (source.alpha_applied || state.alpha == 1);
  if (direct) {
    RenderShape(cr, build, mode, source, state);
    return;
  }
  // The shape's own image first, then composited over the whole clip
  // (operators such as source-in clear what the shape does not cover).
  cairo_save(cr);
  // The group starts transparent and covers the current clip. The shape is drawn into it with
  // plain source-over, so the state's operator acts once, on the finished image.
  cairo_push_group(cr);
  RenderShape(cr, build, mode, source, state);
  cairo_pattern_t* group = cairo_pop_group(cr);
  cairo_surface_t* pixels = nullptr;
  if (state.filter_blur > 0 &&
      cairo_pattern_get_surface(group, &pixels) == CAIRO_STATUS_SUCCESS &&
      cairo_surface_get_type(pixels) == CAIRO_SURFACE_TYPE_IMAGE) {
    BlurImage(pixels, state.filter_blur);
  }
  // The context takes its own reference to the group, so ours can be dropped right after.
  cairo_set_source(cr, group);
  cairo_pattern_destroy(group);
  cairo_set_operator(cr, op);
  cairo_paint_with_alpha(cr, source.alpha_applied ? 1.0 : state.alpha);
  cairo_restore(cr);
}

// draw(surface, path, mode, style, state)
void Draw(const v8::FunctionCallbackInfo<v8::Value>& info) {
  Surface* surface = SurfaceOf(info[0]);
  if (!surface || !surface->cr) {
    return;
  }
  const std::vector<double> path = NumbersOf(info[1]);
  const Mode mode = static_cast<Mode>(std::clamp(IntOf(info[2]), 0, 3));
  const State state = StateOf(info[4]);
  Source source;
  if (mode == kClear) {
    // The colour is never used: the pattern is there only because Paint refuses a source without
    // one. The copied state loses its shadow colour, since clearing casts no shadow.
    source.pattern = cairo_pattern_create_rgba(0, 0, 0, 1);
    State plain = state;
    plain.shadow_color = 0;
    Paint(
        surface, [&path](cairo_t* cr) { AddPath(cr, path); }, mode, source,
        plain);
    return;
  }
  // A builder may run several times for one draw, to measure, for the shadow and for the shape, so
  // it has to add the same path each time and change nothing else.
  const PathBuilder build = [&path](cairo_t* cr) { AddPath(cr, path); };
  // Where the shape falls, for a source computed over it.
  const auto area = [&] {
    return ShapeBox(build, mode, state).Intersect(CanvasBox(surface));
  };
  if (!MakeSource(info.GetIsolate()->GetCurrentContext(), info[3], state, area,
                  &source)) {
    return;
  }
  Paint(surface, build, mode, source, state);
}

// Converts any value as String() would, which can run the page's code. If that throws, the text is
// null and this returns an empty string.
std::string TextOf(v8::Isolate* isolate, v8::Local<v8::Value> value) {
  v8::String::Utf8Value text(isolate, value);
  return *text ? std::string(*text, text.length()) : std::string();
}

// font: [size, family, bold, italic]
struct Font {
  double size = 10;
  std::string family = "sans-serif";
  bool bold = false;
  bool italic = false;
  // The page's face of the family, when its document loaded one.
  std::string web_face;
};

// A value that is not an array gives the 10 pixel sans-serif default. Within an array, a size that
// is not a number becomes 0, which makes Text draw nothing and Measure return zeros. Bold and
// italic count only when they are exactly true.
Font FontOf(v8::Isolate* isolate, v8::Local<v8::Value> value) {
  Font font;
  if (!value->IsArray()) {
    return font;
  }
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  auto list = value.As<v8::Array>();
  v8::Local<v8::Value> item;
  if (list->Get(context, 0).ToLocal(&item)) {
    font.size = NumberOf(item);
  }
  if (list->Get(context, 1).ToLocal(&item) && item->IsString()) {
    font.family = TextOf(isolate, item);
  }
  font.bold = list->Get(context, 2).ToLocal(&item) && item->IsTrue();
  font.italic = list->Get(context, 3).ToLocal(&item) && item->IsTrue();
  font.web_face = CanvasWebFont(isolate, font.family, font.bold, font.italic);
  return font;
}

// Changes the context's font for good, so callers wrap it in save and restore.
void SetFont(cairo_t* cr, const Font& font) {
  if (cairo_font_face_t* face =
          font.web_face.empty() ? nullptr : WebFontCairoFace(font.web_face)) {
    cairo_set_font_face(cr, face);
    cairo_set_font_size(cr, font.size);
    return;
  }
  // A face of a local() source names the system's family itself.
  cairo_select_font_face(
      cr, font.web_face.empty() ? font.family.c_str() : font.web_face.c_str(),
      font.italic ? CAIRO_FONT_SLANT_ITALIC : CAIRO_FONT_SLANT_NORMAL,
      font.bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, font.size);
}

// text(surface, text, x, y, font, mode, style, state): (x, y) in user
// space, on the baseline.
void Text(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  Surface* surface = SurfaceOf(info[0]);
  const Font font = FontOf(isolate, info[4]);
  // The size test is a negation so that NaN is refused along with 0 and negative sizes.
  if (!surface || !surface->cr || !(font.size > 0) || font.size > 10000) {
    return;
  }
  const std::string text = TextOf(isolate, info[1]);
  const double x = NumberOf(info[2]);
  const double y = NumberOf(info[3]);
  // Text has no even-odd or clear form, so every mode other than stroke fills.
  const Mode mode = IntOf(info[5]) == kStroke ? kStroke : kFillNonZero;
  const State state = StateOf(info[7]);
  Source source;
  if (text.empty() || !std::isfinite(x) || !std::isfinite(y)) {
    return;
  }
  // Text is turned into outlines so that it takes the same route as shapes, with strokes,
  // gradients, shadows and operators. The outlines are stored in device space, so the path
  // survives the restore, which gives the caller its identity matrix and old font back.
  const PathBuilder build = [&](cairo_t* cr) {
    cairo_save(cr);
    cairo_set_matrix(cr, &state.matrix);
    SetFont(cr, font);
    cairo_move_to(cr, x, y);
    cairo_text_path(cr, text.c_str());
    cairo_restore(cr);
  };
  // Where the shape falls, for a source computed over it.
  const auto area = [&] {
    return ShapeBox(build, mode, state).Intersect(CanvasBox(surface));
  };
  if (!MakeSource(isolate->GetCurrentContext(), info[6], state, area,
                  &source)) {
    return;
  }
  Paint(surface, build, mode, source, state);
}

// measure(text, font) -> [advance, left, right, ascent, descent, font
// ascent, font descent]
void Measure(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  const std::string text = TextOf(isolate, info[0]);
  const Font font = FontOf(isolate, info[1]);
  double numbers[7] = {};
  if (font.size > 0 && font.size <= 10000) {
    // The scratch context has an identity matrix, so the results are in user units at the font's
    // size, whatever the canvas's transform.
    cairo_t* cr = ScratchContext();
    cairo_save(cr);
    SetFont(cr, font);
    cairo_text_extents_t extents;
    cairo_text_extents(cr, text.c_str(), &extents);
    cairo_font_extents_t font_extents;
    cairo_font_extents(cr, &font_extents);
    cairo_restore(cr);
    // Cairo measures from the baseline origin with y downward, while the script gets distances to
    // the left and upward as positive. An x bearing of 1 and width 8 give left -1 and right 9; a y
    // bearing of -7 and height 9 give ascent 7 and descent 2.
    numbers[0] = extents.x_advance;
    numbers[1] = -extents.x_bearing;
    numbers[2] = extents.x_bearing + extents.width;
    numbers[3] = -extents.y_bearing;
    numbers[4] = extents.height + extents.y_bearing;
    numbers[5] = font_extents.ascent;
    numbers[6] = font_extents.descent;
  }
  v8::Local<v8::Value> out[7];
  for (int i = 0; i < 7; ++i) {
    out[i] = v8::Number::New(isolate, numbers[i]);
  }
  info.GetReturnValue().Set(v8::Array::New(isolate, out, 7));
}

// clip(surface, path, even-odd), save(surface), restore(surface)
void Clip(const v8::FunctionCallbackInfo<v8::Value>& info) {
  Surface* surface = SurfaceOf(info[0]);
  if (!surface || !surface->cr) {
    return;
  }
  cairo_t* cr = surface->cr;
  cairo_matrix_t kept;
  cairo_get_matrix(cr, &kept);
  cairo_identity_matrix(cr);
  cairo_new_path(cr);
  // cairo_clip intersects with the clip already there, so a clip can only shrink until a restore
  // or a resize. A path without segments leaves nothing drawable.
  AddPath(cr, NumbersOf(info[1]));
  cairo_set_fill_rule(cr, info[2]->IsTrue() ? CAIRO_FILL_RULE_EVEN_ODD
                                            : CAIRO_FILL_RULE_WINDING);
  cairo_clip(cr);
  // Paint's clearing fills with whatever rule the context has, so the even-odd rule must not stay
  // behind.
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
  cairo_set_matrix(cr, &kept);
}
void Save(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (Surface* surface = SurfaceOf(info[0]); surface && surface->cr) {
    // Of the drawing state, it is the clip that lives in the cairo context; the rest arrives as
    // numbers with each call. Save and restore therefore exist here to bring an earlier clip back.
    cairo_save(surface->cr);
  }
}
void Restore(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (Surface* surface = SurfaceOf(info[0]); surface && surface->cr) {
    // The script has to match each restore with a save made since the surface was created or last
    // resized, because cairo puts a context into a lasting error state when there is nothing to
    // restore.
    cairo_restore(surface->cr);
  }
}

// inPath(path, x, y, even-odd) and inStroke(path, x, y, state): (x, y) in
// device space.
void InPath(const v8::FunctionCallbackInfo<v8::Value>& info) {
  cairo_t* cr = ScratchContext();
  cairo_save(cr);
  cairo_new_path(cr);
  AddPath(cr, NumbersOf(info[0]));
  cairo_set_fill_rule(cr, info[3]->IsTrue() ? CAIRO_FILL_RULE_EVEN_ODD
                                            : CAIRO_FILL_RULE_WINDING);
  // The scratch context's matrix is identity, so the device point needs no conversion before the
  // test.
  const bool inside = cairo_in_fill(cr, NumberOf(info[1]), NumberOf(info[2]));
  cairo_new_path(cr);
  cairo_restore(cr);
  info.GetReturnValue().Set(inside);
}
void InStroke(const v8::FunctionCallbackInfo<v8::Value>& info) {
  const State state = StateOf(info[3]);
  bool inside = false;
  // A matrix without an inverse or a line without width has no stroke to hit, so the answer is
  // false, and the shared context never sees such a matrix here.
  if (Invertible(state.matrix) && state.line_width > 0) {
    cairo_t* cr = ScratchContext();
    cairo_save(cr);
    cairo_new_path(cr);
    AddPath(cr, NumbersOf(info[0]));
    cairo_set_matrix(cr, &state.matrix);
    SetStroke(cr, state);
    double x = NumberOf(info[1]);
    double y = NumberOf(info[2]);
    // cairo_in_stroke takes user coordinates, and the state's matrix is set at this point, so the
    // device point is converted back first.
    cairo_device_to_user(cr, &x, &y);
    inside = cairo_in_stroke(cr, x, y);
    cairo_new_path(cr);
    cairo_restore(cr);
  }
  info.GetReturnValue().Set(inside);
}

// drawImage(surface, source surface, sx, sy, sw, sh, dx, dy, dw, dh,
// state): the source rectangle, clipped to the source, into the
// destination one (user space).
void DrawImage(const v8::FunctionCallbackInfo<v8::Value>& info) {
  Surface* surface = SurfaceOf(info[0]);
  Surface* image = SurfaceOf(info[1]);
  if (!surface || !surface->cr || !image || !image->surface) {
    return;
  }
  double n[8];
  // A missing number reads as 0 and ends in the zero-size return below; NaN or infinity anywhere
  // gives up the whole call.
  for (int i = 0; i < 8; ++i) {
    n[i] = NumberOf(info[2 + i]);
    if (!std::isfinite(n[i])) {
      return;
    }
  }
  double& sx = n[0];
  double& sy = n[1];
  double& sw = n[2];
  double& sh = n[3];
  double& dx = n[4];
  double& dy = n[5];
  double& dw = n[6];
  double& dh = n[7];
  // A negative size means the rectangle extends the other way; it is turned round without
  // mirroring the image. A start of 10 with size -4 becomes a start of 6 with size 4.
  if (sw < 0) {
    sx += sw;
    sw = -sw;
  }
  if (sh < 0) {
    sy += sh;
    sh = -sh;
  }
  if (dw < 0) {
    dx += dw;
    dw = -dw;
  }
  if (dh < 0) {
    dy += dh;
    dh = -dh;
  }
  if (sw == 0 || sh == 0 || dw == 0 || dh == 0) {
    return;
  }
  const double width = cairo_image_surface_get_width(image->surface);
  const double height = cairo_image_surface_get_height(image->surface);
  // The source rectangle cut to the image, the destination in step.
  const double left = std::max(sx, 0.0);
  const double top = std::max(sy, 0.0);
  const double right = std::min(sx + sw, width);
  const double bottom = std::min(sy + sh, height);
  if (right <= left || bottom <= top) {
    return;
  }
  // The scale is taken from the full rectangles before they are cut, so cropping does not stretch
  // the image. With sx = -10, sw = 20, dx = 0 and dw = 40 on a large image, left is 0 and right is
  // 10, the scale is 2, and the destination becomes dx = 20, dw = 20. `dx` and `dy` must be moved
  // before `sx` and `sy` are overwritten.
  const double scale_x = dw / sw;
  const double scale_y = dh / sh;
  dx += (left - sx) * scale_x;
  dy += (top - sy) * scale_y;
  dw = (right - left) * scale_x;
  dh = (bottom - top) * scale_y;
  sx = left;
  sy = top;
  sw = right - left;
  sh = bottom - top;

  State state = StateOf(info[10]);
  cairo_surface_flush(image->surface);
  // A snapshot when the canvas draws itself.
  cairo_surface_t* pixels =
      image == surface
          ? nullptr
          : cairo_surface_create_for_rectangle(image->surface, sx, sy, sw, sh);
  // cairo_surface_create_for_rectangle returns an object even on failure, so null means the canvas
  // draws itself. The rectangle form shares the image's memory, and reading it while writing would
  // pick up pixels already painted over. The copy is rounded up, so a source 2.5 wide gets 3
  // columns.
  if (!pixels) {
    cairo_surface_t* copy = cairo_image_surface_create(
        CAIRO_FORMAT_ARGB32, static_cast<int>(std::ceil(sw)),
        static_cast<int>(std::ceil(sh)));
    cairo_t* copy_cr = cairo_create(copy);
    cairo_set_source_surface(copy_cr, image->surface, -sx, -sy);
    cairo_set_operator(copy_cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(copy_cr);
    cairo_destroy(copy_cr);
    pixels = copy;
  }
  Source source;
  source.pattern = cairo_pattern_create_for_surface(pixels);
  cairo_surface_destroy(pixels);
  source.tainted = !image->origin_clean;
  // Past its edges the image keeps its edge pixels (the rectangle ends
  // it), so scaling blends nothing in.
  cairo_pattern_set_extend(source.pattern, CAIRO_EXTEND_PAD);
  cairo_pattern_set_filter(source.pattern, state.smoothing
                                               ? CAIRO_FILTER_GOOD
                                               : CAIRO_FILTER_NEAREST);
  // Takes user space to image pixels: first subtract the destination's corner, then scale. With dx
  // = 20, dw = 20 and sw = 10, x = 30 becomes (30 - 20) * 0.5 = 5.
  cairo_matrix_t to_image;
  cairo_matrix_init_scale(&to_image, sw / dw, sh / dh);
  cairo_matrix_translate(&to_image, -dx, -dy);
  cairo_pattern_set_matrix(source.pattern, &to_image);
  // `alpha_applied` stays false for images, so Paint applies the state's alpha when it composites.
  // The rectangle is added under the state's matrix and kept as device points, as Paint expects
  // from a builder.
  Paint(
      surface,
      [&](cairo_t* cr) {
        cairo_save(cr);
        cairo_set_matrix(cr, &state.matrix);
        cairo_rectangle(cr, dx, dy, dw, dh);
        cairo_restore(cr);
      },
      kFillNonZero, source, state);
}

// getImage(surface, x, y, width, height) -> RGBA bytes, not premultiplied;
// pixels outside the canvas are transparent black.
void GetImage(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  Surface* surface = SurfaceOf(info[0]);
  const int x = IntOf(info[1]);
  const int y = IntOf(info[2]);
  const int width = IntOf(info[3]);
  const int height = IntOf(info[4]);
  if (!surface || width <= 0 || height <= 0 ||
      static_cast<double>(width) * height > kMaxPixels) {
    return;
  }
  v8::Local<v8::ArrayBuffer> buffer =
      v8::ArrayBuffer::New(isolate, static_cast<size_t>(width) * height * 4);
  auto* out = static_cast<uint8_t*>(buffer->Data());
  // The loops below skip everything outside the canvas and every pixel with alpha 0, so those
  // bytes rely on being zero already.
  std::memset(out, 0, buffer->ByteLength());
  const SkBitmap& bitmap = surface->Pixels();
  for (int row = 0; row < height; ++row) {
    // IntOf keeps y within 1e9 and the height is at most 67108864, so this sum fits an int.
    const int sy = y + row;
    if (bitmap.isNull() || sy < 0 || sy >= bitmap.height()) {
      continue;
    }
    for (int col = 0; col < width; ++col) {
      const int sx = x + col;
      if (sx < 0 || sx >= bitmap.width()) {
        continue;
      }
      const uint32_t pixel = bitmap.getColor32(sx, sy);
      const uint32_t a = pixel >> 24;
      uint8_t* to = out + (static_cast<size_t>(row) * width + col) * 4;
      // Also keeps the division by alpha below from dividing by zero.
      if (a == 0) {
        continue;
      }
      // Undoes the premultiplying with rounding, and the original value may not come back exactly:
      // 200 at alpha 128 is stored as 100, and returns as (25500 + 64) / 128 = 199. The minimum
      // keeps the result within a byte.
      const auto un = [a](uint32_t c) {
        return static_cast<uint8_t>(
            std::min<uint32_t>(255, (c * 255 + a / 2) / a));
      };
      to[0] = un((pixel >> 16) & 0xff);
      to[1] = un((pixel >> 8) & 0xff);
      to[2] = un(pixel & 0xff);
      to[3] = static_cast<uint8_t>(a);
    }
  }
  info.GetReturnValue().Set(buffer);
}

// putImage(surface, RGBA bytes, width, height, dx, dy): replaces pixels.
void PutImage(const v8::FunctionCallbackInfo<v8::Value>& info) {
  Surface* surface = SurfaceOf(info[0]);
  if (!surface || surface->bitmap.isNull() || !info[1]->IsArrayBufferView()) {
    return;
  }
  auto view = info[1].As<v8::ArrayBufferView>();
  const int width = IntOf(info[2]);
  const int height = IntOf(info[3]);
  const int dx = IntOf(info[4]);
  const int dy = IntOf(info[5]);
  // The length must match exactly, so the index computed in the loops stays inside `bytes`.
  if (width <= 0 || height <= 0 ||
      view->ByteLength() != static_cast<size_t>(width) * height * 4) {
    return;
  }
  std::vector<uint8_t> bytes(view->ByteLength());
  view->CopyContents(bytes.data(), bytes.size());
  // Writes straight into the memory, so clip, alpha, operator and shadow have no effect. Pixels()
  // flushes cairo's pending drawing first, and marking the surface dirty at the end tells cairo
  // that the memory changed behind its back.
  const SkBitmap& bitmap = surface->Pixels();
  for (int row = 0; row < height; ++row) {
    const int ty = dy + row;
    if (ty < 0 || ty >= bitmap.height()) {
      continue;
    }
    for (int col = 0; col < width; ++col) {
      const int tx = dx + col;
      if (tx < 0 || tx >= bitmap.width()) {
        continue;
      }
      const uint8_t* p = &bytes[(static_cast<size_t>(row) * width + col) * 4];
      const uint32_t a = p[3];
      const auto pre = [a](uint32_t c) { return (c * a + 127) / 255; };
      *bitmap.getAddr32(tx, ty) =
          (a << 24) | (pre(p[0]) << 16) | (pre(p[1]) << 8) | pre(p[2]);
    }
  }
  if (surface->surface) {
    cairo_surface_mark_dirty(surface->surface);
  }
}

// copy(surface, x, y, width, height) -> a new surface of that part (an
// image bitmap's pixels), as clean as the source.
void Copy(const v8::FunctionCallbackInfo<v8::Value>& info) {
  Surface* from = SurfaceOf(info[0]);
  const int width = IntOf(info[3]);
  const int height = IntOf(info[4]);
  if (!from || !from->surface || width <= 0 || height <= 0) {
    return;
  }
  Surface* made = nullptr;
  v8::Local<v8::Object> object =
      NewSurface(info.GetIsolate(), width, height, &made);
  // A part too large to allocate returns undefined, and the handle made for it is left to the
  // garbage collector.
  if (object.IsEmpty() || !made->cr) {
    return;
  }
  cairo_surface_flush(from->surface);
  // Negative offsets bring the wanted corner to 0, 0. Where the rectangle reaches past the source,
  // the copy is transparent, because the source operator writes that emptiness too.
  cairo_set_source_surface(made->cr, from->surface, -IntOf(info[1]),
                           -IntOf(info[2]));
  cairo_set_operator(made->cr, CAIRO_OPERATOR_SOURCE);
  cairo_paint(made->cr);
  // Puts the new context back to cairo's default operator for later drawing.
  cairo_set_operator(made->cr, CAIRO_OPERATOR_OVER);
  made->origin_clean = from->origin_clean;
  info.GetReturnValue().Set(object);
}

// Copies a decoded bitmap into a new surface, row by row because the two may pad their rows
// differently. It assumes four bytes per pixel in the same layout as the surface. An empty handle
// means the size was refused, and callers turn that into null.
v8::Local<v8::Object> SurfaceOfBitmap(v8::Isolate* isolate,
                                      const SkBitmap& bitmap,
                                      bool clean) {
  Surface* made = nullptr;
  v8::Local<v8::Object> object =
      NewSurface(isolate, bitmap.width(), bitmap.height(), &made);
  if (object.IsEmpty() || !made->cr) {
    return v8::Local<v8::Object>();
  }
  const SkBitmap& to = made->Pixels();
  for (int row = 0; row < bitmap.height(); ++row) {
    std::memcpy(to.getAddr32(0, row), bitmap.getAddr32(0, row),
                size_t{4} * bitmap.width());
  }
  cairo_surface_mark_dirty(made->surface);
  made->origin_clean = clean;
  return object;
}

// image(src) -> a surface of the decoded image the document loaded for an
// image element's `src`, with its origin's cleanness; null while none.
void Image(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  WebLocalFrame* frame =
      WebLocalFrame::FrameForContext(isolate->GetCurrentContext());
  PageSubresources* loads = frame ? frame->subresources() : nullptr;
  const std::string src = TextOf(isolate, info[0]);
  // Sources with this prefix stand for laid-out canvases, which CanvasBitmapForLayout resolves, so
  // they are not looked up as loaded images.
  const SkBitmap* bitmap = loads && !src.starts_with(kLayoutCanvasSourcePrefix)
                               ? loads->ImageFor(src)
                               : nullptr;
  v8::Local<v8::Object> object;
  // The surface gets its own copy of the pixels, so drawing from it does not depend on the
  // document keeping the image loaded.
  if (bitmap && !bitmap->drawsNothing()) {
    object = SurfaceOfBitmap(isolate, *bitmap, loads->ImageIsOriginClean(src));
  }
  if (object.IsEmpty()) {
    info.GetReturnValue().SetNull();
  } else {
    info.GetReturnValue().Set(object);
  }
}

// imageSize(src) -> [width, height] of the decoded image the document
// loaded for an image element's `src`; null while none.
void ImageSize(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  WebLocalFrame* frame =
      WebLocalFrame::FrameForContext(isolate->GetCurrentContext());
  PageSubresources* loads = frame ? frame->subresources() : nullptr;
  const std::string src = TextOf(isolate, info[0]);
  const SkBitmap* bitmap = loads && !src.starts_with(kLayoutCanvasSourcePrefix)
                               ? loads->ImageFor(src)
                               : nullptr;
  // Answers from the bitmap alone, without the pixel copy that `image` makes.
  if (!bitmap || bitmap->drawsNothing()) {
    info.GetReturnValue().SetNull();
    return;
  }
  v8::Local<v8::Value> out[] = {v8::Number::New(isolate, bitmap->width()),
                                v8::Number::New(isolate, bitmap->height())};
  info.GetReturnValue().Set(v8::Array::New(isolate, out, 2));
}

// decode(bytes) -> a surface of the decoded PNG, JPEG, GIF or WebP; null
// for anything else.
void Decode(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Local<v8::Object> object;
  if (info[0]->IsArrayBufferView()) {
    auto view = info[0].As<v8::ArrayBufferView>();
    std::vector<uint8_t> bytes(view->ByteLength());
    view->CopyContents(bytes.data(), bytes.size());
    const SkBitmap bitmap = gfx::DecodeImage(bytes);
    if (!bitmap.drawsNothing()) {
      // The script already held these bytes, so the result is marked as readable whatever origin
      // the page has.
      object = SurfaceOfBitmap(info.GetIsolate(), bitmap, true);
    }
  }
  if (object.IsEmpty()) {
    info.GetReturnValue().SetNull();
  } else {
    info.GetReturnValue().Set(object);
  }
}

// size(surface) -> [width, height]; clean(surface) -> whether its pixels
// may be read.
void Size(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  Surface* surface = SurfaceOf(info[0]);
  // Reports the pixels that exist, not those asked for: a canvas whose size was refused gives 0 by
  // 0.
  const int width = surface && surface->surface
                        ? cairo_image_surface_get_width(surface->surface)
                        : 0;
  const int height = surface && surface->surface
                         ? cairo_image_surface_get_height(surface->surface)
                         : 0;
  v8::Local<v8::Value> out[] = {v8::Number::New(isolate, width),
                                v8::Number::New(isolate, height)};
  info.GetReturnValue().Set(v8::Array::New(isolate, out, 2));
}
void Clean(const v8::FunctionCallbackInfo<v8::Value>& info) {
  Surface* surface = SurfaceOf(info[0]);
  // A value that is no surface handle answers false, while a surface without pixels keeps its flag
  // and can answer true.
  info.GetReturnValue().Set(surface && surface->origin_clean);
}

// png(surface) -> the PNG's bytes; null without pixels.
void Png(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  Surface* surface = SurfaceOf(info[0]);
  std::vector<uint8_t> png;
  if (!surface ||
      !gfx::PNGCodec::EncodeBGRASkBitmap(surface->Pixels(), false, &png)) {
    info.GetReturnValue().SetNull();
    return;
  }
  v8::Local<v8::ArrayBuffer> buffer = v8::ArrayBuffer::New(isolate, png.size());
  std::memcpy(buffer->Data(), png.data(), png.size());
  info.GetReturnValue().Set(buffer);
}

}  // namespace

// The names are what the world's script calls, and each function reads its arguments by position,
// so a change to a name or an argument order has to be made in the script as well.
std::vector<NativeMethod> Canvas2dNatives() {
  return {
      {"hostObject", &NewHostObjectNative},
      {"registerHost", &RegisterHostNative},
      {"create", &Create},
      {"resize", &Resize},
      {"attach", &Attach},
      {"draw", &Draw},
      {"clip", &Clip},
      {"save", &Save},
      {"restore", &Restore},
      {"text", &Text},
      {"measure", &Measure},
      {"inPath", &InPath},
      {"inStroke", &InStroke},
      {"drawImage", &DrawImage},
      {"getImage", &GetImage},
      {"putImage", &PutImage},
      {"copy", &Copy},
      {"image", &Image},
      {"imageSize", &ImageSize},
      {"decode", &Decode},
      {"size", &Size},
      {"clean", &Clean},
      {"png", &Png},
  };
}

const SkBitmap* CanvasBitmapForLayout(PageDocument* document,
                                      const std::string& src) {
  // The caller must have checked that `src` starts with the prefix; substr throws when the string
  // is shorter than that. What follows has to be digits only, and at most nine of them, so that
  // stoi cannot overflow: 999999999 still fits an int.
  const std::string digits = src.substr(std::strlen(kLayoutCanvasSourcePrefix));
  if (!document || digits.empty() || digits.size() > 9 ||
      digits.find_first_not_of("0123456789") != std::string::npos) {
    return nullptr;
  }
  v8::Isolate* isolate = document->isolate();
  // Layout calls this from outside any script, so it opens its own handle scope and enters the
  // document's context, which SurfaceOf relies on as the current one. The TryCatch keeps an
  // exception from the realm's function from staying pending.
  v8::HandleScope handle_scope(isolate);
  v8::Local<v8::Context> context = document->context();
  v8::Context::Scope context_scope(context);
  v8::TryCatch try_catch(isolate);
  v8::Local<v8::Value> argv[] = {document->document(),
                                 v8::Number::New(isolate, std::stoi(digits))};
  v8::Local<v8::Value> element;
  v8::Local<v8::Value> held;
  // The element found by number must carry the handle that Attach stored. A canvas without one
  // yields undefined, which SurfaceOf turns into null.
  if (!document->realm()->Call("laidOutElement", 2, argv).ToLocal(&element) ||
      !element->IsObject() ||
      !element.As<v8::Object>()
           ->GetPrivate(context, SurfaceKey(isolate))
           .ToLocal(&held)) {
    return nullptr;
  }
  Surface* surface = SurfaceOf(held);
  if (!surface || surface->bitmap.drawsNothing()) {
    return nullptr;
  }
  // The pointer reaches into the surface, which the script's handle keeps alive, not the caller.
  // Use it before script can run again, since a resize replaces the pixels and a collection can
  // delete the surface.
  return &surface->Pixels();
}

}  // namespace blink
