/*
 * Builds the Windows command-line text of this process from the argument bytes in /proc, and
 * splits such texts back into arguments. Both directions treat the program name by a simpler rule
 * than the other arguments, so the quoting functions and the reading functions mirror each other
 * and must change together. Splitting first gathers the arguments as strings, then packs them into
 * one block that a single `LocalFree` releases.
 */
#include "platform/win/command_line.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/strings/utf_string_conversions.h"
#include "platform/win/command_line_internal.h"

namespace {

#if defined(VIREO_TESTING)
std::atomic<bool> g_fail_next_split{false};
#endif

// Only these two end an argument; a line break is an ordinary character.
bool IsSeparator(char16_t c) {
  return c == u' ' || c == u'\t';
}

// Reads a whole file of /proc, whose size stat cannot tell.
std::string ReadProcFile(const char* path) {
  // Stays empty when the file cannot be opened; after a read error, what was read so far is
  // returned.
  std::string contents;
  int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    return contents;
  }
  char buffer[4096];
  for (;;) {
    ssize_t got = read(fd, buffer, sizeof(buffer));
    if (got < 0 && errno == EINTR) {
      continue;
    }
    if (got <= 0) {
      break;
    }
    contents.append(buffer, static_cast<size_t>(got));
  }
  close(fd);
  return contents;
}

std::u16string ExecutablePath() {
  char path[PATH_MAX];
  // `readlink` adds no NUL, so the path's end comes from `length` alone.
  ssize_t length = readlink("/proc/self/exe", path, sizeof(path));
  if (length <= 0) {
    return std::u16string();
  }
  return base::UTF8ToUTF16(std::string_view(path, static_cast<size_t>(length)));
}

// The program name takes no escapes: it runs to the next quote when it
// starts with one, else to the first separator. Whatever follows a closing
// quote starts the next argument.
std::u16string ReadProgram(std::u16string_view text, size_t* pos) {
  size_t i = 0;
  std::u16string program;
  // For `"a b"x` the closing quote is at 4, so the program is `a b` and `*pos` is 5, where `x`
  // begins the next argument. An unclosed quote runs to the end of the text.
  if (!text.empty() && text[0] == u'"') {
    size_t end = text.find(u'"', 1);
    if (end == std::u16string_view::npos) {
      end = text.size();
    }
    program = text.substr(1, end - 1);
    i = end < text.size() ? end + 1 : end;
  } else {
    // A text that starts with a separator gives an empty program, and its first word becomes
    // argument 1.
    while (i < text.size() && !IsSeparator(text[i])) {
      ++i;
    }
    program = text.substr(0, i);
  }
  *pos = i;
  return program;
}

// Reads one argument from `*pos`, which is not at a separator. Inside a
// quoted region a doubled quote gives a literal quote and the region stays
// open, as in the newer C runtimes; our own quoting never writes one.
std::u16string ReadArgument(std::u16string_view text, size_t* pos) {
  // Quotes switch a state and may stand in mid-argument: `a"b c"d` reads as `ab cd`.
  std::u16string argument;
  bool quoted = false;
  size_t i = *pos;
  while (i < text.size()) {
    char16_t c = text[i];
    if (!quoted && IsSeparator(c)) {
      break;
    }
    if (c == u'\\') {
      // Backslashes are special only in front of a quote. Three and a quote give one backslash and
      // a literal quote; four and a quote give two backslashes, and the quote then opens or closes
      // a region.
      size_t run_end = text.find_first_not_of(u'\\', i);
      if (run_end == std::u16string_view::npos) {
        run_end = text.size();
      }
      size_t run = run_end - i;
      if (run_end < text.size() && text[run_end] == u'"') {
        argument.append(run / 2, u'\\');
        if (run % 2 == 1) {
          argument += u'"';
          i = run_end + 1;
        } else {
          i = run_end;  // The quote is read as a quote.
        }
      } else {
        argument.append(run, u'\\');
        i = run_end;
      }
      continue;
    }
    if (c == u'"') {
      // So `"a""b"` reads as `a"b`. Outside a region the same pair opens and closes at once, which
      // is how `""` stands for an empty argument.
      if (quoted && i + 1 < text.size() && text[i + 1] == u'"') {
        argument += u'"';
        i += 2;
        continue;
      }
      quoted = !quoted;
      ++i;
      continue;
    }
    argument += c;
    ++i;
  }
  *pos = i;
  return argument;
}

std::vector<std::u16string> SplitCommandLine(std::u16string_view text) {
  if (text.empty()) {
    return {ExecutablePath()};
  }
  size_t pos = 0;
  std::vector<std::u16string> arguments;
  arguments.push_back(ReadProgram(text, &pos));
  for (;;) {
    // Skipping separators first means that trailing ones add no empty argument, and that
    // `ReadArgument` always moves forward, so the loop ends.
    while (pos < text.size() && IsSeparator(text[pos])) {
      ++pos;
    }
    if (pos == text.size()) {
      break;
    }
    arguments.push_back(ReadArgument(text, &pos));
  }
  return arguments;
}

