/*
 * Parses a command line into two views kept in step: `argv_`, the normalised list, and
 * `switches_`, a lookup from bare name to latest value. Both parsing and appending go through
 * `AppendSwitchNative`, which updates the two together and inserts new switches before the plain
 * arguments, which go to the end. Switch lookups read only `switches_`, and the shell-ready
 * strings are built only from `argv_`. The process-wide instance sits behind a plain pointer:
 * `Init` must run before `ForCurrentProcess`, and `Reset` deletes the object, so pointers obtained
 * earlier then dangle.
 */
#include "platform/base/command_line.h"

#include <memory>
#include <utility>

#include "platform/base/check.h"
#include "platform/base/files/file_util.h"
#include "platform/base/strings/string_util.h"

namespace base {

namespace {

constexpr std::string_view kSwitchTerminator = "--";
constexpr std::string_view kSwitchValueSeparator = "=";
// Longest first, so that "--name" is not read as "-" and "-name".
constexpr std::string_view kSwitchPrefixes[] = {"--", "-"};

CommandLine* g_current_process = nullptr;

size_t SwitchPrefixLength(std::string_view arg) {
  for (std::string_view prefix : kSwitchPrefixes) {
    if (StartsWith(arg, prefix)) {
      return prefix.size();
    }
  }
  return 0;
}

// Splits "--name=value" into its parts; false for anything that is not a
// switch ("-", "--=x", "plain").
bool ParseSwitch(std::string_view arg,
                 std::string_view* name,
                 std::string_view* value) {
  size_t prefix = SwitchPrefixLength(arg);
  if (prefix == 0) {
    return false;
  }
  arg.remove_prefix(prefix);
  // Only the first '=' splits: "--a=b=c" gives the name "a" and the value "b=c". Without one,
  // `separator` is npos and the whole rest becomes the name.
  size_t separator = arg.find(kSwitchValueSeparator);
  *name = arg.substr(0, separator);
  *value = separator == std::string_view::npos ? std::string_view()
                                               : arg.substr(separator + 1);
  return !name->empty();
}

std::string_view StripSwitchPrefix(std::string_view name) {
  return name.substr(SwitchPrefixLength(name));
}

bool NeedsQuoting(std::string_view arg) {
  // An empty argument left bare would vanish when the shell splits the line, so it is written as
  // ''.
  if (arg.empty()) {
    return true;
  }
  constexpr std::string_view kSpecial = " \t\n\r\v\f'\"\\$`!*?[](){}<>|&;#~";
  return arg.find_first_of(kSpecial) != std::string_view::npos;
}

// Single quotes keep everything literal; a quote inside becomes '\''.
void AppendQuoted(std::string_view arg, std::string* out) {
  if (!NeedsQuoting(arg)) {
    out->append(arg);
    return;
  }
  out->push_back('\'');
  for (char c : arg) {
    if (c == '\'') {
      out->append("'\\''");
    } else {
      out->push_back(c);
    }
  }
  out->push_back('\'');
}

CommandLine::StringVector ReadOwnArguments() {
  std::string contents;
  CommandLine::StringVector argv;
  if (!ReadFileToString(FilePath("/proc/self/cmdline"), &contents)) {
    return argv;
  }
  size_t start = 0;
  while (start < contents.size()) {
    size_t end = contents.find('\0', start);
    // A last argument without its NUL runs to the end of the data.
    if (end == std::string::npos) {
      end = contents.size();
    }
    argv.push_back(contents.substr(start, end - start));
    // Steps over the NUL. "a\0\0b\0" gives "a", "" and "b"; the final NUL leaves `start` at the
    // size, so no extra empty entry follows.
    start = end + 1;
  }
  return argv;
}

}  // namespace

// Slot 0 exists from the start, since `GetProgram` and `SetProgram` index it directly.
CommandLine::CommandLine(NoProgram /*no_program*/) : argv_(1) {}

CommandLine::CommandLine(const FilePath& program) : argv_(1) {
  SetProgram(program);
}

CommandLine::CommandLine(int argc, const CharType* const* argv)
    : CommandLine(NO_PROGRAM) {
  InitFromArgv(argc, argv);
}

CommandLine::CommandLine(const StringVector& argv) : CommandLine(NO_PROGRAM) {
  InitFromArgv(argv);
}

CommandLine::CommandLine(const CommandLine& other) = default;
CommandLine& CommandLine::operator=(const CommandLine& other) = default;
CommandLine::CommandLine(CommandLine&& other) noexcept = default;
CommandLine& CommandLine::operator=(CommandLine&& other) noexcept = default;
CommandLine::~CommandLine() = default;

// static
bool CommandLine::Init(int argc, const char* const* argv) {
  if (g_current_process) {
    return false;
  }
  if (argc == 0 || !argv) {
    g_current_process = new CommandLine(ReadOwnArguments());
  } else {
    g_current_process = new CommandLine(argc, argv);
  }
  return true;
}

// static
CommandLine* CommandLine::ForCurrentProcess() {
  CHECK(g_current_process) << "CommandLine::Init has not run";
  return g_current_process;
}

// static
bool CommandLine::InitializedForCurrentProcess() {
  return g_current_process != nullptr;
}

// static
void CommandLine::Reset() {
  delete std::exchange(g_current_process, nullptr);
}

void CommandLine::InitFromArgv(int argc, const CharType* const* argv) {
  StringVector args;
  for (int i = 0; i < argc; ++i) {
    args.emplace_back(argv[i] ? argv[i] : "");
  }
  InitFromArgv(args);
}

void CommandLine::InitFromArgv(const StringVector& argv) {
  // Starts from the empty state, so a second call replaces the earlier contents instead of adding
  // to them; an empty list leaves an empty program name.
  argv_ = StringVector(1);
  begin_args_ = 1;
  has_terminator_ = false;
  switches_.clear();
  if (argv.empty()) {
    return;
  }
  SetProgram(FilePath(argv[0]));
  AppendSwitchesAndArguments(argv, 1);
}

FilePath CommandLine::GetProgram() const {
  return FilePath(argv_[0]);
}

void CommandLine::SetProgram(const FilePath& program) {
  argv_[0] = program.value();
}

CommandLine::StringVector CommandLine::GetArgs() const {
  // `begin_args_` points at the "--" itself when there is one, hence the extra step. With [prog,
  // --v, --, a] it is 2 and the copy starts at 3.
  size_t first = begin_args_ + (has_terminator_ ? 1 : 0);
  return StringVector(argv_.begin() + static_cast<ptrdiff_t>(first),
                      argv_.end());
}

bool CommandLine::HasSwitch(std::string_view name) const {
  return switches_.find(name) != switches_.end();
}

std::string CommandLine::GetSwitchValueASCII(std::string_view name) const {
  StringType value = GetSwitchValueNative(name);
  return IsStringASCII(value) ? value : std::string();
}

FilePath CommandLine::GetSwitchValuePath(std::string_view name) const {
  return FilePath(GetSwitchValueNative(name));
}

CommandLine::StringType CommandLine::GetSwitchValueNative(
    std::string_view name) const {
  auto it = switches_.find(name);
  return it == switches_.end() ? StringType() : it->second;
}

void CommandLine::AppendSwitch(std::string_view name) {
  AppendSwitchNative(name, StringViewType());
}

void CommandLine::AppendSwitchASCII(std::string_view name,
                                    std::string_view value) {
  AppendSwitchNative(name, value);
}

void CommandLine::AppendSwitchPath(std::string_view name,
                                   const FilePath& path) {
  AppendSwitchNative(name, path.value());
}

void CommandLine::AppendSwitchNative(std::string_view name,
                                     StringViewType value) {
  std::string_view key = StripSwitchPrefix(name);
  switches_.insert_or_assign(std::string(key), StringType(value));
  StringType arg(kSwitchPrefixes[0]);
  arg.append(key);
  if (!value.empty()) {
    arg.append(kSwitchValueSeparator);
    arg.append(value);
  }
  // A switch given again takes its earlier entry's place, so that argv
  // holds it once, with the new value.
  bool replaced = false;
  // Stays below `begin_args_` so that a plain argument that looks like a switch, such as "--v"
  // after the terminator, is not taken for one.
  for (size_t i = 1; i < begin_args_;) {
    std::string_view switch_name;
    std::string_view old_value;
    if (!ParseSwitch(argv_[i], &switch_name, &old_value) ||
        switch_name != key) {
      ++i;
      continue;
    }
    if (!replaced) {
      argv_[i] = arg;
      replaced = true;
      ++i;
      continue;
    }
    // Erasing moves the next entry into index `i`, so `i` stays put and the switch region shrinks
    // by one.
    argv_.erase(argv_.begin() + static_cast<ptrdiff_t>(i));
    --begin_args_;
  }
  if (replaced) {
    return;
  }
  // A new switch goes in at the boundary and pushes it along: [prog, file] with `begin_args_` 1
  // becomes [prog, --v, file] with 2.
  argv_.insert(argv_.begin() + static_cast<ptrdiff_t>(begin_args_),
               std::move(arg));
  ++begin_args_;
}

void CommandLine::RemoveSwitch(std::string_view name) {
  std::string_view key = StripSwitchPrefix(name);
  auto it = switches_.find(key);
  if (it == switches_.end()) {
    return;
  }
  switches_.erase(it);
  // Walks backwards so that an erase shifts only entries already visited. The condition tests `i`
  // before decrementing it, so the body runs from `begin_args_` - 1 down to 1, and the program in
  // slot 0 stays.
  for (size_t i = begin_args_; i-- > 1;) {
    std::string_view switch_name;
    std::string_view value;
    if (ParseSwitch(argv_[i], &switch_name, &value) && switch_name == key) {
      argv_.erase(argv_.begin() + static_cast<ptrdiff_t>(i));
      --begin_args_;
    }
  }
}

void CommandLine::AppendArg(std::string_view value) {
  AppendArgNative(value);
}

void CommandLine::AppendArgPath(const FilePath& path) {
  AppendArgNative(path.value());
}

void CommandLine::AppendArgNative(StringViewType value) {
  argv_.emplace_back(value);
}

void CommandLine::AppendArguments(const CommandLine& other,
                                  bool include_program) {
  if (include_program) {
    SetProgram(other.GetProgram());
  }
  // Goes through `AppendSwitchNative` rather than copying the strings, so a switch that both lines
  // have ends up once, with the value from `other`.
  for (size_t i = 1; i < other.begin_args_; ++i) {
    std::string_view name;
    std::string_view value;
    if (ParseSwitch(other.argv_[i], &name, &value)) {
      AppendSwitchNative(name, value);
    }
  }
  // Carries the "--" over so that dash-led plain arguments of `other` still read as plain when the
  // result is parsed again.
  if (other.has_terminator_) {
    AddTerminator();
  }
  for (const StringType& arg : other.GetArgs()) {
    AppendArgNative(arg);
  }
}

void CommandLine::CopySwitchesFrom(const CommandLine& source,
                                   const std::vector<std::string>& names) {
  for (const std::string& name : names) {
    // Map keys carry no prefix, so one given in `names` is stripped before the lookup. A name that
    // `source` lacks leaves this object's own value alone.
    auto it = source.switches_.find(StripSwitchPrefix(name));
    if (it != source.switches_.end()) {
      AppendSwitchNative(it->first, it->second);
    }
  }
}

CommandLine::StringType CommandLine::GetCommandLineString() const {
  StringType result;
  AppendQuoted(argv_[0], &result);
  StringType arguments = GetArgumentsString();
  if (!arguments.empty()) {
    result.push_back(' ');
    result.append(arguments);
  }
  return result;
}

CommandLine::StringType CommandLine::GetArgumentsString() const {
  StringType result;
  for (size_t i = 1; i < argv_.size(); ++i) {
    if (i > 1) {
      result.push_back(' ');
    }
    AppendQuoted(argv_[i], &result);
  }
  return result;
}

void CommandLine::AppendSwitchesAndArguments(const StringVector& argv,
                                             size_t first) {
  bool parse_switches = true;
  for (size_t i = first; i < argv.size(); ++i) {
    const StringType& arg = argv[i];
    // Only the first "--" ends the switches; a later one is kept as a plain argument. For [prog,
    // --a, --, --b, --], `GetArgs` gives "--b" and "--".
    if (parse_switches && arg == kSwitchTerminator) {
      parse_switches = false;
      AddTerminator();
      continue;
    }
    std::string_view name;
    std::string_view value;
    if (parse_switches && ParseSwitch(arg, &name, &value)) {
      AppendSwitchNative(name, value);
      continue;
    }
    AppendArgNative(arg);
  }
}

void CommandLine::AddTerminator() {
  if (has_terminator_) {
    return;
  }
  // Goes in at the boundary, ahead of plain arguments already added. `begin_args_` is left alone,
  // so it now indexes the "--" and later switches still land before it.
  argv_.insert(argv_.begin() + static_cast<ptrdiff_t>(begin_args_),
               StringType(kSwitchTerminator));
  has_terminator_ = true;
}

}  // namespace base
