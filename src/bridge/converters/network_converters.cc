/*
 * Moves certificates, HTTP headers and upload bodies between script values and network types.
 * Certificates are handled recursively, one issuer per level, in both directions. Response headers
 * allow several values for a name, while request headers carry one string each, so the two pairs
 * of converters differ in what they accept. Upload bodies go only towards script: each element
 * becomes an object whose type property tells its kind, and streamed or piped data is wrapped in a
 * reader or holder instead of being copied.
 */
#include "src/bridge/converters/network_converters.h"

#include <v8-container.h>
#include <v8-object.h>
#include <v8-primitive.h>

#include <limits>
#include <map>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "platform/base/check.h"
#include "platform/base/strings/string_util.h"
#include "platform/gin/converter.h"
#include "src/bridge/blob_pipe_holder.h"
#include "src/bridge/converters/basic_converters.h"
#include "src/bridge/converters/converter_names.h"
#include "src/bridge/converters/name_lookup.h"
#include "src/bridge/converters/value_converters.h"
#include "src/bridge/node_helpers.h"
#include "src/bridge/upload_body_reader.h"

namespace vireo {
namespace {

namespace names = converter_names;

// Microseconds since 1601 to milliseconds since 1970; the null time is 0.
double ModificationTimeToMilliseconds(base::Time time) {
  // Tested first because a null time counts from 1601: the subtraction below would give about
  // -11644473600000 rather than 0.
  if (time.is_null()) {
    return 0;
  }
  // The two extreme values stand for no real date, so they become infinities and not huge finite
  // numbers.
  if (time.is_max()) {
    return std::numeric_limits<double>::infinity();
  }
  if (time.is_min()) {
    return -std::numeric_limits<double>::infinity();
  }
  // The cast comes before the division to keep fractions: 1500 microseconds give 1.5.
  return static_cast<double>(
             (time - base::Time::UnixEpoch()).InMicroseconds()) /
         1000;
}

// Exact up to 2^53; all ones (to the end) is -1.
double FileRangeNumber(uint64_t value) {
  // Without this test the marker would reach script as roughly 1.8e19, which looks like a real
  // length.
  if (value == std::numeric_limits<uint64_t>::max()) {
    return -1;
  }
  return static_cast<double>(value);
}

// Tries the element kinds in turn and returns from the first that matches. `element` is not const
// because the wrappers for chunked and piped data work on the element itself. It has to belong to
// `body`, which is handed on along with it.
v8::Local<v8::Value> ConvertElementToV8(
    v8::Isolate* isolate,
    const scoped_refptr<network::ResourceRequestBody>& body,
    network::DataElement& element) {
  ScriptDictionary dictionary = ScriptDictionary::CreateEmpty(isolate);
  if (const auto* file = element.GetIf<network::DataElementFile>()) {
    dictionary.Set(names::kType, names::kElementFile);
    dictionary.Set(names::kFile, file->path());
    dictionary.Set(names::kFilePath, file->path().value());
    dictionary.Set(names::kOffset, FileRangeNumber(file->offset()));
    dictionary.Set(names::kLength, FileRangeNumber(file->length()));
    dictionary.Set(
        names::kModificationTime,
        ModificationTimeToMilliseconds(file->expected_modification_time()));
    return dictionary.GetHandle();
  }
  if (const auto* bytes = element.GetIf<network::DataElementBytes>()) {
    dictionary.Set(names::kType, names::kElementRawData);
    v8::Local<v8::Object> buffer;
    // The bytes are copied into the buffer, so script does not share memory with the body. Failure
    // to allocate it ends the process.
    CHECK(CopyToNodeBuffer(isolate, bytes->bytes()).ToLocal(&buffer));
    dictionary.SetValue(names::kBytes, buffer);
    return dictionary.GetHandle();
  }
  if (auto* chunked = element.GetIf<network::DataElementChunkedDataPipe>()) {
    dictionary.Set(names::kType, names::kElementStream);
    // The reader gets a pointer into the body's element list, so it is given `body` too, to keep
    // that memory alive.
    v8::Local<v8::Object> reader =
        UploadBodyReader::Create(isolate, body, chunked);
    CHECK(!reader.IsEmpty());
    dictionary.SetValue(names::kBody, reader);
    return dictionary.GetHandle();
  }
  if (element.Is<network::DataElementDataPipe>()) {
    dictionary.Set(names::kType, names::kElementBlob);
    // The pair holds the script object first and the native holder second. The id comes from the
    // holder, while script receives the object.
    BlobPipeHolder::Found holder = BlobPipeHolder::Create(isolate, element);
    CHECK(holder.second);
    dictionary.Set(names::kBlobUuid, holder.second->id());
    dictionary.SetValue(names::kDataPipe, holder.first);
    return dictionary.GetHandle();
  }
  // Any other kind becomes null, which keeps array positions equal to element positions.
  return v8::Null(isolate);
}

// Serves both issuer and subject, so the two have the same shape.
v8::Local<v8::Value> ConvertPrincipalToV8(v8::Isolate* isolate,
                                          const net::CertPrincipal& principal) {
  ScriptDictionary dictionary = ScriptDictionary::CreateEmpty(isolate);
  dictionary.Set(names::kCommonName, principal.common_name);
  dictionary.Set(names::kOrganizations, principal.organization_names);
  dictionary.Set(names::kOrganizationUnits, principal.organization_unit_names);
  dictionary.Set(names::kLocality, principal.locality_name);
  dictionary.Set(names::kState, principal.state_or_province_name);
  dictionary.Set(names::kCountry, principal.country_name);
  return dictionary.GetHandle();
}

// Lower-case hexadecimal, as serial numbers are shown.
std::string SerialText(const std::string& bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  // The unsigned type matters: a negative char shifted right would give a negative index into
  // kDigits. Each byte gives two digits, so 0x0A becomes "0a" and leading zeros stay.
  for (unsigned char byte : bytes) {
    text += kDigits[byte >> 4];
    text += kDigits[byte & 0xf];
  }
  return text;
}

// "AB:01:..." as certificate viewers show digests.
std::string FingerprintText(const net::SHA256HashValue& hash) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text;
  for (uint8_t byte : hash.data) {
    // The separator goes before each byte but the first, so the 32 bytes give 64 digits and 31
    // colons, 95 characters.
    if (!text.empty()) {
      text += ':';
    }
    text += kDigits[byte >> 4];
    text += kDigits[byte & 0xf];
  }
  return text;
}

// A result of 0 means either a null time or exactly the start of 1970.
double TimeToMilliseconds(base::Time time) {
  return time.is_null() ? 0 : time.InSecondsFSinceUnixEpoch() * 1000;
}

}  // namespace

