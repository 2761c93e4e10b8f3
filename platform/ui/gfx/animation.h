#ifndef PLATFORM_UI_GFX_ANIMATION_H_
#define PLATFORM_UI_GFX_ANIMATION_H_

namespace gfx {

// The system's animation settings. No system setting reaches this build:
// rich animations are on and reduced motion is off unless a test says
// otherwise; two switches force reduced motion either way.
class Animation {
 public:
  static bool ShouldRenderRichAnimation();
  static bool ScrollAnimationsEnabledBySystem();
  static bool PrefersReducedMotion();

#if defined(VIREO_TESTING)
  static void SetRichAnimationForTesting(bool rich);
  static void SetPrefersReducedMotionForTesting(bool reduced);
#endif
};

inline constexpr char kForcePrefersReducedMotionSwitch[] =
    "force-prefers-reduced-motion";
inline constexpr char kForcePrefersNoReducedMotionSwitch[] =
    "force-prefers-no-reduced-motion";

}  // namespace gfx

#endif  // PLATFORM_UI_GFX_ANIMATION_H_
