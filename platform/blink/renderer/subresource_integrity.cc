/*
 * Checks a fetched body against the digests listed in integrity metadata, and words the console
 * message for a body that fails. The metadata is split into tokens, each tried against a small
 * table of SHA-2 algorithms; the body is then hashed and compared as text, with both sides brought
 * to one base64 spelling first.
 */
#include "platform/blink/renderer/subresource_integrity.h"

#include <openssl/evp.h>

#include <vector>

#include "platform/base/base64.h"

namespace blink {
namespace {

struct Algorithm {
  std::string_view prefix;
  const EVP_MD* (*md)();
  int strength;
};

// The SHA-256 row must stay first, as IntegrityErrorMessage takes index 0. Strengths matter only
// relative to one another.
const Algorithm kAlgorithms[] = {
    {"sha256-", &EVP_sha256, 1},
    {"sha384-", &EVP_sha384, 2},
    {"sha512-", &EVP_sha512, 3},
};

std::string Digest(const Algorithm& algorithm, std::string_view body) {
  unsigned char out[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  if (!EVP_Digest(body.data(), body.size(), out, &size, algorithm.md(),
                  nullptr)) {
    return std::string();
  }
  return base::Base64Encode(
      std::string_view(reinterpret_cast<const char*>(out), size));
}

// A digest as written, in the standard base64 alphabet and unpadded, so
// that base64url and padding-free forms compare alike.
std::string Normalized(std::string_view digest) {
  std::string text;
  for (char c : digest) {
    if (c == '-') {
      text.push_back('+');
    } else if (c == '_') {
      text.push_back('/');
    } else if (c != '=') {
      text.push_back(c);
    }
  }
  return text;
}

bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

}  // namespace

bool MatchesIntegrity(std::string_view metadata, std::string_view body) {
  struct Item {
    const Algorithm* algorithm;
    std::string digest;
  };
  std::vector<Item> items;
  int strongest = 0;
  size_t at = 0;
  while (at < metadata.size()) {
    while (at < metadata.size() && IsSpace(metadata[at])) {
      ++at;
    }
    size_t end = at;
    while (end < metadata.size() && !IsSpace(metadata[end])) {
      ++end;
    }
    std::string_view token = metadata.substr(at, end - at);
    at = end;
    token = token.substr(0, token.find('?'));
    for (const Algorithm& algorithm : kAlgorithms) {
      // The strict comparison drops a token with nothing after its prefix: "sha256-?x" is cut to
      // "sha256-" and adds no item, nor does the empty token that trailing whitespace leaves.
      if (token.size() > algorithm.prefix.size() &&
          token.substr(0, algorithm.prefix.size()) == algorithm.prefix) {
        items.push_back(
            {&algorithm, Normalized(token.substr(algorithm.prefix.size()))});
        strongest = std::max(strongest, algorithm.strength);
      }
    }
  }
  if (items.empty()) {
    return true;
  }
  // With "sha256-A sha512-B" strongest is 3, so A is skipped and only B can match. The body is
  // hashed again for each digest of that strength.
  for (const Item& item : items) {
    if (item.algorithm->strength == strongest &&
        Normalized(Digest(*item.algorithm, body)) == item.digest) {
      return true;
    }
  }
  return false;
}

std::string IntegrityErrorMessage(std::string_view url, std::string_view body) {
  return "Failed to find a valid digest in the 'integrity' attribute for "
         "resource '" +
         std::string(url) + "' with computed SHA-256 integrity '" +
         Digest(kAlgorithms[0], body) + "'. The resource has been blocked.";
}

}  // namespace blink
