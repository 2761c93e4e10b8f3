/*
 * Checks the conversions between network objects and script values: certificates, response
 * headers, request headers and upload bodies. The tests start their own Node environment, bring
 * script values in through RunScript or the `probe` global, and compare results as text, by JSON
 * or by a short script. Several tests write a native object from script and convert it back, so
 * one expectation covers both directions. Failure cases also pin down what a conversion leaves in
 * its output when it returns false.
 */
#include "src/bridge/converters/network_converters.h"

#include <gtest/gtest.h>

#include <limits>

#include "platform/network/net/test/test_certificate_maker.h"
#include "tests/unit/src/bridge/converters/converter_test_util.h"

namespace vireo {
namespace {

using test::ToJson;

// Two self-signed certificates.
constexpr char kLeafPem[] = R"(
-----BEGIN CERTIFICATE-----
MIIBczCCARmgAwIBAgIUT6UDLDVLxFQLHXYa6BLNaLDtCFMwCgYIKoZIzj0EAwIw
DzENMAsGA1UEAwwEbGVhZjAeFw0yNjEyMjYyMDU5MDJaFw0zNjEyMjMyMDU5MDJa
MA8xDTALBgNVBAMMBGxlYWYwWTATBgcqhkjOPQIBBggqhkjOPQMBBwNCAASAXw+w
UENXkjJDwOYdmW+a87XXY4a6jE25T2tTvofwvU5MOXSQuc/yNwMS9WLHYqzk4tzK
xgYS9zBdiUzYdm1Uo1MwUTAdBgNVHQ4EFgQUDsjA4Y2n/9KjqQZMkhWF9jsFguow
HwYDVR0jBBgwFoAUDsjA4Y2n/9KjqQZMkhWF9jsFguowDwYDVR0TAQH/BAUwAwEB
/zAKBggqhkjOPQQDAgNIADBFAiBvH0MK7HXCHnjn7P4koeLfz9hrlMsIhoSndSB6
cyxSVAIhANTzz8JNos0n6HyRvPkXszWO+K3fVUUruRrbp+IvaHKW
-----END CERTIFICATE-----
)";
constexpr char kIssuerPem[] = R"(
-----BEGIN CERTIFICATE-----
MIIBdzCCAR2gAwIBAgIUOO2XrRj4AdrqOcVALUax3NyQII4wCgYIKoZIzj0EAwIw
ETEPMA0GA1UEAwwGaXNzdWVyMB4XDTI2MTIyNjIwNTkwMloXDTM2MTIyMzIwNTkw
MlowETEPMA0GA1UEAwwGaXNzdWVyMFkwEwYHKoZIzj0CAQYIKoZIzj0DAQcDQgAE
Y+abkDH8MBdVouaVXoc5PuhsPPoNtP4v8nZn88hiOM4GJXgitRXVETN+1K2IbLTH
OpPXKmKm2k72zNF4ItuZw6NTMFEwHQYDVR0OBBYEFNxodROHBjJwTJU84/fWwTem
TcsMMB8GA1UdIwQYMBaAFNxodROHBjJwTJU84/fWwTemTcsMMA8GA1UdEwEB/wQF
MAMBAf8wCgYIKoZIzj0EAwIDSAAwRQIhAJCPKXt8Zex8uHzQp6p/1BYmZSrNshm6
yuaqqmATecXOAiABwupnHRCNIpDdqUe8QaoMJRxHIFtXQqrx0+xpmFY3cQ==
-----END CERTIFICATE-----
)";

