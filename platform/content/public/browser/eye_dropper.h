#ifndef PLATFORM_CONTENT_PUBLIC_BROWSER_EYE_DROPPER_H_
#define PLATFORM_CONTENT_PUBLIC_BROWSER_EYE_DROPPER_H_

#include <cstdint>
#include <memory>

#include "platform/base/functional/callback.h"

namespace content {

class WebContents;

// The colour picker over a page: while it lives, each colour the user
// picks on the page is reported. This build reads no pixels: colours come
// from a test control. UI thread.
class EyeDropper {
 public:
  // Red, green, blue and alpha, 0 to 255 each.
  using ColorCallback =
      base::RepeatingCallback<void(int red, int green, int blue, int alpha)>;

  static std::unique_ptr<EyeDropper> Create(WebContents* contents,
                                            ColorCallback callback);

  EyeDropper(const EyeDropper&) = delete;
  EyeDropper& operator=(const EyeDropper&) = delete;
  ~EyeDropper();

  WebContents* web_contents() const { return contents_; }

  // The user picked this colour: every live eye dropper reports it.
  // Answers how many did.
  static int PickColorForTesting(uint8_t red,
                                 uint8_t green,
                                 uint8_t blue,
                                 uint8_t alpha);

 private:
  EyeDropper(WebContents* contents, ColorCallback callback);

  WebContents* const contents_;  // Outlives the eye dropper.
  const ColorCallback callback_;
};

}  // namespace content

#endif  // PLATFORM_CONTENT_PUBLIC_BROWSER_EYE_DROPPER_H_