std::u16string QuoteProgram(std::u16string_view program) {
  std::u16string unquoted;
  for (char16_t c : program) {
    if (c != u'"') {
      unquoted += c;
    }
  }
  // An empty program needs quotes too, or the first argument would take
  // its place.
  if (!unquoted.empty() &&
      unquoted.find_first_of(u" \t") == std::u16string::npos) {
    return unquoted;
  }
  return u"\"" + unquoted + u"\"";
}

}  // namespace

namespace win {

std::u16string QuoteArgumentForCommandLine(std::u16string_view argument) {
  // Backslashes alone need no quotes, since the reader keeps them as they are unless a quote
  // follows. An empty argument does, or it would vanish between separators.
  if (!argument.empty() &&
      argument.find_first_of(u" \t\"") == std::u16string_view::npos) {
    return std::u16string(argument);
  }
  std::u16string quoted = u"\"";
  size_t i = 0;
  while (i < argument.size()) {
    size_t run_end = argument.find_first_not_of(u'\\', i);
    if (run_end == std::u16string_view::npos) {
      // Backslashes before the closing quote are doubled.
      quoted.append(2 * (argument.size() - i), u'\\');
      break;
    }
    size_t run = run_end - i;
    if (argument[run_end] == u'"') {
      // The reader halves the run and takes the odd backslash as the quote's escape: one backslash
      // and a quote are written as three backslashes and a quote.
      quoted.append(2 * run + 1, u'\\');
    } else {
      quoted.append(run, u'\\');
    }
    quoted += argument[run_end];
    i = run_end + 1;
  }
  quoted += u'"';
  return quoted;
}

// An empty list gives an empty text, which `CommandLineToArgvW` reads as the path of the
// executable.
std::u16string JoinArgumentsForCommandLine(
    const std::vector<std::u16string>& arguments) {
  std::u16string text;
  for (size_t i = 0; i < arguments.size(); ++i) {
    if (i == 0) {
      text = QuoteProgram(arguments[0]);
      continue;
    }
    text += u' ';
    text += QuoteArgumentForCommandLine(arguments[i]);
  }
  return text;
}

#if defined(VIREO_TESTING)
void FailNextCommandLineSplitForTesting() {
  g_fail_next_split = true;
}
#endif

namespace internal {

std::u16string CommandLineFromArgumentBytes(std::string_view bytes) {
  std::vector<std::u16string> arguments;
  if (!bytes.empty()) {
    // Removes only the final terminator, which would otherwise count as one more, empty argument.
    // A real empty last argument survives: `a\0\0` becomes `a\0`, which splits into `a` and an
    // empty string.
    if (bytes.back() == '\0') {
      bytes.remove_suffix(1);
    }
    for (;;) {
      size_t end = bytes.find('\0');
      arguments.push_back(base::UTF8ToUTF16(bytes.substr(0, end)));
      if (end == std::string_view::npos) {
        break;
      }
      bytes.remove_prefix(end + 1);
    }
  }
  return JoinArgumentsForCommandLine(arguments);
}

}  // namespace internal
}  // namespace win

LPWSTR GetCommandLineW() {
  // Built once and never freed: callers keep the pointer for the process.
  static std::u16string* const text =
      new std::u16string(win::internal::CommandLineFromArgumentBytes(
          ReadProcFile("/proc/self/cmdline")));
  // All callers share this one writable buffer, so a change made by one is seen by the others.
  return text->data();
}

LPWSTR* CommandLineToArgvW(LPCWSTR text, int* count) {
#if defined(VIREO_TESTING)
  // Comes before the argument checks, so a call with a null `text` uses up the failure too.
  if (g_fail_next_split.exchange(false)) {
    return nullptr;
  }
#endif
  if (!text || !count) {
    return nullptr;
  }
  std::vector<std::u16string> arguments = SplitCommandLine(text);
  // The pointers come first because they need the stricter alignment. With 8-byte pointers, `a`
  // and `bc` take 3 * 8 bytes for pointers, the null one included, and (2 + 3) * 2 for strings: 34
  // in all.
  size_t pointers_size = (arguments.size() + 1) * sizeof(LPWSTR);
  size_t size = pointers_size;
  for (const std::u16string& argument : arguments) {
    size += (argument.size() + 1) * sizeof(WCHAR);
  }
  void* block = malloc(size);
  if (!block) {
    return nullptr;
  }
  LPWSTR* argv = static_cast<LPWSTR*>(block);
  auto* strings =
      reinterpret_cast<WCHAR*>(static_cast<char*>(block) + pointers_size);
  for (size_t i = 0; i < arguments.size(); ++i) {
    argv[i] = strings;
    memcpy(strings, arguments[i].c_str(),
           (arguments[i].size() + 1) * sizeof(WCHAR));
    strings += arguments[i].size() + 1;
  }
  argv[arguments.size()] = nullptr;
  *count = static_cast<int>(arguments.size());
  return argv;
}

// Frees the pointers and the strings together; single strings of the block must not be freed.
HLOCAL LocalFree(HLOCAL memory) {
  free(memory);
  return nullptr;
}
