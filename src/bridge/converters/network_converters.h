#ifndef SRC_BRIDGE_CONVERTERS_NETWORK_CONVERTERS_H_
#define SRC_BRIDGE_CONVERTERS_NETWORK_CONVERTERS_H_

#include <v8-context.h>
#include <v8-isolate.h>
#include <v8-local-handle.h>
#include <v8-value.h>

#include <string_view>

#include "platform/base/memory/scoped_refptr.h"
#include "platform/network/net/cert/x509_certificate.h"
#include "platform/network/net/http/http_request_headers.h"
#include "platform/network/net/http/http_response_headers.h"
#include "platform/network/public/cpp/resource_request_body.h"
#include "src/bridge/script_dictionary.h"

// Converters of certificates, HTTP headers and request bodies. Readers
// return false for a value of the wrong shape. All run on the isolate's
// thread in its current context.

namespace vireo {

// `{data: PEM text, issuerCert?: the same shape}`. A valid issuer becomes
// the one intermediate of the result; an invalid one is ignored.
bool ConvertV8ToCertificate(v8::Isolate* isolate,
                            v8::Local<v8::Value> value,
                            scoped_refptr<net::X509Certificate>* out);
// `{data: PEM, subject, issuer: {commonName, organizations,
// organizationUnits, locality, state, country}, subjectName, issuerName:
// display names, serialNumber: lower-case hex, validStart, validExpiry:
// milliseconds since the epoch, fingerprint: SHA-256 of the DER as
// colon-separated upper-case hex, issuerCert?: the first intermediate in the
// same shape}`; null for a null certificate. `ConvertV8ToCertificate` reads
// it back.
v8::Local<v8::Value> ConvertCertificateToV8(
    v8::Isolate* isolate,
    const scoped_refptr<net::X509Certificate>& certificate);
// Plain read of `key` through `ConvertV8ToCertificate`.
bool ReadCertificateProperty(const ScriptDictionary& dictionary,
                             std::string_view key,
                             scoped_refptr<net::X509Certificate>* out);

// `{name in lower case: [values in header order]}`; null headers give {}.
v8::Local<v8::Value> ConvertResponseHeadersToV8(
    v8::Isolate* isolate,
    const net::HttpResponseHeaders* headers);
// Own properties in order; an array value adds one line per element.
// Headers added before a failure stay added.
bool ConvertV8ToResponseHeaders(v8::Isolate* isolate,
                                v8::Local<v8::Value> value,
                                net::HttpResponseHeaders* out);
// One header line with the string form of `value`; false only when the
// value has none (a symbol, say).
bool AddResponseHeaderValue(v8::Local<v8::Context> context,
                            std::string_view name,
                            v8::Local<v8::Value> value,
                            net::HttpResponseHeaders* out);

v8::Local<v8::Value> ConvertRequestHeadersToV8(
    v8::Isolate* isolate,
    const net::HttpRequestHeaders& headers);
// String values set their header; others are skipped.
bool ConvertV8ToRequestHeaders(v8::Isolate* isolate,
                               v8::Local<v8::Value> value,
                               net::HttpRequestHeaders* out);

// One object per element, in body order (null for an empty element).
// File offsets and lengths are numbers exact to 2^53; a length to the end
// of the file is -1. A chunked element gets an `UploadBodyReader` under
// "body", which keeps `body` alive and takes the element's getter on its
// first read; `body` must be shared (reference-counted on the heap).
v8::Local<v8::Value> ConvertUploadDataToV8(
    v8::Isolate* isolate,
    const network::ResourceRequestBody& body);
// Null for a null body.
v8::Local<v8::Value> ConvertRequestBodyToV8(
    v8::Isolate* isolate,
    const scoped_refptr<network::ResourceRequestBody>& body);

}  // namespace vireo

#endif  // SRC_BRIDGE_CONVERTERS_NETWORK_CONVERTERS_H_
