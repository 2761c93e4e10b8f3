/*
 * Fetches resources for the developer tools' front end, streaming each body to the owner in pieces
 * and then sending one answer with status and headers. Construction prepares the network loader
 * and posts Start; response headers are noted first, body pieces follow, and OnComplete closes the
 * load. A load that ran out of resources passes its request, factory and unused reply back to the
 * owner, which builds the next try with a longer wait. The wait travels with the load, so it alone
 * decides when trying stops.
 */
#include "src/devtools/front_end_resource_loader.h"

#include <utility>

#include "platform/base/base64.h"
#include "platform/base/functional/bind.h"
#include "platform/base/logging.h"
#include "platform/base/task/single_thread_task_runner.h"
#include "platform/network/net/base/net_errors.h"
#include "platform/network/net/http/http_response_headers.h"
#include "src/devtools/devtools_names.h"

namespace vireo {

namespace names = devtools_names;

namespace {

// Each wait after the first is this many times the one before.
constexpr int64_t kRetryFactor = 2;
// The waits run 0.25, 0.5, 1, 2, 4, 8 and 16 seconds. A failure after the 8 second wait is still
// under the limit below and earns the 16 second one; a failure after that is final, which makes
// eight tries at most.
constexpr base::TimeDelta kFirstRetryDelay = base::Microseconds(250000);
// A load that has already waited longer is not tried again.
constexpr base::TimeDelta kLongestRetryDelay = base::Microseconds(9999999);

// Decodes each sequence in full instead of only checking bit patterns, because the range checks
// need the code point. C3 A9 gives 3, then (3 << 6) | 0x29 = 0xE9, which passes; C0 80 gives 0,
// below 0x80, and fails. Empty text passes.
bool IsUtf8(std::string_view text) {
  size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    size_t length = 0;
    uint32_t code = 0;
    if (lead < 0x80) {
      ++i;
      continue;
    } else if ((lead & 0xE0) == 0xC0) {
      length = 2;
      code = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
      length = 3;
      code = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
      length = 4;
      code = lead & 0x07;
    } else {
      // A continuation byte with no lead before it, or a lead of 0xF8 and above.
      return false;
    }
    // A sequence cut off by the end of the text fails, and the check keeps the loop below inside
    // the view.
    if (i + length > text.size()) {
      return false;
    }
    for (size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) {
        return false;
      }
      code = (code << 6) | (next & 0x3F);
    }
    // Overlong forms, surrogates and codes past the last plane.
    if ((length == 2 && code < 0x80) || (length == 3 && code < 0x800) ||
        (length == 4 && code < 0x10000) || code > 0x10FFFF ||
        (code >= 0xD800 && code <= 0xDFFF)) {
      return false;
    }
    i += length;
  }
  return true;
}

// Carriage returns go from the end only, which is where a line split at '\n' carries one. The
// result points into the caller's text and owns nothing.
std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
    text.remove_prefix(1);
  }
  while (!text.empty() &&
         (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) {
    text.remove_suffix(1);
  }
  return text;
}

}  // namespace

// "ab" gives 31 * 97 + 98 = 3105. Bytes are read as unsigned so that those above 127 do not turn
// negative, and the 64-bit product cannot overflow before the modulo. The result stays below the
// modulus and so fits int32_t.
int32_t ComputeTrafficAnnotationHash(std::string_view id) {
  constexpr uint64_t kModulus = 138003713;
  if (id.empty()) {
    return 0;
  }
  uint64_t hash = static_cast<unsigned char>(id[0]);
  for (size_t i = 1; i < id.size(); ++i) {
    hash = (31 * hash + static_cast<unsigned char>(id[i])) % kModulus;
  }
  return static_cast<int32_t>(hash);
}

int32_t FrontEndLoadAnnotation() {
  static const int32_t hash =
      ComputeTrafficAnnotationHash(names::kLoadAnnotationId);
  return hash;
}

base::TimeDelta NextFrontEndLoadRetryDelay(base::TimeDelta delay) {
  return delay.is_zero() ? kFirstRetryDelay : delay * kRetryFactor;
}

bool ShouldRetryFrontEndLoad(int net_error, base::TimeDelta delay) {
  return net_error == net::ERR_INSUFFICIENT_RESOURCES &&
         delay <= kLongestRetryDelay;
}

// Cuts at the first colon, so a value may hold colons itself. "Accept: text/html\r\nbad\nX Y: 1"
// sets Accept to "text/html" and skips the other two lines, one for its missing colon and one for
// the blank inside its name.
void AddFrontEndRequestHeaders(std::string_view lines,
                               network::ResourceRequest* request) {
  while (!lines.empty()) {
    const size_t end = lines.find('\n');
    std::string_view line = lines.substr(0, end);
    lines = end == std::string_view::npos ? std::string_view()
                                          : lines.substr(end + 1);
    const size_t colon = line.find(':');
    if (colon == std::string_view::npos) {
      continue;
    }
    std::string_view name = Trim(line.substr(0, colon));
    if (name.empty() || name.find_first_of(" \t") != std::string_view::npos) {
      continue;
    }
    request->headers.SetHeader(name, Trim(line.substr(colon + 1)));
  }
}

