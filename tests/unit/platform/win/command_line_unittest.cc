/*
 * Checks that a command line is split, quoted, joined and built from a process's argument bytes by
 * the Windows rules. Most tests go through one helper that splits a text and frees the result,
 * then compare bracketed printouts of the arguments. Joining and splitting are tested against each
 * other, and the process's own command line is tested against what the kernel reports.
 */
#include "platform/win/command_line.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/base/strings/utf_string_conversions.h"
#include "platform/win/command_line_internal.h"

namespace win {
namespace {

// Splits through the Windows API calls as the runtime's entry makes them.
std::vector<std::u16string> Split(const std::u16string& text) {
  int count = -1;
  LPWSTR* argv = CommandLineToArgvW(text.c_str(), &count);
  EXPECT_NE(argv, nullptr);
  if (!argv) {
    return {};
  }
  // The strings are copied out first, because the one LocalFree below releases the pointer array
  // together with the strings it points to.
  std::vector<std::u16string> arguments(argv, argv + count);
  EXPECT_EQ(argv[count], nullptr);
  EXPECT_EQ(LocalFree(argv), nullptr);
  return arguments;
}

// The brackets make empty arguments and outer blanks visible: a and an empty argument print as
// [a][].
std::string Printable(const std::vector<std::u16string>& arguments) {
  std::string text;
  for (const std::u16string& argument : arguments) {
    text += "[" + base::UTF16ToUTF8(argument) + "]";
  }
  return text;
}

// The first argument follows rules of its own. If it opens with a quote, the next quote ends it
// even with no blank after it, so "a b"c d gives three arguments. A leading blank means an empty
// program name.
TEST(CommandLineToArgvWTest, SplitsByWindowsRules) {
  struct Case {
    const char16_t* text;
    std::vector<std::u16string> expected;
  };
  // In later arguments, backslashes count as escapes only in front of a quote. Three and a quote
  // give one backslash and a literal quote; two and a quote give one backslash and open or close a
  // quoted part; a\\b keeps both. A doubled quote inside a quoted part gives one literal quote.
  const Case kCases[] = {
      {u"prog", {u"prog"}},
      {u"prog a\tb  c ", {u"prog", u"a", u"b", u"c"}},
      {u"\"C:\\Program Files\\a.exe\" x", {u"C:\\Program Files\\a.exe", u"x"}},
      // The program name takes no escapes, and a quote inside it is literal.
      {u"C:\\dir\\\"a b", {u"C:\\dir\\\"a", u"b"}},
      {u"\"C:\\dir\\\" x", {u"C:\\dir\\", u"x"}},
      {u"\"unterminated program", {u"unterminated program"}},
      {u"\"a b\"c d", {u"a b", u"c", u"d"}},
      {u" leading", {u"", u"leading"}},
      {u"p \"a b\" c", {u"p", u"a b", u"c"}},
      {u"p a\"b c\"d", {u"p", u"ab cd"}},
      {u"p \"\"", {u"p", u""}},
      {u"p \"\" \"\"", {u"p", u"", u""}},
      {u"p \\\"a", {u"p", u"\"a"}},
      {u"p a\\\\\\\"b", {u"p", u"a\\\"b"}},
      {u"p a\\\\\"b c\"", {u"p", u"a\\b c"}},
      {u"p a\\\\b", {u"p", u"a\\\\b"}},
      {u"p a\\", {u"p", u"a\\"}},
      {u"p \"a\\\\\"", {u"p", u"a\\"}},
      {u"p \"a \"\"b\"\" c\"", {u"p", u"a \"b\" c"}},
      {u"p \"open to end", {u"p", u"open to end"}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(base::UTF16ToUTF8(c.text));
    EXPECT_EQ(Printable(Split(c.text)), Printable(c.expected));
  }
}

TEST(CommandLineToArgvWTest, EmptyTextGivesExecutablePath) {
  char path[PATH_MAX];
  // The link's text comes without an ending NUL, so the string below is built from the returned
  // length.
  ssize_t length = readlink("/proc/self/exe", path, sizeof(path));
  ASSERT_GT(length, 0);
  EXPECT_EQ(Split(u""), std::vector<std::u16string>{base::UTF8ToUTF16(
                            std::string(path, static_cast<size_t>(length)))});
}

TEST(CommandLineToArgvWTest, FailureLeavesCountUntouched) {
  // A marker value: a failing call must leave it as it is, so callers cannot take the count as a
  // sign of success.
  int count = 42;
  EXPECT_EQ(CommandLineToArgvW(nullptr, &count), nullptr);
  EXPECT_EQ(count, 42);

  FailNextCommandLineSplitForTesting();
  EXPECT_EQ(CommandLineToArgvW(u"prog a", &count), nullptr);
  EXPECT_EQ(count, 42);
  // The control fails one call only.
  LPWSTR* argv = CommandLineToArgvW(u"prog a", &count);
  ASSERT_NE(argv, nullptr);
  EXPECT_EQ(count, 2);
  LocalFree(argv);
}

// The sets mix blanks, quotes, empty arguments and runs of backslashes, inside an argument and at
// its end, where quoting goes wrong most easily. The emoji takes two UTF-16 units and must come
// through whole.
TEST(CommandLineQuotingTest, JoinThenSplitGivesArgumentsBack) {
  const std::vector<std::u16string> kArgumentSets[] = {
      {u"C:\\Program Files\\app.exe", u"plain", u"two words", u"tab\there", u"",
       u"\"", u"\"\"", u"a\"b", u"\\", u"\\\\", u"a\\", u"a\\\\", u"\\\"",
       u"a\\\\\"b", u"end with space ", u"  ", u"\\\\server\\share",
       u"--switch=\"quoted value\"\\", u"\U0001F600 \u00e9\u4e2d"},
      {u"prog with space"},
      {u"", u""},
      {u"prog", u"", u"\t"},
  };
  for (const std::vector<std::u16string>& arguments : kArgumentSets) {
    std::u16string text = JoinArgumentsForCommandLine(arguments);
    SCOPED_TRACE(base::UTF16ToUTF8(text));
    EXPECT_EQ(Printable(Split(text)), Printable(arguments));
  }
}

TEST(CommandLineQuotingTest, QuotesOnlyWhatNeedsIt) {
  // Without a blank there are no quotes, and the last backslash stays single.
  EXPECT_EQ(QuoteArgumentForCommandLine(u"C:\\a\\b\\"), u"C:\\a\\b\\");
  // Here quotes are added, so the last backslash is doubled; a single one would escape the closing
  // quote.
  EXPECT_EQ(QuoteArgumentForCommandLine(u"a b\\"), u"\"a b\\\\\"");
  // Unquoted, an empty argument would vanish from the line.
  EXPECT_EQ(QuoteArgumentForCommandLine(u""), u"\"\"");
  // A program cannot hold a quote; the name keeps the rest.
  EXPECT_EQ(JoinArgumentsForCommandLine({u"a\"b", u"x"}), u"ab x");
}

TEST(GetCommandLineWTest, BuildsTextFromProcessArgumentBytes) {
  using internal::CommandLineFromArgumentBytes;
  using namespace std::string_literals;
  // The s suffix keeps the bytes after the first NUL, where a plain C string would end. Two NULs
  // in a row stand for an empty argument.
  const std::string kBytes = "/opt/my app/vireo\0--flag=a b\0\0tail\\\0"s;
  EXPECT_EQ(Printable(Split(CommandLineFromArgumentBytes(kBytes))),
            Printable({u"/opt/my app/vireo", u"--flag=a b", u"", u"tail\\"}));
  // A rewritten argument list may lack its last NUL.
  EXPECT_EQ(Printable(Split(
                CommandLineFromArgumentBytes("prog\0\xc3\xa9t\xc3\xa9"s))),
            Printable({u"prog", u"\u00e9t\u00e9"}));
  // No bytes means no arguments at all, not one empty argument.
  EXPECT_EQ(CommandLineFromArgumentBytes(""), u"");
}

TEST(GetCommandLineWTest, SplitsIntoThisProcessArguments) {
  std::string bytes;
  FILE* file = fopen("/proc/self/cmdline", "rb");
  ASSERT_NE(file, nullptr);
  // Read to the end byte by byte, since files under /proc do not report their length beforehand.
  for (int c = fgetc(file); c != EOF; c = fgetc(file)) {
    bytes += static_cast<char>(c);
  }
  fclose(file);
  std::vector<std::u16string> expected;
  for (size_t start = 0; start < bytes.size();) {
    size_t end = bytes.find('\0', start);
    expected.push_back(base::UTF8ToUTF16(bytes.substr(start, end - start)));
    start = end + 1;
  }
  ASSERT_FALSE(expected.empty());
  LPWSTR text = GetCommandLineW();
  // Repeated calls give the same pointer, so the text is shared and the test does not free it.
  EXPECT_EQ(GetCommandLineW(), text);
  EXPECT_EQ(Printable(Split(text)), Printable(expected));
}

}  // namespace
}  // namespace win
