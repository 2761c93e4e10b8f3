#ifndef PLATFORM_BLINK_RENDERER_IMPORT_MAP_H_
#define PLATFORM_BLINK_RENDERER_IMPORT_MAP_H_

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/network/url/gurl.h"

namespace blink {

// A document's import map: what its module specifiers name, top-level and
// by scope. Maps are merged in the order the document gives them; a name a
// map already has keeps its first address.
class ImportMap {
 public:
  // What reading one map's text gave: the error that refused the whole
  // map (`error_name` "SyntaxError" or "TypeError"), and warnings for the
  // entries that were skipped.
  struct ParseResult {
    std::string error_name;
    std::string error_message;
    std::vector<std::string> warnings;
  };

  // What resolving a specifier gave: a URL, or the TypeError's message.
  struct Resolution {
    GURL url;
    std::string error;
  };

  ImportMap();
  ~ImportMap();
  ImportMap(const ImportMap&) = delete;
  ImportMap& operator=(const ImportMap&) = delete;

  // Reads the JSON `text` of a map whose addresses resolve against
  // `base_url` and merges it into this one, unless it was refused.
  ParseResult Add(std::string_view text, const GURL& base_url);

  // The URL a module at `base` (a script's URL) names with `specifier`.
  Resolution Resolve(std::string_view specifier, const GURL& base) const;

  // The integrity metadata the maps give a module script of `url`; empty
  // when none does.
  std::string IntegrityFor(const GURL& url) const;

 private:
  // Specifier keys to their addresses; an empty address blocks the key.
  // Kept longest key first (descending code unit order).
  using SpecifierMap =
      std::map<std::string, std::optional<GURL>, std::greater<>>;

  static void Merge(const SpecifierMap& from,
                    SpecifierMap* into,
                    std::vector<std::string>* warnings);
  // Looks `normalized` up in `map`; nullopt when no key matches.
  static std::optional<Resolution> ResolveImportsMatch(
      const std::string& normalized,
      const GURL& as_url,
      const SpecifierMap& map);

  SpecifierMap imports_;
  std::map<std::string, SpecifierMap, std::greater<>> scopes_;
  // Module URLs to their integrity metadata; the first map to name a URL
  // keeps it.
  std::map<std::string, std::string> integrity_;
};

// `specifier` as a URL when it is an absolute URL or starts with "/",
// "./" or "../" (then against `base`); invalid otherwise.
GURL ParseUrlLikeSpecifier(std::string_view specifier, const GURL& base);

}  // namespace blink

#endif  // PLATFORM_BLINK_RENDERER_IMPORT_MAP_H_
