/*
 * Turns sandbox text into restriction bits and carries those bits as decimal text. Parsing starts
 * from every restriction and clears bits for each token found in one keyword table, while the
 * header scan starts from none and ORs in the result of each sandbox directive it passes to that
 * same parser. The functions keep no state between calls.
 */
#include "platform/blink/public/common/frame/sandbox_flags.h"

#include <cctype>
#include <charconv>

namespace blink {
namespace {

struct Keyword {
  const char* token;
  WebSandboxFlags gives_back;
};

// Tokens must be lowercase here, since input is lowered before the compare. No entry clears
// kNavigation or kPlugins, so a parsed policy always keeps both.
constexpr Keyword kKeywords[] = {
    {"allow-same-origin", WebSandboxFlags::kOrigin},
    {"allow-forms", WebSandboxFlags::kForms},
    {"allow-scripts",
     WebSandboxFlags::kScripts | WebSandboxFlags::kAutomaticFeatures},
    {"allow-top-navigation",
     WebSandboxFlags::kTopNavigation |
         WebSandboxFlags::kTopNavigationByUserActivation},
    {"allow-top-navigation-by-user-activation",
     WebSandboxFlags::kTopNavigationByUserActivation},
    {"allow-popups", WebSandboxFlags::kPopups},
    {"allow-pointer-lock", WebSandboxFlags::kPointerLock},
    {"allow-orientation-lock", WebSandboxFlags::kOrientationLock},
    {"allow-popups-to-escape-sandbox",
     WebSandboxFlags::kPropagatesToAuxiliaryBrowsingContexts},
    {"allow-modals", WebSandboxFlags::kModals},
    {"allow-presentation", WebSandboxFlags::kPresentationController},
    {"allow-downloads", WebSandboxFlags::kDownloads},
};

bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r';
}

std::string Lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return lower;
}

}  // namespace

WebSandboxFlags ParseWebSandboxPolicy(std::string_view value) {
  WebSandboxFlags flags = WebSandboxFlags::kAll;
  size_t at = 0;
  while (at < value.size()) {
    while (at < value.size() && IsSpace(value[at])) {
      ++at;
    }
    const size_t start = at;
    while (at < value.size() && !IsSpace(value[at])) {
      ++at;
    }
    if (start == at) {
      break;
    }
    const std::string token = Lower(value.substr(start, at - start));
    for (const Keyword& keyword : kKeywords) {
      if (token == keyword.token) {
        // Clearing bits makes token order and repeats irrelevant: "allow-scripts" alone takes
        // 32767 to 32623 (less 16 and 128).
        flags = flags & ~keyword.gives_back;
      }
    }
  }
  return flags;
}

WebSandboxFlags SandboxFlagsOfPolicyHeader(std::string_view header) {
  WebSandboxFlags flags = WebSandboxFlags::kNone;
  size_t start = 0;
  // The last piece sets start to size + 1, which ends the loop; start equal to size is still a
  // valid, empty substr.
  while (start <= header.size()) {
    size_t end = header.find_first_of(",;", start);
    if (end == std::string_view::npos) {
      end = header.size();
    }
    std::string_view directive = header.substr(start, end - start);
    while (!directive.empty() && IsSpace(directive.front())) {
      directive.remove_prefix(1);
    }
    size_t name_end = 0;
    while (name_end < directive.size() && !IsSpace(directive[name_end])) {
      ++name_end;
    }
    if (Lower(directive.substr(0, name_end)) == "sandbox") {
      // A bare "sandbox" passes an empty value and so yields kAll. The OR means a further
      // directive can add restrictions but not lift any.
      flags = flags | ParseWebSandboxPolicy(directive.substr(name_end));
    }
    start = end + 1;
  }
  return flags;
}

std::string SandboxFlagsToText(WebSandboxFlags flags) {
  return std::to_string(static_cast<uint32_t>(flags));
}

WebSandboxFlags SandboxFlagsFromText(std::string_view text) {
  uint32_t value = 0;
  const auto [end, error] =
      std::from_chars(text.data(), text.data() + text.size(), value);
  // Checking end rejects trailing characters such as "12x"; a number too big for 32 bits sets
  // error.
  if (error != std::errc() || end != text.data() + text.size()) {
    return WebSandboxFlags::kNone;
  }
  // The mask drops undefined bits, so 32769 becomes 1.
  return static_cast<WebSandboxFlags>(value) & WebSandboxFlags::kAll;
}

}  // namespace blink
