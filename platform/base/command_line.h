#ifndef PLATFORM_BASE_COMMAND_LINE_H_
#define PLATFORM_BASE_COMMAND_LINE_H_

#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/files/file_path.h"

namespace base {

// A program with switches and plain arguments. Switches start with "--" or
// "-" and are "name" or "name=value"; names are kept as given and a later
// value of a switch wins. "--" ends the switches: what follows is plain.
//
// `argv()` is kept normalised: the program, then every switch as "--name"
// or "--name=value" in the order seen or appended, then "--" if there was
// one, then the plain arguments. Appended switches therefore come before
// the plain arguments. Copyable. Not thread-safe; the process-wide instance
// is set up once at start-up, before other threads run.
class CommandLine {
 public:
  using StringType = std::string;
  using CharType = char;
  using StringViewType = std::string_view;
  using StringVector = std::vector<StringType>;
  using SwitchMap = std::map<std::string, StringType, std::less<>>;

  enum NoProgram { NO_PROGRAM };

  explicit CommandLine(NoProgram no_program);
  explicit CommandLine(const FilePath& program);
  CommandLine(int argc, const CharType* const* argv);
  explicit CommandLine(const StringVector& argv);
  CommandLine(const CommandLine& other);
  CommandLine& operator=(const CommandLine& other);
  CommandLine(CommandLine&& other) noexcept;
  CommandLine& operator=(CommandLine&& other) noexcept;
  ~CommandLine();

  // Sets up the process-wide instance. With `argc` 0 or `argv` null, reads
  // the process's own arguments from /proc/self/cmdline. False if it was
  // already set up.
  static bool Init(int argc, const char* const* argv);
  // The process-wide instance; CHECKs that `Init` ran. Never null.
  static CommandLine* ForCurrentProcess();
  static bool InitializedForCurrentProcess();
  // Drops the process-wide instance, so that tests can set up another.
  static void Reset();

  void InitFromArgv(int argc, const CharType* const* argv);
  void InitFromArgv(const StringVector& argv);

  const StringVector& argv() const { return argv_; }

  FilePath GetProgram() const;
  void SetProgram(const FilePath& program);

  // The plain arguments, without the "--" terminator.
  StringVector GetArgs() const;

  bool HasSwitch(std::string_view name) const;
  // Empty when the switch is absent, has no value, or the value is not
  // ASCII.
  std::string GetSwitchValueASCII(std::string_view name) const;
  FilePath GetSwitchValuePath(std::string_view name) const;
  StringType GetSwitchValueNative(std::string_view name) const;
  const SwitchMap& GetSwitches() const { return switches_; }

  // `name` may carry its "--" or "-" prefix. An empty value appends the
  // bare switch.
  void AppendSwitch(std::string_view name);
  void AppendSwitchASCII(std::string_view name, std::string_view value);
  void AppendSwitchPath(std::string_view name, const FilePath& path);
  void AppendSwitchNative(std::string_view name, StringViewType value);
  // Removes every occurrence of the switch.
  void RemoveSwitch(std::string_view name);

  void AppendArg(std::string_view value);
  void AppendArgPath(const FilePath& path);
  void AppendArgNative(StringViewType value);

  // Appends `other`'s switches and plain arguments (and its "--"), and takes
  // its program too if `include_program`.
  void AppendArguments(const CommandLine& other, bool include_program);
  // Copies those of `names` that `source` has, with their values.
  void CopySwitchesFrom(const CommandLine& source,
                        const std::vector<std::string>& names);

  // `argv()` joined by spaces, quoting for a POSIX shell what needs it.
  StringType GetCommandLineString() const;
  // As above, without the program.
  StringType GetArgumentsString() const;

 private:
  void AppendSwitchesAndArguments(const StringVector& argv, size_t first);
  void AddTerminator();

  // Program, switches, then the terminator (if any) and plain arguments.
  StringVector argv_;
  // Index in `argv_` of the terminator or first plain argument.
  size_t begin_args_ = 1;
  bool has_terminator_ = false;
  SwitchMap switches_;
};

}  // namespace base

#endif  // PLATFORM_BASE_COMMAND_LINE_H_
