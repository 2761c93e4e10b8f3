/*
 * Exercises two shell services: finding the program registered for a protocol, and reading the
 * target of a shortcut file through COM. The association tests write open commands into the
 * machine's and the user's classes and query them through the merged view, checking buffer sizes
 * along the way. The shortcut test saves a link file, loads it through IPersistFile and reads it
 * through IShellLinkW, two interfaces of one reference-counted object.
 */
#include "platform/win/shell_association.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/base/win/scoped_com_initializer.h"
#include "platform/win/recent_documents.h"
#include "platform/win/registry.h"
#include "platform/win/shell_link.h"
#include "platform/win/winrt.h"
#include "tests/support/child_process.h"

namespace {

class ShellAssociationTest : public testing::Test {
 protected:
  void SetUp() override {
    win::ResetRegistryForTesting(vireo::test::MakeTempDir() + "/hive.json");
  }
  void TearDown() override { win::ResetRegistryForTesting({}); }
};

TEST_F(ShellAssociationTest, AnswersFromTheMergedClassesWithBufferSizes) {
  win::SetRegistryStringForTesting(
      HKEY_LOCAL_MACHINE, u"Software\\Classes\\web\\shell\\open\\command", u"",
      u"\"C:\\Tools\\Web Viewer.exe\" \"%1\"");
  // Counts are in characters and include the terminator: the path has 23, so 24 are needed, and
  // "Web Viewer" needs 11. A buffer of 10 gives E_POINTER and reports 11. The friendly name is the
  // file name without its extension when no display name is set.
  struct Case {
    ASSOCSTR kind;
    DWORD chars;
    HRESULT result;
    const char16_t* text;
    DWORD chars_after;
  } const cases[] = {
      {ASSOCSTR_EXECUTABLE, 64, S_OK, u"C:\\Tools\\Web Viewer.exe", 24},
      {ASSOCSTR_FRIENDLYAPPNAME, 64, S_OK, u"Web Viewer", 11},
      {ASSOCSTR_FRIENDLYAPPNAME, 10, E_POINTER, u"", 11},
      {ASSOCSTR_FRIENDLYAPPNAME, 11, S_OK, u"Web Viewer", 11},
  };
  for (const Case& c : cases) {
    WCHAR buffer[64] = {};
    DWORD chars = c.chars;
    EXPECT_EQ(c.result, AssocQueryStringW(ASSOCF_IS_PROTOCOL, c.kind, u"WEB",
                                          nullptr, buffer, &chars));
    EXPECT_EQ(std::u16string(c.text), buffer);
    EXPECT_EQ(c.chars_after, chars);
  }
  DWORD chars = 0;
  // Without a buffer the call returns 1, which is S_FALSE, and reports the size needed.
  EXPECT_EQ(1, AssocQueryStringW(ASSOCF_IS_PROTOCOL, ASSOCSTR_EXECUTABLE,
                                 u"web", nullptr, nullptr, &chars));
  EXPECT_EQ(24u, chars);

  // The user's key hides the machine's; a display name set for the program
  // wins over its file name.
  win::SetRegistryStringForTesting(
      HKEY_CURRENT_USER, u"Software\\Classes\\Web\\shell\\open\\command", u"",
      u"C:\\mine.exe \"%1\"");
  win::SetApplicationDisplayNameForTesting(u"c:\\MINE.exe", u"Mine");
  WCHAR buffer[64];
  chars = 64;
  ASSERT_EQ(S_OK,
            AssocQueryStringW(ASSOCF_IS_PROTOCOL, ASSOCSTR_FRIENDLYAPPNAME,
                              u"web", nullptr, buffer, &chars));
  EXPECT_EQ(u"Mine", std::u16string(buffer));
  chars = 64;
  EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_NO_ASSOCIATION),
            AssocQueryStringW(ASSOCF_IS_PROTOCOL, ASSOCSTR_EXECUTABLE, u"none",
                              nullptr, buffer, &chars));
  // The same query fails when the flags do not say that the name is a protocol.
  EXPECT_EQ(E_INVALIDARG, AssocQueryStringW(0, ASSOCSTR_EXECUTABLE, u"web",
                                            nullptr, buffer, &chars));
}

// The shell-link object reads a shortcut's target through its persist-file
// face, cut to the buffer; it needs COM, and nothing of it stays alive.
TEST(ShellLinkObjectTest, ReadsTargetsWithinTheBufferAndNeedsCom) {
  // Must come before the ScopedCOMInitializer below, as it checks creation without COM.
  IShellLinkW* link = nullptr;
  EXPECT_EQ(
      win::CO_E_NOTINITIALIZED,
      CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, &link));
  base::win::ScopedCOMInitializer com;
  const std::string file = vireo::test::MakeTempDir() + "/a.lnk";
  win::ShellLinkData data;
  // The path has 6 + 300 = 306 characters. The 260-character buffer holds 259 of them and the
  // terminator, and GetPath still returns S_OK for the cut text.
  data.path = u"/docs/" + std::u16string(300, u'x');
  const std::u16string file16(file.begin(), file.end());
  ASSERT_EQ(S_OK, win::SaveShellLink(file16.c_str(), data));

  ASSERT_EQ(S_OK, CoCreateInstance(CLSID_ShellLink, nullptr,
                                   CLSCTX_INPROC_SERVER, &link));
  WCHAR target[260];
  // Nothing is loaded yet, so there is no path to give and the answer is S_FALSE.
  EXPECT_EQ(1, link->GetPath(target, 260, nullptr, 0));
  IPersistFile* persist = nullptr;
  ASSERT_EQ(S_OK, link->QueryInterface(&persist));
  EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND),
            persist->Load((file16 + u"x").c_str(), STGM_READ));
  ASSERT_EQ(S_OK, persist->Load(file16.c_str(), STGM_READ));
  EXPECT_EQ(S_OK, link->GetPath(target, 260, nullptr, 0));
  EXPECT_EQ(data.path.substr(0, 259), std::u16string(target));
  // QueryInterface added a reference, so the object survives this release and goes with the one on
  // link.
  persist->Release();
  EXPECT_EQ(1, win::LiveShellLinksForTesting());
  link->Release();
  EXPECT_EQ(0, win::LiveShellLinksForTesting());
}

}  // namespace
