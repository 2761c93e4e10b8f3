/*
 * Answers from two process-wide flags, except that command-line switches, looked up at each call,
 * take precedence for reduced motion.
 */
#include "platform/ui/gfx/animation.h"

#include "platform/base/command_line.h"

namespace gfx {
namespace {

bool g_rich_animation = true;
bool g_reduced_motion = false;

// A switch counts as absent until the command line is set up, so the settings can be queried
// before then.
bool HasSwitch(const char* name) {
  return base::CommandLine::InitializedForCurrentProcess() &&
         base::CommandLine::ForCurrentProcess()->HasSwitch(name);
}

}  // namespace

// static
bool Animation::ShouldRenderRichAnimation() {
  return g_rich_animation;
}

// static
bool Animation::ScrollAnimationsEnabledBySystem() {
  return ShouldRenderRichAnimation();
}

// static
bool Animation::PrefersReducedMotion() {
  // Tested first, so it wins when both switches are given.
  if (HasSwitch(kForcePrefersReducedMotionSwitch)) {
    return true;
  }
  if (HasSwitch(kForcePrefersNoReducedMotionSwitch)) {
    return false;
  }
  return g_reduced_motion;
}

#if defined(VIREO_TESTING)
// static
void Animation::SetRichAnimationForTesting(bool rich) {
  g_rich_animation = rich;
}

// static
void Animation::SetPrefersReducedMotionForTesting(bool reduced) {
  g_reduced_motion = reduced;
}
#endif

}  // namespace gfx
