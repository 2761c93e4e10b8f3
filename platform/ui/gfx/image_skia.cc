/*
 * Keeps an image's bitmaps in a reference-counted list with at most one entry per scale. Storage
 * is created by the first representation that has pixels, and lookups pick the nearest scale from
 * that list.
 */
#include "platform/ui/gfx/image_skia.h"

#include <cmath>

#include "platform/base/no_destructor.h"

namespace gfx {

ImageSkia::Storage::Storage() = default;
ImageSkia::Storage::~Storage() = default;

ImageSkia::ImageSkia() = default;
ImageSkia::ImageSkia(const ImageSkia& other) = default;
ImageSkia& ImageSkia::operator=(const ImageSkia& other) = default;
ImageSkia::~ImageSkia() = default;

// static
ImageSkia ImageSkia::CreateFromBitmap(const SkBitmap& bitmap, float scale) {
  ImageSkia image;
  image.AddRepresentation(ImageSkiaRep(bitmap, scale));
  return image;
}

void ImageSkia::AddRepresentation(const ImageSkiaRep& rep) {
  // Checked before storage is created, so a rejected representation leaves a null image null.
  if (rep.is_null()) {
    return;
  }
  if (!storage_) {
    storage_ = scoped_refptr<Storage>(new Storage());
  }
  for (ImageSkiaRep& existing : storage_->reps) {
    if (existing.scale() == rep.scale()) {
      existing = rep;
      return;
    }
  }
  storage_->reps.push_back(rep);
}

const ImageSkiaRep& ImageSkia::GetRepresentation(float scale) const {
  // Gives the empty case an object that outlives the call, as the result is a reference. Other
  // results point into the shared vector, which a later AddRepresentation may reallocate.
  static const base::NoDestructor<ImageSkiaRep> kNone;
  if (!storage_ || storage_->reps.empty()) {
    return *kNone;
  }
  const ImageSkiaRep* best = &storage_->reps.front();
  for (const ImageSkiaRep& rep : storage_->reps) {
    const float distance = std::fabs(rep.scale() - scale);
    const float best_distance = std::fabs(best->scale() - scale);
    // With scales 1 and 2, a request for 1.5 is 0.5 from both, and the larger, 2, wins in either
    // order.
    if (distance < best_distance ||
        (distance == best_distance && rep.scale() > best->scale())) {
      best = &rep;
    }
  }
  return *best;
}

std::vector<ImageSkiaRep> ImageSkia::image_reps() const {
  return storage_ ? storage_->reps : std::vector<ImageSkiaRep>();
}

const SkBitmap* ImageSkia::bitmap() const {
  if (!storage_ || storage_->reps.empty()) {
    return nullptr;
  }
  return &GetRepresentation(1.0f).GetBitmap();
}

}  // namespace gfx
