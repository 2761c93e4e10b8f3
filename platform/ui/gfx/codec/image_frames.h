#ifndef PLATFORM_UI_GFX_CODEC_IMAGE_FRAMES_H_
#define PLATFORM_UI_GFX_CODEC_IMAGE_FRAMES_H_

#include <cstdint>
#include <span>
#include <vector>

#include "platform/skia/sk_bitmap.h"

namespace gfx {

// An image with every frame it shows, each already composed over the ones
// before as its file says (so any frame can be drawn alone), all of the
// image's size.
struct ImageFrames {
  ImageFrames();
  ImageFrames(ImageFrames&&);
  ImageFrames& operator=(ImageFrames&&);
  ~ImageFrames();

  struct Frame {
    SkBitmap bitmap;
    // How long it shows before the next one. Files that ask for 10 ms or
    // less get 100 ms, as browsers play them.
    int duration_ms = 0;
  };
  // Empty when nothing decoded; one for a still image.
  std::vector<Frame> frames;
  // How many times the frames play through; 0 for without end.
  int plays = 1;
};

// Decodes what `DecodeImage` does, with every frame of an animated GIF,
// WebP or PNG; other images (and animations whose frames together pass the
// codecs' size limit) give their first frame alone.
ImageFrames DecodeImageFrames(std::span<const uint8_t> input);

}  // namespace gfx

#endif  // PLATFORM_UI_GFX_CODEC_IMAGE_FRAMES_H_
