// The native side of a page's 2D canvas contexts: each canvas's pixels in
// a bitmap the raster canvas draws into. The world's script keeps the
// handles in its contexts and hands over paths already transformed.

#include "platform/blink/renderer/canvas_2d_natives.h"

#include <v8-array-buffer.h>
#include <v8-container.h>
#include <v8-function-callback.h>
#include <v8-isolate.h>
#include <v8-object.h>
#include <v8-primitive.h>
#include <v8-template.h>
#include <v8-typed-array.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/skia/sk_bitmap.h"
#include "platform/skia/sk_canvas.h"
#include "platform/skia/sk_font.h"
#include "platform/skia/sk_paint.h"
#include "platform/skia/sk_path.h"
#include "platform/skia/sk_rect.h"
#include "platform/ui/gfx/codec/png_codec.h"

namespace blink {
namespace {

// The most pixels one canvas holds; a larger one draws nothing, as a
// canvas whose backing store cannot be made.
constexpr double kMaxPixels = 64.0 * 1024 * 1024;

struct Surface {
  SkBitmap bitmap;
  std::unique_ptr<SkCanvas> canvas;
  v8::Global<v8::Object> handle;
};

v8::Local<v8::ObjectTemplate> SurfaceTemplate(v8::Isolate* isolate) {
  thread_local v8::Global<v8::ObjectTemplate> made;
  if (made.IsEmpty()) {
    v8::Local<v8::ObjectTemplate> object = v8::ObjectTemplate::New(isolate);
    object->SetInternalFieldCount(1);
    made.Reset(isolate, object);
  }
  return made.Get(isolate);
}

double NumberOf(v8::Local<v8::Value> value) {
  return value->IsNumber() ? value.As<v8::Number>()->Value() : 0;
}

int IntOf(v8::Local<v8::Value> value) {
  const double number = NumberOf(value);
  return std::isfinite(number) ? static_cast<int>(std::clamp(number, -1e9, 1e9))
                               : 0;
}

Surface* SurfaceOf(v8::Local<v8::Value> value) {
  if (!value->IsObject() || value.As<v8::Object>()->InternalFieldCount() != 1) {
    return nullptr;
  }
  return static_cast<Surface*>(
      value.As<v8::Object>()->GetAlignedPointerFromInternalField(0));
}

void Allocate(Surface* surface, int width, int height) {
  surface->canvas.reset();
  surface->bitmap = SkBitmap();
  if (width > 0 && height > 0 &&
      static_cast<double>(width) * height <= kMaxPixels) {
    surface->bitmap.tryAllocN32Pixels(width, height);
  }
  surface->canvas = std::make_unique<SkCanvas>(surface->bitmap);
}

// create(width, height)
void Create(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  v8::Local<v8::Object> object;
  if (!SurfaceTemplate(isolate)
           ->NewInstance(isolate->GetCurrentContext())
           .ToLocal(&object)) {
    return;
  }
  auto* surface = new Surface;
  Allocate(surface, IntOf(info[0]), IntOf(info[1]));
  object->SetAlignedPointerInInternalField(0, surface);
  surface->handle.Reset(isolate, object);
  surface->handle.SetWeak(
      surface,
      [](const v8::WeakCallbackInfo<Surface>& weak) {
        delete weak.GetParameter();
      },
      v8::WeakCallbackType::kParameter);
  info.GetReturnValue().Set(object);
}

// resize(surface, width, height): the pixels start again, transparent.
void Resize(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (Surface* surface = SurfaceOf(info[0])) {
    Allocate(surface, IntOf(info[1]), IntOf(info[2]));
  }
}

// The path of a flat list of (verb, x, y, x1, y1, x2, y2): verbs 0 move,
// 1 line, 2 cubic, 3 close.
SkPath PathOf(v8::Local<v8::Value> value) {
  SkPath path;
  if (!value->IsFloat64Array()) {
    return path;
  }
  auto array = value.As<v8::Float64Array>();
  std::vector<double> numbers(array->Length());
  array->CopyContents(numbers.data(), numbers.size() * sizeof(double));
  for (size_t i = 0; i + 7 <= numbers.size(); i += 7) {
    const double* n = &numbers[i];
    bool finite = true;
    for (int k = 1; k < 7; ++k) {
      finite = finite && std::isfinite(n[k]);
    }
    if (!finite) {
      continue;
    }
    const auto f = [](double v) { return static_cast<float>(v); };
    switch (static_cast<int>(n[0])) {
      case 0:
        path.moveTo(f(n[1]), f(n[2]));
        break;
      case 1:
        path.lineTo(f(n[1]), f(n[2]));
        break;
      case 2:
        path.cubicTo(f(n[3]), f(n[4]), f(n[5]), f(n[6]), f(n[1]), f(n[2]));
        break;
      case 3:
        path.close();
        break;
    }
  }
  return path;
}

// draw(surface, path, argb, stroke width (0 fills), clear)
void Draw(const v8::FunctionCallbackInfo<v8::Value>& info) {
  Surface* surface = SurfaceOf(info[0]);
  if (!surface) {
    return;
  }
  SkPaint paint;
  paint.setAntiAlias(true);
  paint.setColor(static_cast<SkColor>(NumberOf(info[2])));
  const double stroke = NumberOf(info[3]);
  if (stroke > 0) {
    paint.setStyle(SkPaint::kStroke_Style);
    paint.setStrokeWidth(static_cast<float>(stroke));
  }
  if (info[4]->IsTrue()) {
    paint.setBlendMode(SkBlendMode::kClear);
  }
  surface->canvas->drawPath(PathOf(info[1]), paint);
}

// clip(surface, path), save(surface), restore(surface)
void Clip(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (Surface* surface = SurfaceOf(info[0])) {
    surface->canvas->clipPath(PathOf(info[1]), SkClipOp::kIntersect, true);
  }
}
void Save(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (Surface* surface = SurfaceOf(info[0])) {
    surface->canvas->save();
  }
}
void Restore(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (Surface* surface = SurfaceOf(info[0])) {
    surface->canvas->restore();
  }
}

std::string TextOf(v8::Isolate* isolate, v8::Local<v8::Value> value) {
  v8::String::Utf8Value text(isolate, value);
  return *text ? std::string(*text, text.length()) : std::string();
}

// text(surface, text, x, y, size, argb)
void Text(const v8::FunctionCallbackInfo<v8::Value>& info) {
  Surface* surface = SurfaceOf(info[0]);
  const double size = NumberOf(info[4]);
  if (!surface || !(size > 0)) {
    return;
  }
  SkPaint paint;
  paint.setAntiAlias(true);
  paint.setColor(static_cast<SkColor>(NumberOf(info[5])));
  surface->canvas->drawString(TextOf(info.GetIsolate(), info[1]),
                              static_cast<float>(NumberOf(info[2])),
                              static_cast<float>(NumberOf(info[3])),
                              SkFont(static_cast<float>(size)), paint);
}

// measure(text, size) -> [advance, ascent, descent]
void Measure(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  const std::string text = TextOf(isolate, info[0]);
  const double size = NumberOf(info[1]);
  SkRect bounds;
  const float advance = size > 0
                            ? SkFont(static_cast<float>(size))
                                  .measureText(text.data(), text.size(),
                                               SkTextEncoding::kUTF8, &bounds)
                            : 0;
  v8::Local<v8::Value> out[] = {v8::Number::New(isolate, advance),
                                v8::Number::New(isolate, -bounds.fTop),
                                v8::Number::New(isolate, bounds.fBottom)};
  info.GetReturnValue().Set(v8::Array::New(isolate, out, 3));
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
  std::memset(out, 0, buffer->ByteLength());
  const SkBitmap& bitmap = surface->bitmap;
  for (int row = 0; row < height; ++row) {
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
      if (a == 0) {
        continue;
      }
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
  if (width <= 0 || height <= 0 ||
      view->ByteLength() != static_cast<size_t>(width) * height * 4) {
    return;
  }
  std::vector<uint8_t> bytes(view->ByteLength());
  view->CopyContents(bytes.data(), bytes.size());
  const SkBitmap& bitmap = surface->bitmap;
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
}

// png(surface) -> the PNG's bytes; null without pixels.
void Png(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  Surface* surface = SurfaceOf(info[0]);
  std::vector<uint8_t> png;
  if (!surface ||
      !gfx::PNGCodec::EncodeBGRASkBitmap(surface->bitmap, false, &png)) {
    info.GetReturnValue().SetNull();
    return;
  }
  v8::Local<v8::ArrayBuffer> buffer = v8::ArrayBuffer::New(isolate, png.size());
  std::memcpy(buffer->Data(), png.data(), png.size());
  info.GetReturnValue().Set(buffer);
}

}  // namespace

std::vector<NativeMethod> Canvas2dNatives() {
  return {
      {"create", &Create},     {"resize", &Resize},   {"draw", &Draw},
      {"clip", &Clip},         {"save", &Save},       {"restore", &Restore},
      {"text", &Text},         {"measure", &Measure}, {"getImage", &GetImage},
      {"putImage", &PutImage}, {"png", &Png},
  };
}

}  // namespace blink
