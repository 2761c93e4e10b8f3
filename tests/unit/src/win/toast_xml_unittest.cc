/*
 * Compares whole toast documents, character by character, with what BuildToastXml() gives for a
 * title, message, icon path, timeout and silent flag. The rows fix both the choice of template and
 * the order of elements: visual, then actions, then audio. The shared resource bundle is set up
 * before the first document and taken down after the last, as the expected words Dismiss and
 * Notification are the en-US texts.
 */
#include "src/win/toast_xml.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/base/strings/utf_string_conversions.h"
#include "platform/ui/base/resource/resource_bundle.h"
#include "src/common/product_strings.h"

namespace vireo {
namespace {

TEST(ToastXmlTest, WholeDocuments) {
  ui::ResourceBundle::InitSharedInstanceWithLocale(
      "en-US", ProductStrings::Get(),
      ui::ResourceBundle::LoadResources::kDoNotLoad);
  struct Case {
    const char* name;
    // One text selects a template ending in 01 and two select 02; an icon path turns ToastText
    // into ToastImageAndText. A lone message takes id 1, the place a title would have.
    const char16_t* title;
    const char16_t* message;
    const char* icon;
    // Only the exact text "never" makes a reminder with a Dismiss action; a capital letter or a
    // trailing space does not match.
    const char16_t* timeout;
    bool silent;
    // In UTF-8, including the newline that ends each document.
    const char* xml;
  } cases[] = {
      {"everything", u"Title", u"Body", "/tmp/a.png", u"never", true,
       "<toast scenario=\"reminder\"><visual><binding "
       "template=\"ToastImageAndText02\"><text id=\"1\">Title</text><text "
       "id=\"2\">Body</text><image id=\"1\" placement=\"appLogoOverride\" "
       "hint-crop=\"none\" src=\"/tmp/a.png\"/></binding></visual><actions>"
       "<action activationType=\"system\" arguments=\"dismiss\" "
       "content=\"Dismiss\"/></actions><audio silent=\"true\"/></toast>\n"},
      {"\"Never\" is no reminder", u"T", u"B", "", u"Never", false,
       "<toast><visual><binding template=\"ToastText02\"><text id=\"1\">T"
       "</text><text id=\"2\">B</text></binding></visual></toast>\n"},
      {"\"never \" is no reminder", u"T", u"B", "", u"never ", false,
       "<toast><visual><binding template=\"ToastText02\"><text id=\"1\">T"
       "</text><text id=\"2\">B</text></binding></visual></toast>\n"},
      {"message only, with an image", u"", u"Body", "/i.png", u"", false,
       "<toast><visual><binding template=\"ToastImageAndText01\"><text "
       "id=\"1\">Body</text><image id=\"1\" placement=\"appLogoOverride\" "
       "hint-crop=\"none\" src=\"/i.png\"/></binding></visual></toast>\n"},
      {"title only", u"Title", u"", "", u"", false,
       "<toast><visual><binding template=\"ToastText01\"><text id=\"1\">"
       "Title</text></binding></visual></toast>\n"},
      {"no texts: the placeholder", u"", u"", "", u"", false,
       "<toast><visual><binding template=\"ToastText01\"><text id=\"1\">"
       "Notification</text></binding></visual></toast>\n"},
      {"reminder and silent: actions before audio", u"T", u"", "", u"never",
       true,
       "<toast scenario=\"reminder\"><visual><binding template=\"ToastText01\">"
       "<text id=\"1\">T</text></binding></visual><actions><action "
       "activationType=\"system\" arguments=\"dismiss\" content=\"Dismiss\"/>"
       "</actions><audio silent=\"true\"/></toast>\n"},
      {"escaped texts and path", u"a & b", u"<c>", "/x&y/<z>.png", u"", false,
       "<toast><visual><binding template=\"ToastImageAndText02\"><text "
       "id=\"1\">a &amp; b</text><text id=\"2\">&lt;c&gt;</text><image "
       "id=\"1\" placement=\"appLogoOverride\" hint-crop=\"none\" "
       "src=\"/x&amp;y/&lt;z&gt;.png\"/></binding></visual></toast>\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // One side is a std::string, so == compares the text and not pointers.
    EXPECT_EQ(c.xml, base::UTF16ToUTF8(BuildToastXml(c.title, c.message,
                                                     base::FilePath(c.icon),
                                                     c.timeout, c.silent)));
  }
  // The bundle is process-wide. The loop uses EXPECT, which does not return, so this line is
  // reached even after a mismatch.
  ui::ResourceBundle::CleanupSharedInstance();
}

}  // namespace
}  // namespace vireo
