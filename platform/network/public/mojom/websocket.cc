/*
 * Carries the calls of the four WebSocket interfaces over message pipes. On the sending side a
 * Proxy_ method flattens its arguments with Writer into one byte string, and MakeCall puts that
 * string and any pipe ends into a message. On the receiving side a Stub_ takes the message apart
 * with Call, reads the same fields in the same order with Reader, and runs impl_ after the fields
 * it needs have proved readable. Nothing in a record names its fields, so a Proxy_ method and its
 * case in Accept must change together. OnAuthRequired is the one call with an answer, which comes
 * back as a record of its own.
 */
#include "platform/network/public/mojom/websocket.h"

#include <array>
#include <cstring>
#include <string_view>
#include <utility>

#include "platform/base/functional/bind.h"
#include "platform/mojo/bindings/payload.h"
#include "platform/mojo/core/message.h"

namespace network::mojom {

WebSocketHandshakeResponse::WebSocketHandshakeResponse() = default;
WebSocketHandshakeResponse::~WebSocketHandshakeResponse() = default;

// Builds the header block as text: the status line, one "name: value" line for each line
// enumerated, then an empty line, all ended by CR LF. Without headers the result is the status
// line and two CR LF pairs. A name that is enumerated twice gets two lines; nothing is merged
// here.
std::string ToRawHeaders(const net::HttpResponseHeaders& headers) {
  std::string raw = headers.GetStatusLine() + "\r\n";
  size_t iter = 0;
  std::string name;
  std::string value;
  // `iter` is the cursor that EnumerateHeaderLines moves on from call to call, so it starts at 0
  // and must not be touched inside the loop.
  while (headers.EnumerateHeaderLines(&iter, &name, &value)) {
    raw += name + ": " + value + "\r\n";
  }
  return raw + "\r\n";
}

namespace {

using mojo::FieldDefinition;
using mojo::FieldKind;
using mojo::StructDefinition;

// Every call of these interfaces is one record (a byte string: numbers
// little-endian, texts with a 32-bit length before them) and up to four
// pipe ends.
constexpr size_t kHandleSlots = 4;
// The record's pointer is at 8 and four handle indexes of 4 bytes follow at 16, 20, 24 and 28,
// which fills the 32 bytes of kCall. MakeCall and Call work out these offsets themselves as 16 + 4
// * i, so a change of layout or of kHandleSlots has to be made in all three places.
constexpr FieldDefinition kCallFields[] = {
    {8, FieldKind::kString},        {16, FieldKind::kHandle, true},
    {20, FieldKind::kHandle, true}, {24, FieldKind::kHandle, true},
    {28, FieldKind::kHandle, true},
};
constexpr StructDefinition kCall{32, kCallFields, 5};
// A reply holds a record and no handle slots, so an answer cannot carry pipe ends.
constexpr FieldDefinition kReplyFields[] = {{8, FieldKind::kString}};
constexpr StructDefinition kReply{16, kReplyFields, 1};

// Appends fields one after another with no padding, tags or terminators. Each appending method
// returns the writer, so a chain of calls shows the record's layout from left to right.
class Writer {
 public:
  Writer& U32(uint32_t value) { return Raw(&value, sizeof(value)); }
  Writer& U64(uint64_t value) { return Raw(&value, sizeof(value)); }
  Writer& Bool(bool value) { return U32(value ? 1 : 0); }
  // The length counts bytes and has to come first: "abc" becomes the number 3 in four bytes and
  // then three letters, 7 bytes in all. The length field has 32 bits, so a text must be shorter
  // than 4 GiB for the two to agree.
  Writer& Text(std::string_view text) {
    U32(static_cast<uint32_t>(text.size()));
    return Raw(text.data(), text.size());
  }
  // Here the length counts 16-bit units, not bytes: two units are written as the number 2 and 4
  // bytes, 8 in all. Reader::Text16 multiplies by the unit size again.
  Writer& Text16(const std::u16string& text) {
    U32(static_cast<uint32_t>(text.size()));
    return Raw(text.data(), text.size() * sizeof(char16_t));
  }
  // An invalid address is sent as an empty text, which Reader::Endpoint leaves unparsed. The port
  // follows in either case, so the fields after the endpoint stay where the reader looks for them.
  Writer& Endpoint(const net::IPEndPoint& endpoint) {
    Text(endpoint.address.IsValid() ? endpoint.address.ToString() : "");
    return U32(endpoint.port);
  }
  Writer& Headers(const net::HttpRequestHeaders& headers) {
    U32(static_cast<uint32_t>(headers.GetHeaderVector().size()));
    for (const auto& header : headers.GetHeaderVector()) {
      Text(header.key).Text(header.value);
    }
    return *this;
  }
  // Moves the bytes out, so it has to be the last call on a writer.
  std::string Take() { return std::move(bytes_); }