// The issuer is self-signed like the leaf, so it did not sign it, yet the pair is expected to give
// one intermediate: the converter takes an issuer that parses and does not check the signature.
TEST(NetworkConvertersTest, CertificatesTakeAValidIssuerAsIntermediate) {
  test::NodeTestEnvironment env;
  test::SetProbe(env, gin::StringToV8(env.isolate(), kLeafPem));
  // PEM text has line breaks, which a quoted script string cannot hold, so the issuer goes into a
  // template literal. PEM uses no backtick, backslash or dollar sign, so nothing needs escaping.
  env.RunScript(std::string("var issuer = `") + kIssuerPem + "`;");
  // Bad `data` fails the conversion, while a bad `issuerCert` costs only the intermediate: 'junk'
  // or 5 there still converts, with 0 intermediates. A bare PEM string is refused, since the text
  // must sit in the `data` property of an object.
  struct Case {
    const char* script;
    bool converts;
    size_t intermediates;
  } const cases[] = {
      {"({data: probe})", true, 0},
      {"({data: probe, issuerCert: {data: issuer}})", true, 1},
      {"({data: probe, issuerCert: {data: 'junk'}})", true, 0},
      {"({data: probe, issuerCert: 5})", true, 0},
      {"({data: 'junk'})", false, 0},
      {"({})", false, 0},
      {"probe", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    scoped_refptr<net::X509Certificate> certificate;
    EXPECT_EQ(c.converts,
              ConvertV8ToCertificate(env.isolate(), env.RunScript(c.script),
                                     &certificate));
    // Guards the dereference for rows that fail; their `intermediates` value counts only if a
    // certificate came out after all.
    if (certificate) {
      EXPECT_EQ(c.intermediates, certificate->intermediate_buffers().size());
    }
  }
}

// Writes a two-certificate chain to script, checks the properties one by one, then reads the same
// value back and compares it with the original.
TEST(NetworkConvertersTest, CertificatesReadBackWhatTheyWrite) {
  test::NodeTestEnvironment env;
  std::string error;
  net::TestCertificateOptions root_options;
  // With no common name, the root can be named only by its organization. The expected `Root Org`
  // for `issuerName` and for the issuer's `subjectName` covers that fallback.
  root_options.common_name = "";
  root_options.organizations = {"Root Org"};
  root_options.is_authority = true;
  net::TestCertificate root;
  ASSERT_TRUE(net::MakeTestCertificate(root_options, &root, &error));
  net::TestCertificateOptions options;
  options.common_name = "leaf.test";
  options.organization_units = {"Unit"};
  // The top bit of 0x80 is set, so the DER integer needs a leading zero byte to stay positive. The
  // serial number is therefore expected as the two bytes `0080`, not `80`.
  options.serial = 0x80;
  // Times are given in seconds here and expected in milliseconds in script, so 1700000000 becomes
  // 1700000000000.
  options.not_before = base::Time::FromTimeT(1700000000);
  options.not_after = base::Time::FromTimeT(1900000000);
  // Passing the root's certificate and key makes the root the issuer of the leaf, which
  // `issuerName` then reports.
  options.issuer_certificate_pem = root.certificate_pem;
  options.issuer_key_pem = root.key_pem;
  net::TestCertificate leaf;
  ASSERT_TRUE(net::MakeTestCertificate(options, &leaf, &error));
  // Bounds-checked `at(0)` stops the test if the PEM does not parse, where plain indexing would
  // read past an empty list.
  auto parse = [](const std::string& pem) {
    return net::X509Certificate::CreateCertificateListFromBytes(
               pem, net::X509Certificate::FORMAT_SINGLE_CERTIFICATE)
        .at(0);
  };
  // The chain is put together by hand: the leaf's buffer comes first and the root is its single
  // intermediate, which script sees as `issuerCert`.
  scoped_refptr<net::X509Certificate> chained =
      net::X509Certificate::CreateFromBuffer(
          parse(leaf.certificate_pem)->cert_buffer(),
          {parse(root.certificate_pem)->cert_buffer()});

  v8::Local<v8::Value> value = ConvertCertificateToV8(env.isolate(), chained);
  test::SetProbe(env, value);
  // Results are read as strings, so scripts that give numbers or booleans wrap them in String().
  // For the fingerprint only the shape is checked: 31 uppercase hex pairs with a colon and a last
  // one without, 32 bytes in all. The last certificate of the chain has no `issuerCert` property
  // at all, rather than a null one.
  struct Case {
    const char* script;
    std::string expected;
  } const cases[] = {
      {"probe.data", leaf.certificate_pem},
      {"probe.issuerCert.data", root.certificate_pem},
      {"probe.subjectName", "leaf.test"},
      {"probe.issuerName", "Root Org"},
      {"probe.issuerCert.subjectName", "Root Org"},
      {"JSON.stringify(probe.subject)",
       R"({"commonName":"leaf.test","organizations":[],)"
       R"("organizationUnits":["Unit"],"locality":"","state":"","country":""})"},
      {"probe.serialNumber", "0080"},
      {"String(probe.validStart)", "1700000000000"},
      {"String(probe.validExpiry)", "1900000000000"},
      {"String(/^([0-9A-F]{2}:){31}[0-9A-F]{2}$/.test(probe.fingerprint))",
       "true"},
      {"String('issuerCert' in probe.issuerCert)", "false"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    std::string text;
    ASSERT_TRUE(
        gin::ConvertFromV8(env.isolate(), env.RunScript(c.script), &text));
    EXPECT_EQ(c.expected, text);
  }
  // EqualsIncludingChain compares the intermediates too, so losing the issuer on the way back
  // would fail here even with an equal leaf.
  scoped_refptr<net::X509Certificate> read;
  ASSERT_TRUE(ConvertV8ToCertificate(env.isolate(), value, &read));
  EXPECT_TRUE(read->EqualsIncludingChain(chained.get()));
  EXPECT_TRUE(ConvertCertificateToV8(env.isolate(), nullptr)->IsNull());
}

TEST(NetworkConvertersTest, ResponseHeadersGroupNamesInLowerCase) {
  test::NodeTestEnvironment env;
  // `X-A` and `x-a` fall under one lower-case name with their values in order. The line that
  // starts with a space continues the one before it, so the second value is `2 more`.
  auto headers = base::MakeRefCounted<net::HttpResponseHeaders>(
      "HTTP/1.1 200 OK\r\nX-A: 1\r\nContent-Type: text/plain\r\nx-a: 2\r\n"
      " more\r\n\r\n");
  EXPECT_EQ(
      R"({"content-type":["text/plain"],"x-a":["1","2 more"]})",
      ToJson(env, ConvertResponseHeadersToV8(env.isolate(), headers.get())));
  // Null headers give an empty object, not null, unlike a null certificate or a null upload body.
  EXPECT_EQ("{}",
            ToJson(env, ConvertResponseHeadersToV8(env.isolate(), nullptr)));

  // Starts from a bare status line, so the headers read back come from the script object alone. An
  // array adds one value per element, with `true` turned into text, and a plain string acts like
  // an array of one.
  auto written = base::MakeRefCounted<net::HttpResponseHeaders>("HTTP/1.1 200");
  ASSERT_TRUE(ConvertV8ToResponseHeaders(
      env.isolate(), env.RunScript("({a: [1, true], b: 'x'})"), written.get()));
  EXPECT_EQ(
      R"({"a":["1","true"],"b":["x"]})",
      ToJson(env, ConvertResponseHeadersToV8(env.isolate(), written.get())));

  // A symbol cannot become a string, so the conversion stops at `b`. The header added before it
  // stays and `c` is not reached: a failure does not roll back.
  auto partial = base::MakeRefCounted<net::HttpResponseHeaders>("HTTP/1.1 200");
  EXPECT_FALSE(ConvertV8ToResponseHeaders(
      env.isolate(), env.RunScript("({a: 'kept', b: [Symbol()], c: 'no'})"),
      partial.get()));
  EXPECT_EQ(
      R"({"a":["kept"]})",
      ToJson(env, ConvertResponseHeadersToV8(env.isolate(), partial.get())));
  EXPECT_FALSE(ConvertV8ToResponseHeaders(env.isolate(), env.RunScript("'a'"),
                                          partial.get()));
}

// A value that is not a string is dropped without failing the call, so `b: 2` vanishes, whereas
// the response header reader turns `true` into text. An array is refused as a whole.
TEST(NetworkConvertersTest, RequestHeadersKeepOnlyStrings) {
  test::NodeTestEnvironment env;
  net::HttpRequestHeaders headers;
  ASSERT_TRUE(ConvertV8ToRequestHeaders(
      env.isolate(), env.RunScript("({a: '1', b: 2, c: 'x'})"), &headers));
  EXPECT_EQ(R"({"a":"1","c":"x"})",
            ToJson(env, ConvertRequestHeadersToV8(env.isolate(), headers)));
  EXPECT_FALSE(
      ConvertV8ToRequestHeaders(env.isolate(), env.RunScript("[]"), &headers));
}

TEST(NetworkConvertersTest, UploadDataReportsEveryElement) {
  test::NodeTestEnvironment env;
  // A null body and a body without elements stay distinct in script: null against an empty array.
  EXPECT_EQ("null",
            ToJson(env, ConvertRequestBodyToV8(env.isolate(), nullptr)));
  auto body = base::MakeRefCounted<network::ResourceRequestBody>();
  EXPECT_EQ("[]", ToJson(env, ConvertRequestBodyToV8(env.isolate(), body)));

  // The offset 2^33 would be lost in 32 bits. The largest uint64_t as length is reported as -1,
  // and 2500000 microseconds become 2500 milliseconds.
  body->AppendFileRange(
      base::FilePath("/tmp/big"), uint64_t{1} << 33,
      std::numeric_limits<uint64_t>::max(),
      base::Time::UnixEpoch() + base::TimeDelta::FromInternalValue(2500000));
  body->AppendBytes({'o', 'k'});
  // A default-constructed element has no reportable content. It comes out as null instead of being
  // skipped, so the indexes still match the body's elements.
  body->elements_mutable()->emplace_back();
  test::SetProbe(env, ConvertRequestBodyToV8(env.isolate(), body));
  // JSON.stringify calls the Buffer's toJSON before the replacer sees the value. Buffer.from
  // accepts that form, which lets the bytes be compared as the text `ok`.
  EXPECT_EQ(
      R"([{"type":"file","file":"/tmp/big","filePath":"/tmp/big",)"
      R"("offset":8589934592,"length":-1,"modificationTime":2500},)"
      R"({"type":"rawData","bytes":"ok"},null])",
      env.RunScriptToString("JSON.stringify(probe, (k, v) => "
                            "k === 'bytes' ? Buffer.from(v).toString() : v)"));
  // The JSON text above would look the same for a lookalike object, so the type is checked on its
  // own.
  EXPECT_EQ("true", env.RunScriptToString("Buffer.isBuffer(probe[1].bytes)"));

  // A blob pipe comes with its holder; a chunked pipe with its reader (see
  // the reader's tests).
  auto blob = base::MakeRefCounted<network::ResourceRequestBody>();
  blob->AppendDataPipe({});
  test::SetProbe(env, ConvertRequestBodyToV8(env.isolate(), blob));
  EXPECT_EQ("blob string object",
            env.RunScriptToString("[probe[0].type, typeof probe[0].blobUUID, "
                                  "typeof probe[0].dataPipe].join(' ')"));
  EXPECT_EQ("true", env.RunScriptToString("probe[0].blobUUID.length > 0"));
  // Drops the script reference and collects while the environment still exists, so the holder can
  // be released inside the test.
  env.RunScript("probe = null;");
  env.CollectGarbage();
}

}  // namespace
}  // namespace vireo
