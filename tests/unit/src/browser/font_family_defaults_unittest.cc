/*
 * Checks how default font families per script are worked out from a locale and the resource
 * bundle, then written into a set of preferences. The fixture fills the bundle with a different
 * text for each resource id, so a family found in a map tells which resource it came from. Most
 * tests hand a locale straight to the internal functions; the last one goes through
 * ApplyLocaleFontFamilies, which takes the locale from the browser process and keeps its result
 * for later calls. The bundle, the installed fonts and the smoothing type are shared by the whole
 * process, so the fixture's destructor clears or resets them.
 */
#include "src/browser/font_family_defaults.h"

#include <gtest/gtest.h>
#include <unicode/uscript.h>

#include <string>
#include <vector>

#include "platform/base/strings/utf_string_conversions.h"
#include "platform/content/public/browser/browser_process.h"
#include "platform/content/public/common/font_family_preferences.h"
#include "platform/ui/base/resource/resource_bundle.h"
#include "platform/ui/gfx/font_list.h"
#include "platform/win/system_parameters.h"
#include "src/browser/font_family_defaults_internal.h"
#include "src/browser/font_family_names.h"

namespace vireo {
namespace {

using content::FontFamilyPreferences;
using content::ScriptFontFamilyMap;

// The browser process's services, holding only a locale.
class FakeBrowserProcess : public BrowserProcess {
 public:
  // Construction publishes the object through g_browser_process and destruction clears the
  // pointer, so one instance at a time must be alive, for as long as the code under test asks for
  // the locale.
  explicit FakeBrowserProcess(std::string locale) : locale_(std::move(locale)) {
    g_browser_process = this;
  }
  ~FakeBrowserProcess() override { g_browser_process = nullptr; }

  PrefService* local_state() override { return nullptr; }
  const std::string& GetApplicationLocale() override { return locale_; }
  void SetApplicationLocale(const std::string& locale) override {
    locale_ = locale;
  }

 private:
  std::string locale_;
};

// The fixture's loop fills every id from the first to the last, both included, so these two must
// stay the lowest and highest ids the tests compare with FontOf.
constexpr int kFirstResource = kStandardFontFamilyResource;
constexpr int kLastResource = kCursiveFontFamilyJapaneseResource;

// The text the engine's resources hold for `resource_id` in these tests.
std::u16string FontOf(int resource_id) {
  // Id 7 would give "Font7", so two different ids never share a text.
  return u"Font" + base::ASCIIToUTF16(std::to_string(resource_id));
}

// The pointers lead into `prefs`, which must outlive the result. The order is the same on every
// call, so equal indexes name the same kind of map in two sets of preferences.
std::vector<const ScriptFontFamilyMap*> AllMaps(
    const FontFamilyPreferences& prefs) {
  return {&prefs.standard_font_family_map, &prefs.fixed_font_family_map,
          &prefs.serif_font_family_map, &prefs.sans_serif_font_family_map,
          &prefs.cursive_font_family_map};
}

class FontFamilyDefaultsTest : public testing::Test {
 protected:
  FontFamilyDefaultsTest() {
    // The shared bundle must exist before SetFont can reach it. No resources are loaded, so the
    // texts come from the overrides below.
    ui::ResourceBundle::InitSharedInstanceWithLocale(
        "en-US", nullptr, ui::ResourceBundle::LoadResources::kDoNotLoad);
    for (int id = kFirstResource; id <= kLastResource; ++id) {
      SetFont(id, FontOf(id));
    }
    // Set after the loop so that this text wins even if the id lies inside the range.
    SetFont(kFixedFontFamilyClearTypeResource, u"ClearTypeFixed");
  }
  ~FontFamilyDefaultsTest() override {
    ui::ResourceBundle::CleanupSharedInstance();
    // Tests change both settings, and a value left behind would reach whichever test runs next.
    gfx::FontList::SetInstalledFontsForTesting({});
    win::SetFontSmoothingTypeForTesting(FE_FONTSMOOTHINGSTANDARD);
  }

