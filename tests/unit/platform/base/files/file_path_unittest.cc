/*
 * Pins the path operations that work on text: splitting, joining, extensions, parent checks and
 * conversions. None of the paths is created on disk, so every expectation follows from the
 * characters alone. Tables hold the edge cases, and SCOPED_TRACE names the row that failed.
 */
#include "platform/base/files/file_path.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace base {
namespace {

// Trailing and doubled separators do not count: "a//b//" splits into "a" and "b". A path with no
// directory part gives ".", and the root is both its own directory and its own base name.
TEST(FilePathTest, DirNameAndBaseName) {
  struct Case {
    const char* path;
    const char* dir_name;
    const char* base_name;
  } cases[] = {
      {"", ".", ""},           {"/", "/", "/"},      {"//", "/", "/"},
      {"a", ".", "a"},         {"a/", ".", "a"},     {"a/b", "a", "b"},
      {"a/b/", "a", "b"},      {"a//b//", "a", "b"}, {"/a", "/", "a"},
      {"/a/b/c", "/a/b", "c"}, {"./a", ".", "a"},    {"../a", "..", "a"},
      {".", ".", "."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    FilePath path(c.path);
    EXPECT_EQ(path.DirName().value(), c.dir_name);
    EXPECT_EQ(path.BaseName().value(), c.base_name);
  }
}

// Only the last dot of the last component starts an extension, so "a/b.tar.gz" has ".gz" and
// "a.dir/b" has none. A leading dot counts as well: "a/.bashrc" is all extension and shrinks to
// "a/". For "", "." and a final ".." there is nothing to replace, and ReplaceExtension() returns
// an empty path.
TEST(FilePathTest, Extensions) {
  struct Case {
    const char* path;
    const char* extension;
    const char* removed;
    const char* replaced_with_txt;
  } cases[] = {
      {"a/b.html", ".html", "a/b", "a/b.txt"},
      {"a/b.tar.gz", ".gz", "a/b.tar", "a/b.tar.txt"},
      {"a/b", "", "a/b", "a/b.txt"},
      {"a.dir/b", "", "a.dir/b", "a.dir/b.txt"},
      {"a/.bashrc", ".bashrc", "a/", "a/.txt"},
      {"a/b.", ".", "a/b", "a/b.txt"},
      {"a/..", "", "a/..", ""},
      {".", "", ".", ""},
      {"", "", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    FilePath path(c.path);
    EXPECT_EQ(path.Extension(), c.extension);
    EXPECT_EQ(path.RemoveExtension().value(), c.removed);
    EXPECT_EQ(path.ReplaceExtension("txt").value(), c.replaced_with_txt);
    EXPECT_EQ(path.ReplaceExtension(".txt").value(), c.replaced_with_txt);
  }
  EXPECT_EQ(FilePath("a/b.html").ReplaceExtension("").value(), "a/b");
  EXPECT_EQ(FilePath("a/b.tar").AddExtension("gz").value(), "a/b.tar.gz");
  // The comparison ignores case.
  EXPECT_TRUE(FilePath("a/B.HTML").MatchesExtension(".html"));
}

// Separators at the joint collapse into one, so "a//" and "/b" give "a/b". An empty or "." base
// disappears from the result.
TEST(FilePathTest, AppendUsesOneSeparator) {
  struct Case {
    const char* base;
    const char* component;
    const char* expected;
  } cases[] = {
      {"a", "b", "a/b"}, {"a/", "b", "a/b"},    {"a//", "/b", "a/b"},
      {"/", "b", "/b"},  {"", "b", "b"},        {".", "b", "b"},
      {"a", "", "a"},    {"a", "b/c", "a/b/c"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.base) + " + " + c.component);
    EXPECT_EQ(FilePath(c.base).Append(c.component).value(), c.expected);
    EXPECT_EQ(FilePath(c.base).Append(FilePath(c.component)).value(),
              c.expected);
  }
  EXPECT_EQ(FilePath("x").AppendASCII("y").value(), "x/y");
}

TEST(FilePathTest, ComponentsAndParents) {
  using Components = std::vector<std::string>;
  EXPECT_EQ(FilePath("/a/b/").GetComponents(), (Components{"/", "a", "b"}));
  // A "." is kept inside a path but dropped at its start.
  EXPECT_EQ(FilePath("a//./b").GetComponents(), (Components{"a", ".", "b"}));
  EXPECT_EQ(FilePath("./a").GetComponents(), (Components{"a"}));
  EXPECT_TRUE(FilePath("/").GetComponents() == Components{"/"});

  // Whole components are compared, not string prefixes: "/a" is no parent of "/ab". A path is not
  // its own parent, and absolute and relative paths never match.
  struct Case {
    const char* parent;
    const char* child;
    bool is_parent;
  } cases[] = {
      {"/a", "/a/b", true},  {"/a/", "/a/b/c", true}, {"/", "/a", true},
      {"a", "a/b", true},    {"/a", "/a", false},     {"/a", "/ab", false},
      {"/a/b", "/a", false}, {"a", "/a/b", false},    {"", "a", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.parent) + " / " + c.child);
    EXPECT_EQ(FilePath(c.parent).IsParent(FilePath(c.child)), c.is_parent);
  }
  FilePath relative("base");
  // What lies below the parent, "b/c", is appended to the value the output already holds.
  EXPECT_TRUE(FilePath("/a").AppendRelativePath(FilePath("/a/b/c"), &relative));
  EXPECT_EQ(relative.value(), "base/b/c");
}

TEST(FilePathTest, PathProperties) {
  EXPECT_TRUE(FilePath("/a").IsAbsolute());
  EXPECT_FALSE(FilePath("a/b").IsAbsolute());
  EXPECT_FALSE(FilePath().IsAbsolute());
  EXPECT_TRUE(FilePath("a/../b").ReferencesParent());
  EXPECT_TRUE(FilePath("..").ReferencesParent());
  // Only a component that is exactly ".." refers to the parent.
  EXPECT_FALSE(FilePath("a/..b/c..").ReferencesParent());
  EXPECT_EQ(FilePath("a/b//").StripTrailingSeparators().value(), "a/b");
  // One separator must survive here, or the root would turn into an empty path.
  EXPECT_EQ(FilePath("///").StripTrailingSeparators().value(), "/");
  // A backslash is an ordinary character in these paths.
  EXPECT_EQ(FilePath("a\\b").NormalizePathSeparators().value(), "a\\b");
  EXPECT_EQ(FilePath("a").AsEndingWithSeparator().value(), "a/");
  EXPECT_LT(FilePath("a"), FilePath("b"));
  // Equality compares the text as stored, without normalising it first.
  EXPECT_NE(FilePath("a"), FilePath("a/"));
}

TEST(FilePathTest, UnicodeConversions) {
  FilePath path = FilePath::FromUTF16Unsafe(u"dir/caf\u00E9");
  EXPECT_EQ(path.value(), "dir/caf\xC3\xA9");
  EXPECT_EQ(path.AsUTF8Unsafe(), "dir/caf\xC3\xA9");
  EXPECT_EQ(path.AsUTF16Unsafe(), u"dir/caf\u00E9");
  // An empty result signals that the path is not pure ASCII.
  EXPECT_EQ(path.MaybeAsASCII(), "");
  EXPECT_EQ(FilePath::FromUTF8Unsafe("plain").MaybeAsASCII(), "plain");
  // An invalid byte turns into U+FFFD, so this conversion cannot be reversed.
  EXPECT_EQ(FilePath("bad\xFF").AsUTF16Unsafe(), u"bad\uFFFD");
}

}  // namespace
}  // namespace base
