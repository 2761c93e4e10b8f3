#ifndef PLATFORM_BLINK_PUBLIC_COMMON_PAGE_PAGE_ZOOM_H_
#define PLATFORM_BLINK_PUBLIC_COMMON_PAGE_PAGE_ZOOM_H_

namespace blink {

// The engine's zoom levels: each level step scales by 1.2; level 0 is a
// factor of 1.
double ZoomFactorToZoomLevel(double factor);
double ZoomLevelToZoomFactor(double level);

}  // namespace blink

#endif  // PLATFORM_BLINK_PUBLIC_COMMON_PAGE_PAGE_ZOOM_H_
