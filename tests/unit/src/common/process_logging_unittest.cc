/*
 * Checks how InitProcessLogging turns command-line switches and environment variables into logging
 * settings, and how the log file path is resolved. Some tests read back the settings through
 * GetInitLoggingRecordForTesting, while others catch messages in a log sink or read the files that
 * were written. Logging settings, environment variables and the path registry belong to the whole
 * process, so the fixture sets them up before a test and resets them after it. InitProcessLogging
 * can run twice in the browser, first with kDeferred and then with kAllowed, and several
 * expectations depend on which of the two runs is meant.
 */
#include "src/common/process_logging.h"

#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/command_line.h"
#include "platform/base/environment.h"
#include "platform/base/files/file_util.h"
#include "platform/base/logging.h"
#include "platform/base/path_service.h"
#include "platform/base/strings/string_split.h"
#include "platform/base/strings/string_util.h"
#include "platform/content/public/common/content_paths.h"
#include "src/common/app_path_provider.h"
#include "src/common/env_vars.h"
#include "tests/support/child_process.h"

namespace vireo {
namespace {

using logging::InitLoggingRecord;
using logging::LoggingSettings;

constexpr uint32_t kFile = logging::LOG_TO_FILE;
constexpr auto kLock = logging::LOCK_LOG_FILE;
constexpr auto kAppend = logging::APPEND_TO_OLD_LOG_FILE;

// Whether `text` has the shape of `shape`, in which each '#' stands for one
// decimal digit.
bool MatchesShape(const std::string& text, const std::string& shape) {
  // With equal sizes, one index is valid in both strings below, and text left over at the end
  // cannot pass as a match.
  if (text.size() != shape.size()) {
    return false;
  }
  for (size_t i = 0; i < text.size(); ++i) {
    // A '#' in the shape takes a digit and nothing else, so "##:x" matches "07:x" but neither
    // "7:x" nor " 7:x".
    bool matches = shape[i] == '#' ? (text[i] >= '0' && text[i] <= '9')
                                   : text[i] == shape[i];
    if (!matches) {
      return false;
    }
  }
  return true;
}

// Gives each test a temporary directory of its own, with the default log file inside it, and a
// logging state that does not depend on the tests run before.
class ProcessLoggingTest : public testing::Test {
 protected:
  void SetUp() override {
    root_ = test::MakeTempDir();
    ASSERT_FALSE(root_.empty());
    env_ = base::Environment::Create();
    // Moves the configuration directory under root_, which is what makes DefaultLogPath() the
    // expected default. Without it the tests would look for the log in the wrong place.
    env_->SetVar("XDG_CONFIG_HOME", root_ + "/config");
    // Values inherited from the shell that runs the tests would otherwise act as a log target or a
    // log file in cases that expect none.
    env_->UnSetVar(kEnableLoggingVariable);
    env_->UnSetVar(kLogFileVariable);
    // The reset comes before the two registrations because it drops registered providers; the path
    // test at the end depends on that effect.
    base::PathService::ResetForTesting();
    content::RegisterEnginePathProvider();
    base::PathService::RegisterProvider(AppPathProvider, kAppPathStart,
                                        kAppPathEnd);
    logging::SetMinLogLevel(logging::LOGGING_INFO);
  }

  void TearDown() override {
    // Replaces the settings that the test installed, so that later messages no longer go to a file
    // in its temporary directory.
    logging::InitLogging(LoggingSettings());
    // Set-up makes log lines carry a process id and a time stamp; all four prefix items are
    // switched off here so that the choice does not reach the next test.
    logging::SetLogItems(false, false, false, false);
    logging::SetMinLogLevel(logging::LOGGING_INFO);
    env_->UnSetVar(kEnableLoggingVariable);
    env_->UnSetVar(kLogFileVariable);
    base::PathService::ResetForTesting();
  }

  // Puts a program name in front, since the first element of an argument vector is the program and
  // not a switch. {"--type=renderer"} becomes "vireo --type=renderer".
  static base::CommandLine MakeCommandLine(std::vector<std::string> args) {
    args.insert(args.begin(), "vireo");
    return base::CommandLine(args);
  }

