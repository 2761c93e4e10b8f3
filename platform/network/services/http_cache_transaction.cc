/*
 * Decides whether a stored response answers an attempt, and gathers network responses to store.
 * `BeforeSend` comes first, since it sets the key and request time the later steps use and clears
 * what the previous attempt left. A 304 to a validating request refreshes the stored entry through
 * `OnNotModified`. For a response to be stored, `OnResponseStarting` opens `writing_`, `OnBody`
 * fills it and `OnComplete` puts it in the cache or drops it.
 */
#include "platform/network/services/http_cache_transaction.h"

#include <utility>

#include "platform/base/platform_journal.h"
#include "platform/network/net/base/load_flags.h"
#include "platform/network/net/http/http_cache_policy.h"

namespace network {

namespace policy = net::http_cache_policy;

HttpCacheTransaction::HttpCacheTransaction(scoped_refptr<net::HttpCache> cache,
                                           bool enabled)
    : cache_(std::move(cache)), enabled_(enabled) {}

HttpCacheTransaction::~HttpCacheTransaction() = default;

HttpCacheTransaction::Decision HttpCacheTransaction::BeforeSend(
    const ResourceRequest& request,
    net::HttpRequestHeaders* headers) {
  const int flags = request.load_flags;
  const bool only_from_cache = flags & net::LOAD_ONLY_FROM_CACHE;
  key_ = request.url.GetWithoutRef().spec();
  request_time_ = base::Time::Now();
  entry_.reset();
  entry_headers_ = nullptr;
  validating_ = false;
  writing_.reset();
  // A range is the server's to answer; the cache holds whole bodies only.
  if (!active() || (flags & net::LOAD_DISABLE_CACHE) ||
      request.method != "GET" || headers->HasHeader("Range")) {
    return only_from_cache ? Decision::kMiss : Decision::kNetwork;
  }
  // Skips only the lookup: the response may still be stored, unlike with LOAD_DISABLE_CACHE, which
  // `OnResponseStarting` checks too.
  if (flags & net::LOAD_BYPASS_CACHE) {
    return only_from_cache ? Decision::kMiss : Decision::kNetwork;
  }
  std::optional<net::HttpCache::Entry> found = cache_->Find(key_);
  if (found && !policy::VaryMatches(found->vary, *headers)) {
    found.reset();
  }
  if (!found) {
    return only_from_cache ? Decision::kMiss : Decision::kNetwork;
  }
  const auto stored = base::MakeRefCounted<net::HttpResponseHeaders>(
      std::string_view(found->head));
  // Skipping validation wins over asking for it when both flags are set, and serves even a stale
  // entry.
  const bool usable =
      (flags & net::LOAD_SKIP_CACHE_VALIDATION) ||
      (!(flags & net::LOAD_VALIDATE_CACHE) &&
       policy::IsFresh(*headers, *stored, found->request_time,
                       found->response_time, base::Time::Now()));
  if (usable) {
    entry_ = std::move(found);
    entry_headers_ = stored;
    base::PlatformJournal::Record("network.cache-hit(" + key_ + ")");
    return Decision::kServe;
  }
  if (only_from_cache) {
    return Decision::kMiss;
  }
  // The entry is kept for a 304 to refresh; without validators it is let go and the request goes
  // out unconditional.
  if (policy::HasValidators(*stored)) {
    policy::AddValidators(*stored, headers);
    entry_ = std::move(found);
    validating_ = true;
  }
  return Decision::kNetwork;
}

bool HttpCacheTransaction::OnNotModified(
    const ResourceRequest& /*request*/,
    const net::HttpResponseHeaders& response) {
  // A 304 counts only if `BeforeSend` added the validators, which also guarantees that `entry_` is
  // set.
  if (!validating_ || response.response_code() != 304) {
    return false;
  }
  validating_ = false;
  const auto stored = base::MakeRefCounted<net::HttpResponseHeaders>(
      std::string_view(entry_->head));
  entry_->head = policy::MergeNotModified(*stored, response);
  entry_headers_ = nullptr;
  entry_->request_time = request_time_;
  entry_->response_time = base::Time::Now();
  cache_->UpdateHead(key_, entry_->head, entry_->request_time,
                     entry_->response_time);
  base::PlatformJournal::Record("network.cache-validated(" + key_ + ")");
  return true;
}

void HttpCacheTransaction::OnResponseStarting(
    const ResourceRequest& request,
    const net::HttpRequestHeaders& sent,
    const net::HttpResponseHeaders& response) {
  writing_.reset();
  if (!active()) {
    return;
  }
  const int code = response.response_code();
  // A change made through the URL makes what was kept for it stale.
  if (request.method != "GET" && request.method != "HEAD" && code >= 200 &&
      code < 400) {
    cache_->Remove(key_);
    return;
  }
  if ((request.load_flags & net::LOAD_DISABLE_CACHE) ||
      !policy::IsStorable(request.method, sent, response)) {
    return;
  }
  net::HttpCache::Entry entry;
  entry.head = policy::StoredHead(response);
  entry.vary =
      policy::VaryValuesFor(sent, response).value_or(policy::VaryValues());
  entry.request_time = request_time_;
  entry.response_time = base::Time::Now();
  writing_ = std::move(entry);
}

void HttpCacheTransaction::OnBody(const char* data, size_t size) {
  if (!writing_) {
    return;
  }
  // More than the cache would keep is not gathered.
  if (static_cast<int64_t>(writing_->body.size() + size) >
      cache_->max_size() / 8) {
    writing_.reset();
    return;
  }
  writing_->body.append(data, size);
}

void HttpCacheTransaction::OnComplete(bool succeeded) {
  if (writing_ && succeeded) {
    cache_->Put(key_, std::move(*writing_));
  }
  // Moving the entry out leaves the optional engaged, so it is reset after a store as well as
  // after a failure.
  writing_.reset();
}

scoped_refptr<net::HttpResponseHeaders>
HttpCacheTransaction::TakeEntryHeaders() {
  return std::move(entry_headers_);
}

}  // namespace network
