// Feeds arbitrary Use-As-Dictionary fields, as a server could send them,
// to the field reader, the match pattern and the dictionary store, then
// matches URLs against what was kept. Input: the field.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/base/check.h"
#include "platform/base/memory/scoped_refptr.h"
#include "platform/base/time/time.h"
#include "platform/network/net/shared_dictionary/shared_dictionary_store.h"
#include "platform/network/url/gurl.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view field(reinterpret_cast<const char*>(data), size);
  std::optional<net::DictionaryRegistration> registration =
      net::ParseUseAsDictionary(field);
  // A field the reader refuses is a normal outcome and ends the input.
  if (!registration) {
    return 0;
  }
  CHECK(!registration->match.empty());
  CHECK(registration->id.size() <= 1024);
  const GURL url("https://a.example.test/dir/dict");
  // Registration and lookups share this fixed key, so a miss is never due to a different key.
  const net::SharedDictionaryIsolationKey key{"https://a.example.test",
                                              "https://example.test"};
  auto store = base::MakeRefCounted<net::SharedDictionaryStore>();
  // The dictionary's URL and body are fixed; what varies with the input is the registration.
  const bool kept = store->Register(key, url, *registration, base::Time::Now(),
                                    base::Hours(1), "dictionary bytes");
  // Holds both ways: the store must keep the dictionary if its pattern can be built against this
  // URL, and must refuse it if not.
  CHECK(kept ==
        net::DictionaryPattern::Create(registration->match, url).has_value());
  // Three URLs of the dictionary's own origin, inside and outside its folder, then one with
  // another host and one with another scheme. The last two must not match, whatever the pattern
  // says.
  for (const char* candidate :
       {"https://a.example.test/dir/app.js", "https://a.example.test/",
        "https://a.example.test/dir/a/b?x=1", "https://b.example.test/dir/x",
        "http://a.example.test/dir/x"}) {
    std::optional<net::SharedDictionaryStore::Match> match =
        store->FindMatch(key, GURL(candidate), "script", base::Time::Now());
    // Never across origins.
    CHECK(!match ||
          std::string_view(candidate).rfind("https://a.example.test/", 0) == 0);
    // A miss is accepted for any candidate, since the pattern may cover none of them; a hit must
    // return the registered body and a 32-byte hash.
    if (match) {
      CHECK(match->body == "dictionary bytes");
      CHECK(match->sha256.size() == 32);
    }
  }
  return 0;
}