  // Keeps an unset variable apart from an empty one. The difference matters: an empty
  // kEnableLoggingVariable still asks for logging, an unset one does not.
  void SetVar(const char* name, const std::optional<std::string>& value) {
    if (value) {
      env_->SetVar(name, *value);
    } else {
      env_->UnSetVar(name);
    }
  }

  std::string DefaultLogPath() const {
    return root_ + "/config/Vireo/" + kDefaultLogFileName;
  }

  std::string root_;
  std::unique_ptr<base::Environment> env_;
};

// Runs InitProcessLogging once for each row and compares the recorded settings with the row. All
// rows share one process, so each sets or unsets both variables itself and leaves nothing of the
// row before.
TEST_F(ProcessLoggingTest, SettingsFollowSwitchesAndVariables) {
  constexpr DefaultLogFile kDefer = DefaultLogFile::kDeferred;
  constexpr DefaultLogFile kAllow = DefaultLogFile::kAllowed;
  // In `args` and `path`, {N} is a named file and {V} the variable's file;
  // a `path` of {D} is the default file. A null variable is unset.
  struct Case {
    const char* args;
    const char* target_var;
    const char* file_var;
    DefaultLogFile default_log_file;
    uint32_t destination;  // 1 file, 6 debug log and standard error.
    const char* path;
    int lock;      // 0 locks the file.
    int old_file;  // 1 adds to an existing file.
  } cases[] = {
      // No target: nothing, whatever the log file says.
      {"--log-file={N}", nullptr, nullptr, kAllow, 0, "", 1, 1},
      {"", nullptr, "{V}", kDefer, 0, "", 1, 0},
      // A target without a file: the debug log and standard error.
      {"--enable-logging", nullptr, nullptr, kDefer, 6, "", 1, 0},
      {"--enable-logging=stderr", nullptr, nullptr, kAllow, 6, "", 1, 0},
      // The file target waits for the browser's second set-up.
      {"--enable-logging=file", nullptr, nullptr, kDefer, 6, "", 1, 0},
      {"--enable-logging=file", nullptr, nullptr, kAllow, 1, "{D}", 0, 0},
      {"", "file", nullptr, kAllow, 1, "{D}", 0, 0},
      // A named file is used at once; the second set-up adds to it.
      {"--enable-logging --log-file={N}", nullptr, nullptr, kDefer, 1, "{N}", 0,
       0},
      {"--enable-logging --log-file={N}", nullptr, nullptr, kAllow, 1, "{N}", 0,
       1},
      {"", "", "{V}", kAllow, 1, "{V}", 0, 1},
      // The switch wins over the variables; an empty one names no file.
      {"--enable-logging --log-file={N}", "", "{V}", kAllow, 1, "{N}", 0, 1},
      {"--enable-logging --log-file=", nullptr, "{V}", kAllow, 1, "{V}", 0, 1},
      {"--enable-logging --log-file=", nullptr, "", kAllow, 6, "", 1, 0},
      // "handle" in the browser is a target like any other.
      {"--enable-logging=handle --log-file={N}", nullptr, nullptr, kDefer, 1,
       "{N}", 0, 0},
      {"--enable-logging=handle", nullptr, nullptr, kAllow, 6, "", 1, 0},
      // A child always adds to its file.
      {"--type=renderer --enable-logging=file", nullptr, nullptr, kAllow, 1,
       "{D}", 0, 1},
      {"--type=utility --enable-logging --log-file={N}", nullptr, nullptr,
       kAllow, 1, "{N}", 0, 1},
      {"--type=renderer --enable-logging", nullptr, nullptr, kAllow, 6, "", 1,
       1},
  };
  // Replaces each placeholder by its path, so "--log-file={N}" becomes "--log-file=" followed by
  // root_ and "/named.log". The search starts again from the front after a replacement, so it ends
  // only as long as no path contains a placeholder.
  auto expand = [this](std::string text) {
    const std::pair<std::string, std::string> names[] = {
        {"{N}", root_ + "/named.log"},
        {"{V}", root_ + "/from-var.log"},
        {"{D}", DefaultLogPath()}};
    for (const auto& [name, value] : names) {
      for (size_t at = text.find(name); at != std::string::npos;
           at = text.find(name)) {
        text.replace(at, name.size(), value);
      }
    }
    return text;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.args
                 << " target_var=" << (c.target_var ? c.target_var : "<unset>")
                 << " file_var=" << (c.file_var ? c.file_var : "<unset>")
                 << " allowed=" << (c.default_log_file == kAllow));
    // A null pointer must become nullopt before a string is built from it, as constructing
    // std::string from null is undefined.
    SetVar(
        kEnableLoggingVariable,
        c.target_var ? std::optional<std::string>(c.target_var) : std::nullopt);
    SetVar(kLogFileVariable,
           c.file_var ? std::optional<std::string>(expand(c.file_var))
                      : std::nullopt);
    // The count runs on across rows and tests, so only its growth by one says that this row
    // initialized logging exactly once.
    int calls = logging::GetInitLoggingRecordForTesting().calls;

    // Dropping empty pieces makes an empty `args` give no arguments rather than one empty
    // argument. The split is on spaces, so the expanded paths must not contain any.
    InitProcessLogging(MakeCommandLine(base::SplitString(
                           expand(c.args), " ", base::KEEP_WHITESPACE,
                           base::SPLIT_WANT_NONEMPTY)),
                       c.default_log_file);

    InitLoggingRecord record = logging::GetInitLoggingRecordForTesting();
    EXPECT_EQ(record.calls, calls + 1);
    EXPECT_EQ(record.settings.logging_dest, c.destination);
    EXPECT_EQ(record.settings.log_file_path, expand(c.path));
    EXPECT_EQ(static_cast<int>(record.settings.lock_log), c.lock);
    EXPECT_EQ(static_cast<int>(record.settings.delete_old), c.old_file);
    // No row passes on an open descriptor. Even the "handle" rows have no --type switch, so their
    // --log-file is taken as a path.
    EXPECT_EQ(record.settings.log_file, -1);
  }
}

// In a child process, "handle" changes the meaning of --log-file: its value is the decimal number
// of an open descriptor. Logging must work on a duplicate of it, with no path set.
TEST_F(ProcessLoggingTest, ChildLogsIntoADuplicateOfTheInheritedHandle) {
  const std::string path = root_ + "/inherited.log";
  int inherited = open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  ASSERT_GE(inherited, 0);

  InitProcessLogging(
      MakeCommandLine({"--type=renderer", "--enable-logging=handle",
                       "--log-file=" + std::to_string(inherited)}),
      DefaultLogFile::kAllowed);
  InitLoggingRecord record = logging::GetInitLoggingRecordForTesting();
  EXPECT_EQ(record.settings.logging_dest, kFile);
  EXPECT_EQ(record.settings.log_file_path, "");
  EXPECT_EQ(record.settings.lock_log, kLock);
  EXPECT_EQ(record.settings.delete_old, kAppend);
  EXPECT_GE(record.settings.log_file, 0);
  // A different number shows that the descriptor was duplicated and not taken over, which is what
  // lets the caller close its own below.
  EXPECT_NE(record.settings.log_file, inherited);
  // The duplicate is not handed on to this process's own children.
  EXPECT_TRUE(fcntl(record.settings.log_file, F_GETFD) & FD_CLOEXEC);

  // The parent's descriptor may close; logging keeps its own.
  close(inherited);
  // Written after the close, so the text reaches the file only if logging holds a descriptor of
  // its own.
  LOG(ERROR) << "through the inherited handle";
  logging::InitLogging(LoggingSettings());
  EXPECT_NE(test::ReadFileOrEmpty(path).find("through the inherited handle"),
            std::string::npos);
}

// Each value fails for its own reason: no digits, nothing at all, a negative number, trailing
// text, a number above the int maximum of 2147483647, and a number that parses but is not expected
// to be an open descriptor.
TEST_F(ProcessLoggingTest, UnusableInheritedHandleLogsOneErrorAndKeepsLogging) {
  std::vector<std::string> errors;
  // The sink refers to the local `errors`, so the previous sink has to be put back before the test
  // returns. The checks in between are EXPECTs, which do not leave the function on failure.
  logging::LogSink previous = logging::SetLogSink(
      [&errors](logging::LogSeverity severity, const std::string& message) {
        if (severity == logging::LOGGING_ERROR) {
          errors.push_back(message);
        }
      });
  for (const char* value : {"x", "", "-1", "12x", "4294967295", "999999"}) {
    SCOPED_TRACE(value);
    errors.clear();
    // Set again for each value because the call below raises the level to 2. Otherwise the level
    // check would pass from the second value on even if the switch were ignored.
    logging::SetMinLogLevel(logging::LOGGING_WARNING);
    int calls = logging::GetInitLoggingRecordForTesting().calls;
    InitProcessLogging(
        MakeCommandLine({"--type=utility", "--enable-logging=handle",
                         "--log-file=" + std::string(value), "--log-level=2"}),
        DefaultLogFile::kAllowed);
    // An unchanged count means that logging was not initialized again, so the settings from before
    // remain in force.
    EXPECT_EQ(logging::GetInitLoggingRecordForTesting().calls, calls);
    EXPECT_EQ(errors, std::vector<std::string>{kUnusableLogHandleError});
    // The level is taken before the handle is looked at.
    EXPECT_EQ(logging::GetMinLogLevel(), logging::LOGGING_ERROR);
  }
  // Not even that error once error messages are off.
  errors.clear();
  // Level 3 lies above LOGGING_ERROR, which is 2, and it is applied before the handle is parsed,
  // so the message is dropped before it reaches the sink.
  InitProcessLogging(
      MakeCommandLine({"--type=utility", "--enable-logging=handle",
                       "--log-file=x", "--log-level=3"}),
      DefaultLogFile::kAllowed);
  EXPECT_TRUE(errors.empty());
  logging::SetLogSink(previous);
}

TEST_F(ProcessLoggingTest, LogLevelSwitchTakesOnlyLevelsZeroToThree) {
  // Rows with equal `before` and `after` are those where the switch must be ignored: "4" and "-1"
  // are out of range, " 2" has a leading space, and a valid "2" does not replace a level that is
  // already negative. "0" after 1 shows that the switch can lower the level as well as raise it.
  struct Case {
    const char* value;
    logging::LogSeverity before;
    logging::LogSeverity after;
  } cases[] = {
      {"0", 1, 0}, {"3", 1, 3}, {"2", 0, 2},  {"4", 1, 1},   {"-1", 1, 1},
      {"x", 1, 1}, {"", 2, 2},  {" 2", 1, 1}, {"2", -1, -1},  // Verbose logging
                                                              // is already on.
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << '"' << c.value << "\" " << c.before);
    logging::SetMinLogLevel(c.before);
    InitProcessLogging(MakeCommandLine({"--log-level=" + std::string(c.value)}),
                       DefaultLogFile::kAllowed);
    EXPECT_EQ(logging::GetMinLogLevel(), c.after);
  }
  // With no switch at all the level must stay as it was, and not fall back to a default.
  logging::SetMinLogLevel(1);
  InitProcessLogging(MakeCommandLine({}), DefaultLogFile::kAllowed);
  EXPECT_EQ(logging::GetMinLogLevel(), 1);
}

