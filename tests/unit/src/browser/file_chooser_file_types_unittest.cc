#include "src/browser/file_chooser_file_types.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/base/resource/resource_bundle.h"

namespace vireo {
namespace {

using Extensions = std::vector<std::string>;

class FileChooserFileTypesTest : public testing::Test {
 protected:
  void SetUp() override {
    if (!ui::ResourceBundle::HasSharedInstance()) {
      ui::ResourceBundle::InitSharedInstanceWithLocale(
          "", nullptr, ui::ResourceBundle::LoadResources::kDoNotLoad);
      owns_bundle_ = true;
    }
  }
  void TearDown() override {
    if (owns_bundle_) {
      ui::ResourceBundle::CleanupSharedInstance();
    }
  }

 private:
  bool owns_bundle_ = false;
};

// Each usable type joins the one filter; the description names the family
// of a single wildcard, else a custom set.
TEST_F(FileChooserFileTypesTest, JoinsUsableTypesIntoOneFilter) {
  struct Case {
    std::vector<std::u16string> accept;
    Extensions extensions;
    std::u16string description;  // Empty: none.
  } cases[] = {
      // Extensions keep the page's letter case.
      {{u".JPG", u".png"}, {"JPG", "png"}, u"Custom Files"},
      {{u".txt"}, {"txt"}, u""},
      {{u"image/*"},
       {"svg", "png", "gif", "jpg", "jpeg", "webp", "ico", "bmp", "avif"},
       u"Image Files"},
      {{u"audio/*"}, {"mp3", "wav", "ogg"}, u"Audio Files"},
      {{u"image/*", u"video/*"},
       {"svg", "png", "gif", "jpg", "jpeg", "webp", "ico", "bmp", "avif", "mp4",
        "webm"},
       u"Custom Files"},
      // One exact type with several extensions and no family.
      {{u"text/html"}, {"html", "htm", "shtml"}, u"Custom Files"},
      {{u"image/png"}, {"png"}, u""},
      // Unusable types are skipped; the rest still count.
      {{u"application/x-unknown", u".csv"}, {"csv"}, u""},
      {{u"imag\u00e9/*", u".md"}, {"md"}, u""},
      // A lone dot adds an empty extension, which counts.
      {{u"."}, {""}, u""},
  };
  for (const Case& c : cases) {
    auto info = GetFileTypesFromAcceptType(c.accept);
    SCOPED_TRACE(testing::PrintToString(c.extensions));
    ASSERT_TRUE(info);
    EXPECT_TRUE(info->include_all_files);
    ASSERT_EQ(info->extensions.size(), 1u);
    EXPECT_EQ(info->extensions[0], c.extensions);
    if (c.description.empty()) {
      EXPECT_TRUE(info->extension_description_overrides.empty());
    } else {
      EXPECT_EQ(info->extension_description_overrides,
                std::vector<std::u16string>{c.description});
    }
  }
}

TEST_F(FileChooserFileTypesTest, NoUsableTypeGivesNoFilters) {
  const std::vector<std::vector<std::u16string>> cases = {
      {},
      {u"application/x-unknown"},
      {u"", u"*/nothing"},
      {u"\u00e9"},
  };
  for (const auto& accept : cases) {
    auto info = GetFileTypesFromAcceptType(accept);
    ASSERT_TRUE(info);
    EXPECT_TRUE(info->extensions.empty());
    EXPECT_TRUE(info->extension_description_overrides.empty());
    EXPECT_FALSE(info->include_all_files);
  }
}

}  // namespace
}  // namespace vireo
