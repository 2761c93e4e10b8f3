/*
 * Turns a finished load into the facts a resource timeline entry shows, and carries those facts
 * between processes as text. ResourceTimingOf reads the loader's timing record and response head,
 * and decides separately whether the origin may see timing detail and whether it may see the
 * status. It only records the first verdict in `allowed`; the times and sizes are filled in either
 * way, so withholding them is left to whoever uses the facts. The two text functions mirror each
 * other line by line, so a field added to one must be added at the same place in the other.
 */
#include "platform/blink/public/common/loader/resource_timing.h"

#include <charconv>
#include <cstdio>
#include <vector>

#include "platform/base/time/time.h"
#include "platform/network/public/cpp/simple_url_loader.h"
#include "platform/network/url/gurl.h"
#include "platform/network/url/origin.h"

namespace blink {
namespace {

double Milliseconds(base::TimeTicks time) {
  return time.is_null() ? 0 : (time - base::TimeTicks()).InMillisecondsF();
}

// The protocol of a response's status line, as the timeline names it.
std::string ProtocolOf(const network::mojom::URLResponseHead* head) {
  if (!head || !head->headers) {
    return std::string();
  }
  const std::string& line = head->headers->GetStatusLine();
  if (line.starts_with("HTTP/1.1")) {
    return "http/1.1";
  }
  if (line.starts_with("HTTP/1.0")) {
    return "http/1.0";
  }
  // The prefix covers both "HTTP/2" and "HTTP/2.0".
  if (line.starts_with("HTTP/2")) {
    return "h2";
  }
  return std::string();
}

// Whether the document of `origin` may see the detail of a response from
// `url` that gave `allowed` as its Timing-Allow-Origin: its own origin's,
// or one whose Timing-Allow-Origin names it (or says "*").
bool ResponseTimingAllowed(const std::string& origin,
                           const GURL& url,
                           const std::string& allowed) {
  // Opaque origins all serialize to "null", so equal text there does not prove the same origin;
  // such a document passes only through "*".
  if (url::Origin::Create(url).Serialize() == origin && origin != "null") {
    return true;
  }
  size_t start = 0;
  // `<=` lets an empty item at the end still be read, and ends the loop once `end` is the size.
  // For "a, *" the first pass takes "a" and sets `start` to 2, the second trims " *" to "*" and
  // allows.
  while (start <= allowed.size()) {
    size_t end = allowed.find(',', start);
    if (end == std::string::npos) {
      end = allowed.size();
    }
    std::string item = allowed.substr(start, end - start);
    const size_t first = item.find_first_not_of(" \t");
    const size_t last = item.find_last_not_of(" \t");
    item = first == std::string::npos ? std::string()
                                      : item.substr(first, last - first + 1);
    if (item == "*" || (item == origin && origin != "null")) {
      return true;
    }
    start = end + 1;
  }
  return false;
}

// Whether the document of `origin` may see the detail of `loader`'s load:
// every response on its way, each redirect's and the last, allows it, so
// a hop through another origin hides its detail even when the load comes
// back.
bool TimingAllowed(const std::string& origin,
                   const network::SimpleURLLoader& loader) {
  // Each hop is judged by its own URL and header; a later permissive response can't make up for an
  // earlier refusal.
  for (const auto& redirect : loader.timing().redirected_from) {
    if (!ResponseTimingAllowed(origin, redirect.url,
                               redirect.timing_allow_origin)) {
      return false;
    }
  }
  const network::mojom::URLResponseHead* head = loader.ResponseInfo();
  std::string allowed;
  if (head && head->headers) {
    head->headers->GetNormalizedHeader("Timing-Allow-Origin", &allowed);
  }
  return ResponseTimingAllowed(origin, loader.GetFinalURL(), allowed);
}

// Without a precision, to_chars writes the shortest text that reads back as the same double,
// whatever the locale. It adds no terminator, hence the end pointer.
std::string NumberText(double value) {
  char text[32];
  const std::to_chars_result result =
      std::to_chars(text, text + sizeof(text), value);
  return std::string(text, result.ptr);
}

// The whole text must be one number: "12x" stops at the x and fails, as does an empty line.
bool ReadNumber(const std::string& text, double* value) {
  const std::from_chars_result result =
      std::from_chars(text.data(), text.data() + text.size(), *value);
  return result.ec == std::errc() && result.ptr == text.data() + text.size();
}

}  // namespace

std::optional<ResourceTimingFacts> ResourceTimingOf(
    const std::string& origin,
    const network::SimpleURLLoader& loader) {
  const network::SimpleURLLoader::Timing& timing = loader.timing();
  if (timing.start.is_null() || timing.initial_url.SchemeIs("data")) {
    return std::nullopt;
  }
  const network::mojom::URLResponseHead* head = loader.ResponseInfo();
  const GURL& url = loader.GetFinalURL();
  // The status shows for a response the page may read.
  const bool readable =
      (url::Origin::Create(url).Serialize() == origin && origin != "null") ||
      (head && head->response_type == network::mojom::FetchResponseType::kCors);
  ResourceTimingFacts facts;
  facts.url = timing.initial_url.spec();
  facts.start = Milliseconds(timing.start);
  // A load whose end isn't recorded yet counts as ending now.
  facts.end =
      Milliseconds(timing.end.is_null() ? base::TimeTicks::Now() : timing.end);
  facts.allowed = TimingAllowed(origin, loader);
  if (timing.redirects > 0) {
    facts.redirect_end = Milliseconds(timing.last_redirect);
  }
  facts.response_start = Milliseconds(timing.response_start);
  facts.transfer = static_cast<double>(timing.encoded_data_length);
  facts.encoded = static_cast<double>(timing.encoded_body_length);
  facts.decoded = static_cast<double>(timing.decoded_body_length);
  facts.protocol = ProtocolOf(head);
  if (readable && head) {
    // A response without headers has no status line to read, so it reports 200.
    facts.status = head->headers ? head->headers->response_code() : 200;
  }
  return facts;
}

std::string ResourceTimingFactsToText(const ResourceTimingFacts& facts) {
  std::string text = facts.url;
  // This order is the format: URL, nine numbers, protocol.
  for (double number :
       {facts.start, facts.end, facts.redirect_end, facts.response_start,
        facts.allowed ? 1.0 : 0.0, facts.transfer, facts.encoded, facts.decoded,
        static_cast<double>(facts.status)}) {
    text += "\n" + NumberText(number);
  }
  return text + "\n" + facts.protocol;
}

std::optional<ResourceTimingFacts> ResourceTimingFactsFromText(
    const std::string& text) {
  std::vector<std::string> lines;
  // An empty protocol leaves the text ending in a line break; `<=` still yields that empty
  // eleventh line.
  for (size_t start = 0; start <= text.size();) {
    const size_t end = std::min(text.find('\n', start), text.size());
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  if (lines.size() != 11) {
    return std::nullopt;
  }
  ResourceTimingFacts facts;
  facts.url = lines[0];
  double allowed = 0;
  double status = 0;
  // Same order as the writer's list. `allowed` and `status` pass through doubles because every
  // number is read as one.
  double* numbers[] = {
      &facts.start,          &facts.end,     &facts.redirect_end,
      &facts.response_start, &allowed,       &facts.transfer,
      &facts.encoded,        &facts.decoded, &status};
  for (size_t i = 0; i < std::size(numbers); ++i) {
    if (!ReadNumber(lines[i + 1], numbers[i])) {
      return std::nullopt;
    }
  }
  facts.allowed = allowed != 0;
  // The range is checked before the cast, since converting a double that int can't hold is
  // undefined. NaN fails the comparison and gives 0.
  facts.status = status >= 0 && status < 1000 ? static_cast<int>(status) : 0;
  facts.protocol = lines[10];
  return facts;
}

}  // namespace blink
