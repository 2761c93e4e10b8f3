// Feeds arbitrary bytes to the response-head reader, as a server could send
// them before its body: the status line, header lines and what is read of
// Content-Type and Content-Length. Input: the head's bytes.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/base/check.h"
#include "platform/network/public/mojom/url_loader.h"
#include "platform/network/services/response_head_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view raw(reinterpret_cast<const char*>(data), size);
  network::mojom::URLResponseHead head;
  if (!network::ReadResponseHead(raw, &head)) {
    CHECK(!head.headers);
    return 0;
  }
  CHECK(head.headers);
  CHECK_GE(head.content_length, -1);
  // Every line the reader kept can be walked again.
  size_t iter = 0;
  std::string name;
  std::string value;
  while (head.headers->EnumerateHeaderLines(&iter, &name, &value)) {
    CHECK(!name.empty());
  }
  return 0;
}