v8::Local<v8::Value> ConvertCertificateToV8(
    v8::Isolate* isolate,
    const scoped_refptr<net::X509Certificate>& certificate) {
  // Ends the process of conversion early, since all reads below go through the pointer.
  if (!certificate) {
    return v8::Null(isolate);
  }
  ScriptDictionary dictionary = ScriptDictionary::CreateEmpty(isolate);
  std::string pem;
  certificate->GetPEMEncoded(&pem);
  dictionary.Set(names::kData, pem);
  dictionary.SetValue(names::kIssuer,
                      ConvertPrincipalToV8(isolate, certificate->issuer()));
  dictionary.Set(names::kIssuerName, certificate->issuer().GetDisplayName());
  dictionary.SetValue(names::kSubject,
                      ConvertPrincipalToV8(isolate, certificate->subject()));
  dictionary.Set(names::kSubjectName, certificate->subject().GetDisplayName());
  dictionary.Set(names::kSerialNumber,
                 SerialText(certificate->serial_number()));
  dictionary.Set(names::kValidStart,
                 TimeToMilliseconds(certificate->valid_start()));
  dictionary.Set(names::kValidExpiry,
                 TimeToMilliseconds(certificate->valid_expiry()));
  dictionary.Set(names::kFingerprint,
                 FingerprintText(net::X509Certificate::CalculateFingerprint256(
                     certificate->cert_buffer())));
  // The first intermediate is taken as the issuer and given the rest as its own intermediates,
  // then converted by this same function. With intermediates B, C, D, the leaf's issuer is B with
  // C and D, whose issuer is C with D, and so on. Each level has one fewer, so the recursion ends
  // at an empty chain.
  const std::vector<net::X509Certificate::Bytes>& chain =
      certificate->intermediate_buffers();
  if (!chain.empty()) {
    scoped_refptr<net::X509Certificate> issuer =
        net::X509Certificate::CreateFromBuffer(
            chain.front(), std::vector<net::X509Certificate::Bytes>(
                               chain.begin() + 1, chain.end()));
    // When no certificate can be built from the buffer, the issuer property is left out and the
    // rest is still returned.
    if (issuer) {
      dictionary.SetValue(names::kIssuerCert,
                          ConvertCertificateToV8(isolate, issuer));
    }
  }
  return dictionary.GetHandle();
}

