/*
 * Checks cookies at three levels: single Set-Cookie lines turned into CanonicalCookie objects, the
 * date, domain and same-site helpers in cookie_util, and a whole CookieStore. The first two run as
 * tables with one case per row. The store tests go through a fixture that stores a line, reads
 * back the cookie line for a URL, and drains the change notices gathered since the last look. Its
 * store is built without a backend, so these tests concern cookies in memory alone.
 */
#include "platform/network/net/cookies/cookie_store.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/base/functional/bind.h"
#include "platform/base/memory/scoped_refptr.h"
#include "platform/base/time/time.h"
#include "platform/network/net/cookies/canonical_cookie.h"
#include "platform/network/net/cookies/cookie_inclusion_status.h"
#include "platform/network/net/cookies/cookie_options.h"
#include "platform/network/net/cookies/cookie_util.h"
#include "platform/network/url/gurl.h"

namespace net {
namespace {

using Reason = CookieInclusionStatus::ExclusionReason;
using Context = CookieOptions::SameSiteContext;

// The enum's closing count is not a reason that a status can carry, so it can stand for "not
// excluded" in the table.
constexpr Reason kIncluded = CookieInclusionStatus::NUM_EXCLUSION_REASONS;

// Rows are filled by position and the fields after `reason` have defaults. A refused row can
// therefore stop at its reason, while an accepted one lists fields up to the last that differs
// from its default. A new field belongs at the end, or the existing rows shift.
struct LineCase {
  const char* url;
  const char* line;
  Reason reason;  // `kIncluded` when the cookie is made.
  const char* name = "";
  const char* value = "";
  const char* domain = "";
  const char* path = "";
  bool secure = false;
  bool http_only = false;
  CookieSameSite same_site = CookieSameSite::UNSPECIFIED;
  // True when the line gave a usable Max-Age or Expires; otherwise the cookie lasts for the
  // session.
  bool persistent = false;
};

TEST(CanonicalCookieTest, SetCookieLines) {
  const std::string long_value(4096, 'v');
  // The name and value come to 4097 characters, which is refused. Both long lines are kept in
  // named strings because the table holds only pointers into them.
  const std::string too_long = "n=" + long_value;
  // This path has 1101 characters. Once it is dropped, the cookie falls back to the default path,
  // so the row for /q/r expects /q.
  const std::string long_path = "n=v; Path=/" + std::string(1100, 'p');
  // Without a usable Path the default is the URL's path cut before its last slash: /x/y gives /x,
  // and /x gives /. A domain with a leading dot also covers subdomains, while one without it names
  // a single host; the Domain attribute gives the dotted form whether or not the line wrote the
  // dot. Text without an equals sign becomes the value of a nameless cookie. Bad Max-Age, Expires,
  // SameSite or relative Path values are ignored, whereas a bad Domain refuses the cookie.
  const LineCase cases[] = {
      {"http://a.test/x/y", "n=v", kIncluded, "n", "v", "a.test", "/x"},
      {"http://a.test/", " n = v w ; Path=/p", kIncluded, "n", "v w", "a.test",
       "/p"},
      {"http://a.test/x", "novalue", kIncluded, "", "novalue", "a.test", "/"},
      {"http://a.test/", "n=", kIncluded, "n", "", "a.test", "/"},
      {"http://a.test/", "=", Reason::EXCLUDE_NO_COOKIE_CONTENT},
      {"http://a.test/", "n=v\x01", Reason::EXCLUDE_DISALLOWED_CHARACTER},
      // A line ends at its first line break.
      {"http://a.test/", "n=v\r\nX: y", kIncluded, "n", "v", "a.test", "/"},
      {"http://a.test/", too_long.c_str(),
       Reason::EXCLUDE_NAME_VALUE_PAIR_EXCEEDS_MAX_SIZE},
      // An overlong attribute is dropped, not the cookie.
      {"http://a.test/q/r", long_path.c_str(), kIncluded, "n", "v", "a.test",
       "/q"},
      {"http://a.test/", "n=v; Path=relative", kIncluded, "n", "v", "a.test",
       "/"},
      {"http://sub.a.test/", "n=v; Domain=a.test", kIncluded, "n", "v",
       ".a.test", "/"},
      {"http://sub.a.test/", "n=v; Domain=.A.TEST", kIncluded, "n", "v",
       ".a.test", "/"},
      {"http://a.test/", "n=v; Domain=b.test", Reason::EXCLUDE_INVALID_DOMAIN},
      {"http://a.test/", "n=v; Domain=sub.a.test",
       Reason::EXCLUDE_INVALID_DOMAIN},
      // A public suffix names only the host itself.
      {"http://a.co.uk/", "n=v; Domain=co.uk", Reason::EXCLUDE_INVALID_DOMAIN},
      {"http://test/", "n=v; Domain=test", kIncluded, "n", "v", "test", "/"},
      {"http://127.0.0.1/", "n=v; Domain=127.0.0.1", kIncluded, "n", "v",
       "127.0.0.1", "/"},
      {"http://127.0.0.1/", "n=v; Domain=0.0.1",
       Reason::EXCLUDE_INVALID_DOMAIN},
      {"http://a.test/", "n=v; Domain=\xC3\xA9.test",
       Reason::EXCLUDE_DOMAIN_NON_ASCII},
      {"https://a.test/", "n=v; Secure; HttpOnly; SameSite=Strict", kIncluded,
       "n", "v", "a.test", "/", true, true, CookieSameSite::STRICT_MODE},
      {"http://a.test/", "n=v; Secure", Reason::EXCLUDE_SECURE_ONLY},
      {"http://localhost/", "n=v; Secure", kIncluded, "n", "v", "localhost",
       "/", true},
      {"http://a.test/", "n=v; SameSite=lax", kIncluded, "n", "v", "a.test",
       "/", false, false, CookieSameSite::LAX_MODE},
      {"http://a.test/", "n=v; SameSite=None", kIncluded, "n", "v", "a.test",
       "/", false, false, CookieSameSite::NO_RESTRICTION},
      {"http://a.test/", "n=v; SameSite=Other", kIncluded, "n", "v", "a.test",
       "/", false, false, CookieSameSite::UNSPECIFIED},
      {"http://a.test/", "n=v; Max-Age=60", kIncluded, "n", "v", "a.test", "/",
       false, false, CookieSameSite::UNSPECIFIED, true},
      {"http://a.test/", "n=v; Max-Age=6x", kIncluded, "n", "v", "a.test", "/"},
      {"http://a.test/", "n=v; Expires=Wed, 21 Oct 2037 07:28:00 GMT",
       kIncluded, "n", "v", "a.test", "/", false, false,
       CookieSameSite::UNSPECIFIED, true},
      {"http://a.test/", "n=v; Expires=never", kIncluded, "n", "v", "a.test",
       "/"},
      {"https://a.test/", "__Secure-n=v; Secure", kIncluded, "__Secure-n", "v",
       "a.test", "/", true},
      {"https://a.test/", "__Secure-n=v", Reason::EXCLUDE_INVALID_PREFIX},
      {"https://a.test/", "__Host-n=v; Secure; Path=/", kIncluded, "__Host-n",
       "v", "a.test", "/", true},
      {"https://a.test/", "__host-n=v; Secure; Path=/; Domain=a.test",
       Reason::EXCLUDE_INVALID_PREFIX},
      {"https://a.test/x/y", "__Host-n=v; Secure",
       Reason::EXCLUDE_INVALID_PREFIX},
      {"https://a.test/", "n=v; Partitioned",
       Reason::EXCLUDE_INVALID_PARTITIONED},
      {"ftp://a.test/", "n=v", Reason::EXCLUDE_NONCOOKIEABLE_SCHEME},
  };
  const base::Time now = base::Time::Now();
  for (const LineCase& c : cases) {
    SCOPED_TRACE(std::string(c.url) + " " + c.line);
    // Fresh for each row, so reasons from one line cannot show up in the check of the next.
    CookieInclusionStatus status;
    std::unique_ptr<CanonicalCookie> cookie = CanonicalCookie::Create(
        GURL(c.url), c.line, now, std::nullopt, &status);
    if (c.reason != kIncluded) {
      EXPECT_FALSE(cookie);
      // The reason must be the sole one, so a line refused on a second ground as well fails here.
      EXPECT_TRUE(status.HasOnlyExclusionReason(c.reason))
          << status.GetDebugString();
      continue;
    }
    // The checks below dereference the cookie, so a missing one ends the test, along with the rows
    // still to come.
    ASSERT_TRUE(cookie) << status.GetDebugString();
    EXPECT_TRUE(cookie->IsCanonical());
    EXPECT_EQ(cookie->name, c.name);
    EXPECT_EQ(cookie->value, c.value);
    EXPECT_EQ(cookie->domain, c.domain);
    EXPECT_EQ(cookie->path, c.path);
    EXPECT_EQ(cookie->secure, c.secure);
    EXPECT_EQ(cookie->http_only, c.http_only);
    EXPECT_EQ(cookie->same_site, c.same_site);
    EXPECT_EQ(cookie->IsPersistent(), c.persistent);
  }
}

TEST(CanonicalCookieTest, ExpiryIsCappedAndMaxAgeWins) {
  const base::Time now = base::Time::Now();
  CookieInclusionStatus status;
  // 999999999 seconds is about 11574 days. The expiry is cut to the longest lifetime counted from
  // the `now` passed in, which is why an exact comparison works.
  auto capped =
      CanonicalCookie::Create(GURL("http://a.test/"), "n=v; Max-Age=999999999",
                              now, std::nullopt, &status);
  ASSERT_TRUE(capped);
  EXPECT_EQ(capped->expiry, now + base::Days(kMaxCookieLifetimeDays));
  // Expires lies in 2037, yet Max-Age=0 decides and the cookie is already expired. It is still
  // created rather than refused, because the store needs such a cookie to delete a stored one.
  auto both = CanonicalCookie::Create(
      GURL("http://a.test/"),
      "n=v; Expires=Wed, 21 Oct 2037 07:28:00 GMT; Max-Age=0", now,
      std::nullopt, &status);
  ASSERT_TRUE(both);
  EXPECT_TRUE(both->IsExpired(now));
}

TEST(CookieUtilTest, DomainMatchForFilters) {
  // A leading dot matches the host itself and whatever lies under it; without the dot only the
  // exact host matches. The "xa.test" row keeps the comparison on label boundaries, since a bare
  // suffix test for "a.test" would accept it.
  struct {
    const char* domain;
    const char* host;
    bool match;
  } cases[] = {
      {"a.test", "a.test", true},
      {".a.test", "a.test", true},
      {".a.test", "sub.a.test", true},
      {"sub.a.test", "a.test", false},
      {"a.test", "sub.a.test", false},
      {".a.test", "xa.test", false},
      {"", "", true},
      {".a.test", "test", false},
      {".sub.a.test", "a.test", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(cookie_util::IsDomainMatch(c.domain, c.host), c.match)
        << c.domain << " " << c.host;
  }
}

TEST(CookieUtilTest, CookieDates) {
  // The optional keeps a valid date at time zero apart from text that does not parse. The first
  // three rows are one moment in different spellings: the weekday and zone may be missing, the
  // month may be in any case, and the year 15 means 2015. A day that does not exist, a missing
  // time or an hour of 25 fails the whole date.
  struct {
    const char* text;
    std::optional<int64_t> time_t_value;
  } cases[] = {
      {"Wed, 21 Oct 2015 07:28:00 GMT", 1445412480},
      {"Wednesday, 21-Oct-15 07:28:00 GMT", 1445412480},
      {"21 oct 2015 7:28:0", 1445412480},
      {"Thu, 01 Jan 1970 00:00:00 GMT", 0},
      {"Oct 21 07:28:00 1999", 940490880},
      {"31 Feb 2015 00:00:00", std::nullopt},
      {"21 Oct 2015", std::nullopt},
      {"21 Oct 2015 25:00:00", std::nullopt},
      {"garbage", std::nullopt},
  };
  for (const auto& c : cases) {
    std::optional<base::Time> time =
        cookie_util::ParseCookieExpirationTime(c.text);
    // Both sides must agree on having a value before either is dereferenced below.
    ASSERT_EQ(time.has_value(), c.time_t_value.has_value()) << c.text;
    if (time) {
      EXPECT_EQ(time->ToTimeT(), *c.time_t_value) << c.text;
    }
  }
}

TEST(CookieUtilTest, SameSiteContexts) {
  // Hosts under one registrable domain share a site, so sub.a.test counts as same-site with
  // a.test. For a request started by b.test the outcome depends on navigation and method: a
  // top-level GET is lax, a top-level POST is lax with an unsafe method, and a GET that is not
  // top-level is cross-site.
  struct {
    const char* url;
    const char* site_for_cookies;
    const char* initiator;
    const char* method;
    bool top_level;
    Context context;
  } cases[] = {
      {"http://a.test/", "http://a.test/", "", "GET", false,
       Context::SAME_SITE_STRICT},
      {"http://sub.a.test/", "http://a.test/", "http://a.test", "GET", false,
       Context::SAME_SITE_STRICT},
      {"http://a.test/", "http://b.test/", "http://b.test", "GET", false,
       Context::CROSS_SITE},
      {"http://a.test/", "", "", "GET", false, Context::CROSS_SITE},
      {"http://a.test/", "http://a.test/", "http://b.test", "GET", true,
       Context::SAME_SITE_LAX},
      {"http://a.test/", "http://a.test/", "http://b.test", "POST", true,
       Context::SAME_SITE_LAX_METHOD_UNSAFE},
      {"http://a.test/", "http://a.test/", "http://b.test", "GET", false,
       Context::CROSS_SITE},
      // The scheme is part of the site.
      {"https://a.test/", "http://a.test/", "", "GET", false,
       Context::CROSS_SITE},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(cookie_util::ComputeSameSiteContext(
                  GURL(c.url), GURL(c.site_for_cookies), c.initiator, c.method,
                  c.top_level),
              c.context)
        << c.url << " for " << c.site_for_cookies << " from " << c.initiator;
  }
}

class CookieStoreTest : public testing::Test {
 protected:
  void SetUp() override {
    // The store reports changes in batches. They are appended in order, so `changes_` keeps the
    // full sequence until Causes empties it. The callback holds a plain pointer to that list,
    // which must therefore exist whenever the store reports.
    store_->SetChangeCallback(base::BindRepeating(
        [](std::vector<CookieChangeInfo>* changes,
           const std::vector<CookieChangeInfo>& batch) {
          changes->insert(changes->end(), batch.begin(), batch.end());
        },
        &changes_));
  }

  // The defaults are the most permissive ones, so a test narrows only what it is about. `http` set
  // to false stands for a caller outside HTTP, such as a script. The status is returned unchecked,
  // and refusals are for the caller to examine.
  CookieInclusionStatus Set(const char* url,
                            const char* line,
                            Context context = Context::SAME_SITE_STRICT,
                            bool http = true) {
    CookieOptions options;
    options.include_httponly = http;
    options.same_site_context = context;
    return store_->SetCookieFromLine(GURL(url), line, options, std::nullopt);
  }

  // Reads the cookies by both routes the store offers, a list turned into text and the ready-made
  // line, and expects them to agree. HttpOnly cookies are included.
  std::string Line(const char* url,
                   Context context = Context::SAME_SITE_STRICT) {
    CookieOptions options;
    options.include_httponly = true;
    options.same_site_context = context;
    // Loads take the line straight from the store: the same text.
    const std::string line = CookieStore::BuildCookieLine(
        store_->GetCookieList(GURL(url), options, std::nullopt, false));
    EXPECT_EQ(store_->GetCookieLine(GURL(url), options, std::nullopt), line);
    return line;
  }

  // Returns the causes since the previous call and forgets them. Calling it and ignoring the
  // result discards notices that are of no interest.
  std::vector<CookieChangeCause> Causes() {
    std::vector<CookieChangeCause> causes;
    for (const CookieChangeInfo& change : changes_) {
      causes.push_back(change.cause);
    }
    changes_.clear();
    return causes;
  }

  scoped_refptr<CookieStore> store_ =
      base::MakeRefCounted<CookieStore>(nullptr);
  std::vector<CookieChangeInfo> changes_;
};

TEST_F(CookieStoreTest, SameSiteCookiesByContext) {
  // The first three are set over http and still go to https, as the scheme is not part of where a
  // cookie belongs. The last needs https, because SameSite=None is accepted only with Secure, and
  // Secure is refused from plain http.
  Set("http://a.test/", "strict=1; SameSite=Strict");
  Set("http://a.test/", "lax=1; SameSite=Lax");
  Set("http://a.test/", "plain=1");
  Set("https://a.test/", "none=1; SameSite=None; Secure");
  EXPECT_EQ(Line("https://a.test/"), "strict=1; lax=1; plain=1; none=1");
  // A cookie without SameSite is treated as lax, so `plain` stays with `lax` here and drops out
  // with it below.
  EXPECT_EQ(Line("https://a.test/", Context::SAME_SITE_LAX),
            "lax=1; plain=1; none=1");
  EXPECT_EQ(Line("https://a.test/", Context::SAME_SITE_LAX_METHOD_UNSAFE),
            "none=1");
  EXPECT_EQ(Line("https://a.test/", Context::CROSS_SITE), "none=1");
  // Secure cookies stay off plain http.
  EXPECT_EQ(Line("http://a.test/"), "strict=1; lax=1; plain=1");
  // Cross-site responses may set only SameSite=None cookies.
  EXPECT_TRUE(Set("http://a.test/", "late=1; SameSite=Lax", Context::CROSS_SITE)
                  .HasOnlyExclusionReason(Reason::EXCLUDE_SAMESITE_LAX));
  // The default has its own reason, which tells it apart from a line that asked for Lax.
  EXPECT_TRUE(Set("http://a.test/", "late=1", Context::CROSS_SITE)
                  .HasOnlyExclusionReason(
                      Reason::EXCLUDE_SAMESITE_UNSPECIFIED_TREATED_AS_LAX));
  // The context is same-site here, so the refusal comes from the missing Secure alone.
  EXPECT_TRUE(
      Set("http://a.test/", "late=1; SameSite=None", Context::SAME_SITE_STRICT)
          .HasOnlyExclusionReason(Reason::EXCLUDE_SAMESITE_NONE_INSECURE));
  EXPECT_TRUE(
      Set("http://a.test/", "late=1", Context::SAME_SITE_LAX).IsInclude());
}

TEST_F(CookieStoreTest, OrderPathsAndDomains) {
  Set("http://a.test/", "a=1; Path=/");
  Set("http://a.test/", "b=1; Path=/x");
  Set("http://sub.a.test/", "c=1; Domain=a.test");
  Set("http://a.test/", "d=1; Path=/xy");
  // Longer paths come first, and equal paths keep the order in which they were set: `b` with /x
  // leads, then `a` before `c`. `d` is absent because /xy does not cover /x/y.
  EXPECT_EQ(Line("http://a.test/x/y"), "b=1; a=1; c=1");
  // A path must match up to a slash or the end, so `b` with /x does not go to /xy.
  EXPECT_EQ(Line("http://a.test/xy"), "d=1; a=1; c=1");
  // Only `c` named a Domain; the others belong to a.test alone.
  EXPECT_EQ(Line("http://sub.a.test/"), "c=1");
  EXPECT_EQ(Line("http://b.test/"), "");
}

TEST_F(CookieStoreTest, OverwritesDeletionsAndTheirCauses) {
  using Cause = CookieChangeCause;
  Set("http://a.test/", "n=1");
  EXPECT_EQ(Causes(), (std::vector<Cause>{Cause::INSERTED}));
  Set("http://a.test/", "n=2");
  // A replacement is reported as two changes, the old cookie leaving and then the new one
  // arriving.
  EXPECT_EQ(Causes(), (std::vector<Cause>{Cause::OVERWRITE, Cause::INSERTED}));
  EXPECT_EQ(Line("http://a.test/"), "n=2");
  // An expired cookie removes the stored one of the same name and is not stored itself, so there
  // is a removal and no INSERTED.
  Set("http://a.test/", "n=3; Max-Age=0");
  EXPECT_EQ(Causes(), (std::vector<Cause>{Cause::EXPIRED_OVERWRITE}));
  EXPECT_EQ(Line("http://a.test/"), "");
  Set("http://a.test/", "m=1");
  Causes();
  CookieStore::DeletionFilter filter;
  filter.url = GURL("http://a.test/");
  filter.name = "m";
  // `n` was removed above, so `m` is the only cookie left and the count is 1.
  EXPECT_EQ(store_->DeleteCookies(filter), 1u);
  EXPECT_EQ(Causes(), (std::vector<Cause>{Cause::EXPLICIT}));
}

TEST_F(CookieStoreTest, SecureAndHttpOnlyCookiesAreLeftAlone) {
  ASSERT_TRUE(Set("https://a.test/", "s=1; Secure").IsInclude());
  // A plain http response may not replace a Secure cookie of the same name.
  EXPECT_TRUE(Set("http://a.test/", "s=2")
                  .HasOnlyExclusionReason(Reason::EXCLUDE_OVERWRITE_SECURE));
  // The refusal holds although this cookie's domain would be .a.test and not a.test, so a cookie
  // that would merely sit beside the Secure one is refused too.
  EXPECT_TRUE(Set("http://sub.a.test/", "s=2; Domain=a.test")
                  .HasOnlyExclusionReason(Reason::EXCLUDE_OVERWRITE_SECURE));
  // Over https the replacement is allowed, even by a line that lacks Secure.
  EXPECT_TRUE(Set("https://a.test/", "s=2").IsInclude());
  ASSERT_TRUE(Set("http://a.test/", "h=1; HttpOnly").IsInclude());
  // A caller outside HTTP can neither replace an HttpOnly cookie nor, as the next check shows,
  // create one.
  EXPECT_TRUE(Set("http://a.test/", "h=2", Context::SAME_SITE_STRICT, false)
                  .HasOnlyExclusionReason(Reason::EXCLUDE_OVERWRITE_HTTP_ONLY));
  EXPECT_TRUE(
      Set("http://a.test/", "k=2; HttpOnly", Context::SAME_SITE_STRICT, false)
          .HasOnlyExclusionReason(Reason::EXCLUDE_HTTP_ONLY));
}

TEST_F(CookieStoreTest, EvictionKeepsTheDomainLimit) {
  // The bound is inclusive, so one cookie more than the limit is set, and that last one sets off
  // the purge.
  for (size_t i = 0; i <= CookieStore::kDomainMaxCookies; ++i) {
    Set("http://a.test/", ("n" + std::to_string(i) + "=v").c_str());
  }
  // The purge goes below the limit, not just back to it, so the next few cookies do not each cause
  // another one.
  EXPECT_EQ(store_->CountForTesting(),
            CookieStore::kDomainMaxCookies - CookieStore::kDomainPurgeCookies);
  size_t evicted = 0;
  for (const CookieChangeInfo& change : changes_) {
    evicted += change.cause == CookieChangeCause::EVICTED;
  }
  // One more than the purge size, because the cookie over the limit has to go as well: with a
  // limit of 180 and a purge of P, 181 cookies shrink to 180 - P, so P + 1 leave.
  EXPECT_EQ(evicted, CookieStore::kDomainPurgeCookies + 1);
  // The newest stays; the oldest went.
  EXPECT_NE(Line("http://a.test/").find("n180=v"), std::string::npos);
  // All these cookies share one path, so `n0` as the oldest would stand first and be followed by a
  // semicolon.
  EXPECT_EQ(Line("http://a.test/").find("n0=v;"), std::string::npos);
  // Another site's cookies are not counted with them.
  Set("http://b.test/", "b=1");
  EXPECT_EQ(Line("http://b.test/"), "b=1");
}

}  // namespace
}  // namespace net