TEST_F(ProcessLoggingTest, BrowserStartsTheDefaultFileAndAddsToANamedOne) {
  const std::string named = root_ + "/named.log";
  // Both files start with old text, so its absence at the end proves that a file was started anew
  // and its presence that it was added to.
  ASSERT_TRUE(base::WriteFile(base::FilePath(named), "earlier run\n"));
  ASSERT_TRUE(
      base::CreateDirectory(base::FilePath(DefaultLogPath()).DirName()));
  ASSERT_TRUE(
      base::WriteFile(base::FilePath(DefaultLogPath()), "earlier run\n"));

  // The named file starts anew at the first set-up and is added to at the
  // second.
  base::CommandLine named_line =
      MakeCommandLine({"--enable-logging", "--log-file=" + named});
  InitProcessLogging(named_line, DefaultLogFile::kDeferred);
  LOG(ERROR) << "first";
  InitProcessLogging(named_line, DefaultLogFile::kAllowed);
  LOG(ERROR) << "second";

  // The default file starts anew at the second set-up.
  base::CommandLine file_line = MakeCommandLine({"--enable-logging=file"});
  // The default file may not be used yet at this point, so this message goes elsewhere and must be
  // missing from the file read below.
  InitProcessLogging(file_line, DefaultLogFile::kDeferred);
  LOG(ERROR) << "not in a file";
  InitProcessLogging(file_line, DefaultLogFile::kAllowed);
  // Holds the number of the line that logs "third", so the two statements must stay next to each
  // other.
  const int third_line = __LINE__ + 1;
  LOG(ERROR) << "third";
  logging::InitLogging(LoggingSettings());

  std::string named_text = test::ReadFileOrEmpty(named);
  EXPECT_EQ(named_text.find("earlier run"), std::string::npos);
  size_t first = named_text.find("first\n");
  size_t second = named_text.find("second\n");
  // Both positions must be real before they are compared, because npos is the largest size_t and a
  // missing "second" would pass as coming later.
  ASSERT_NE(first, std::string::npos);
  ASSERT_NE(second, std::string::npos);
  EXPECT_LT(first, second);

  std::string default_text = test::ReadFileOrEmpty(DefaultLogPath());
  EXPECT_EQ(default_text.find("earlier run"), std::string::npos);
  EXPECT_EQ(default_text.find("not in a file"), std::string::npos);
  // Each line carries the process id and a time stamp, no thread id and no
  // tick count.
  EXPECT_TRUE(MatchesShape(
      default_text, "[" + std::to_string(getpid()) +
                        ":####/######.######:ERROR:process_logging_unittest."
                        "cc(" +
                        std::to_string(third_line) + ")] third\n"))
      << default_text;
}

