/*
 * Checks the converters for plain values: upload bodies, host resolution options, times, value
 * trees, service worker states and key names. Most of the work runs through tables of script text
 * or native input with the expected result. The edge cases matter most here: which bad input fails
 * a conversion, which is ignored, which is clamped, and what the output holds afterwards.
 */
#include "src/bridge/converters/value_converters.h"

#include <gtest/gtest.h>
#include <v8-date.h>

#include <cmath>
#include <limits>
#include <variant>

#include "tests/unit/src/bridge/converters/converter_test_util.h"

namespace vireo {
namespace {

using test::ToJson;

// Numbers out of range are clamped, not refused: -4 becomes 0 and 1e30 the largest uint64_t. An
// item of an unknown type is skipped without failing the rest.
TEST(ValueConvertersTest, RequestBodyReadsFileAndRawDataItems) {
  test::NodeTestEnvironment env;
  scoped_refptr<network::ResourceRequestBody> body;
  ASSERT_TRUE(ConvertV8ToRequestBody(env.isolate(), env.RunScript(R"([
      {type: 'file', filePath: '/tmp/a', offset: 3, length: 7,
       modificationTime: 1.5},
      {type: 'file', filePath: '/tmp/b', modificationTime: 0, offset: -4},
      {type: 'file', filePath: '/tmp/c', offset: 1e30, length: 2 ** 40},
      {type: 'rawData', bytes: Buffer.from('hi')},
      {type: 'other', whatever: 1}])"),
                                     &body));
  // Five items went in and the one of type `other` left no element, so the indexes below still
  // match the script's first four.
  ASSERT_EQ(4u, body->elements().size());
  const auto& first = body->elements()[0].As<network::DataElementFile>();
  EXPECT_EQ("/tmp/a", first.path().value());
  EXPECT_EQ(3u, first.offset());
  EXPECT_EQ(7u, first.length());
  // The modification time is read as seconds, with fractions kept.
  EXPECT_EQ(1.5, first.expected_modification_time().InSecondsFSinceUnixEpoch());
  const auto& second = body->elements()[1].As<network::DataElementFile>();
  EXPECT_EQ(0u, second.offset());
  // A missing length becomes the largest uint64_t, the same value that the body writer reports to
  // script as -1.
  EXPECT_EQ(std::numeric_limits<uint64_t>::max(), second.length());
  // A modification time of 0 gives a null time, not a date in 1970.
  EXPECT_TRUE(second.expected_modification_time().is_null());
  const auto& third = body->elements()[2].As<network::DataElementFile>();
  EXPECT_EQ(std::numeric_limits<uint64_t>::max(), third.offset());
  // 2^40 does not fit in 32 bits, so this catches a narrowing conversion.
  EXPECT_EQ(uint64_t{1} << 40, third.length());
  const auto& bytes = body->elements()[3].As<network::DataElementBytes>();
  EXPECT_EQ((std::vector<uint8_t>{'h', 'i'}), bytes.bytes());
}

// Items are added as they are read. In the second row the raw data is already in the body when the
// 5 fails, so the call returns false with one element. A file item needs both `type` and
// `filePath`, and the list must be an array.
TEST(ValueConvertersTest, RequestBodyFailsOnTheFirstBadItemKeepingEarlierOnes) {
  test::NodeTestEnvironment env;
  struct Case {
    const char* script;
    bool converts;
    size_t elements;
  } const cases[] = {
      {"[]", true, 0},
      {"[{type: 'rawData', bytes: Buffer.from('x')}, 5]", false, 1},
      {"[{type: 'file'}]", false, 0},
      {"[{filePath: '/a'}]", false, 0},
      {"({type: 'file', filePath: '/a'})", false, 0},
      {"undefined", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    scoped_refptr<network::ResourceRequestBody> body;
    EXPECT_EQ(c.converts, ConvertV8ToRequestBody(
                              env.isolate(), env.RunScript(c.script), &body));
    // The body may still be null after a failure, which counts as no elements.
    EXPECT_EQ(c.elements, body ? body->elements().size() : 0u);
  }
}

TEST(ValueConvertersTest, ResolveHostOptionsIgnoreUnknownNames) {
  test::NodeTestEnvironment env;
  using Parameters = network::mojom::ResolveHostParameters;
  std::optional<Parameters> parameters;
  ASSERT_TRUE(ConvertV8ToResolveHostOptions(
      env.isolate(),
      env.RunScript("({queryType: 'AAAA', source: 'mdns', cacheUsage: "
                    "'staleAllowed', secureDnsPolicy: 'disable'})"),
      &parameters));
  EXPECT_EQ(net::DnsQueryType::AAAA, parameters->dns_query_type);
  EXPECT_EQ(Parameters::Source::MULTICAST_DNS, parameters->source);
  EXPECT_EQ(Parameters::CacheUsage::STALE_ALLOWED, parameters->cache_usage);
  EXPECT_EQ(network::mojom::SecureDnsPolicy::DISABLE,
            parameters->secure_dns_policy);

  // `parameters` still holds the values of the first call. The unknown name and the number give
  // the defaults, not the earlier AAAA and MULTICAST_DNS, so old choices do not leak into a new
  // read.
  ASSERT_TRUE(ConvertV8ToResolveHostOptions(
      env.isolate(), env.RunScript("({queryType: 'bogus', source: 5})"),
      &parameters));
  EXPECT_EQ(net::DnsQueryType::UNSPECIFIED, parameters->dns_query_type);
  EXPECT_EQ(Parameters::Source::ANY, parameters->source);

  // Unknown names inside an object are tolerated, but a value that is no object fails.
  EXPECT_FALSE(ConvertV8ToResolveHostOptions(
      env.isolate(), env.RunScript("'A'"), &parameters));
}

// A null time becomes the date at 0, and times before 1970 stay negative: -2000000 microseconds
// give -2000. The infinite rows mark the extreme times, for which an invalid date is expected.
TEST(ValueConvertersTest, TimesBecomeDates) {
  test::NodeTestEnvironment env;
  struct Case {
    base::Time time;
    double milliseconds;
  } const cases[] = {
      {base::Time(), 0},
      {base::Time::UnixEpoch() + base::TimeDelta::FromInternalValue(-2000000),
       -2000},
      {base::Time::Max(), std::numeric_limits<double>::infinity()},
      {base::Time::Min(), -std::numeric_limits<double>::infinity()},
  };
  for (const Case& c : cases) {
    v8::Local<v8::Value> date = ConvertTimeToJsDate(env.isolate(), c.time);
    ASSERT_TRUE(date->IsDate());
    const double value = date.As<v8::Date>()->ValueOf();
    // Dates past the range of dates hold NaN in V8.
    if (std::isinf(c.milliseconds)) {
      EXPECT_TRUE(std::isnan(value));
    } else {
      EXPECT_EQ(c.milliseconds, value);
    }
  }
}

// A function or an undefined property is left out of an object, but undefined inside a list
// becomes null so that later items keep their index. Keys come back sorted, so the expected text
// does not follow the script's order.
TEST(ValueConvertersTest, ValueTreesRoundTrip) {
  test::NodeTestEnvironment env;
  base::Value tree;
  ASSERT_TRUE(ConvertV8ToBaseValueInto(
      env.isolate(),
      env.RunScript(
          "({b: true, i: 3, d: 1.5, s: 'x', n: null, "
          "l: [1, undefined, 'y'], o: {z: {}}, f() {}, u: undefined})"),
      &tree));
  EXPECT_EQ(R"({"b":true,"d":1.5,"i":3,"l":[1,null,"y"],"n":null,)"
            R"("o":{"z":{}},"s":"x"})",
            ToJson(env, ConvertBaseValueToV8(env.isolate(), tree)));

  // At the top level there is nothing to leave undefined out of, so the conversion fails.
  EXPECT_FALSE(ConvertV8ToBaseValueInto(env.isolate(),
                                        env.RunScript("undefined"), &tree));
  base::Value::Dict dict;
  EXPECT_FALSE(
      ConvertV8ToDictionaryValue(env.isolate(), env.RunScript("[1]"), &dict));
  EXPECT_TRUE(ConvertV8ToDictionaryValue(env.isolate(),
                                         env.RunScript("({a: 'b'})"), &dict));
  EXPECT_EQ("b", *dict.FindString("a"));
  // A cycle leaves the repeated object out.
  EXPECT_TRUE(ConvertV8ToDictionaryValue(
      env.isolate(), env.RunScript("var c = {k: 1}; c.self = c; c"), &dict));
  // The one entry is `k`: `self` is dropped, and the `a` of the previous read is not kept beside
  // it.
  EXPECT_EQ(1u, dict.size());
}

TEST(ValueConvertersTest, ServiceWorkerStates) {
  test::NodeTestEnvironment env;
  const char* const states[] = {"\"stopped\"", "\"starting\"", "\"running\"",
                                "\"stopping\""};
  // The status number is the index into `states`, so the order of that list is part of what is
  // checked.
  for (int32_t status = 0; status < 4; ++status) {
    EXPECT_EQ(states[status], ToJson(env, ConvertServiceWorkerStatusToV8(
                                              env.isolate(), status)));
  }
  // A number past the last state ends the process instead of yielding a name; the death test runs
  // the call in a child process.
  EXPECT_DEATH(ConvertServiceWorkerStatusToV8(env.isolate(), 4), "");
}

// Names match whole and without regard to case: `f24` works, `pagedownx` gives 0, the code for an
// unknown name. A character typed with Shift also reports itself, so `+` and `=` share code 0xBB
// but only `+` sets `shifted`. The word `plus` behaves like `+`, while a capital `A` reports no
// shifted character.
TEST(ValueConvertersTest, KeyNames) {
  struct Case {
    const char* name;
    uint16_t code;
    char16_t shifted;  // 0: none.
  } const cases[] = {
      {"A", 0x41, 0},       {"a", 0x41, 0},        {"z", 0x5A, 0},
      {"+", 0xBB, u'+'},    {"=", 0xBB, 0},        {"@", 0x32, u'@'},
      {"~", 0xC0, u'~'},    {"7", 0x37, 0},        {"\t", 0x09, 0},
      {"\x7f", 0x2E, 0},    {"PageDown", 0x22, 0}, {"MEDIAPLAYPAUSE", 0xB3, 0},
      {"plus", 0xBB, u'+'}, {"f24", 0x87, 0},      {"F1", 0x70, 0},
      {"", 0, 0},           {"pagedownx", 0, 0},   {"\n", 0, 0},
      {"numadd", 0x6B, 0},  {"Num0", 0x60, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts with a value no row expects, so a lookup that fails to clear it is noticed.
    std::optional<char16_t> shifted = u'!';
    EXPECT_EQ(c.code, KeyCodeForKeyName(c.name, &shifted));
    EXPECT_EQ(c.shifted != 0, shifted.has_value());
    if (shifted) {
      EXPECT_EQ(c.shifted, *shifted);
    }
  }
}

}  // namespace
}  // namespace vireo