  static void SetFont(int id, std::u16string text) {
    ui::ResourceBundle::GetSharedInstance().SetLocalizedStringForTesting(
        id, std::move(text));
  }
};

TEST(LocaleScriptTest, NamesTheScriptOfTheLocale) {
  struct Case {
    const char* locale;
    int script;
  };
  // Chinese splits by region, with zh-CN giving the simplified and zh-TW the traditional code.
  // en-US does yield a code of its own, even though no default belongs to that script.
  const Case kCases[] = {
      {"ko", USCRIPT_HANGUL},
      {"ja", USCRIPT_JAPANESE},
      {"zh-CN", USCRIPT_SIMPLIFIED_HAN},
      {"zh-TW", USCRIPT_TRADITIONAL_HAN},
      {"ru", USCRIPT_CYRILLIC},
      {"el", USCRIPT_GREEK},
      {"ar", USCRIPT_ARABIC},
      {"en-US", USCRIPT_LATIN},
      // ICU knows nothing of it and reports no code.
      {"xx-nonsense", -1},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.locale);
    EXPECT_EQ(internal::GetLocaleScriptCode(c.locale), c.script);
  }
  // Pins the numeric values at compile time, so a change in ICU's numbering stops the build.
  static_assert(USCRIPT_HANGUL == 18 && USCRIPT_JAPANESE == 105 &&
                USCRIPT_SIMPLIFIED_HAN == 73 && USCRIPT_TRADITIONAL_HAN == 74);
}

// The family of the locale's own script is blanked in all five maps while the other scripts keep
// theirs. With "ja", "Jpan" is empty everywhere; with "ko", "Hang" is empty and "Jpan" holds the
// Japanese resources.
TEST_F(FontFamilyDefaultsTest, LocaleScriptKeepsNoDefault) {
  struct Case {
    const char* locale;
    const char* own_script;  // Null: no default script is the locale's.
  };
  const Case kCases[] = {
      {"ja", "Jpan"},    {"ko", "Hang"},     {"zh-CN", "Hans"},
      {"zh-TW", "Hant"}, {"ru", "Cyrl"},     {"el", "Grek"},
      {"ar", "Arab"},    {"en-US", nullptr}, {"xx-nonsense", nullptr},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.locale);
    const FontFamilyPreferences prefs =
        internal::ComputeLocaleFontFamilies(c.locale);
    // A std::string must not be built from null. The empty name also differs from "Jpan" and
    // "Cyrl", so the checks further down still run for en-US.
    const std::string own = c.own_script ? c.own_script : "";
    for (const ScriptFontFamilyMap* map : AllMaps(prefs)) {
      // Scripts without a family still have an entry, so the empty values read below are entries
      // that exist.
      EXPECT_EQ(map->size(), internal::kFontPreferenceScriptCount);
      if (!own.empty()) {
        EXPECT_EQ(map->at(own), u"");
      }
      // Every script but the defaults' has the empty family.
      EXPECT_EQ(map->at("Latn"), u"");
      EXPECT_EQ(map->at("Tibt"), u"");
    }
    if (own != "Jpan") {
      EXPECT_EQ(prefs.standard_font_family_map.at("Jpan"),
                FontOf(kStandardFontFamilyJapaneseResource));
      EXPECT_EQ(prefs.cursive_font_family_map.at("Jpan"),
                FontOf(kCursiveFontFamilyJapaneseResource));
    }
    if (own != "Cyrl") {
      EXPECT_EQ(prefs.sans_serif_font_family_map.at("Cyrl"),
                FontOf(kSansSerifFontFamilyCyrillicResource));
    }
    EXPECT_EQ(prefs.serif_font_family_map.at("Zyyy"),
              FontOf(kSerifFontFamilyResource));
    // Holds for each locale in the table, not just "ar": there is no cursive default for this
    // script to begin with.
    EXPECT_EQ(prefs.cursive_font_family_map.at("Arab"), u"");
  }
}

