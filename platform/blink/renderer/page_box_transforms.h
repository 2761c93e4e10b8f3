#ifndef PLATFORM_BLINK_RENDERER_PAGE_BOX_TRANSFORMS_H_
#define PLATFORM_BLINK_RENDERER_PAGE_BOX_TRANSFORMS_H_

#include <cairo.h>
#include <litehtml.h>

namespace blink {

// The matrix a box's `translate`, `rotate`, `scale` and `transform` (in
// that order, about its `transform-origin`, seen through its parent's
// `perspective`) paint it and its content with, flattened to the paint,
// in the coordinates of its border box at (x, y) of the paint. False when
// the box sets none (or only identities) or is a plain inline box.
bool TransformOf(const litehtml::element& box,
                 int x,
                 int y,
                 cairo_matrix_t* matrix);

// Whether `box` hides its back (`backface-visibility: hidden`) and shows
// it: it is turned away in the space it shares with its ancestors that
// keep their children in 3D.
bool BackFaceHidden(const litehtml::element& box);

// Whether `box` is the containing block of its absolutely and fixed
// positioned descendants though not positioned itself: it is transformed,
// filtered, about to be transformed (`will-change`) or contains its paint.
bool ContainsPositioned(const litehtml::element& box);

// A box that places its fixed descendants as absolute ones when a
// transformed ancestor contains them.
class FixedContainment {
 public:
  // Whether the box contains its fixed descendants.
  virtual bool ContainsFixed() const = 0;
  // Places the box as an absolute one if it is fixed.
  virtual void PlaceFixedAsAbsolute() = 0;

 protected:
  ~FixedContainment() = default;
};

// Makes the fixed descendants of `box` absolute ones.
void PlaceFixedBelowAsAbsolute(const litehtml::element& box);

// Whether an ancestor of `box` contains its fixed descendants.
bool AncestorContainsFixed(const litehtml::element& box);

}  // namespace blink

#endif  // PLATFORM_BLINK_RENDERER_PAGE_BOX_TRANSFORMS_H_