// The directory in the path does not exist, so the file cannot be created and the system error is
// ENOENT. Its number is appended to the message: where ENOENT is 2, the text ends in ": 2".
TEST_F(ProcessLoggingTest, RefusedSettingsLogTheSystemError) {
  std::vector<std::string> errors;
  logging::LogSink previous = logging::SetLogSink(
      [&errors](logging::LogSeverity severity, const std::string& message) {
        if (severity == logging::LOGGING_ERROR) {
          errors.push_back(message);
        }
      });
  InitProcessLogging(MakeCommandLine({"--enable-logging",
                                      "--log-file=" + root_ + "/no/dir/x.log"}),
                     DefaultLogFile::kAllowed);
  logging::SetLogSink(previous);
  EXPECT_EQ(errors,
            std::vector<std::string>{std::string(kLoggingInitFailedError) +
                                     ": " + std::to_string(ENOENT)});
}

TEST_F(ProcessLoggingTest, LogFilePathFallsBackToTheDefaultName) {
  const std::string named = root_ + "/named.log";
  // The switch comes before the variable and the variable before the default, with an empty value
  // counting as none. `requested` is true exactly where one of the first two supplied a name.
  struct Case {
    std::vector<std::string> args;
    std::optional<std::string> file_var;
    std::string path;
    bool requested;
  } cases[] = {
      {{"--log-file=" + named}, root_ + "/var.log", named, true},
      {{"--log-file="}, root_ + "/var.log", root_ + "/var.log", true},
      {{}, root_ + "/var.log", root_ + "/var.log", true},
      {{}, "", DefaultLogPath(), false},
      {{}, {}, DefaultLogPath(), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(base::JoinString(c.args, " ") + " " +
                 c.file_var.value_or("<unset>"));
    SetVar(kLogFileVariable, c.file_var);
    base::CommandLine command_line = MakeCommandLine(c.args);
    EXPECT_EQ(ResolveLogFilePath(command_line).value(), c.path);
    EXPECT_EQ(IsFileLoggingRequested(command_line), c.requested);
  }
  // Without the engine's log directory only the name is left.
  base::PathService::ResetForTesting();
  EXPECT_EQ(ResolveLogFilePath(MakeCommandLine({})).value(),
            kDefaultLogFileName);
}

}  // namespace
}  // namespace vireo
