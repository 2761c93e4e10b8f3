// Feeds arbitrary Set-Cookie lines, as a server could send them, to the
// cookie parser and the store. Input: a URL's host selector byte, then the
// line.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/base/check.h"
#include "platform/base/memory/scoped_refptr.h"
#include "platform/base/time/time.h"
#include "platform/network/net/cookies/canonical_cookie.h"
#include "platform/network/net/cookies/cookie_store.h"
#include "platform/network/url/gurl.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) {
    return 0;
  }
  static constexpr const char* kUrls[] = {
      "http://a.example.test/p/q", "https://example.test/", "http://127.0.0.1/",
      "https://sub.co.uk/x", "http://localhost/"};
  const GURL url(kUrls[data[0] % std::size(kUrls)]);
  const std::string_view line(reinterpret_cast<const char*>(data) + 1,
                              size - 1);
  net::CookieInclusionStatus status;
  std::unique_ptr<net::CanonicalCookie> cookie = net::CanonicalCookie::Create(
      url, line, base::Time::Now(), std::nullopt, &status);
  if (!cookie) {
    CHECK(!status.IsInclude());
    return 0;
  }
  // What the parser makes is a cookie the store would keep as it is.
  CHECK(cookie->IsCanonical());
  CHECK(cookie->IsDomainMatch(url.host()));
  CHECK(!cookie->path.empty() && cookie->path.front() == '/');
  auto store = base::MakeRefCounted<net::CookieStore>(nullptr);
  const net::CookieOptions options = net::CookieOptions::MakeAllInclusive();
  if (store->SetCanonicalCookie(*cookie, url, options).IsInclude() &&
      !cookie->IsExpired(base::Time::Now())) {
    CHECK_EQ(store->GetAllCookies().size(), 1u);
  }
  return 0;
}