// A response whose headers give no positive code counts as 200, as does a success without headers.
// The headers key is set in every case, if only to an empty dictionary.
base::Value::Dict FrontEndLoadAnswer(const net::HttpResponseHeaders* headers,
                                     bool responded,
                                     int net_error) {
  base::Value::Dict answer;
  base::Value::Dict lines;
  if (responded && headers) {
    const int code = headers->response_code();
    answer.Set(names::kStatusCodeKey, code > 0 ? code : 200);
    size_t iter = 0;
    std::string name;
    std::string value;
    while (headers->EnumerateHeaderLines(&iter, &name, &value)) {
      lines.Set(name, value);
    }
  } else if (responded || net_error == net::OK) {
    answer.Set(names::kStatusCodeKey, 200);
  } else {
    answer.Set(names::kStatusCodeKey, 404);
    answer.Set(names::kNetErrorKey, net_error);
    answer.Set(names::kNetErrorNameKey, net::ErrorToShortString(net_error));
  }
  answer.Set(names::kHeadersKey, std::move(lines));
  return answer;
}

FrontEndLoadFactory::FrontEndLoadFactory() = default;
FrontEndLoadFactory::FrontEndLoadFactory(FrontEndLoadFactory&&) = default;
FrontEndLoadFactory& FrontEndLoadFactory::operator=(FrontEndLoadFactory&&) =
    default;
FrontEndLoadFactory::~FrontEndLoadFactory() = default;

// From here on get() returns this factory even if a shared one is set.
void FrontEndLoadFactory::Own(
    mojo::PendingRemote<network::mojom::URLLoaderFactory> factory) {
  owned = std::make_unique<mojo::Remote<network::mojom::URLLoaderFactory>>(
      std::move(factory));
}

FrontEndResourceLoader::FrontEndResourceLoader(
    int32_t stream_id,
    Owner* owner,
    const network::ResourceRequest& request,
    int32_t annotation,
    FrontEndLoadFactory factory,
    Reply reply,
    base::TimeDelta retry_delay)
    : stream_id_(stream_id),
      owner_(owner),
      request_(request),
      annotation_(annotation),
      factory_(std::move(factory)),
      reply_(std::move(reply)),
      retry_delay_(retry_delay) {
  // The loader gets a copy, since request_ must stay whole for a possible retry.
  loader_ = network::SimpleURLLoader::Create(
      std::make_unique<network::ResourceRequest>(request_), annotation_);
  // Unretained holds because loader_ is a member and its callbacks end with it.
  loader_->SetOnResponseStartedCallback(base::BindOnce(
      &FrontEndResourceLoader::OnResponseStarted, base::Unretained(this)));
  // Error statuses are answers like any other.
  loader_->SetAllowHttpErrorResults(true);
  // Posted even when the wait is zero, so the owner can store this object before a callback
  // reaches it. The weak pointer drops the start if the owner destroys the load while it waits.
  base::SingleThreadTaskRunner::GetCurrentDefault()->PostDelayedTask(
      FROM_HERE,
      base::BindOnce(&FrontEndResourceLoader::Start,
                     weak_factory_.GetWeakPtr()),
      retry_delay_);
}

FrontEndResourceLoader::~FrontEndResourceLoader() = default;

void FrontEndResourceLoader::Start() {
  network::mojom::URLLoaderFactory* factory = factory_.get();
  if (!factory) {
    // The owner destroys this object during the call, so nothing may touch a member afterwards.
    OnComplete(false);
    return;
  }
  loader_->DownloadAsStream(factory, this);
}

void FrontEndResourceLoader::OnResponseStarted(
    const GURL& /*final_url*/,
    const network::mojom::URLResponseHead& head) {
  responded_ = true;
  response_headers_ = head.headers;
}

// Each piece is judged alone. When a character is split, say C3 ending one piece and A9 opening
// the next, both pieces go as Base64 and no byte is lost.
void FrontEndResourceLoader::OnDataReceived(std::string_view data,
                                            base::OnceClosure resume) {
  if (IsUtf8(data)) {
    owner_->WriteFrontEndStream(stream_id_, data, /*base64=*/false);
  } else {
    owner_->WriteFrontEndStream(stream_id_, base::Base64Encode(data),
                                /*base64=*/true);
  }
  // The loader holds back the next piece until this runs, so leaving it out would stall the load.
  std::move(resume).Run();
}

void FrontEndResourceLoader::OnComplete(bool success) {
  const int net_error = loader_ ? loader_->NetError() : net::ERR_FAILED;
  if (!success && ShouldRetryFrontEndLoad(net_error, retry_delay_)) {
    const base::TimeDelta delay = NextFrontEndLoadRetryDelay(retry_delay_);
    LOG(WARNING) << "Retrying the front end's load " << stream_id_ << " in "
                 << delay.InMicroseconds() << " us";
    // The reply moves on with the retry, so this object cannot answer as well and the front end
    // hears once per load.
    owner_->RetryFrontEndLoad(stream_id_, request_, annotation_,
                              std::move(factory_), std::move(reply_), delay);
  } else if (reply_) {
    std::move(reply_).Run(base::Value(FrontEndLoadAnswer(
        response_headers_.get(), responded_, success ? net::OK : net_error)));
  }
  // Must stay last, as the owner destroys this object here. After a retry was handed over, two
  // loaders may share the stream id, which is why the pointer is passed.
  owner_->FrontEndLoadDone(this);
}

// Concerns the network loader's own retries, not the delayed ones made through the owner; nothing
// is held back, so it goes ahead at once.
void FrontEndResourceLoader::OnRetry(base::OnceClosure start_retry) {
  std::move(start_retry).Run();
}

}  // namespace vireo
