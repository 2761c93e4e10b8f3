#ifndef PLATFORM_UI_GFX_IMAGE_SKIA_H_
#define PLATFORM_UI_GFX_IMAGE_SKIA_H_

#include <vector>

#include "platform/base/memory/ref_counted.h"
#include "platform/base/memory/scoped_refptr.h"
#include "platform/skia/sk_bitmap.h"
#include "platform/ui/gfx/geometry/size.h"
#include "platform/ui/gfx/image_skia_rep.h"

namespace gfx {

// An image as bitmaps at several scale factors. Copies share one storage,
// so a representation added through one copy is seen by all. A
// default-made image has no storage (`isNull()`); the first added
// representation makes it. Used on one thread at a time.
class ImageSkia {
 public:
  ImageSkia();
  ImageSkia(const ImageSkia& other);
  ImageSkia& operator=(const ImageSkia& other);
  ~ImageSkia();

  // An image of one representation; null for a bitmap without pixels.
  static ImageSkia CreateFromBitmap(const SkBitmap& bitmap, float scale);

  bool isNull() const { return !storage_; }
  // Adds `rep`, replacing one of the same scale. A representation without
  // pixels is ignored.
  void AddRepresentation(const ImageSkiaRep& rep);
  // The representation whose scale is nearest `scale` (the larger one on a
  // tie); one without pixels when there is none.
  const ImageSkiaRep& GetRepresentation(float scale) const;
  std::vector<ImageSkiaRep> image_reps() const;
  // The DIP size of the 1.0 representation.
  int width() const { return GetRepresentation(1.0f).GetWidth(); }
  int height() const { return GetRepresentation(1.0f).GetHeight(); }
  Size size() const { return Size(width(), height()); }
  // The bitmap of the 1.0 representation; null without representations.
  const SkBitmap* bitmap() const;
  // Shares the storage of `other`.
  bool BackedBySameObjectAs(const ImageSkia& other) const {
    return storage_ == other.storage_;
  }

 private:
  class Storage : public base::RefCountedThreadSafe<Storage> {
   public:
    Storage();
    std::vector<ImageSkiaRep> reps;

   private:
    friend class base::RefCountedThreadSafe<Storage>;
    ~Storage();
  };

  scoped_refptr<Storage> storage_;
};

}  // namespace gfx

#endif  // PLATFORM_UI_GFX_IMAGE_SKIA_H_
