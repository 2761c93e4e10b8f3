#ifndef SRC_BROWSER_FONT_FAMILY_DEFAULTS_H_
#define SRC_BROWSER_FONT_FAMILY_DEFAULTS_H_

namespace content {
struct FontFamilyPreferences;
}

namespace vireo {

// Puts the default font family of every script into `prefs`' per-script
// maps, overwriting the scripts it has a default for and leaving the others.
// The defaults are computed once per process, on the first call, from the
// application locale then in force and the engine's localized font names: a
// script written by the locale gets the empty name, so that the page's own
// font choice applies to it. `prefs` must not be null. UI thread (the
// first computation is guarded for any thread).
void ApplyLocaleFontFamilies(content::FontFamilyPreferences* prefs);

}  // namespace vireo

#endif  // SRC_BROWSER_FONT_FAMILY_DEFAULTS_H_
