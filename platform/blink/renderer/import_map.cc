/*
 * Turns import map JSON into lookup tables and resolves module specifiers through them. Add checks
 * the map, builds normalized tables in locals, and merges them into the members once nothing can
 * refuse the map any more. Resolve normalizes a specifier the way Add normalizes keys, then tries
 * the scopes that cover the importing script, the top-level imports and finally the specifier's
 * own URL. Both the scope search and the key search lean on the maps' descending order, and an
 * entry from an earlier Add wins over a later one.
 */
#include "platform/blink/renderer/import_map.h"

#include <nlohmann/json.hpp>

#include <utility>

#include "platform/network/url/url_util.h"

namespace blink {
namespace {

// Prefix keys match only URLs whose paths are hierarchical.
bool IsSpecial(const GURL& url) {
  static constexpr std::string_view kSpecial[] = {"http", "https", "ws",
                                                  "wss",  "ftp",   "file"};
  for (std::string_view scheme : kSpecial) {
    if (url.scheme() == scheme) {
      return true;
    }
  }
  for (const auto& [scheme, type] : url::GetStandardSchemes()) {
    if (url.scheme() == scheme) {
      return true;
    }
  }
  return false;
}

}  // namespace

// A bare name such as "utils" has none of the three prefixes and no scheme, so the GURL built from
// it is invalid and an empty GURL comes back. For a key or a specifier the callers then keep the
// text as it is; for an address they block the key.
GURL ParseUrlLikeSpecifier(std::string_view specifier, const GURL& base) {
  if (specifier.starts_with("/") || specifier.starts_with("./") ||
      specifier.starts_with("../")) {
    GURL url = base.Resolve(specifier);
    return url.is_valid() ? url : GURL();
  }
  GURL url(specifier);
  return url.is_valid() ? url : GURL();
}

ImportMap::ImportMap() = default;
ImportMap::~ImportMap() = default;

ImportMap::ParseResult ImportMap::Add(std::string_view text,
                                      const GURL& base_url) {
  ParseResult result;
  const nlohmann::json parsed =
      nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (parsed.is_discarded()) {
    result.error_name = "SyntaxError";
    result.error_message = "Failed to parse import map: invalid JSON";
    return result;
  }
  if (!parsed.is_object()) {
    result.error_name = "TypeError";
    result.error_message =
        "Failed to parse import map: the top level must be a JSON object";
    return result;
  }
  const auto imports = parsed.find("imports");
  if (imports != parsed.end() && !imports->is_object()) {
    result.error_name = "TypeError";
    result.error_message =
        "Failed to parse import map: \"imports\" must be a JSON object";
    return result;
  }
  const auto scopes = parsed.find("scopes");
  if (scopes != parsed.end() && !scopes->is_object()) {
    result.error_name = "TypeError";
    result.error_message =
        "Failed to parse import map: \"scopes\" must be a JSON object";
    return result;
  }
  const auto integrity = parsed.find("integrity");
  if (integrity != parsed.end() && !integrity->is_object()) {
    result.error_name = "TypeError";
    result.error_message =
        "Failed to parse import map: \"integrity\" must be a JSON object";
    return result;
  }
  for (const auto& [key, value] : parsed.items()) {
    if (key != "imports" && key != "scopes" && key != "integrity") {
      result.warnings.push_back("Invalid top-level key \"" + key +
                                "\" in an import map: it is ignored.");
    }
  }

  auto normalize = [&](const nlohmann::json& object) {
    SpecifierMap map;
    for (const auto& [key, value] : object.items()) {
      if (key.empty()) {
        result.warnings.push_back(
            "An import map's specifier key is empty: it is ignored.");
        continue;
      }
      const GURL key_url = ParseUrlLikeSpecifier(key, base_url);
      // Keys are stored in the form Resolve looks up: "./a.js" with a base in "/js/" becomes the
      // full URL ending in "/js/a.js", while a bare name stays as written. If two keys end in one
      // form, the one visited later replaces the other.
      const std::string normalized = key_url.is_valid() ? key_url.spec() : key;
      if (!value.is_string()) {
        result.warnings.push_back("The address of \"" + key +
                                  "\" in an import map is not a string.");
        // The key stays, without an address, so that naming it fails. Dropping it would let a
        // shorter prefix, a wider scope or the top-level imports answer instead.
        map[normalized] = std::nullopt;
        continue;
      }
      const std::string address_text = value.get<std::string>();
      const GURL address = ParseUrlLikeSpecifier(address_text, base_url);
      if (!address.is_valid()) {
        result.warnings.push_back("The address \"" + address_text + "\" of \"" +
                                  key + "\" in an import map is not a URL.");
        map[normalized] = std::nullopt;
        continue;
      }
      // The rest of a specifier is later resolved against this address, and resolving drops what
      // follows the last "/": "a.js" against "/v1/lib" would give "/v1/a.js".
      if (key.ends_with("/") && !address.spec().ends_with("/")) {
        result.warnings.push_back(
            "The address of the prefix \"" + key +
            "\" in an import map does not end with \"/\".");
        map[normalized] = std::nullopt;
        continue;
      }
      map[normalized] = address;
    }
    return map;
  };

  // The tables stay in locals until all scopes are read, since a scope that is not an object still
  // refuses the whole map and must leave the members as they were.
  SpecifierMap new_imports;
  if (imports != parsed.end()) {
    new_imports = normalize(*imports);
  }
  std::map<std::string, SpecifierMap, std::greater<>> new_scopes;
  if (scopes != parsed.end()) {
    for (const auto& [prefix, value] : scopes->items()) {
      if (!value.is_object()) {
        result.error_name = "TypeError";
        result.error_message = "Failed to parse import map: the scope \"" +
                               prefix + "\" must be a JSON object";
        return result;
      }
      // Resolved directly rather than through ParseUrlLikeSpecifier, so a scope written "js/" is
      // relative even without "./".
      const GURL prefix_url = base_url.Resolve(prefix);
      if (!prefix_url.is_valid()) {
        result.warnings.push_back("The scope \"" + prefix +
                                  "\" in an import map is not a URL.");
        continue;
      }
      new_scopes[prefix_url.spec()] = normalize(value);
    }
  }
  for (const auto& [prefix, map] : new_scopes) {
    Merge(map, &scopes_[prefix], &result.warnings);
  }
  Merge(new_imports, &imports_, &result.warnings);
  if (integrity != parsed.end()) {
    for (const auto& [key, value] : integrity->items()) {
      const GURL url = ParseUrlLikeSpecifier(key, base_url);
      if (!url.is_valid()) {
        result.warnings.push_back("The integrity key \"" + key +
                                  "\" in an import map is not a URL.");
        continue;
      }
      if (!value.is_string()) {
        result.warnings.push_back("The integrity of \"" + key +
                                  "\" in an import map is not a string.");
        continue;
      }
      if (!integrity_.emplace(url.spec(), value.get<std::string>()).second) {
        result.warnings.push_back("An earlier import map already gives \"" +
                                  key +
                                  "\" its integrity: the later is "
                                  "ignored.");
      }
    }
  }
  return result;
}

// Only the exact URL counts: prefixes and scopes play no part in integrity.
std::string ImportMap::IntegrityFor(const GURL& url) const {
  const auto found = integrity_.find(url.spec());
  return found == integrity_.end() ? std::string() : found->second;
}

// static
void ImportMap::Merge(const SpecifierMap& from,
                      SpecifierMap* into,
                      std::vector<std::string>* warnings) {
  for (const auto& [key, address] : from) {
    // A blocked key counts as named too, so a later map cannot give it an address.
    if (into->count(key)) {
      warnings->push_back("An earlier import map already names \"" + key +
                          "\": the later entry is ignored.");
      continue;
    }
    (*into)[key] = address;
  }
}

ImportMap::Resolution ImportMap::Resolve(std::string_view specifier,
                                         const GURL& base) const {
  const GURL as_url = ParseUrlLikeSpecifier(specifier, base);
  const std::string normalized =
      as_url.is_valid() ? as_url.spec() : std::string(specifier);
  const std::string& base_spec = base.spec();
  // Descending order visits "/js/app/" before "/js/" on one host, so the narrowest scope answers
  // first.
  for (const auto& [prefix, map] : scopes_) {
    // A scope without a trailing "/" covers just the script of exactly that URL: "/js" does not
    // reach "/js/a.js".
    if (prefix == base_spec ||
        (prefix.ends_with("/") && base_spec.starts_with(prefix))) {
      // A blocked key also gives a value here, with an error in it, and so ends the search; only
      // nullopt goes on to wider scopes.
      if (std::optional<Resolution> match =
              ResolveImportsMatch(normalized, as_url, map)) {
        return std::move(*match);
      }
    }
  }
  if (std::optional<Resolution> match =
          ResolveImportsMatch(normalized, as_url, imports_)) {
    return std::move(*match);
  }
  if (as_url.is_valid()) {
    return {as_url, {}};
  }
  return {GURL(), "Failed to resolve module specifier \"" +
                      std::string(specifier) +
                      "\". Relative references must start with either "
                      "\"/\", \"./\", or \"../\"."};
}

// static
std::optional<ImportMap::Resolution> ImportMap::ResolveImportsMatch(
    const std::string& normalized,
    const GURL& as_url,
    const SpecifierMap& map) {
  auto blocked = [&](const std::string& key) {
    return Resolution{GURL(), "Failed to resolve module specifier \"" +
                                  normalized + "\": its mapping for \"" + key +
                                  "\" is blocked by the import map."};
  };
  // In descending order a string comes before its own prefixes, so one pass meets the exact key
  // first and then the longest prefix: for "lib/a/x.js", "lib/a/" is tried before "lib/".
  for (const auto& [key, address] : map) {
    if (key == normalized) {
      if (!address) {
        return blocked(key);
      }
      return Resolution{*address, {}};
    }
    // A bare name may match a prefix key, but a URL may do so only if its scheme is special; a
    // "data:" URL needs an exact key.
    if (key.ends_with("/") && normalized.starts_with(key) &&
        (!as_url.is_valid() || IsSpecial(as_url))) {
      if (!address) {
        return blocked(key);
      }
      // With "lib/" mapped to "/v1/lib/", "lib/b/x.js" leaves "b/x.js" and gives "/v1/lib/b/x.js".
      const GURL url = address->Resolve(normalized.substr(key.size()));
      // "lib/../x.js" leaves "../x.js", which resolves to "/v1/x.js", outside "/v1/lib/", and is
      // refused.
      if (!url.is_valid() || !url.spec().starts_with(address->spec())) {
        return Resolution{
            GURL(), "Failed to resolve module specifier \"" + normalized +
                        "\": it leaves its mapped prefix \"" + key + "\"."};
      }
      return Resolution{url, {}};
    }
  }
  return std::nullopt;
}

}  // namespace blink