 private:
  Writer& Raw(const void* data, size_t size) {
    bytes_.append(static_cast<const char*>(data), size);
    return *this;
  }
  std::string bytes_;
};

// Once a read runs past the end every later read gives zero values and
// `ok()` is false.
class Reader {
 public:
  // Keeps a view and no copy: the string passed in must outlive the reader. Callers hold it in a
  // local or in a Call declared before the reader.
  explicit Reader(std::string_view bytes) : bytes_(bytes) {}

  uint32_t U32() {
    uint32_t value = 0;
    Raw(&value, sizeof(value));
    return value;
  }
  uint64_t U64() {
    uint64_t value = 0;
    Raw(&value, sizeof(value));
    return value;
  }
  bool Bool() { return U32() != 0; }
  // The length is checked against the bytes left before a string is made, so a length of 100 with
  // 10 bytes left clears ok_ and allocates nothing. The subtraction cannot wrap, because offset_
  // never goes past bytes_.size().
  std::string Text() {
    const uint32_t size = U32();
    if (!ok_ || bytes_.size() - offset_ < size) {
      ok_ = false;
      return std::string();
    }
    std::string text(bytes_.substr(offset_, size));
    offset_ += size;
    return text;
  }
  std::u16string Text16() {
    const uint32_t size = U32();
    // Dividing the bytes left, rather than multiplying `size`, cannot overflow where size_t has 32
    // bits. With 7 bytes left, 7 / 2 gives 3, so 3 units pass and 4 are refused.
    if (!ok_ || (bytes_.size() - offset_) / sizeof(char16_t) < size) {
      ok_ = false;
      return std::u16string();
    }
    std::u16string text(size, u'\0');
    Raw(text.data(), size * sizeof(char16_t));
    return text;
  }
  net::IPEndPoint Endpoint() {
    net::IPEndPoint endpoint;
    const std::string address = Text();
    if (!address.empty()) {
      endpoint.address.AssignFromIPLiteral(address);
    }
    endpoint.port = static_cast<uint16_t>(U32());
    return endpoint;
  }
  net::HttpRequestHeaders Headers() {
    net::HttpRequestHeaders headers;
    const uint32_t count = U32();
    for (uint32_t i = 0; ok_ && i < count; ++i) {
      std::string name = Text();
      std::string value = Text();
      if (ok_) {
        headers.SetHeader(name, value);
      }
    }
    return headers;
  }
  bool ok() const { return ok_; }

