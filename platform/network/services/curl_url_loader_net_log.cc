// The loader's side of the network log: libcurl's debug hook.

#include <utility>

#include "platform/network/services/curl_url_loader.h"

namespace network {

void CurlURLLoader::StartNetLogging() {
  scoped_refptr<NetLogExporter> log = context_->net_log();
  if (!log || !log->IsLogging()) {
    return;
  }
  // A repeated call with the log already held skips the begin event, so each load opens only once
  // in it; a different log gets its own.
  if (net_log_ != log) {
    net_log_ = std::move(log);
    base::Value::Dict params;
    params.Set("url", request_.url.spec());
    params.Set("method", request_.method);
    net_log_->AddEvent(NetLogExporter::kRequestAlive, loader_id_,
                       NetLogExporter::kPhaseBegin, std::move(params));
  }
  // libcurl calls the debug function only while verbose mode is on.
  curl_easy_setopt(easy_, CURLOPT_VERBOSE, 1L);
  curl_easy_setopt(easy_, CURLOPT_DEBUGFUNCTION, &CurlURLLoader::DebugCallback);
  // The handle keeps this raw pointer, so the loader must outlive any transfer run on it.
  curl_easy_setopt(easy_, CURLOPT_DEBUGDATA, this);
}

// static
int CurlURLLoader::DebugCallback(CURL* /*easy*/,
                                 curl_infotype type,
                                 char* data,
                                 size_t size,
                                 void* self) {
  auto* loader = static_cast<CurlURLLoader*>(self);
  if (loader->net_log_) {
    // The length goes along because libcurl does not null-terminate this data.
    loader->net_log_->AddTransferData(loader->loader_id_, type,
                                      std::string_view(data, size));
  }
  // libcurl requires 0 from this hook.
  return 0;
}

}  // namespace network
