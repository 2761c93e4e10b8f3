/*
 * Keeps a list of the eye droppers now alive, each with a callback that takes a colour. The
 * constructor adds the object and the destructor takes it out, so the list doesn't outlive what it
 * points to; PickColorForTesting walks it and hands the same colour to each.
 */
#include "platform/content/public/browser/eye_dropper.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/base/no_destructor.h"

namespace content {
namespace {

std::vector<EyeDropper*>& LiveDroppers() {
  static base::NoDestructor<std::vector<EyeDropper*>> droppers;
  return *droppers;
}

}  // namespace

// static
std::unique_ptr<EyeDropper> EyeDropper::Create(WebContents* contents,
                                               ColorCallback callback) {
  return std::unique_ptr<EyeDropper>(
      new EyeDropper(contents, std::move(callback)));
}

EyeDropper::EyeDropper(WebContents* contents, ColorCallback callback)
    : contents_(contents), callback_(std::move(callback)) {
  LiveDroppers().push_back(this);
}

EyeDropper::~EyeDropper() {
  std::erase(LiveDroppers(), this);
}

// static
int EyeDropper::PickColorForTesting(uint8_t red,
                                    uint8_t green,
                                    uint8_t blue,
                                    uint8_t alpha) {
  // A copy: a callback may end its eye dropper.
  const std::vector<EyeDropper*> droppers = LiveDroppers();
  int reported = 0;
  for (EyeDropper* dropper : droppers) {
    // A dropper destroyed by an earlier callback is still in the copy but no longer in the live
    // list, so it is skipped and not counted.
    if (std::find(LiveDroppers().begin(), LiveDroppers().end(), dropper) ==
        LiveDroppers().end()) {
      continue;
    }
    dropper->callback_.Run(red, green, blue, alpha);
    ++reported;
  }
  return reported;
}

}  // namespace content