 private:
  // A failed read leaves `out` and offset_ alone, so callers return the zero they set beforehand.
  // The copy goes through memcpy because fields are packed and a number may start at any offset,
  // such as 7 after a text of three bytes.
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
  // Is never set back to true, which lets a caller read a whole run of fields and test ok() once
  // at the end.
  bool ok_ = true;
};

using Handles = std::array<mojo::ScopedMessagePipeHandle, kHandleSlots>;

// Lays out a kCall struct, with the record as its string and `handles` as its pipe ends. Slots
// left empty are sent as kInvalidHandleIndex, which is what calls without pipes do for all four.
mojo::Message MakeCall(mojo::EndpointClient* client,
                       uint32_t name,
                       uint32_t flags,
                       std::string record,
                       Handles handles = {}) {
  mojo::Message message = client->MakeRequest(name, flags);
  mojo::PayloadBuilder builder(&message.payload());
  // `params` is an offset into the payload and not a pointer, so it stays right if writing the
  // record makes the buffer move.
  size_t params = builder.AllocateStruct(kCall.size);
  builder.SetPointer(params + 8, builder.WriteString(record));
  for (size_t i = 0; i < kHandleSlots; ++i) {
    uint32_t index = mojo::kInvalidHandleIndex;
    // The message's list holds only the valid handles, while the struct keeps one index per slot.
    // If slot 2 alone were filled in a message without other handles, the list would have one
    // entry, offset 24 would hold index 0 and the other three slots the invalid index.
    if (handles[i].is_valid()) {
      message.handles().emplace_back(std::move(handles[i]));
      index = static_cast<uint32_t>(message.handles().size() - 1);
    }
    builder.Write<uint32_t>(params + 16 + 4 * i, index);
  }
  return message;
}

void Send(mojo::EndpointClient* client,
          uint32_t name,
          std::string record,
          Handles handles = {}) {
  client->Send(
      MakeCall(client, name, 0, std::move(record), std::move(handles)));
}

// Sends a call whose reply record `on_reply` decodes.
void SendWithReply(mojo::EndpointClient* client,
                   uint32_t name,
                   std::string record,
                   base::OnceCallback<bool(Reader*)> on_reply) {
  client->SendWithReply(
      MakeCall(client, name, mojo::kMessageExpectsResponse, std::move(record)),
      base::BindOnce(
          [](base::OnceCallback<bool(Reader*)> on_reply, mojo::Message* reply) {
            std::string record;
            mojo::PayloadReader(reply->payload()).ReadString(8, &record);
            Reader reader(record);
            // The decoder runs before this check of ok(), so one that acts on its values has to
            // check ok() itself first, as the OnAuthRequired decoder does.
            return std::move(on_reply).Run(&reader) && reader.ok();
          },
          std::move(on_reply)));
}

// Takes over the responder, which is destroyed on return: one request gets one reply.
void Reply(std::unique_ptr<mojo::MessageResponder> responder,
           std::string record) {
  mojo::Message reply = responder->MakeReply();
  mojo::PayloadBuilder builder(&reply.payload());
  size_t params = builder.AllocateStruct(kReply.size);
  builder.SetPointer(params + 8, builder.WriteString(record));
  responder->Send(std::move(reply));
}

// A decoded call: its record and its pipe ends.
struct Call {
  // Moves the pipes out of the message, so this object owns them and closes whatever is still in
  // `handles` when it goes away, also when Accept refuses the message.
  explicit Call(mojo::Message* message) {
    mojo::PayloadReader reader(message->payload());
    reader.ReadString(8, &record);
    for (size_t i = 0; i < kHandleSlots; ++i) {
      const uint32_t index = reader.Read<uint32_t>(16 + 4 * i);
      // An index beyond the list, or one for a handle of another kind, leaves the slot invalid
      // instead of failing here; a method that needs its pipes must check them. Each pipe has one
      // owner, so two slots naming the same index cannot both receive it.
      if (index < message->handles().size() &&
          message->handles()[index].kind ==
              mojo::AttachedHandle::Kind::kMessagePipe) {
        handles[i] = std::move(message->handles()[index].pipe);
      }
    }
  }
  std::string record;
  Handles handles;
};

// Has to pass before a number is cast to WebSocketMessageType. A read past the end gives 0, which
// passes, so callers test ok() as well.
bool IsMessageType(uint32_t value) {
  return value <= static_cast<uint32_t>(WebSocketMessageType::kBinary);
}

// Makes one table entry out of the method's name as text and its id constant. All methods share
// kCall, so the tables describe only the outer struct; what is inside the record is checked by the
// stubs as they read it.
#define VIREO_METHOD(Interface, Method, has_reply) \
  {                                                \
#Method, Interface::k##Method##Id, 0, &kCall,  \
        (has_reply) ? &kReply : nullptr            \
  }

constexpr mojo::MethodDefinition kClientMethods[] = {
    VIREO_METHOD(WebSocketClient, OnDataFrame, false),
    VIREO_METHOD(WebSocketClient, OnDropChannel, false),
    VIREO_METHOD(WebSocketClient, OnClosingHandshake, false),
};
constexpr mojo::MethodDefinition kSocketMethods[] = {
    VIREO_METHOD(WebSocket, SendMessage, false),
    VIREO_METHOD(WebSocket, StartReceiving, false),
    VIREO_METHOD(WebSocket, StartClosingHandshake, false),
};
constexpr mojo::MethodDefinition kHandshakeMethods[] = {
    VIREO_METHOD(WebSocketHandshakeClient, OnFailure, false),
    VIREO_METHOD(WebSocketHandshakeClient, OnConnectionEstablished, false),
};
constexpr mojo::MethodDefinition kAuthMethods[] = {
    VIREO_METHOD(WebSocketAuthenticationHandler, OnAuthRequired, true),
};

#undef VIREO_METHOD

// The number after each table is its count of entries and is written by hand: a method added to a
// table needs the count here raised too.
constexpr mojo::InterfaceDefinition kClientDefinition{WebSocketClient::Name_,
                                                      kClientMethods, 3};
constexpr mojo::InterfaceDefinition kSocketDefinition{WebSocket::Name_,
                                                      kSocketMethods, 3};
constexpr mojo::InterfaceDefinition kHandshakeDefinition{
    WebSocketHandshakeClient::Name_, kHandshakeMethods, 2};
constexpr mojo::InterfaceDefinition kAuthDefinition{
    WebSocketAuthenticationHandler::Name_, kAuthMethods, 1};

}  // namespace

// static
const mojo::InterfaceDefinition& WebSocketClient::Definition_() {
  return kClientDefinition;
}
// static
const mojo::InterfaceDefinition& WebSocket::Definition_() {
  return kSocketDefinition;
}
// static
const mojo::InterfaceDefinition& WebSocketHandshakeClient::Definition_() {
  return kHandshakeDefinition;
}
// static
const mojo::InterfaceDefinition& WebSocketAuthenticationHandler::Definition_() {
  return kAuthDefinition;
}

// Sends 16 bytes: 4 for `fin`, 4 for the type and 8 for the length. The frame's data is not part
// of the message.
void WebSocketClient::Proxy_::OnDataFrame(bool fin,
                                          WebSocketMessageType type,
                                          uint64_t data_length) {
  Send(client_, kOnDataFrameId,
       Writer()
           .Bool(fin)
           .U32(static_cast<uint32_t>(type))
           .U64(data_length)
           .Take());
}

void WebSocketClient::Proxy_::OnDropChannel(bool was_clean,
                                            uint16_t code,
                                            const std::string& reason) {
  Send(client_, kOnDropChannelId,
       Writer().Bool(was_clean).U32(code).Text(reason).Take());
}

void WebSocketClient::Proxy_::OnClosingHandshake() {
  // There are no arguments, so the record is empty and the matching case in Accept reads nothing.
  Send(client_, kOnClosingHandshakeId, std::string());
}

// Returns false, without having called impl_, for an unknown name or a record that is too short.
// `call` must stay alive while `reader` is used, since the reader looks into its record.
bool WebSocketClient::Stub_::Accept(
    mojo::Message* message,
    std::unique_ptr<mojo::MessageResponder> /*responder*/) {
  Call call(message);
  Reader reader(call.record);
  switch (message->name()) {
    case kOnDataFrameId: {
      const bool fin = reader.Bool();
      const uint32_t type = reader.U32();
      const uint64_t length = reader.U64();
      if (!reader.ok() || !IsMessageType(type)) {
        return false;
      }
      impl_->OnDataFrame(fin, static_cast<WebSocketMessageType>(type), length);
      return true;
    }
    case kOnDropChannelId: {
      const bool was_clean = reader.Bool();
      const uint32_t code = reader.U32();
      const std::string reason = reader.Text();
      if (!reader.ok()) {
        return false;
      }
      // The proxy widened the code from 16 to 32 bits, so the cast gives back the value it was
      // called with.
      impl_->OnDropChannel(was_clean, static_cast<uint16_t>(code), reason);
      return true;
    }
    case kOnClosingHandshakeId:
      impl_->OnClosingHandshake();
      return true;
  }
  return false;
}

// Sends 12 bytes, 4 for the type and 8 for the length; as with OnDataFrame, the data itself is not
// in the record.
void WebSocket::Proxy_::SendMessage(WebSocketMessageType type,
                                    uint64_t data_length) {
  Send(client_, kSendMessageId,
       Writer().U32(static_cast<uint32_t>(type)).U64(data_length).Take());
}

void WebSocket::Proxy_::StartReceiving() {
  Send(client_, kStartReceivingId, std::string());
}

void WebSocket::Proxy_::StartClosingHandshake(uint16_t code,
                                              const std::string& reason) {
  Send(client_, kStartClosingHandshakeId,
       Writer().U32(code).Text(reason).Take());
}

// Works like the client stub's Accept, for the calls that go to the socket. StartReceiving takes
// no arguments, so its case neither reads nor checks the record.
bool WebSocket::Stub_::Accept(
    mojo::Message* message,
    std::unique_ptr<mojo::MessageResponder> /*responder*/) {
  Call call(message);
  Reader reader(call.record);
  switch (message->name()) {
    case kSendMessageId: {
      const uint32_t type = reader.U32();
      const uint64_t length = reader.U64();
      if (!reader.ok() || !IsMessageType(type)) {
        return false;
      }
      impl_->SendMessage(static_cast<WebSocketMessageType>(type), length);
      return true;
    }
    case kStartReceivingId:
      impl_->StartReceiving();
      return true;
    case kStartClosingHandshakeId: {
      const uint32_t code = reader.U32();
      const std::string reason = reader.Text();
      if (!reader.ok()) {
        return false;
      }
      impl_->StartClosingHandshake(static_cast<uint16_t>(code), reason);
      return true;
    }
  }
  return false;
}

// Both numbers are signed but travel as unsigned 32-bit values, and the casts in Accept undo this:
// -2 is sent as 4294967294 and arrives as -2 again.
void WebSocketHandshakeClient::Proxy_::OnFailure(const std::string& message,
                                                 int32_t net_error,
                                                 int32_t response_code) {
  Send(client_, kOnFailureId,
       Writer()
           .Text(message)
           .U32(static_cast<uint32_t>(net_error))
           .U32(static_cast<uint32_t>(response_code))
           .Take());
}

// `response` must not be null. The number of headers is written ahead of them, because the reader
// has no other way to tell where they end and selected_protocol begins.
void WebSocketHandshakeClient::Proxy_::OnConnectionEstablished(
    mojo::PendingRemote<WebSocket> socket,
    mojo::PendingReceiver<WebSocketClient> client_receiver,
    WebSocketHandshakeResponsePtr response,
    mojo::ScopedDataPipeConsumerHandle readable,
    mojo::ScopedDataPipeProducerHandle writable) {
  Writer writer;
  writer.Text(response->url.spec())
      .U32(static_cast<uint32_t>(response->http_version_major))
      .U32(static_cast<uint32_t>(response->http_version_minor))
      .U32(static_cast<uint32_t>(response->status_code))
      .Text(response->status_text)
      .Endpoint(response->remote_endpoint)
      .U32(static_cast<uint32_t>(response->headers.size()));
  for (const HttpHeader& header : response->headers) {
    writer.Text(header.name).Text(header.value);
  }
  writer.Text(response->selected_protocol).Text(response->extensions);
  // The position in this list is the slot number, and Accept gives each slot its type by position
  // alone. All four ends, those of the data pipes included, travel as message pipes.
  Send(client_, kOnConnectionEstablishedId, writer.Take(),
       {socket.PassPipe(), client_receiver.PassPipe(), readable.PassPipe(),
        writable.PassPipe()});
}

bool WebSocketHandshakeClient::Stub_::Accept(
    mojo::Message* message,
    std::unique_ptr<mojo::MessageResponder> /*responder*/) {
  Call call(message);
  Reader reader(call.record);
  switch (message->name()) {
    case kOnFailureId: {
      const std::string text = reader.Text();
      const int32_t net_error = static_cast<int32_t>(reader.U32());
      const int32_t response_code = static_cast<int32_t>(reader.U32());
      if (!reader.ok()) {
        return false;
      }
      impl_->OnFailure(text, net_error, response_code);
      return true;
    }
    case kOnConnectionEstablishedId: {
      auto response = std::make_unique<WebSocketHandshakeResponse>();
      response->url = GURL(reader.Text());
      response->http_version_major = static_cast<int32_t>(reader.U32());
      response->http_version_minor = static_cast<int32_t>(reader.U32());
      response->status_code = static_cast<int32_t>(reader.U32());
      response->status_text = reader.Text();
      response->remote_endpoint = reader.Endpoint();
      const uint32_t count = reader.U32();
      // Testing ok() on each turn ends the loop at the first failed read, so a count far larger
      // than the record cannot keep it running. A header left half read is dropped with `response`
      // when ok() is checked below.
      for (uint32_t i = 0; reader.ok() && i < count; ++i) {
        HttpHeader header;
        header.name = reader.Text();
        header.value = reader.Text();
        response->headers.push_back(std::move(header));
      }
      response->selected_protocol = reader.Text();
      response->extensions = reader.Text();
      // This call needs all four pipes, so one empty slot refuses the whole message before any end
      // is handed to impl_.
      for (const auto& handle : call.handles) {
        if (!handle.is_valid()) {
          return false;
        }
      }
      if (!reader.ok()) {
        return false;
      }
      impl_->OnConnectionEstablished(
          mojo::PendingRemote<WebSocket>(std::move(call.handles[0])),
          mojo::PendingReceiver<WebSocketClient>(std::move(call.handles[1])),
          std::move(response),
          mojo::ScopedDataPipeConsumerHandle(std::move(call.handles[2])),
          mojo::ScopedDataPipeProducerHandle(std::move(call.handles[3])));
      return true;
    }
  }
  return false;
}

// Null headers are sent as an empty text. Accept builds a headers object from whatever text
// arrives, so the implementation on the other side gets a non-null pointer in both cases.
void WebSocketAuthenticationHandler::Proxy_::OnAuthRequired(
    const net::AuthChallengeInfo& info,
    const scoped_refptr<net::HttpResponseHeaders>& headers,
    const net::IPEndPoint& remote_endpoint,
    OnAuthRequiredCallback callback) {
  std::string record =
      Writer()
          .Bool(info.is_proxy)
          .Text(info.challenger)
          .Text(info.scheme)
          .Text(info.realm)
          .Text(info.challenge)
          .Text(info.path)
          .Text(headers ? ToRawHeaders(*headers) : std::string())
          .Endpoint(remote_endpoint)
          .Take();
  SendWithReply(client_, kOnAuthRequiredId, std::move(record),
                base::BindOnce(
                    [](OnAuthRequiredCallback callback, Reader* reader) {
                      std::optional<net::AuthCredentials> credentials;
                      // The flag says whether two texts follow. They are read into locals one
                      // statement at a time, because C++ does not fix the order in which arguments
                      // are evaluated and the user name has to be read first.
                      if (reader->Bool()) {
                        std::u16string user = reader->Text16();
                        std::u16string pass = reader->Text16();
                        credentials.emplace(std::move(user), std::move(pass));
                      }
                      // Checked before the callback runs: a reply cut off after its flag would
                      // otherwise be passed on as credentials with empty texts. On failure the
                      // callback is dropped without being run.
                      if (!reader->ok()) {
                        return false;
                      }
                      std::move(callback).Run(credentials);
                      return true;
                    },
                    std::move(callback)));
}

bool WebSocketAuthenticationHandler::Stub_::Accept(
    mojo::Message* message,
    std::unique_ptr<mojo::MessageResponder> responder) {
  // The answer goes through the responder, so a message that came without one is refused before
  // anything is decoded.
  if (message->name() != kOnAuthRequiredId || !responder) {
    return false;
  }
  Call call(message);
  Reader reader(call.record);
  net::AuthChallengeInfo info;
  info.is_proxy = reader.Bool();
  info.challenger = reader.Text();
  info.scheme = reader.Text();
  info.realm = reader.Text();
  info.challenge = reader.Text();
  info.path = reader.Text();
  const std::string raw = reader.Text();
  const net::IPEndPoint endpoint = reader.Endpoint();
  if (!reader.ok()) {
    return false;
  }
  // The callback owns the responder, so the implementation can keep it and answer after Accept has
  // returned.
  impl_->OnAuthRequired(
      info, base::MakeRefCounted<net::HttpResponseHeaders>(raw), endpoint,
      base::BindOnce(
          [](std::unique_ptr<mojo::MessageResponder> responder,
             const std::optional<net::AuthCredentials>& credentials) {
            Writer writer;
            // Without credentials the reply is this 4-byte flag alone. A user name of two units
            // and a password of one give 4 + 8 + 6 = 18 bytes.
            writer.Bool(credentials.has_value());
            if (credentials) {
              writer.Text16(credentials->username)
                  .Text16(credentials->password);
            }
            Reply(std::move(responder), writer.Take());
          },
          std::move(responder)));
  return true;
}

}  // namespace network::mojom