bool ConvertV8ToCertificate(v8::Isolate* isolate,
                            v8::Local<v8::Value> value,
                            scoped_refptr<net::X509Certificate>* out) {
  ScriptDictionary dictionary(isolate);
  if (!ConvertToDictionary(isolate, value, &dictionary)) {
    return false;
  }
  std::string data;
  // The result is not tested, because data that yields no certificate is refused by the empty list
  // below.
  dictionary.GetWithoutCheck(names::kData, &data);
  net::X509Certificate::CertificateList list =
      net::X509Certificate::CreateCertificateListFromBytes(
          data, net::X509Certificate::FORMAT_SINGLE_CERTIFICATE);
  if (list.empty()) {
    return false;
  }
  scoped_refptr<net::X509Certificate> leaf = list.front();
  scoped_refptr<net::X509Certificate> issuer;
  // A missing issuer and an unreadable one are treated alike: the leaf is returned alone, and the
  // call succeeds.
  if (!ReadCertificateProperty(dictionary, names::kIssuerCert, &issuer)) {
    *out = leaf;
    return true;
  }
  // Only the issuer's own buffer is used, not its intermediates. If A names B as issuer and B
  // names C, the result is A with the single intermediate B. `out` is written only on success.
  scoped_refptr<net::X509Certificate> chained =
      net::X509Certificate::CreateFromBuffer(leaf->cert_buffer(),
                                             {issuer->cert_buffer()});
  if (!chained) {
    return false;
  }
  *out = chained;
  return true;
}

// Calls ConvertV8ToCertificate, which calls this for the issuer, so the two together walk down the
// nested issuer objects.
bool ReadCertificateProperty(const ScriptDictionary& dictionary,
                             std::string_view key,
                             scoped_refptr<net::X509Certificate>* out) {
  v8::Local<v8::Value> value;
  return dictionary.GetValue(key, &value) &&
         ConvertV8ToCertificate(dictionary.isolate(), value, out);
}

v8::Local<v8::Value> ConvertResponseHeadersToV8(
    v8::Isolate* isolate,
    const net::HttpResponseHeaders* headers) {
  base::Value::Dict dict;
  if (headers) {
    size_t iter = 0;
    std::string name;
    std::string value;
    while (headers->EnumerateHeaderLines(&iter, &name, &value)) {
      // Lower-casing merges lines whose names differ only in case: "Set-Cookie: a" and
      // "set-cookie: b" give one key with the list [a, b]. A name with a single line still gets a
      // list.
      const std::string key = base::ToLowerASCII(name);
      base::Value::List* values = dict.FindList(key);
      if (!values) {
        values = &dict.Set(key, base::Value::List())->GetList();
      }
      values->Append(value);
    }
  }
  return ConvertBaseValueToV8(isolate, base::Value(std::move(dict)));
}

bool AddResponseHeaderValue(v8::Local<v8::Context> context,
                            std::string_view name,
                            v8::Local<v8::Value> value,
                            net::HttpResponseHeaders* out) {
  v8::Local<v8::String> text;
  // Numbers and other primitives are turned into text, so 42 is added as "42". For an object this
  // may run its own toString, which can throw; the handle is then empty and the exception is left
  // for the caller.
  if (!value->ToString(context).ToLocal(&text)) {
    return false;
  }
  v8::String::Utf8Value utf8(context->GetIsolate(), text);
  // The explicit length keeps text after an embedded null character.
  out->AddHeader(name, std::string_view(*utf8, utf8.length()));
  return true;
}

