/*
 * Pins how a command line is split into switches and plain arguments and kept as one normalised
 * argv: the program, the switches, an optional "--", then the arguments. Edits are checked against
 * that argv and against the lookups, because the two views must stay in step. The process-wide
 * instance is shared state, so the tests that use it reset it first.
 */
#include "platform/base/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/base/files/file_path.h"

namespace base {
namespace {

using Strings = std::vector<std::string>;

// A single dash becomes a double one, and a switch splits at its first equals sign: "-d=x=y" is
// switch d with the value "x=y". Only the first "--" is a terminator; a later one is a plain
// argument.
TEST(CommandLineTest, ParsesSwitchesAndNormalisesArgv) {
  struct Case {
    const char* name;
    Strings input;
    Strings argv;
    Strings args;
  } cases[] = {
      {"bare and valued switches",
       {"prog", "--a", "--b=1", "-c", "-d=x=y"},
       {"prog", "--a", "--b=1", "--c", "--d=x=y"},
       {}},
      {"plain arguments keep their order behind the switches",
       {"prog", "one", "--s", "two", "-t=2", "three"},
       {"prog", "--s", "--t=2", "one", "two", "three"},
       {"one", "two", "three"}},
      {"terminator ends switches and sits before the plain arguments",
       {"prog", "first", "--s", "--", "--not-a-switch", "-x", "--"},
       {"prog", "--s", "--", "first", "--not-a-switch", "-x", "--"},
       {"first", "--not-a-switch", "-x", "--"}},
      {"lone dash and empty names are plain",
       {"prog", "-", "--=v", "-=v"},
       {"prog", "-", "--=v", "-=v"},
       {"-", "--=v", "-=v"}},
      {"empty value is kept bare",
       {"prog", "--empty="},
       {"prog", "--empty"},
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CommandLine command_line(c.input);
    EXPECT_EQ(command_line.argv(), c.argv);
    EXPECT_EQ(command_line.GetArgs(), c.args);
    EXPECT_EQ(command_line.GetProgram(), FilePath("prog"));
    // The normalised form parses back to itself.
    EXPECT_EQ(CommandLine(command_line.argv()).argv(), c.argv);
  }
}

TEST(CommandLineTest, SwitchValues) {
  CommandLine command_line(Strings{"prog", "--Mixed=1", "--dup=first",
                                   "--dup=second", "--flag", "--path=/a b/c",
                                   "--utf=caf\xC3\xA9"});
  EXPECT_TRUE(command_line.HasSwitch("Mixed"));
  // Switch names are case-sensitive.
  EXPECT_FALSE(command_line.HasSwitch("mixed"));
  // The last of several duplicates wins.
  EXPECT_EQ(command_line.GetSwitchValueASCII("dup"), "second");
  EXPECT_TRUE(command_line.HasSwitch("flag"));
  EXPECT_EQ(command_line.GetSwitchValueASCII("flag"), "");
  EXPECT_EQ(command_line.GetSwitchValuePath("path"), FilePath("/a b/c"));
  // The ASCII getter gives an empty string for a value that is not ASCII, just as for a bare or
  // absent switch. HasSwitch() or the native getter tells these apart.
  EXPECT_EQ(command_line.GetSwitchValueASCII("utf"), "");
  EXPECT_EQ(command_line.GetSwitchValueNative("utf"), "caf\xC3\xA9");
  EXPECT_EQ(command_line.GetSwitchValueASCII("absent"), "");
  // Both "dup" entries count once, leaving Mixed, dup, flag, path and utf.
  EXPECT_EQ(command_line.GetSwitches().size(), 5u);
}

TEST(CommandLineTest, AppendedSwitchesGoBeforeArguments) {
  CommandLine command_line(Strings{"prog", "--a", "--", "arg"});
  command_line.AppendSwitch("b");
  // Dashes given with the name are stripped, so the switch is found as "c" below.
  command_line.AppendSwitchASCII("--c", "3");
  command_line.AppendSwitchPath("d", FilePath("/tmp/x"));
  command_line.AppendArg("tail");
  // A leading dash does not make this a switch, because it lands behind the "--" that the input
  // already had.
  command_line.AppendArgPath(FilePath("-dash"));
  EXPECT_EQ(command_line.argv(),
            (Strings{"prog", "--a", "--b", "--c=3", "--d=/tmp/x", "--", "arg",
                     "tail", "-dash"}));
  EXPECT_EQ(command_line.GetSwitchValueASCII("c"), "3");
  EXPECT_EQ(command_line.GetArgs(), (Strings{"arg", "tail", "-dash"}));
}

TEST(CommandLineTest, AppendingASwitchAgainReplacesItsEntry) {
  CommandLine command_line(
      Strings{"prog", "--x=1", "--keep", "--x=2", "--", "arg"});
  // The new value takes the place of the first "--x" and the second one goes away, so argv never
  // holds a stale duplicate.
  command_line.AppendSwitchASCII("x", "3");
  command_line.AppendSwitchASCII("y", "a");
  command_line.AppendSwitchASCII("y", "a,b");
  // Appending without a value also drops the earlier value, leaving a bare "--y".
  command_line.AppendSwitch("y");
  EXPECT_EQ(command_line.argv(),
            (Strings{"prog", "--x=3", "--keep", "--y", "--", "arg"}));
  EXPECT_EQ(command_line.GetSwitchValueASCII("x"), "3");
  EXPECT_EQ(command_line.GetArgs(), (Strings{"arg"}));
}

TEST(CommandLineTest, RemoveSwitchDropsEveryOccurrence) {
  CommandLine command_line(
      Strings{"prog", "--x=1", "--keep", "--x=2", "--xy", "arg"});
  // Names match as a whole, so "--xy" stays.
  command_line.RemoveSwitch("x");
  EXPECT_FALSE(command_line.HasSwitch("x"));
  EXPECT_EQ(command_line.argv(), (Strings{"prog", "--keep", "--xy", "arg"}));
  command_line.RemoveSwitch("absent");
  EXPECT_EQ(command_line.argv().size(), 4u);
}

TEST(CommandLineTest, AppendArgumentsAndCopySwitches) {
  CommandLine source(Strings{"other", "--s=1", "--t", "--", "-plain"});
  CommandLine target(Strings{"prog", "--own", "mine"});
  // The "--" comes along with "-plain", which would otherwise parse as a switch. It goes in front
  // of "mine" too, as all plain arguments follow it.
  target.AppendArguments(source, /*include_program=*/false);
  EXPECT_EQ(target.argv(),
            (Strings{"prog", "--own", "--s=1", "--t", "--", "mine", "-plain"}));
  // Including the program copies it even when it is empty, which wipes out "prog".
  target.AppendArguments(CommandLine(CommandLine::NO_PROGRAM),
                         /*include_program=*/true);
  EXPECT_EQ(target.GetProgram(), FilePath());

  CommandLine copy(FilePath("child"));
  // Switches are copied in the order of this list, not that of the source, and names the source
  // lacks are skipped.
  copy.CopySwitchesFrom(source, {"t", "absent", "s"});
  EXPECT_EQ(copy.argv(), (Strings{"child", "--t", "--s=1"}));
}

TEST(CommandLineTest, StringFormsQuoteForTheShell) {
  CommandLine command_line(
      Strings{"/bin/my prog", "--name=a b", "--plain=1", "it's", "", "x"});
  // An embedded single quote closes the quoting, is escaped, and opens it again; an empty argument
  // needs '' or the shell would drop it.
  EXPECT_EQ(command_line.GetCommandLineString(),
            "'/bin/my prog' '--name=a b' --plain=1 'it'\\''s' '' x");
  EXPECT_EQ(command_line.GetArgumentsString(),
            "'--name=a b' --plain=1 'it'\\''s' '' x");
  CommandLine terminated(Strings{"prog", "--", "a"});
  EXPECT_EQ(terminated.GetCommandLineString(), "prog -- a");
}

TEST(CommandLineTest, ProcessWideInstance) {
  CommandLine::Reset();
  EXPECT_FALSE(CommandLine::InitializedForCurrentProcess());
  const char* argv[] = {"prog", "--switch=v", "arg"};
  EXPECT_TRUE(CommandLine::Init(3, argv));
  // A second Init() leaves the existing instance in place and reports false.
  EXPECT_FALSE(CommandLine::Init(3, argv));
  EXPECT_TRUE(CommandLine::InitializedForCurrentProcess());
  EXPECT_EQ(CommandLine::ForCurrentProcess()->GetSwitchValueASCII("switch"),
            "v");
  CommandLine::Reset();

  // Without arguments it reads this process's own, the test binary's.
  EXPECT_TRUE(CommandLine::Init(0, nullptr));
  EXPECT_FALSE(CommandLine::ForCurrentProcess()->GetProgram().empty());
  // This holds only while the test binary's path contains "unittests".
  EXPECT_NE(
      CommandLine::ForCurrentProcess()->GetProgram().value().find("unittests"),
      std::string::npos);
  CommandLine::Reset();
}

TEST(CommandLineDeathTest, ForCurrentProcessNeedsInit) {
  CommandLine::Reset();
  EXPECT_DEATH(CommandLine::ForCurrentProcess(), "Init");
}

}  // namespace
}  // namespace base
