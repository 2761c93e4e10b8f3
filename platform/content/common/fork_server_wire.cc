/*
 * Turns a ForkRequest into one flat byte string and back. The encoder writes a flags word, the
 * argument list, the environment list and the directory; the decoder reads them in that same order
 * through a cursor, so the two must change together. Numbers are in the host's byte order and each
 * text follows its size. Bytes cut short, left over or unusable as C strings yield nullopt.
 */
#include "platform/content/common/fork_server_wire.h"

#include <cstring>

namespace content {
namespace {

constexpr uint32_t kHasStdout = 1;
constexpr uint32_t kHasStderr = 2;

void PutNumber(uint32_t value, std::string* out) {
  char bytes[sizeof(value)];
  std::memcpy(bytes, &value, sizeof(value));
  out->append(bytes, sizeof(bytes));
}

// No terminator is written: "ls" becomes six bytes, the number 2 and then two characters.
void PutText(const std::string& text, std::string* out) {
  PutNumber(static_cast<uint32_t>(text.size()), out);
  out->append(text);
}

void PutTexts(const std::vector<std::string>& texts, std::string* out) {
  PutNumber(static_cast<uint32_t>(texts.size()), out);
  for (const std::string& text : texts) {
    PutText(text, out);
  }
}

class Reader {
 public:
  explicit Reader(const std::string& bytes) : bytes_(bytes) {}

  bool Number(uint32_t* value) {
    // pos_ never passes the end, so the subtraction cannot wrap.
    if (bytes_.size() - pos_ < sizeof(*value)) {
      return false;
    }
    std::memcpy(value, bytes_.data() + pos_, sizeof(*value));
    pos_ += sizeof(*value);
    return true;
  }

  bool Text(std::string* text) {
    uint32_t size = 0;
    if (!Number(&size) || bytes_.size() - pos_ < size) {
      return false;
    }
    text->assign(bytes_, pos_, size);
    pos_ += size;
    return true;
  }

  bool Texts(std::vector<std::string>* texts) {
    uint32_t count = 0;
    // Each text takes at least its size's bytes.
    if (!Number(&count) || count > (bytes_.size() - pos_) / sizeof(count)) {
      return false;
    }
    // The bound above limits this allocation: with 8 bytes left, a count of 3 is refused first.
    texts->resize(count);
    for (std::string& text : *texts) {
      if (!Text(&text)) {
        return false;
      }
    }
    return true;
  }

  bool AtEnd() const { return pos_ == bytes_.size(); }

 private:
  // Borrowed: the string must outlive the reader.
  const std::string& bytes_;
  size_t pos_ = 0;
};

}  // namespace

std::string EncodeForkRequest(const ForkRequest& request) {
  std::string out;
  PutNumber((request.has_stdout ? kHasStdout : 0) |
                (request.has_stderr ? kHasStderr : 0),
            &out);
  PutTexts(request.argv, &out);
  PutTexts(request.environment, &out);
  PutText(request.current_directory, &out);
  return out;
}

std::optional<ForkRequest> DecodeForkRequest(const std::string& bytes) {
  Reader reader(bytes);
  ForkRequest request;
  uint32_t flags = 0;
  // Unknown flag bits, an empty argv and trailing bytes are all refused.
  if (!reader.Number(&flags) || (flags & ~(kHasStdout | kHasStderr)) ||
      !reader.Texts(&request.argv) || request.argv.empty() ||
      !reader.Texts(&request.environment) ||
      !reader.Text(&request.current_directory) || !reader.AtEnd()) {
    return std::nullopt;
  }
  // Texts become C strings in the child.
  for (const std::string& text : request.argv) {
    if (text.find('\0') != std::string::npos) {
      return std::nullopt;
    }
  }
  // An entry needs a '=' somewhere; "A=" passes with an empty value.
  for (const std::string& text : request.environment) {
    if (text.find('\0') != std::string::npos ||
        text.find('=') == std::string::npos) {
      return std::nullopt;
    }
  }
  if (request.current_directory.find('\0') != std::string::npos) {
    return std::nullopt;
  }
  request.has_stdout = flags & kHasStdout;
  request.has_stderr = flags & kHasStderr;
  return request;
}

}  // namespace content
