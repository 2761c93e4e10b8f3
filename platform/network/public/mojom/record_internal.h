/*
 * Packs calls, replies and the values in them into flat byte records, and unpacks them again. A
 * sender fills a RecordWriter and hands the bytes to SendRecordCall, which puts them in a message
 * with an optional pipe; the receiver gets both back from TakeRecordCall, decodes with a
 * RecordReader and answers through SendRecordReply. The records hold no field names or types, so
 * writer and reader must go through the fields in the same order. A reader keeps its failure, so
 * callers may read several fields and test ok() once before using them.
 */
#ifndef PLATFORM_NETWORK_PUBLIC_MOJOM_RECORD_INTERNAL_H_
#define PLATFORM_NETWORK_PUBLIC_MOJOM_RECORD_INTERNAL_H_

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/base/functional/bind.h"
#include "platform/base/functional/callback.h"
#include "platform/base/strings/utf_string_conversions.h"
#include "platform/mojo/bindings/endpoint_client.h"
#include "platform/mojo/bindings/payload.h"
#include "platform/mojo/bindings/validation.h"
#include "platform/mojo/core/message.h"
#include "platform/network/net/base/ip_endpoint.h"
#include "platform/network/net/cert/x509_certificate.h"
#include "platform/network/net/http/http_request_headers.h"

namespace network {
struct ResourceRequest;
}  // namespace network

namespace network::mojom::internal {

// The records travel as one byte string each: fields in a fixed order,
// numbers little-endian, texts with a 32-bit length before them.
class RecordWriter {
 public:
  // The bytes are copied as they lie in memory, so the little-endian form holds on a little-endian
  // host.
  void U32(uint32_t value) { Raw(&value, sizeof(value)); }
  void I64(int64_t value) { Raw(&value, sizeof(value)); }
  void Bool(bool value) { U32(value ? 1 : 0); }
  // "ab" becomes 02 00 00 00 61 62: four bytes of length, then the text without a terminator.
  void Text(std::string_view text) {
    U32(static_cast<uint32_t>(text.size()));
    Raw(text.data(), text.size());
  }
  void Text16(std::u16string_view text) { Text(base::UTF16ToUTF8(text)); }
  void Headers(const net::HttpRequestHeaders& headers) {
    U32(static_cast<uint32_t>(headers.GetHeaderVector().size()));
    for (const auto& header : headers.GetHeaderVector()) {
      Text(header.key);
      Text(header.value);
    }
  }
  // Gives the buffer away, so it is called once, after the last field.
  std::string Take() { return std::move(bytes_); }

 private:
  void Raw(const void* data, size_t size) {
    bytes_.append(static_cast<const char*>(data), size);
  }
  std::string bytes_;
};

// Reads what `RecordWriter` wrote; once a read runs past the end every
// later read gives zero values and `ok()` is false.
class RecordReader {
 public:
  // The reader borrows the bytes; the string behind them must outlive it.
  explicit RecordReader(std::string_view bytes) : bytes_(bytes) {}

  uint32_t U32() {
    uint32_t value = 0;
    Raw(&value, sizeof(value));
    return value;
  }
  int64_t I64() {
    int64_t value = 0;
    Raw(&value, sizeof(value));
    return value;
  }
  bool Bool() { return U32() != 0; }
  std::string Text() {
    uint32_t size = U32();
    // Compares with what is left rather than adding to offset_, so a huge length cannot overflow.
    // offset_ never passes the end, which keeps the subtraction from wrapping. With 10 bytes,
    // offset 4 and a length of 7, 6 < 7 fails the read.
    if (!ok_ || bytes_.size() - offset_ < size) {
      ok_ = false;
      return std::string();
    }
    std::string text(bytes_.substr(offset_, size));
    offset_ += size;
    return text;
  }
  std::u16string Text16() { return base::UTF8ToUTF16(Text()); }
  void Headers(net::HttpRequestHeaders* headers) {
    uint32_t count = U32();
    // Testing ok_ ends the loop at the first short read, however large the count claims to be; a
    // pair cut off halfway is not set.
    for (uint32_t i = 0; ok_ && i < count; ++i) {
      std::string key = Text();
      std::string value = Text();
      if (ok_) {
        headers->SetHeader(key, value);
      }
    }
  }
  bool ok() const { return ok_; }

