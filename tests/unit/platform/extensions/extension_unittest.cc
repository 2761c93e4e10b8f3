/*
 * Writes small extension folders to a temporary directory, loads them through
 * file_util::LoadExtension and checks the errors, warnings, resource rules and messages that
 * result. The fixture's Write lays down the manifest and other files, and each load reads them
 * afresh from disk. Path resolution is tested directly on a folder with symbolic links, and
 * message replacement on the map that LoadMessages builds from a loaded extension. The id and
 * ProcessMap tests need no folder.
 */
#include "platform/extensions/common/extension.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <map>
#include <string>

#include "platform/base/files/file_util.h"
#include "platform/base/files/scoped_temp_dir.h"
#include "platform/extensions/browser/process_map.h"
#include "platform/extensions/common/file_util.h"
#include "platform/extensions/common/manifest_constants.h"
#include "platform/extensions/common/message_bundle.h"

namespace extensions {
namespace {

class ExtensionFolderTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir_.CreateUniqueTempDir()); }

  // Creates missing parent folders and replaces a file that is already there, which lets a table
  // of cases reuse one manifest path.
  base::FilePath Write(std::string_view relative, std::string_view text) {
    base::FilePath path = dir_.GetPath().Append(relative);
    EXPECT_TRUE(base::CreateDirectory(path.DirName()));
    EXPECT_TRUE(base::WriteFile(path, text));
    return path;
  }

  base::ScopedTempDir dir_;
};

TEST(ExtensionTest, IdIsThirtyTwoLettersOfThePathsDigest) {
  std::string id = Extension::GenerateIdForPath(base::FilePath("/a/b"));
  EXPECT_TRUE(Extension::IdIsValid(id)) << id;
  EXPECT_EQ(id, Extension::GenerateIdForPath(base::FilePath("/a/b")));
  EXPECT_NE(id, Extension::GenerateIdForPath(base::FilePath("/a/c")));
  // Still 32 characters long, so it is the letter q that is refused; the next check drops a letter
  // and fails on length.
  EXPECT_FALSE(Extension::IdIsValid("q" + id.substr(1)));
  EXPECT_FALSE(Extension::IdIsValid(id.substr(1)));
}

TEST_F(ExtensionFolderTest, ManifestErrorsAndWarnings) {
  struct Case {
    const char* manifest;
    // Empty: loads.
    std::string error;
    // Compared for manifests that load; the cases with an error leave it at 0.
    size_t warnings;
  } cases[] = {
      {R"({"manifest_version": 3, "name": "n", "version": "1.0"})", "", 0},
      {R"({"manifest_version": 2, "name": "n", "version": "1", "zz": 1})", "",
       1},
      {"{", std::string(manifest_errors::kManifestParseError), 0},
      {"[]", manifest_errors::kManifestNotDictionary, 0},
      {R"({"name": "n", "version": "1"})", "'manifest_version'", 0},
      {R"({"manifest_version": 4, "name": "n", "version": "1"})",
       manifest_errors::kInvalidManifestVersion, 0},
      {R"({"manifest_version": 3, "version": "1"})", "'name'", 0},
      {R"({"manifest_version": 3, "name": "n", "version": "x"})", "'version'",
       0},
      {R"({"manifest_version": 3, "name": "n", "version": "1",
           "background": {"scripts": ["missing.js"]}})",
       "Could not load the file 'missing.js'", 0},
      {R"({"manifest_version": 3, "name": "n", "version": "1",
           "content_scripts": [{"matches": ["<all_urls>"],
                                "js": ["../up.js"]}]})",
       "'../up.js' lies outside", 0},
      {R"({"manifest_version": 3, "name": "n", "version": "1",
           "background": {"service_worker": "w.js"}})",
       "", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.manifest);
    Write("manifest.json", c.manifest);
    std::string error;
    scoped_refptr<Extension> extension = file_util::LoadExtension(
        dir_.GetPath(), ManifestLocation::kUnpacked, 32, &error);
    if (c.error.empty()) {
      ASSERT_TRUE(extension) << error;
      EXPECT_EQ(extension->install_warnings().size(), c.warnings);
    } else {
      EXPECT_FALSE(extension);
      EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
  }
  // The folder does not exist. The string for the error is a temporary that lives until the whole
  // expression ends, long enough for the call.
  EXPECT_FALSE(file_util::LoadExtension(dir_.GetPath().Append("none"),
                                        ManifestLocation::kUnpacked, 32,
                                        &*std::make_unique<std::string>()));
}

TEST_F(ExtensionFolderTest, UnknownKeyWarningNamesTheKey) {
  Write("manifest.json",
        R"({"manifest_version": 3, "name": "n", "version": "1", "odd": 1})");
  std::string error;
  scoped_refptr<Extension> extension = file_util::LoadExtension(
      dir_.GetPath(), ManifestLocation::kUnpacked, 32, &error);
  ASSERT_TRUE(extension);
  ASSERT_EQ(extension->install_warnings().size(), 1u);
  EXPECT_EQ(extension->install_warnings()[0].message,
            FormatUnknownKeyWarning("odd"));
  EXPECT_EQ(extension->install_warnings()[0].key, "odd");
}

