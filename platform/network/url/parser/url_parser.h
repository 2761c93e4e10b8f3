#ifndef PLATFORM_NETWORK_URL_PARSER_URL_PARSER_H_
#define PLATFORM_NETWORK_URL_PARSER_URL_PARSER_H_

#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>

// The URL parser's C interface (lib.rs beside this file): the WHATWG URL
// rules, with the standard's fixed set of special schemes.

#ifdef __cplusplus
extern "C" {
#endif

// A component as a byte range of the serialization.
struct VireoUrlSpan {
  size_t begin;
  size_t len;
};

struct VireoParsedUrl {
  // The serialization; owned by the parser, given back with
  // `vireo_url_free`.
  uint8_t* href;
  size_t href_len;
  // Without the ':' after the scheme, the '?' before the query and the '#'
  // before the fragment.
  struct VireoUrlSpan scheme;
  struct VireoUrlSpan username;
  struct VireoUrlSpan password;
  struct VireoUrlSpan host;
  struct VireoUrlSpan port;
  struct VireoUrlSpan path;
  struct VireoUrlSpan query;
  struct VireoUrlSpan fragment;
  bool has_host;
  bool has_query;
  bool has_fragment;
};

// Parses `input` (UTF-8; other bytes read as U+FFFD) against `base` when
// `base` is not null. Answers true and fills `out` for a valid URL;
// answers false and leaves `out` alone for an invalid URL or base.
bool vireo_url_parse(const uint8_t* input,
                     size_t input_len,
                     const uint8_t* base,
                     size_t base_len,
                     struct VireoParsedUrl* out);

void vireo_url_free(uint8_t* href, size_t href_len);

// The URL API's setters of a URL's components.
enum VireoUrlSetter {
  kVireoUrlSetProtocol = 1,
  kVireoUrlSetUsername = 2,
  kVireoUrlSetPassword = 3,
  kVireoUrlSetHost = 4,
  kVireoUrlSetHostname = 5,
  kVireoUrlSetPort = 6,
  kVireoUrlSetPathname = 7,
  kVireoUrlSetSearch = 8,
  kVireoUrlSetHash = 9,
};

// Sets component `setter` of `href` (a valid URL's serialization) to
// `value` as the URL API's setter does: a value the component refuses
// leaves the URL as it was. Answers true and hands out the serialization
// after it through `out` (given back with `vireo_url_free`); false when
// `href` is no valid URL.
bool vireo_url_set(const uint8_t* href,
                   size_t href_len,
                   uint32_t setter,
                   const uint8_t* value,
                   size_t value_len,
                   uint8_t** out,
                   size_t* out_len);

#ifdef __cplusplus
}
#endif

#endif  // PLATFORM_NETWORK_URL_PARSER_URL_PARSER_H_
