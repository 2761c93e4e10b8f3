#ifndef PLATFORM_NETWORK_SERVICES_SHARED_DICTIONARY_TRANSACTION_H_
#define PLATFORM_NETWORK_SERVICES_SHARED_DICTIONARY_TRANSACTION_H_

#include <optional>
#include <string>

#include "platform/base/memory/scoped_refptr.h"
#include "platform/base/time/time.h"
#include "platform/network/net/http/http_request_headers.h"
#include "platform/network/net/http/http_response_headers.h"
#include "platform/network/net/shared_dictionary/shared_dictionary_store.h"
#include "platform/network/public/mojom/url_loader.h"

namespace network {

// What one load does with its context's compression dictionaries: offer
// the one that matches its URL, decode a body compressed against it, and
// keep a response that asks to be one. Only requests a frame makes (they
// have an initiator and a site for cookies) take part. Lives with its
// loader on the network thread.
class SharedDictionaryTransaction {
 public:
  explicit SharedDictionaryTransaction(
      scoped_refptr<net::SharedDictionaryStore> store);
  SharedDictionaryTransaction(const SharedDictionaryTransaction&) = delete;
  SharedDictionaryTransaction& operator=(const SharedDictionaryTransaction&) =
      delete;
  ~SharedDictionaryTransaction();

  // Before an attempt: names a matching dictionary in `headers` and asks
  // for "dcz" only (the body is then the loader's to decode). True when a
  // dictionary is offered.
  bool BeforeSend(const ResourceRequest& request,
                  net::HttpRequestHeaders* headers);
  // The response that goes to the requester.
  void OnResponseStarting(const ResourceRequest& request,
                          const net::HttpResponseHeaders& response);
  // Whether the body comes compressed against the offered dictionary.
  bool decoding() const { return decoding_; }
  // Whether an offered dictionary was answered in a coding other than
  // "dcz" (or none): the body cannot be read.
  bool unexpected_encoding() const { return unexpected_encoding_; }
  // Encoded bytes, kept until the body is whole; false past the limit.
  bool OnEncodedBody(const char* data, size_t size);
  // The whole body decoded; none when it does not decode against the
  // dictionary.
  std::optional<std::string> DecodeBody();
  // Bytes of the body as the requester gets them.
  void OnBody(const char* data, size_t size);
  // The load ended; only a whole body is kept as a dictionary.
  void OnComplete(bool succeeded);

 private:
  const scoped_refptr<net::SharedDictionaryStore> store_;
  std::optional<net::SharedDictionaryIsolationKey> key_;
  std::optional<net::SharedDictionaryStore::Match> offered_;
  bool decoding_ = false;
  bool unexpected_encoding_ = false;
  std::string encoded_;
  // The response being kept as a dictionary, while it is.
  struct Pending {
    GURL url;
    net::DictionaryRegistration registration;
    base::Time response_time;
    base::TimeDelta expiration;
    std::string body;
  };
  std::optional<Pending> registering_;
};

}  // namespace network

#endif  // PLATFORM_NETWORK_SERVICES_SHARED_DICTIONARY_TRANSACTION_H_