// The first entry opens a folder to one origin; the second has no matches and is open to the other
// origin too. A leading slash makes no difference, and a file that no entry lists, such as the
// manifest, stays closed.
TEST_F(ExtensionFolderTest, WebAccessibleResourcesByOrigin) {
  Write("manifest.json", R"({"manifest_version": 3, "name": "n",
      "version": "1", "web_accessible_resources": [
        {"resources": ["open/*"], "matches": ["http://127.0.0.1/*"]},
        {"resources": ["all.txt"]}]})");
  std::string error;
  scoped_refptr<Extension> extension = file_util::LoadExtension(
      dir_.GetPath(), ManifestLocation::kUnpacked, 32, &error);
  ASSERT_TRUE(extension) << error;
  GURL local("http://127.0.0.1/");
  GURL other("http://other.test/");
  EXPECT_TRUE(extension->IsResourceWebAccessible("open/a.txt", local));
  EXPECT_TRUE(extension->IsResourceWebAccessible("/open/a.txt", local));
  EXPECT_FALSE(extension->IsResourceWebAccessible("open/a.txt", other));
  EXPECT_TRUE(extension->IsResourceWebAccessible("all.txt", other));
  EXPECT_FALSE(extension->IsResourceWebAccessible("manifest.json", local));
}

// A page names the path: nothing outside the folder is ever resolved.
TEST_F(ExtensionFolderTest, ResolveInsideRootRefusesEscapes) {
  base::ScopedTempDir outside;
  ASSERT_TRUE(outside.CreateUniqueTempDir());
  base::FilePath secret = outside.GetPath().Append("secret.txt");
  ASSERT_TRUE(base::WriteFile(secret, "secret"));
  base::FilePath root = dir_.GetPath().Append("ext");
  Write("ext/inside.txt", "in");
  Write("ext/sub/deep.txt", "deep");
  // Two links lead out of the root, one to a file and one to a folder, so a check of the path's
  // text alone would let both through. The third link, near.txt, stays inside and must be served.
  ASSERT_EQ(
      symlink(secret.value().c_str(), root.Append("link.txt").value().c_str()),
      0);
  ASSERT_EQ(symlink(outside.GetPath().value().c_str(),
                    root.Append("dirlink").value().c_str()),
            0);
  ASSERT_EQ(symlink("inside.txt", root.Append("near.txt").value().c_str()), 0);
  // Any path with a dot-dot segment is refused here, even sub/../inside.txt, which would end
  // inside the root. Doubled slashes and a leading dot are accepted, while a folder, an empty path
  // and a missing file are not.
  struct Case {
    const char* relative;
    bool served;
  } cases[] = {
      {"inside.txt", true},
      {"sub/deep.txt", true},
      {"./sub//deep.txt", true},
      {"near.txt", true},
      {"link.txt", false},
      {"dirlink/secret.txt", false},
      {"../secret.txt", false},
      {"sub/../../secret.txt", false},
      {"sub/../inside.txt", false},
      {"/etc/passwd", false},
      {"", false},
      {"sub", false},
      {"missing.txt", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.relative);
    // An empty result is how a refusal is reported.
    EXPECT_EQ(!file_util::ResolveInsideRoot(root, c.relative).empty(),
              c.served);
  }
}

TEST_F(ExtensionFolderTest, SheetMessagesComeFromTheDefaultLocale) {
  Write("manifest.json",
        R"({"name": "m", "version": "1", "manifest_version": 3,
            "default_locale": "en"})");
  // The file tries to define @@ui_locale itself; the case below expects an empty text, not x, so
  // the file's value must not win.
  Write("_locales/en/messages.json",
        R"({"Colour": {"message": "red"}, "@@ui_locale": {"message": "x"}})");
  std::string error;
  scoped_refptr<Extension> extension = file_util::LoadExtension(
      dir_.GetPath(), ManifestLocation::kUnpacked, 0, &error);
  ASSERT_TRUE(extension) << error;
  const std::map<std::string, std::string> messages = LoadMessages(*extension);
  // Names match without regard to case, so colour, COLOUR and Colour all give red, and two
  // placeholders side by side are replaced separately. A well-formed but unknown name becomes
  // empty, while text that is no complete placeholder, such as __MSG_colour or a name with a
  // space, is left as it stands.
  struct Case {
    const char* text;
    std::string expected;
  } cases[] = {
      {"a { color: __MSG_colour__ }", "a { color: red }"},
      {"__MSG_COLOUR____MSG_Colour__", "redred"},
      {"b: __MSG_missing__;", "b: ;"},
      {"__MSG_@@ui_locale__", ""},
      {"u: __MSG_@@extension_id__", "u: " + extension->id()},
      {"__MSG_colour", "__MSG_colour"},
      {"__MSG___ __MSG_a b__", "__MSG___ __MSG_a b__"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ReplaceMessages(c.text, messages), c.expected) << c.text;
  }
}

// The same pair inserted twice must be removed twice: after one Remove it is still contained,
// after the second it is gone, and a third returns false.
TEST(ProcessMapTest, CountsInsertions) {
  ProcessMap map;
  map.Insert("a", 1);
  map.Insert("a", 1);
  map.Insert("b", 2);
  EXPECT_TRUE(map.Remove("a", 1));
  EXPECT_TRUE(map.Contains("a", 1));
  EXPECT_FALSE(map.Contains("a", 2));
  EXPECT_TRUE(map.Remove("a", 1));
  EXPECT_FALSE(map.Remove("a", 1));
  // Asks about the process as a whole; its last extension has just been removed.
  EXPECT_FALSE(map.Contains(1));
  map.Insert("c", 2);
  // Process 2 now holds b and c, so removing everything from it reports 2 and leaves the map
  // empty.
  EXPECT_EQ(map.GetExtensionsInProcess(2).size(), 2u);
  EXPECT_EQ(map.RemoveAllFromProcess(2), 2);
  EXPECT_EQ(map.size(), 0u);
}

}  // namespace
}  // namespace extensions
