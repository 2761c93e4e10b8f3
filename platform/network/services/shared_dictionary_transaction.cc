/*
 * Carries one load through the offer of a dictionary, the decoding of the answer and the
 * registration of a new dictionary. BeforeSend sets the key and the offer that the later steps
 * rely on, and OnResponseStarting decides from them whether the body is to be decoded and whether
 * it is to be kept. Encoded bytes gather through OnEncodedBody until DecodeBody, while OnBody
 * gathers the bytes the requester gets. OnComplete hands those to the store or drops them.
 */
#include "platform/network/services/shared_dictionary_transaction.h"

#include <utility>

#include "platform/base/base64.h"
#include "platform/base/strings/string_util.h"
#include "platform/network/net/cookies/cookie_util.h"
#include "platform/network/net/http/http_cache_policy.h"
#include "platform/network/net/shared_dictionary/dcz_decoder.h"
#include "platform/network/url/origin.h"

namespace network {

namespace {

// A decoded body is held whole; one past this fails rather than grows.
constexpr size_t kMaxDecodedSize = 256 * 1024 * 1024;

}  // namespace

SharedDictionaryTransaction::SharedDictionaryTransaction(
    scoped_refptr<net::SharedDictionaryStore> store)
    : store_(std::move(store)) {}

SharedDictionaryTransaction::~SharedDictionaryTransaction() = default;

bool SharedDictionaryTransaction::BeforeSend(const ResourceRequest& request,
                                             net::HttpRequestHeaders* headers) {
  // Every attempt starts clean, so that a second one carries over no offer, key or half-gathered
  // body from the first.
  offered_.reset();
  decoding_ = false;
  unexpected_encoding_ = false;
  encoded_.clear();
  registering_.reset();
  key_.reset();
  // "null" is how any opaque origin is serialized, so unrelated frames would share one key. With
  // `key_` left unset, OnResponseStarting registers nothing either.
  if (!store_ || request.request_initiator.empty() ||
      request.request_initiator == "null" ||
      !request.site_for_cookies.is_valid()) {
    return false;
  }
  // Set before the lookup, because OnResponseStarting needs the key to register a response even
  // when no dictionary was offered.
  key_ = net::SharedDictionaryIsolationKey{
      request.request_initiator,
      net::cookie_util::SiteOf(request.site_for_cookies)};
  if (request.method != "GET" || headers->HasHeader("Range")) {
    return false;
  }
  offered_ = store_->FindMatch(*key_, request.url,
                               net::DestinationName(request.destination),
                               base::Time::Now());
  if (!offered_) {
    return false;
  }
  // The colons mark a byte sequence in the structured-field form, with the hash in base64 between
  // them.
  headers->SetHeader("Available-Dictionary",
                     ":" + base::Base64Encode(offered_->sha256) + ":");
  if (!offered_->id.empty()) {
    // A string of the structured-field form.
    std::string id = "\"";
    // Quotes and backslashes get a backslash before them: the id a"b is sent as "a\"b".
    for (char c : offered_->id) {
      if (c == '"' || c == '\\') {
        id.push_back('\\');
      }
      id.push_back(c);
    }
    headers->SetHeader("Dictionary-ID", id + "\"");
  }
  headers->SetHeader("Accept-Encoding", "dcz");
  return true;
}

void SharedDictionaryTransaction::OnResponseStarting(
    const ResourceRequest& request,
    const net::HttpResponseHeaders& response) {
  // Stays empty when the header is absent, which counts below like "identity": the body can be
  // read as it is. With an offer made, "gzip" sets `unexpected_encoding_`; without an offer both
  // flags stay false.
  std::string encoding;
  response.GetNormalizedHeader("content-encoding", &encoding);
  encoding =
      base::ToLowerASCII(base::TrimWhitespaceASCII(encoding, base::TRIM_ALL));
  decoding_ = offered_ && encoding == "dcz";
  // Only "dcz" was asked for: nothing here would decode another coding.
  unexpected_encoding_ =
      offered_ && !decoding_ && !encoding.empty() && encoding != "identity";
  std::string field;
  // Status 200 is required because a 206, for example, brings only part of the resource.
  if (!key_ || !response.GetNormalizedHeader("use-as-dictionary", &field) ||
      response.response_code() != 200) {
    return;
  }
  // Only a response the frame may read: same-origin, or one its cors
  // request was let through for. An opaque one never becomes a dictionary.
  if (url::Origin::Create(request.url).Serialize() !=
      request.request_initiator) {
    std::string allowed;
    if (request.mode != kRequestModeCors ||
        !response.GetNormalizedHeader("access-control-allow-origin",
                                      &allowed) ||
        (allowed != "*" && allowed != request.request_initiator)) {
      return;
    }
  }
  std::optional<net::DictionaryRegistration> registration =
      net::ParseUseAsDictionary(field);
  if (!registration) {
    return;
  }
  // One reading of the clock serves both the freshness computation and the response time that is
  // registered, so the two agree.
  const base::Time now = base::Time::Now();
  // As long as the response stays fresh.
  const base::TimeDelta lifetime =
      net::http_cache_policy::FreshnessLifetime(response, now);
  if (lifetime <= base::TimeDelta()) {
    return;
  }
  registering_ = Pending{request.url, std::move(*registration), now, lifetime,
                         std::string()};
}

bool SharedDictionaryTransaction::OnEncodedBody(const char* data, size_t size) {
  // The limit for decoded bodies bounds the encoded bytes too. Exactly 256 MiB is accepted; a
  // chunk that would pass it is refused whole, and what was gathered stays as it was.
  if (encoded_.size() + size > kMaxDecodedSize) {
    return false;
  }
  encoded_.append(data, size);
  return true;
}

// Call only when decoding() is true: `offered_` is dereferenced unchecked, and that flag implies
// it is set.
std::optional<std::string> SharedDictionaryTransaction::DecodeBody() {
  std::optional<std::string> decoded = net::DecodeDczBody(
      encoded_, offered_->body, offered_->sha256, kMaxDecodedSize);
  encoded_.clear();
  // clear() alone would keep the capacity, which can be as large as the whole encoded body.
  encoded_.shrink_to_fit();
  return decoded;
}

void SharedDictionaryTransaction::OnBody(const char* data, size_t size) {
  if (!registering_) {
    return;
  }
  if (registering_->body.size() + size >
      net::SharedDictionaryStore::kMaxDictionarySize) {
    // Too large for a dictionary ends only the registration; the load itself goes on, and later
    // calls return at the first check.
    registering_.reset();
    return;
  }
  registering_->body.append(data, size);
}

void SharedDictionaryTransaction::OnComplete(bool succeeded) {
  if (!registering_ || !succeeded) {
    registering_.reset();
    return;
  }
  Pending pending = std::move(*registering_);
  registering_.reset();
  // Both dereferences hold because `registering_` is set only when `key_` is, and `key_` only when
  // there is a store.
  store_->Register(*key_, pending.url, pending.registration,
                   pending.response_time, pending.expiration,
                   std::move(pending.body));
}

}  // namespace network