TEST_F(FontFamilyDefaultsTest, FontListBecomesTheFirstInstalledFont) {
  struct Case {
    const char* name;
    std::vector<std::string> installed;
    std::u16string font;
  };
  // The order of the font list decides, not that of the installed fonts: {"Beta", "Alpha"} still
  // gives Alpha. With nothing installed the first name is used anyway.
  const Case kCases[] = {
      {"second installed", {"Beta"}, u"Beta"},
      {"both installed", {"Beta", "Alpha"}, u"Alpha"},
      {"none installed", {}, u"Alpha"},
  };
  // The leading comma makes an empty first piece, which is not taken as a candidate: the result
  // with no fonts installed is Alpha.
  SetFont(kSerifFontFamilyGreekResource, u",Alpha,Beta");
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    gfx::FontList::SetInstalledFontsForTesting(c.installed);
    EXPECT_EQ(
        internal::ComputeLocaleFontFamilies("en-US").serif_font_family_map.at(
            "Grek"),
        c.font);
  }
}

TEST_F(FontFamilyDefaultsTest, ClearTypeReplacesAnUnfitFixedFont) {
  struct Case {
    std::u16string fixed;
    UINT smoothing;
    std::u16string font;
  };
  // The swap needs both a Courier font, matched without regard to case, and ClearType smoothing.
  // Rows three and four each break one of these conditions and keep their font.
  const Case kCases[] = {
      {u"Courier New", FE_FONTSMOOTHINGCLEARTYPE, u"ClearTypeFixed"},
      {u"COURIER", FE_FONTSMOOTHINGCLEARTYPE, u"ClearTypeFixed"},
      {u"Courier New", FE_FONTSMOOTHINGSTANDARD, u"Courier New"},
      {u"Lucida Console", FE_FONTSMOOTHINGCLEARTYPE, u"Lucida Console"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(base::UTF16ToUTF8(c.fixed) + " " +
                 std::to_string(c.smoothing));
    // Both inputs are set before the families are computed, as each call to
    // ComputeLocaleFontFamilies reads them afresh.
    SetFont(kFixedFontFamilyResource, c.fixed);
    win::SetFontSmoothingTypeForTesting(c.smoothing);
    const FontFamilyPreferences prefs =
        internal::ComputeLocaleFontFamilies("en-US");
    EXPECT_EQ(prefs.fixed_font_family_map.at("Zyyy"), c.font);
    // Only the common script's fixed font is swapped.
    EXPECT_EQ(prefs.fixed_font_family_map.at("Grek"),
              FontOf(kFixedFontFamilyGreekResource));
  }
}

TEST_F(FontFamilyDefaultsTest, ApplyOverwritesDefaultsAndKeepsOtherScripts) {
  // Must be alive before the first ApplyLocaleFontFamilies call, which reads the locale from it.
  FakeBrowserProcess browser_process("ja");
  FontFamilyPreferences prefs;
  // "Zyyy" has a default and is overwritten; "Qaaa" has none, so its entry survives.
  prefs.standard_font_family_map["Zyyy"] = u"Page choice";
  prefs.standard_font_family_map["Qaaa"] = u"Private script";
  ApplyLocaleFontFamilies(&prefs);
  // Taken between the two calls, so that the loop at the end can show that applying twice equals
  // applying once.
  const FontFamilyPreferences once = prefs;
  ApplyLocaleFontFamilies(&prefs);

  EXPECT_EQ(prefs.standard_font_family_map.at("Zyyy"),
            FontOf(kStandardFontFamilyResource));
  EXPECT_EQ(prefs.standard_font_family_map.at("Qaaa"), u"Private script");
  // The application locale's own script keeps no default.
  EXPECT_EQ(prefs.standard_font_family_map.at("Jpan"), u"");
  // This map started empty, so it holds the known scripts and nothing more; the standard map also
  // has "Qaaa".
  EXPECT_EQ(prefs.fixed_font_family_map.size(),
            internal::kFontPreferenceScriptCount);
  // Later calls use the cache: a changed resource no longer matters.
  SetFont(kStandardFontFamilyResource, u"Changed");
  // Starts empty, so the old text found in it can only have come from the cache.
  FontFamilyPreferences later;
  ApplyLocaleFontFamilies(&later);
  EXPECT_EQ(later.standard_font_family_map.at("Zyyy"),
            FontOf(kStandardFontFamilyResource));
  for (size_t i = 0; i < AllMaps(prefs).size(); ++i) {
    EXPECT_EQ(*AllMaps(prefs)[i], *AllMaps(once)[i]);
  }
}

}  // namespace
}  // namespace vireo
