// The cookies a store sends, and in which order, as Node's tough-cookie jar
// sends them for the same Set-Cookie lines and URLs: the jar answers in a
// script runtime process over the same steps.
//
// Left out where the two follow different rules: a cookie without SameSite
// counts as lax here (the jar sends it cross-site), SameSite=None needs
// Secure here, an insecure setter may not shadow a secure cookie here, and
// the host-only flag is part of a cookie's identity here (the jar lets a
// Domain cookie of the same host replace a host-only one).

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "platform/base/json/json_writer.h"
#include "platform/base/memory/scoped_refptr.h"
#include "platform/base/values.h"
#include "platform/network/net/cookies/cookie_options.h"
#include "platform/network/net/cookies/cookie_store.h"
#include "platform/network/url/gurl.h"
#include "tests/support/child_process.h"

namespace net {
namespace {

using Context = CookieOptions::SameSiteContext;

// A line stored from a URL, or the line a URL gets.
struct Step {
  const char* url;
  const char* line;  // nullptr: a read.
  const char* context = "strict";
};

Context ContextNamed(const std::string& name) {
  return name == "strict" ? Context::SAME_SITE_STRICT
         : name == "lax"  ? Context::SAME_SITE_LAX
                          : Context::CROSS_SITE;
}

TEST(CookieJarLibraryTest, SendsTheJarsCookiesInItsOrder) {
  const Step steps[] = {
      // Paths: the default path, a longer one first, a segment boundary.
      {"http://a.test/", "a=1"},
      {"http://a.test/x/y", "b=2"},
      {"http://a.test/", "c=3; Path=/x/y"},
      {"http://a.test/", "p=1; Path=/x/"},
      {"http://a.test/", "q=1; Path=relative"},
      {"http://a.test/", nullptr},
      {"http://a.test/x/y/z", nullptr},
      {"http://a.test/xy", nullptr},
      {"http://a.test/x", nullptr},
      // Domains: a Domain cookie reaches every host below it, a host-only
      // one its host alone; other hosts and public suffixes are refused.
      {"http://sub.a.test/", "d=4; Domain=a.test"},
      {"http://sub.a.test/", "e=5; Domain=.A.TEST; Path=/"},
      {"http://sub.a.test/", "f=6"},
      {"http://a.test/", "g=7; Domain=b.test"},
      {"http://a.test/", "h=8; Domain=sub.a.test"},
      {"http://a.co.uk/", "i=9; Domain=co.uk"},
      {"http://a.co.uk/", "j=10; Domain=a.co.uk"},
      {"http://a.test/", nullptr},
      {"http://sub.a.test/", nullptr},
      {"http://deep.sub.a.test/x/y", nullptr},
      {"http://b.test/", nullptr},
      {"http://www.a.co.uk/", nullptr},
      // Secure cookies come only from and go only to secure URLs.
      {"https://a.test/", "s=1; Secure"},
      {"http://a.test/", "t=1; Secure"},
      {"https://a.test/x/y", "u=1; Secure; HttpOnly"},
      {"http://a.test/x/y", nullptr},
      {"https://a.test/x/y", nullptr},
      // Prefixes.
      {"https://a.test/", "__Secure-v=1"},
      {"https://a.test/", "__Secure-w=1; Secure"},
      {"https://a.test/", "__Host-x=1; Secure; Path=/"},
      {"https://a.test/", "__Host-y=1; Secure; Path=/; Domain=a.test"},
      {"https://a.test/x/y", "__Host-z=1; Secure"},
      {"https://a.test/", nullptr},
      // Expiry: a future date or lifetime keeps, a past one removes.
      {"http://a.test/", "m=1; Max-Age=3600"},
      {"http://a.test/", "n=1; Expires=Wed, 21 Oct 2037 07:28:00 GMT"},
      {"http://a.test/", "o=1; Expires=Thu, 01 Jan 1970 00:00:00 GMT"},
      {"http://a.test/", nullptr},
      {"http://a.test/", "m=; Max-Age=0"},
      {"http://a.test/", "n=2; Max-Age=-5"},
      {"http://a.test/", nullptr},
      // Overwrites keep the first cookie's place; another path is another
      // cookie; a removal by another path removes nothing.
      {"http://a.test/", "a=10"},
      {"http://a.test/", "b=20; Path=/"},
      {"http://a.test/", "c=30; Path=/x/y; Max-Age=0; Domain=b.test"},
      {"http://sub.a.test/", "d=40; Domain=a.test; HttpOnly"},
      {"http://a.test/", "e=; Max-Age=0; Domain=a.test"},
      {"http://sub.a.test/", "f=; Max-Age=0"},
      {"http://a.test/x/y/z", nullptr},
      {"http://sub.a.test/", nullptr},
      // SameSite by context, on a host whose cookies all name theirs.
      {"https://c.test/", "strict=1; SameSite=Strict"},
      {"https://c.test/", "lax=1; SameSite=Lax"},
      {"https://c.test/", "none=1; SameSite=None; Secure"},
      {"https://c.test/", "cross=1; SameSite=Lax", "none"},
      {"https://c.test/", "cross=2; SameSite=Strict", "none"},
      {"https://c.test/", "cross=3; SameSite=None; Secure", "none"},
      {"https://c.test/", "late=1; SameSite=Strict", "lax"},
      {"https://c.test/", nullptr, "strict"},
      {"https://c.test/", nullptr, "lax"},
      {"https://c.test/", nullptr, "none"},
      // Unspecified cookies go wherever lax ones go.
      {"http://a.test/", nullptr, "lax"},
  };
  base::Value::List table;
  for (const Step& step : steps) {
    base::Value::List entry;
    entry.Append(step.line ? "set" : "get");
    entry.Append(step.url);
    if (step.line) {
      entry.Append(step.line);
    }
    entry.Append(step.context);
    table.Append(std::move(entry));
  }
  std::string json;
  ASSERT_TRUE(base::JSONWriter::Write(base::Value(std::move(table)), &json));
  vireo::test::ChildOptions options;
  options.env["VIREO_NODE_MODE"] = "1";
  vireo::test::ChildResult result = vireo::test::RunChild(
      {vireo::test::VireoExecutable(),
       vireo::test::SourceDir() + "/tests/support/cookie_jar_check.js", json},
      options);
  ASSERT_EQ(result.exit_code, 0) << result.err;

  auto store = base::MakeRefCounted<CookieStore>(nullptr);
  std::istringstream answers(result.out);
  for (const Step& step : steps) {
    SCOPED_TRACE(std::string(step.url) + " " +
                 (step.line ? step.line : "(read)") + " " + step.context);
    std::string answer;
    ASSERT_TRUE(std::getline(answers, answer));
    CookieOptions cookie_options;
    cookie_options.include_httponly = true;
    cookie_options.same_site_context = ContextNamed(step.context);
    if (step.line) {
      EXPECT_EQ(store
                    ->SetCookieFromLine(GURL(step.url), step.line,
                                        cookie_options, std::nullopt)
                    .IsInclude(),
                answer == "1");
      continue;
    }
    EXPECT_EQ(CookieStore::BuildCookieLine(store->GetCookieList(
                  GURL(step.url), cookie_options, std::nullopt, false)),
              answer);
  }
}

}  // namespace
}  // namespace net
