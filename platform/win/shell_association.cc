/*
 * Answers which program handles a URL scheme and what that program is called. AssocQueryStringW
 * checks its arguments, has ProgramOfScheme read the command from the registry and, for a friendly
 * name, passes the program on to DisplayNameOf. The answer then goes out by the usual protocol of
 * asking for the size first and filling the buffer second. The one piece of shared state is the
 * table of display names, guarded by its own mutex.
 */
#include "platform/win/shell_association.h"

#include <string.h>

#include <map>
#include <mutex>
#include <string>

#include "platform/base/strings/string_util.h"
#include "platform/win/command_line.h"
#include "platform/win/last_error.h"
#include "platform/win/registry.h"
#include "platform/win/registry_key.h"
#include "platform/win/winrt.h"

namespace {

constexpr HRESULT S_FALSE_RESULT = 1;

struct DisplayNames {
  std::mutex lock;
  std::map<std::u16string, std::u16string> names;  // By folded program.
};

DisplayNames& Names() {
  static DisplayNames* names = new DisplayNames;
  return *names;
}

std::u16string ProgramOfScheme(const std::u16string& scheme) {
  base::win::RegKey command;
  const std::u16string path = scheme + u"\\shell\\open\\command";
  std::u16string text;
  if (command.Open(HKEY_CLASSES_ROOT, path.c_str(), KEY_QUERY_VALUE) !=
          static_cast<LONG>(ERROR_SUCCESS) ||
      command.ReadValue(nullptr, &text) != static_cast<LONG>(ERROR_SUCCESS)) {
    // An empty program stands for every kind of failure here, and the caller turns it into
    // ERROR_NO_ASSOCIATION.
    return {};
  }
  int count = 0;
  // Splitting by the command line rules keeps a quoted path with spaces whole and drops the
  // arguments: "C:\My Apps\web.exe" "%1" gives C:\My Apps\web.exe.
  LPWSTR* argv = CommandLineToArgvW(text.c_str(), &count);
  std::u16string program = argv && count > 0 ? argv[0] : u"";
  // The strings live inside the argv block, so it is freed only after the program has been copied.
  LocalFree(argv);
  return program;
}

std::u16string DisplayNameOf(const std::u16string& program) {
  {
    DisplayNames& names = Names();
    std::lock_guard<std::mutex> hold(names.lock);
    auto it = names.names.find(base::ToLowerASCII(program));
    if (it != names.names.end()) {
      return it->second;
    }
  }
  std::u16string name =
      program.substr(program.find_last_of(u"\\/") == std::u16string::npos
                         ? 0
                         : program.find_last_of(u"\\/") + 1);
  // C:\Apps\web.exe has become web.exe by now and ends as web. A leading dot is no extension, so
  // .tool stays whole instead of turning empty.
  const size_t dot = name.rfind(u'.');
  if (dot != std::u16string::npos && dot > 0) {
    name.resize(dot);
  }
  return name;
}

}  // namespace

HRESULT AssocQueryStringW(ASSOCF flags,
                          ASSOCSTR kind,
                          LPCWSTR assoc,
                          LPCWSTR /*extra*/,
                          LPWSTR out,
                          DWORD* out_chars) {
  // The flags are compared as a whole, so ASSOCF_IS_PROTOCOL combined with another flag is refused
  // too.
  if (flags != ASSOCF_IS_PROTOCOL || !assoc || !out_chars ||
      (kind != ASSOCSTR_EXECUTABLE && kind != ASSOCSTR_FRIENDLYAPPNAME)) {
    return E_INVALIDARG;
  }
  const std::u16string program = ProgramOfScheme(assoc);
  if (program.empty()) {
    return HRESULT_FROM_WIN32(ERROR_NO_ASSOCIATION);
  }
  const std::u16string answer =
      kind == ASSOCSTR_EXECUTABLE ? program : DisplayNameOf(program);
  // Counted in characters, not bytes: "web" needs 4.
  const DWORD needed = static_cast<DWORD>(answer.size() + 1);
  if (!out) {
    *out_chars = needed;
    return S_FALSE_RESULT;
  }
  if (*out_chars < needed) {
    *out_chars = needed;
    return E_POINTER;
  }
  memcpy(out, answer.c_str(), needed * sizeof(WCHAR));
  *out_chars = needed;
  return S_OK;
}

namespace win {

#if defined(VIREO_TESTING)
void SetApplicationDisplayNameForTesting(const std::u16string& executable,
                                         const std::u16string& name) {
  DisplayNames& names = Names();
  std::lock_guard<std::mutex> hold(names.lock);
  if (name.empty()) {
    names.names.erase(base::ToLowerASCII(executable));
  } else {
    names.names[base::ToLowerASCII(executable)] = name;
  }
}
#endif

}  // namespace win
