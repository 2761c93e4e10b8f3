#ifndef PLATFORM_BLINK_PUBLIC_COMMON_PAGE_PAGE_ZOOM_H_
#define PLATFORM_BLINK_PUBLIC_COMMON_PAGE_PAGE_ZOOM_H_

namespace blink {

// The engine's zoom levels: each level step scales by 1.2; level 0 is a
// factor of 1.
double ZoomFactorToZoomLevel(double factor);
double ZoomLevelToZoomFactor(double level);
// Whether two zoom levels or factors are the same to the engine: within a
// small tolerance, so that conversions back and forth keep them equal.
bool ZoomValuesEqual(double value_a, double value_b);

}  // namespace blink

#endif  // PLATFORM_BLINK_PUBLIC_COMMON_PAGE_PAGE_ZOOM_H_