bool ConvertV8ToResponseHeaders(v8::Isolate* isolate,
                                v8::Local<v8::Value> value,
                                net::HttpResponseHeaders* out) {
  if (!value->IsObject()) {
    return false;
  }
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Object> object = value.As<v8::Object>();
  v8::Local<v8::Array> keys;
  // Covers own enumerable properties and skips symbols.
  if (!object->GetOwnPropertyNames(context).ToLocal(&keys)) {
    return false;
  }
  for (uint32_t i = 0; i < keys->Length(); ++i) {
    v8::Local<v8::Value> key;
    v8::Local<v8::Value> header;
    // Reading a property can run a getter, so a throw there ends the conversion.
    if (!keys->Get(context, i).ToLocal(&key) ||
        !object->Get(context, key).ToLocal(&header)) {
      return false;
    }
    v8::String::Utf8Value name_text(isolate, key);
    // Only a view into name_text, so it must not be used beyond this round of the loop.
    const std::string_view name(*name_text, name_text.length());
    // A single value adds one line and an array adds one for each element, so {"A": ["x", "y"]}
    // adds "A: x" and "A: y". An empty array adds none.
    if (!header->IsArray()) {
      if (!AddResponseHeaderValue(context, name, header, out)) {
        return false;
      }
      continue;
    }
    v8::Local<v8::Array> values = header.As<v8::Array>();
    // The length is read again on each pass because converting an element can run script that
    // changes the array.
    for (uint32_t j = 0; j < values->Length(); ++j) {
      v8::Local<v8::Value> element;
      if (!values->Get(context, j).ToLocal(&element) ||
          !AddResponseHeaderValue(context, name, element, out)) {
        return false;
      }
    }
  }
  return true;
}

v8::Local<v8::Value> ConvertRequestHeadersToV8(
    v8::Isolate* isolate,
    const net::HttpRequestHeaders& headers) {
  ScriptDictionary dictionary = ScriptDictionary::CreateEmpty(isolate);
  // Names keep their case here, unlike those of response headers, and each value is a plain string
  // and not a list.
  for (const auto& header : headers.GetHeaderVector()) {
    dictionary.Set(header.key, header.value);
  }
  return dictionary.GetHandle();
}

bool ConvertV8ToRequestHeaders(v8::Isolate* isolate,
                               v8::Local<v8::Value> value,
                               net::HttpRequestHeaders* out) {
  base::Value::Dict dict;
  if (!ConvertV8ToDictionaryValue(isolate, value, &dict)) {
    return false;
  }
  for (const auto [name, header] : dict) {
    // A number is skipped here, whereas ConvertV8ToResponseHeaders would add it as text. SetHeader
    // replaces a value already in `out`, and headers that the object does not name stay.
    if (header.is_string()) {
      out->SetHeader(name, header.GetString());
    }
  }
  return true;
}

v8::Local<v8::Value> ConvertUploadDataToV8(
    v8::Isolate* isolate,
    const network::ResourceRequestBody& body) {
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  // Readers of chunked elements keep the body alive and take its getters.
  scoped_refptr<network::ResourceRequestBody> shared(
      const_cast<network::ResourceRequestBody*>(&body));
  std::vector<network::DataElement>& elements = *shared->elements_mutable();
  v8::Local<v8::Array> array =
      v8::Array::New(isolate, static_cast<int>(elements.size()));
  // Each element is stored at its own index, and a failed store ends the process, so script does
  // not see an array with gaps.
  for (size_t i = 0; i < elements.size(); ++i) {
    array
        ->Set(context, static_cast<uint32_t>(i),
              ConvertElementToV8(isolate, shared, elements[i]))
        .Check();
  }
  return array;
}

v8::Local<v8::Value> ConvertRequestBodyToV8(
    v8::Isolate* isolate,
    const scoped_refptr<network::ResourceRequestBody>& body) {
  // Tested before the pointer is followed, since ConvertUploadDataToV8 takes a reference and
  // cannot stand for a missing body.
  if (!body) {
    return v8::Null(isolate);
  }
  return ConvertUploadDataToV8(isolate, *body);
}

}  // namespace vireo