 private:
  // Leaves out untouched on failure, so the zero the caller put there is what it returns.
  void Raw(void* out, size_t size) {
    if (!ok_ || bytes_.size() - offset_ < size) {
      ok_ = false;
      return;
    }
    std::memcpy(out, bytes_.data() + offset_, size);
    offset_ += size;
  }
  std::string_view bytes_;
  size_t offset_ = 0;
  bool ok_ = true;
};

// Attaches `pipe` and gives its index, or the no-handle index.
inline uint32_t Attach(mojo::Message* message,
                       mojo::ScopedMessagePipeHandle pipe) {
  if (!pipe.is_valid()) {
    return mojo::kInvalidHandleIndex;
  }
  message->handles().emplace_back(std::move(pipe));
  return static_cast<uint32_t>(message->handles().size() - 1);
}

// The index comes from the message, so range and kind are checked before use. The slot stays in
// the list after its pipe is moved out, and the other indexes keep their meaning.
inline mojo::ScopedMessagePipeHandle Detach(mojo::Message* message,
                                            uint32_t index) {
  if (index >= message->handles().size() ||
      message->handles()[index].kind !=
          mojo::AttachedHandle::Kind::kMessagePipe) {
    return {};
  }
  return std::move(message->handles()[index].pipe);
}

inline std::string ReadText(const mojo::PayloadReader& reader, size_t offset) {
  std::string text;
  reader.ReadString(offset, &text);
  return text;
}

inline std::string_view AsText(const std::vector<uint8_t>& bytes) {
  return std::string_view(reinterpret_cast<const char*>(bytes.data()),
                          bytes.size());
}

inline std::vector<uint8_t> AsBytes(const std::string& text) {
  return std::vector<uint8_t>(text.begin(), text.end());
}

inline void WriteCertificate(RecordWriter& writer,
                             const scoped_refptr<net::X509Certificate>& cert) {
  // A null certificate is just this flag, four zero bytes; otherwise leaf, count and intermediates
  // follow.
  writer.Bool(cert != nullptr);
  if (!cert) {
    return;
  }
  writer.Text(AsText(cert->cert_buffer()));
  writer.U32(static_cast<uint32_t>(cert->intermediate_buffers().size()));
  for (const auto& intermediate : cert->intermediate_buffers()) {
    writer.Text(AsText(intermediate));
  }
}

// False for a certificate that does not parse.
inline bool ReadCertificate(RecordReader& reader,
                            scoped_refptr<net::X509Certificate>* cert) {
  // No certificate is a success too: cert is left as it was, and the result is false just when the
  // flag itself could not be read.
  if (!reader.Bool()) {
    return reader.ok();
  }
  std::vector<uint8_t> leaf = AsBytes(reader.Text());
  std::vector<std::vector<uint8_t>> intermediates;
  const uint32_t count = reader.U32();
  for (uint32_t i = 0; reader.ok() && i < count; ++i) {
    intermediates.push_back(AsBytes(reader.Text()));
  }
  if (!reader.ok()) {
    return false;
  }
  *cert = net::X509Certificate::CreateFromBuffer(std::move(leaf),
                                                 std::move(intermediates));
  return *cert != nullptr;
}

inline void WriteEndpoint(RecordWriter& writer,
                          const net::IPEndPoint& endpoint) {
  // The length before the address tells IPv4 from IPv6: an IPv4 endpoint takes 4 + 4 + 4 = 12
  // bytes, an IPv6 one 24.
  writer.Text(AsText(endpoint.address.bytes()));
  writer.U32(endpoint.port);
}

// Reports no failure itself; the caller must test reader.ok() before using the endpoint.
inline net::IPEndPoint ReadEndpoint(RecordReader& reader) {
  std::string bytes = reader.Text();
  net::IPEndPoint endpoint;
  endpoint.address = net::IPAddress::FromBytes(
      reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  endpoint.port = static_cast<uint16_t>(reader.U32());
  return endpoint;
}

// A request as one record; the body's getters travel as pipes attached
// to `message` (url_loader.cc).
std::string WriteRequest(const ResourceRequest& request,
                         mojo::Message* message);
bool ReadRequest(std::string_view bytes,
                 mojo::Message* message,
                 ResourceRequest* request);

// Calls whose arguments travel as one record at 8 and at most one pipe at
// 16, and whose replies are one record at 8.
inline constexpr mojo::FieldDefinition kRecordCallFields[] = {
    {8, mojo::FieldKind::kString},
    {16, mojo::FieldKind::kHandle, true},
};
// The 24 bytes are the 8-byte header, the string pointer at 8, the 4-byte handle index at 16 and 4
// bytes of padding.
inline constexpr mojo::StructDefinition kRecordCall{24, kRecordCallFields, 2};
inline constexpr mojo::FieldDefinition kRecordReplyFields[] = {
    {8, mojo::FieldKind::kString},
};
inline constexpr mojo::StructDefinition kRecordReply{16, kRecordReplyFields, 1};

// Reads a reply record; false (a bad reply) when it does not decode.
using RecordReplyReader = base::OnceCallback<bool(RecordReader& reader)>;

// Whether on_reply is set decides both the message flag and the way of sending, so the two always
// agree.
inline void SendRecordCall(mojo::EndpointClient* client,
                           uint32_t name,
                           std::string record,
                           mojo::ScopedMessagePipeHandle pipe = {},
                           RecordReplyReader on_reply = {}) {
  mojo::Message message =
      client->MakeRequest(name, on_reply ? mojo::kMessageExpectsResponse : 0);
  mojo::PayloadBuilder builder(&message.payload());
  size_t params = builder.AllocateStruct(24);
  builder.SetPointer(params + 8, builder.WriteString(record));
  builder.Write<uint32_t>(params + 16, Attach(&message, std::move(pipe)));
  if (!on_reply) {
    client->Send(std::move(message));
    return;
  }
  client->SendWithReply(
      std::move(message),
      base::BindOnce(
          [](RecordReplyReader on_reply, mojo::Message* reply) {
            mojo::PayloadReader payload(reply->payload());
            std::string bytes = ReadText(payload, 8);
            RecordReader reader(bytes);
            // A reader callback that returns true after running past the end still yields a bad
            // reply.
            return std::move(on_reply).Run(reader) && reader.ok();
          },
          std::move(on_reply)));
}

// The record and pipe of a call that `SendRecordCall` sent.
inline std::string TakeRecordCall(mojo::Message* message,
                                  mojo::ScopedMessagePipeHandle* pipe) {
  mojo::PayloadReader payload(message->payload());
  // A caller that expects no pipe passes null, and an attached one then stays in the message.
  if (pipe) {
    *pipe = Detach(message, payload.Read<uint32_t>(16));
  }
  return ReadText(payload, 8);
}

inline void SendRecordReply(std::unique_ptr<mojo::MessageResponder> responder,
                            std::string record) {
  mojo::Message reply = responder->MakeReply();
  mojo::PayloadBuilder builder(&reply.payload());
  size_t params = builder.AllocateStruct(16);
  builder.SetPointer(params + 8, builder.WriteString(record));
  responder->Send(std::move(reply));
}

}  // namespace network::mojom::internal

#endif  // PLATFORM_NETWORK_PUBLIC_MOJOM_RECORD_INTERNAL_H_
