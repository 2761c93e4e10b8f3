/*
 * Carries URL loading calls over mojo pipes: a Proxy_ method packs its arguments into a message
 * and sends it through client_, and the matching Stub_ unpacks it and calls impl_. Plain values
 * sit in a struct at hand-numbered offsets, while requests, heads, redirects and header sets are
 * flattened into string records whose Write and Read functions must keep the same field order.
 * Pipes travel beside the payload: Attach puts one on the message and gives a number, by which
 * Detach takes it off. The definition tables repeat the offsets, so a table, its proxy method and
 * its stub case must change together.
 */
#include "platform/network/public/mojom/url_loader.h"

#include <cstring>
#include <string_view>
#include <utility>

#include "platform/base/functional/bind.h"
#include "platform/mojo/bindings/payload.h"
#include "platform/mojo/core/message.h"
#include "platform/network/public/mojom/record_internal.h"

namespace network {

ResourceRequest::ResourceRequest() = default;
// Copying goes member by member: the ref-counted body ends up shared by both requests, while
// trusted parameters go through their own copy constructor and so get a cloned observer.
ResourceRequest::ResourceRequest(const ResourceRequest&) = default;
ResourceRequest& ResourceRequest::operator=(const ResourceRequest&) = default;
ResourceRequest::~ResourceRequest() = default;

ResourceRequest::TrustedParams::TrustedParams() = default;
// Members first take their default values and are then assigned, so the cloning rule lives in
// operator= alone.
ResourceRequest::TrustedParams::TrustedParams(const TrustedParams& other) {
  *this = other;
}
ResourceRequest::TrustedParams& ResourceRequest::TrustedParams::operator=(
    const TrustedParams& other) {
  // Without this check, assigning an object to itself would replace its own observer with a clone
  // of it.
  if (this != &other) {
    // The source keeps its observer; the clone is asked of it.
    url_loader_network_observer = mojom::CloneObserver(
        &const_cast<TrustedParams&>(other).url_loader_network_observer);
    // Plain flags need no such care, but a new member must be added here by hand, as this operator
    // is not defaulted.
    has_user_activation = other.has_user_activation;
    report_raw_headers = other.report_raw_headers;
  }
  return *this;
}
// Moving hands the observer itself over, with no clone asked for, so prefer a move where the
// source is no longer needed.
ResourceRequest::TrustedParams::TrustedParams(TrustedParams&&) = default;
ResourceRequest::TrustedParams& ResourceRequest::TrustedParams::operator=(
    TrustedParams&&) = default;
ResourceRequest::TrustedParams::~TrustedParams() = default;

namespace mojom {
namespace internal {

// Getters travel as pipes attached to `message`: a data-pipe getter as a
// clone, a chunked one taken from the body (whoever sends it reads it).
std::string WriteRequest(const ResourceRequest& request,
                         mojo::Message* message) {
  // The record carries no field names or tags, so the order of these writes is the format. A field
  // added, dropped or moved here needs the same change at the same place in ReadRequest, or each
  // later field is read from the wrong bytes.
  RecordWriter writer;
  writer.Text(request.method);
  writer.Text(request.url.spec());
  writer.Headers(request.headers);
  writer.Headers(request.cors_exempt_headers);
  writer.Text(request.referrer.spec());
  // Signed values go out as the unsigned number with the same bits and are cast back on reading:
  // -1 travels as 4294967295 and returns as -1.
  writer.U32(static_cast<uint32_t>(request.referrer_policy));
  writer.Text(request.site_for_cookies.spec());
  writer.Text(request.request_initiator);
  writer.U32(static_cast<uint32_t>(request.priority));
  writer.U32(static_cast<uint32_t>(request.load_flags));
  // Just the presence is recorded here. The observer goes as a separate handle in the message
  // struct, at offset 40, and the factory's stub puts it back into the parameters after
  // ReadRequest is done.
  writer.Bool(request.trusted_params.has_value());
  writer.Bool(request.enable_upload_progress);
  writer.Bool(request.priority_incremental);
  writer.U32(static_cast<uint32_t>(request.mode));
  writer.U32(static_cast<uint32_t>(request.destination));
  writer.U32(static_cast<uint32_t>(request.credentials_mode));
  // The flag tells a request without a body from one whose body has no elements, which is written
  // as true followed by a count of 0.
  writer.Bool(request.request_body != nullptr);
  if (request.request_body) {
    // The count comes before the elements, so it needs a pass of its own. Empty elements are left
    // out of it because the loop below writes nothing for them: bytes, empty, file gives a count
    // of 2. An element type that is counted here but has no branch below would put the reader out
    // of step.
    uint32_t count = 0;
    for (const DataElement& element : request.request_body->elements()) {
      count += element.type() != DataElement::Tag::kEmpty;
    }
    writer.U32(count);
    for (const DataElement& element : request.request_body->elements()) {
      if (element.Is<DataElementBytes>()) {
        // Each element starts with a kind number that ReadRequest branches on: 0 for bytes, 1 for
        // a file range, 2 for a data pipe, 3 for a chunked data pipe. Both ends must agree on
        // these values.
        writer.U32(0);
        const std::vector<uint8_t>& bytes = element.bytes();
        writer.Text(std::string_view(
            reinterpret_cast<const char*>(bytes.data()), bytes.size()));
      } else if (const auto* file = element.GetIf<DataElementFile>()) {
        writer.U32(1);
        writer.Text(file->path().value());
        // The unsigned offset and length pass through a signed 64-bit field and are cast back by
        // the reader, so even a length of 2^64-1 survives, travelling as -1.
        writer.I64(static_cast<int64_t>(file->offset()));
        writer.I64(static_cast<int64_t>(file->length()));
      } else if (element.Is<DataElementDataPipe>()) {
        writer.U32(2);
        // The record holds just the number from Attach; the pipe itself rides on the message. A
        // record is therefore readable only together with the message it was written for.
        writer.U32(Attach(message, element.CloneDataPipeGetter().PassPipe()));
      } else if (element.Is<DataElementChunkedDataPipe>()) {
        writer.U32(3);
        // Releasing the getter changes the element, hence the cast from const. The body is shared,
        // so the getter is gone for each request that points at it, and writing the same body a
        // second time cannot send it again.
        auto& chunked = const_cast<DataElementChunkedDataPipe&>(
            element.As<DataElementChunkedDataPipe>());
        writer.U32(
            Attach(message, chunked.ReleaseChunkedDataPipeGetter().PassPipe()));
      }
    }
  }
  return writer.Take();
}

// Parses what WriteRequest wrote, taking body pipes off `message` as their numbers turn up. On
// false, `request` may be partly filled and some pipes already detached, so the caller should drop
// both.
bool ReadRequest(std::string_view bytes,
                 mojo::Message* message,
                 ResourceRequest* request) {
  RecordReader reader(bytes);
  request->method = reader.Text();
  request->url = GURL(reader.Text());
  reader.Headers(&request->headers);
  reader.Headers(&request->cors_exempt_headers);
  request->referrer = GURL(reader.Text());
  request->referrer_policy = static_cast<int32_t>(reader.U32());
  request->site_for_cookies = GURL(reader.Text());
  request->request_initiator = reader.Text();
  request->priority = static_cast<int32_t>(reader.U32());
  request->load_flags = static_cast<int32_t>(reader.U32());
  if (reader.Bool()) {
    // Made with default values only; the observer cannot be set here because its handle is not
    // part of this record.
    request->trusted_params.emplace();
  }
  request->enable_upload_progress = reader.Bool();
  request->priority_incremental = reader.Bool();
  request->mode = static_cast<int32_t>(reader.U32());
  request->destination = static_cast<int32_t>(reader.U32());
  request->credentials_mode = static_cast<int32_t>(reader.U32());
  if (reader.Bool()) {
    auto body = base::MakeRefCounted<ResourceRequestBody>();
    uint32_t count = reader.U32();
    // The count comes from the sender, so the loop also stops once the reader has failed.
    // Otherwise a short record claiming 4294967295 elements would keep appending to the body long
    // after its data had run out.
    for (uint32_t i = 0; reader.ok() && i < count; ++i) {
      const uint32_t kind = reader.U32();
      if (kind == 0) {
        // The record's text type doubles as a byte string here, so it is copied into the byte
        // vector the body takes.
        std::string data = reader.Text();
        body->AppendBytes(std::vector<uint8_t>(data.begin(), data.end()));
      } else if (kind == 2) {
        body->AppendDataPipe(
            mojo::PendingRemote<DataPipeGetter>(Detach(message, reader.U32())));
      } else if (kind == 3) {
        body->SetToChunkedDataPipe(mojo::PendingRemote<ChunkedDataPipeGetter>(
            Detach(message, reader.U32())));
      } else {
        base::FilePath path(reader.Text());
        int64_t offset = reader.I64();
        int64_t length = reader.I64();
        body->AppendFileRange(path, static_cast<uint64_t>(offset),
                              static_cast<uint64_t>(length), base::Time());
      }
    }
    // The body is attached even when a read inside the loop failed; the final ok() is what tells
    // the caller not to use it.
    request->request_body = std::move(body);
  }
  return reader.ok();
}

}  // namespace internal

namespace {

using internal::Attach;
using internal::Detach;
using internal::ReadRequest;
using internal::ReadText;
using internal::RecordReader;
using internal::RecordWriter;
using internal::WriteRequest;
using mojo::FieldDefinition;
using mojo::FieldKind;
using mojo::StructDefinition;

// Builds the text from which ReadHead makes a new header object: the status line, then one "name:
// value" line per header, such as "HTTP/1.1 200 OK\nContent-Type: text/html\n". Null headers give
// an empty string.
std::string RawHeaders(const net::HttpResponseHeaders* headers) {
  if (!headers) {
    return std::string();
  }
  std::string raw = headers->GetStatusLine() + "\n";
  size_t iter = 0;
  std::string name;
  std::string value;
  // `iter` is the position kept between calls and has to start at 0. Repeated headers come out one
  // by one, so two Set-Cookie headers stay two lines.
  while (headers->EnumerateHeaderLines(&iter, &name, &value)) {
    raw += name + ": " + value + "\n";
  }
  return raw;
}

// A null head is written as a head of defaults: no headers, empty texts, length -1, type kBasic,
// no exposed names. The record thus has the same shape in both cases, and the receiving client
// gets a head object rather than null.
std::string WriteHead(const URLResponseHead* head) {
  RecordWriter writer;
  // Each optional part is preceded by a flag, so the reader knows whether to expect it; the flag
  // and the condition on the write have to stay the same test.
  writer.Bool(head && head->headers);
  if (head && head->headers) {
    writer.Text(RawHeaders(head->headers.get()));
  }
  writer.Text(head ? head->mime_type : std::string());
  writer.Text(head ? head->charset : std::string());
  writer.I64(head ? head->content_length : -1);
  writer.Bool(head && head->did_mime_sniff);
  internal::WriteEndpoint(writer,
                          head ? head->remote_endpoint : net::IPEndPoint());
  writer.Text(head ? head->raw_response_headers : std::string());
  const bool has_ssl = head && head->ssl_info;
  writer.Bool(has_ssl);
  if (has_ssl) {
    // The verified certificate goes first and the unverified one second; ReadHead tells them apart
    // by this order alone.
    internal::WriteCertificate(writer, head->ssl_info->cert);
    internal::WriteCertificate(writer, head->ssl_info->unverified_cert);
    writer.U32(head->ssl_info->cert_status);
    writer.U32(static_cast<uint32_t>(head->ssl_info->connection_status));
  }
  writer.Bool(head && head->served_from_cache);
  writer.U32(static_cast<uint32_t>(head ? head->response_type
                                        : FetchResponseType::kBasic));
  // A null head must still write a count of 0, as ReadHead reads this number in either case.
  writer.U32(
      head ? static_cast<uint32_t>(head->cors_exposed_header_names.size()) : 0);
  if (head) {
    for (const std::string& name : head->cors_exposed_header_names) {
      writer.Text(name);
    }
  }
  return writer.Take();
}

// Reads a WriteHead record into a freshly made `head`. It can fail halfway with some members
// already set, so the stub drops the head on false instead of passing it on.
bool ReadHead(std::string_view bytes, URLResponseHead* head) {
  RecordReader reader(bytes);
  if (reader.Bool()) {
    head->headers = base::MakeRefCounted<net::HttpResponseHeaders>(
        std::string_view(reader.Text()));
  }
  head->mime_type = reader.Text();
  head->charset = reader.Text();
  head->content_length = reader.I64();
  head->did_mime_sniff = reader.Bool();
  head->remote_endpoint = internal::ReadEndpoint(reader);
  head->raw_response_headers = reader.Text();
  if (reader.Bool()) {
    // Filled in a local first and moved into the head once both certificates have been read, so
    // the head does not end up with half of the TLS details.
    net::SSLInfo info;
    if (!internal::ReadCertificate(reader, &info.cert) ||
        !internal::ReadCertificate(reader, &info.unverified_cert)) {
      return false;
    }
    info.cert_status = reader.U32();
    info.connection_status = static_cast<int32_t>(reader.U32());
    head->ssl_info = std::move(info);
  }
  head->served_from_cache = reader.Bool();
  const uint32_t type = reader.U32();
  // The number is checked while it is still an integer, before it becomes an enum value that other
  // code may switch on. The limit names the highest type accepted, so a type added after
  // kOpaqueRedirect is refused until this line is changed too.
  if (type > static_cast<uint32_t>(FetchResponseType::kOpaqueRedirect)) {
    return false;
  }
  head->response_type = static_cast<FetchResponseType>(type);
  const uint32_t exposed = reader.U32();
  // As with body elements, a failed reader ends the loop early, whatever count the record claims.
  for (uint32_t i = 0; reader.ok() && i < exposed; ++i) {
    head->cors_exposed_header_names.push_back(reader.Text());
  }
  return reader.ok();
}

// The redirect is a record of its own, apart from the response head that comes with it, so
// OnReceiveRedirect sends two strings.
std::string WriteRedirect(const net::RedirectInfo& info) {
  RecordWriter writer;
  writer.U32(static_cast<uint32_t>(info.status_code));
  writer.Text(info.new_method);
  writer.Text(info.new_url.spec());
  writer.Text(info.new_site_for_cookies.spec());
  writer.Text(info.new_referrer);
  writer.U32(static_cast<uint32_t>(info.new_referrer_policy));
  return writer.Take();
}

// Must read in the order of WriteRedirect. The method, URLs and policy are the new request's
// values, not those of the redirected one.
bool ReadRedirect(std::string_view bytes, net::RedirectInfo* info) {
  RecordReader reader(bytes);
  info->status_code = static_cast<int>(reader.U32());
  info->new_method = reader.Text();
  info->new_url = GURL(reader.Text());
  info->new_site_for_cookies = GURL(reader.Text());
  info->new_referrer = reader.Text();
  info->new_referrer_policy = static_cast<int32_t>(reader.U32());
  return reader.ok();
}

// Wraps one header set as a record, so that FollowRedirect can send its two sets as separate
// string fields.
std::string WriteHeaders(const net::HttpRequestHeaders& headers) {
  RecordWriter writer;
  writer.Headers(headers);
  return writer.Take();
}

bool ReadHeaders(std::string_view bytes, net::HttpRequestHeaders* headers) {
  RecordReader reader(bytes);
  reader.Headers(headers);
  return reader.ok();
}

// OnReceiveResponse: head at 8, body handle at 16.
constexpr FieldDefinition kResponseFields[] = {
    {8, FieldKind::kString},
    {16, FieldKind::kHandle, true},
};
// The size covers an 8-byte struct header, the 8-byte pointer to the head and the 4-byte handle
// number, 20 bytes in all, rounded up to a multiple of 8. The last number is the field count; like
// the size it is a literal, to be raised by hand when a field is added.
constexpr StructDefinition kResponse{24, kResponseFields, 2};
// OnReceiveRedirect: redirect at 8, head at 16.
constexpr FieldDefinition kRedirectFields[] = {
    {8, FieldKind::kString},
    {16, FieldKind::kString},
};
constexpr StructDefinition kRedirect{24, kRedirectFields, 2};
// OnComplete: error at 8, the three lengths and the time after it, then
// the CORS error (0 for none, else its number plus one) at 48 and its
// parameter at 56.
constexpr FieldDefinition kCompleteFields[] = {
    {8, FieldKind::kUint32},  {16, FieldKind::kUint64},
    {24, FieldKind::kUint64}, {32, FieldKind::kUint64},
    {40, FieldKind::kUint64}, {48, FieldKind::kUint32},
    {56, FieldKind::kString},
};
// The error takes 4 bytes at 8, but the next field starts at 16 to keep 64-bit values on 8-byte
// boundaries. The lengths and the time are signed in the code; the table gives their width.
constexpr StructDefinition kComplete{64, kCompleteFields, 7};
// OnUploadProgress: position at 8, size at 16; an empty reply.
constexpr FieldDefinition kProgressFields[] = {
    {8, FieldKind::kUint64},
    {16, FieldKind::kUint64},
};
constexpr StructDefinition kProgress{24, kProgressFields, 2};
// A struct with no fields is still 8 bytes, its header alone. It serves as the reply to
// OnUploadProgress and as the parameters of the loader's pause and resume calls.
constexpr StructDefinition kEmptyReply{8, nullptr, 0};
// The last column describes the reply and is null for one-way calls. OnUploadProgress is the one
// call in this document's loader tables that has a reply, which is why its proxy sets
// kMessageExpectsResponse.
constexpr mojo::MethodDefinition kClientMethods[] = {
    {"OnReceiveResponse", URLLoaderClient::kOnReceiveResponseId, 0, &kResponse,
     nullptr},
    {"OnReceiveRedirect", URLLoaderClient::kOnReceiveRedirectId, 0, &kRedirect,
     nullptr},
    {"OnComplete", URLLoaderClient::kOnCompleteId, 0, &kComplete, nullptr},
    {"OnUploadProgress", URLLoaderClient::kOnUploadProgressId, 0, &kProgress,
     &kEmptyReply},
};
// The 4 is the number of entries in kClientMethods and has to grow with that array.
constexpr mojo::InterfaceDefinition kClientDefinition{URLLoaderClient::Name_,
                                                      kClientMethods, 4};

// FollowRedirect: removed at 8, modified at 16, CORS-exempt at 24, whether
// a new URL is given at 32, the URL at 40.
constexpr FieldDefinition kFollowFields[] = {
    {8, FieldKind::kStringArray}, {16, FieldKind::kString},
    {24, FieldKind::kString},     {32, FieldKind::kBool},
    {40, FieldKind::kString},
};
// The flag at 32 needs one byte, yet the pointer after it starts at 40, again for 8-byte
// alignment.
constexpr StructDefinition kFollow{48, kFollowFields, 5};
constexpr FieldDefinition kPriorityFields[] = {
    {8, FieldKind::kUint32},
    {12, FieldKind::kUint32},
};
// Two 4-byte fields share one 8-byte slot, at 8 and 12, so the struct ends at 16 without padding.
constexpr StructDefinition kPriority{16, kPriorityFields, 2};
constexpr mojo::MethodDefinition kLoaderMethods[] = {
    {"FollowRedirect", URLLoader::kFollowRedirectId, 0, &kFollow, nullptr},
    {"SetPriority", URLLoader::kSetPriorityId, 0, &kPriority, nullptr},
    {"PauseReadingBodyFromNet", URLLoader::kPauseReadingBodyFromNetId, 0,
     &kEmptyReply, nullptr},
    {"ResumeReadingBodyFromNet", URLLoader::kResumeReadingBodyFromNetId, 0,
     &kEmptyReply, nullptr},
};
constexpr mojo::InterfaceDefinition kLoaderDefinition{URLLoader::Name_,
                                                      kLoaderMethods, 4};

// CreateLoaderAndStart: loader handle at 8, client handle at 12, request
// id at 16, options at 20, traffic annotation at 24, request at 32, the
// trusted parameters' observer at 40.
constexpr FieldDefinition kStartFields[] = {
    {8, FieldKind::kHandle},        {12, FieldKind::kHandle},
    {16, FieldKind::kUint32},       {20, FieldKind::kUint32},
    {24, FieldKind::kUint32},       {32, FieldKind::kString},
    {40, FieldKind::kHandle, true},
};
// The observer's handle number ends at 44, and rounding up to a multiple of 8 gives 48. The
// proxy's AllocateStruct has to use the same figure.
constexpr StructDefinition kStart{48, kStartFields, 7};
constexpr FieldDefinition kCloneFields[] = {{8, FieldKind::kHandle}};
constexpr StructDefinition kClone{16, kCloneFields, 1};
constexpr mojo::MethodDefinition kFactoryMethods[] = {
    {"CreateLoaderAndStart", URLLoaderFactory::kCreateLoaderAndStartId, 0,
     &kStart, nullptr},
    {"Clone", URLLoaderFactory::kCloneId, 0, &kClone, nullptr},
};
constexpr mojo::InterfaceDefinition kFactoryDefinition{URLLoaderFactory::Name_,
                                                       kFactoryMethods, 2};

}  // namespace

// static
const mojo::InterfaceDefinition& URLLoaderClient::Definition_() {
  return kClientDefinition;
}

// static
const mojo::InterfaceDefinition& URLLoader::Definition_() {
  return kLoaderDefinition;
}

// static
const mojo::InterfaceDefinition& URLLoaderFactory::Definition_() {
  return kFactoryDefinition;
}

// The body pipe is given away with the message, and the head is flattened, so the caller's head
// object is destroyed when this returns.
void URLLoaderClient::Proxy_::OnReceiveResponse(
    URLResponseHeadPtr head,
    mojo::ScopedDataPipeConsumerHandle body) {
  mojo::Message message = client_->MakeRequest(kOnReceiveResponseId, 0);
  mojo::PayloadBuilder builder(&message.payload());
  // `params` is an offset into the payload, not an address, so it stays good while the strings
  // written afterwards make the payload grow.
  size_t params = builder.AllocateStruct(24);
  builder.SetPointer(params + 8, builder.WriteString(WriteHead(head.get())));
  builder.Write<uint32_t>(params + 16, Attach(&message, body.PassPipe()));
  client_->Send(std::move(message));
}

void URLLoaderClient::Proxy_::OnReceiveRedirect(
    const net::RedirectInfo& redirect_info,
    URLResponseHeadPtr head) {
  mojo::Message message = client_->MakeRequest(kOnReceiveRedirectId, 0);
  mojo::PayloadBuilder builder(&message.payload());
  size_t params = builder.AllocateStruct(24);
  builder.SetPointer(params + 8,
                     builder.WriteString(WriteRedirect(redirect_info)));
  builder.SetPointer(params + 16, builder.WriteString(WriteHead(head.get())));
  client_->Send(std::move(message));
}

void URLLoaderClient::Proxy_::OnComplete(
    const URLLoaderCompletionStatus& status) {
  mojo::Message message = client_->MakeRequest(kOnCompleteId, 0);
  mojo::PayloadBuilder builder(&message.payload());
  size_t params = builder.AllocateStruct(64);
  builder.Write<uint32_t>(params + 8, static_cast<uint32_t>(status.error_code));
  builder.Write<int64_t>(params + 16, status.encoded_data_length);
  builder.Write<int64_t>(params + 24, status.encoded_body_length);
  builder.Write<int64_t>(params + 32, status.decoded_body_length);
  builder.Write<int64_t>(params + 40, status.completion_time.ToInternalValue());
  // Shifting the error by one keeps 0 free for "no CORS error": the enum value 0 is sent as 1, and
  // the stub subtracts the one again.
  builder.Write<uint32_t>(
      params + 48,
      status.cors_error_status
          ? static_cast<uint32_t>(status.cors_error_status->cors_error) + 1
          : 0);
  // The string is written even without a CORS error, so the pointer field is filled in either
  // case; the stub looks at it only when the number at 48 is not 0.
  builder.SetPointer(
      params + 56,
      builder.WriteString(status.cors_error_status
                              ? status.cors_error_status->failed_parameter
                              : std::string()));
  client_->Send(std::move(message));
}

// Default for clients that do not care about upload progress. It still has to run the callback, as
// that is what sends the reply the other end is waiting for.
void URLLoaderClient::OnUploadProgress(int64_t /*current_position*/,
                                       int64_t /*total_size*/,
                                       OnUploadProgressCallback ack) {
  std::move(ack).Run();
}

void URLLoaderClient::Proxy_::OnUploadProgress(int64_t current_position,
                                               int64_t total_size,
                                               OnUploadProgressCallback ack) {
  mojo::Message message =
      client_->MakeRequest(kOnUploadProgressId, mojo::kMessageExpectsResponse);
  mojo::PayloadBuilder builder(&message.payload());
  size_t params = builder.AllocateStruct(24);
  builder.Write<int64_t>(params + 8, current_position);
  builder.Write<int64_t>(params + 16, total_size);
  // The caller's callback is kept until the reply arrives. The reply has no fields, so its arrival
  // is all that counts and the message is ignored; true reports it as accepted.
  client_->SendWithReply(std::move(message),
                         base::BindOnce(
                             [](OnUploadProgressCallback ack, mojo::Message*) {
                               std::move(ack).Run();
                               return true;
                             },
                             std::move(ack)));
}

// Decodes fully before calling impl_, so the client does not see a message that turns out to be
// unreadable halfway.
bool URLLoaderClient::Stub_::Accept(
    mojo::Message* message,
    std::unique_ptr<mojo::MessageResponder> responder) {
  mojo::PayloadReader reader(message->payload());
  switch (message->name()) {
    case kOnUploadProgressId: {
      // The method must answer, so a message that came without a responder is refused before the
      // client is called.
      if (!responder) {
        return false;
      }
      impl_->OnUploadProgress(
          reader.Read<int64_t>(8), reader.Read<int64_t>(16),
          base::BindOnce(
              [](std::unique_ptr<mojo::MessageResponder> responder) {
                mojo::Message reply = responder->MakeReply();
                mojo::PayloadBuilder builder(&reply.payload());
                // Even an empty reply needs its 8-byte struct, to match kEmptyReply.
                builder.AllocateStruct(8);
                responder->Send(std::move(reply));
              },
              std::move(responder)));
      return true;
    }
    case kOnReceiveResponseId: {
      auto head = std::make_unique<URLResponseHead>();
      if (!ReadHead(ReadText(reader, 8), head.get())) {
        return false;
      }
      // The body handle is passed on without a validity check, unlike the pipes of
      // CreateLoaderAndStart, so a client has to be ready for a response without a body pipe.
      impl_->OnReceiveResponse(std::move(head),
                               mojo::ScopedDataPipeConsumerHandle(
                                   Detach(message, reader.Read<uint32_t>(16))));
      return true;
    }
    case kOnReceiveRedirectId: {
      net::RedirectInfo info;
      auto head = std::make_unique<URLResponseHead>();
      if (!ReadRedirect(ReadText(reader, 8), &info) ||
          !ReadHead(ReadText(reader, 16), head.get())) {
        return false;
      }
      impl_->OnReceiveRedirect(info, std::move(head));
      return true;
    }
    case kOnCompleteId: {
      // The error was sent as an unsigned number; the cast restores its sign, so 4294967294
      // becomes -2 again.
      URLLoaderCompletionStatus status(
          static_cast<int32_t>(reader.Read<uint32_t>(8)));
      status.encoded_data_length = reader.Read<int64_t>(16);
      status.encoded_body_length = reader.Read<int64_t>(24);
      status.decoded_body_length = reader.Read<int64_t>(32);
      // The time is rebuilt from its raw tick value, so it can be compared only with times from
      // the same clock as the sender's.
      status.completion_time =
          base::TimeTicks::FromInternalValue(reader.Read<int64_t>(40));
      const uint32_t cors_error = reader.Read<uint32_t>(48);
      // The highest valid number is the last enum value plus one, because of the shift in the
      // proxy. Checking before the cast keeps unknown values out of CorsError; an error added
      // after kHeaderDisallowedByPreflightResponse needs a new limit here.
      if (cors_error > static_cast<uint32_t>(
                           CorsError::kHeaderDisallowedByPreflightResponse) +
                           1) {
        return false;
      }
      if (cors_error != 0) {
        status.cors_error_status = CorsErrorStatus(
            static_cast<CorsError>(cors_error - 1), ReadText(reader, 56));
      }
      impl_->OnComplete(status);
      return true;
    }
  }
  // Reached for a method name without a case above; a new method needs both a table entry and a
  // case.
  return false;
}

void URLLoader::Proxy_::FollowRedirect(
    const std::vector<std::string>& removed_headers,
    const net::HttpRequestHeaders& modified_headers,
    const net::HttpRequestHeaders& modified_cors_exempt_headers,
    const std::optional<GURL>& new_url) {
  mojo::Message message = client_->MakeRequest(kFollowRedirectId, 0);
  mojo::PayloadBuilder builder(&message.payload());
  size_t params = builder.AllocateStruct(48);
  builder.SetPointer(params + 8, builder.WriteStringArray(removed_headers));
  builder.SetPointer(params + 16,
                     builder.WriteString(WriteHeaders(modified_headers)));
  builder.SetPointer(
      params + 24,
      builder.WriteString(WriteHeaders(modified_cors_exempt_headers)));
  // The flag, not the text, says whether a new URL was given. Without one, the pointer at 40 still
  // gets an empty string, which the stub does not read.
  builder.SetBool(params + 32, new_url.has_value());
  builder.SetPointer(params + 40,
                     builder.WriteString(new_url ? new_url->spec() : ""));
  client_->Send(std::move(message));
}

void URLLoader::Proxy_::SetPriority(int32_t priority, int32_t intra_priority) {
  mojo::Message message = client_->MakeRequest(kSetPriorityId, 0);
  mojo::PayloadBuilder builder(&message.payload());
  size_t params = builder.AllocateStruct(16);
  builder.Write<uint32_t>(params + 8, static_cast<uint32_t>(priority));
  builder.Write<uint32_t>(params + 12, static_cast<uint32_t>(intra_priority));
  client_->Send(std::move(message));
}

void URLLoader::Proxy_::PauseReadingBodyFromNet() {
  mojo::Message message = client_->MakeRequest(kPauseReadingBodyFromNetId, 0);
  mojo::PayloadBuilder builder(&message.payload());
  builder.AllocateStruct(8);
  client_->Send(std::move(message));
}

void URLLoader::Proxy_::ResumeReadingBodyFromNet() {
  mojo::Message message = client_->MakeRequest(kResumeReadingBodyFromNetId, 0);
  mojo::PayloadBuilder builder(&message.payload());
  builder.AllocateStruct(8);
  client_->Send(std::move(message));
}

// The responder goes unused because no URLLoader method has a reply.
bool URLLoader::Stub_::Accept(
    mojo::Message* message,
    std::unique_ptr<mojo::MessageResponder> /*responder*/) {
  mojo::PayloadReader reader(message->payload());
  switch (message->name()) {
    case kFollowRedirectId: {
      std::vector<std::string> removed;
      net::HttpRequestHeaders modified;
      net::HttpRequestHeaders modified_cors_exempt;
      // The three reads run left to right and stop at the first failure; the loader is called only
      // if all of them succeed.
      if (!reader.ReadStringArray(8, &removed) ||
          !ReadHeaders(ReadText(reader, 16), &modified) ||
          !ReadHeaders(ReadText(reader, 24), &modified_cors_exempt)) {
        return false;
      }
      std::optional<GURL> new_url;
      if (reader.ReadBool(32)) {
        new_url = GURL(ReadText(reader, 40));
      }
      impl_->FollowRedirect(removed, modified, modified_cors_exempt, new_url);
      return true;
    }
    case kSetPriorityId:
      impl_->SetPriority(static_cast<int32_t>(reader.Read<uint32_t>(8)),
                         static_cast<int32_t>(reader.Read<uint32_t>(12)));
      return true;
    case kPauseReadingBodyFromNetId:
      impl_->PauseReadingBodyFromNet();
      return true;
    case kResumeReadingBodyFromNetId:
      impl_->ResumeReadingBodyFromNet();
      return true;
  }
  return false;
}

// Sends one message holding everything the load needs: the pipe ends for the loader and its
// client, the request record, and any pipes of the request's body.
void URLLoaderFactory::Proxy_::CreateLoaderAndStart(
    mojo::PendingReceiver<URLLoader> loader,
    int32_t request_id,
    uint32_t options,
    const ResourceRequest& request,
    mojo::PendingRemote<URLLoaderClient> client,
    int32_t traffic_annotation) {
  mojo::Message message = client_->MakeRequest(kCreateLoaderAndStartId, 0);
  mojo::PayloadBuilder builder(&message.payload());
  size_t params = builder.AllocateStruct(48);
  builder.Write<uint32_t>(params + 8, Attach(&message, loader.PassPipe()));
  builder.Write<uint32_t>(params + 12, Attach(&message, client.PassPipe()));
  builder.Write<uint32_t>(params + 16, static_cast<uint32_t>(request_id));
  builder.Write<uint32_t>(params + 20, options);
  builder.Write<uint32_t>(params + 24,
                          static_cast<uint32_t>(traffic_annotation));
  // WriteRequest gets the message as well, since it attaches the body's pipes to it. They are
  // added after the loader and client pipes, but the reader goes by the recorded numbers, not by
  // position.
  builder.SetPointer(params + 32,
                     builder.WriteString(WriteRequest(request, &message)));
  mojo::PendingRemote<URLLoaderNetworkServiceObserver> observer;
  if (request.trusted_params) {
    // The caller's request keeps its observer; the load gets a clone.
    observer = CloneObserver(&const_cast<ResourceRequest&>(request)
                                  .trusted_params->url_loader_network_observer);
  }
  // Written even when there are no trusted parameters; `observer` is then an empty remote, and the
  // stub leaves the field unread.
  builder.Write<uint32_t>(params + 40, Attach(&message, observer.PassPipe()));
  client_->Send(std::move(message));
}

void URLLoaderFactory::Proxy_::Clone(
    mojo::PendingReceiver<URLLoaderFactory> receiver) {
  mojo::Message message = client_->MakeRequest(kCloneId, 0);
  mojo::PayloadBuilder builder(&message.payload());
  size_t params = builder.AllocateStruct(16);
  builder.Write<uint32_t>(params + 8, Attach(&message, receiver.PassPipe()));
  client_->Send(std::move(message));
}

bool URLLoaderFactory::Stub_::Accept(
    mojo::Message* message,
    std::unique_ptr<mojo::MessageResponder> /*responder*/) {
  mojo::PayloadReader reader(message->payload());
  switch (message->name()) {
    case kCreateLoaderAndStartId: {
      // Both pipes are taken off the message before anything is checked, so on a refused message
      // they close when these locals go out of scope.
      mojo::ScopedMessagePipeHandle loader =
          Detach(message, reader.Read<uint32_t>(8));
      mojo::ScopedMessagePipeHandle client =
          Detach(message, reader.Read<uint32_t>(12));
      ResourceRequest request;
      // A load needs both ends: a loader pipe to be controlled through and a client pipe to report
      // to. The request is parsed only when both are present.
      if (!loader.is_valid() || !client.is_valid() ||
          !ReadRequest(ReadText(reader, 32), message, &request)) {
        return false;
      }
      if (request.trusted_params) {
        // Completes what ReadRequest started: the record made the parameters exist, and the handle
        // from the struct supplies their observer. This must come after ReadRequest, which creates
        // the parameters.
        request.trusted_params->url_loader_network_observer =
            mojo::PendingRemote<URLLoaderNetworkServiceObserver>(
                Detach(message, reader.Read<uint32_t>(40)));
      }
      // The request is a local passed by reference, so an implementation that goes on working
      // after this call needs its own copy.
      impl_->CreateLoaderAndStart(
          mojo::PendingReceiver<URLLoader>(std::move(loader)),
          static_cast<int32_t>(reader.Read<uint32_t>(16)),
          reader.Read<uint32_t>(20), request,
          mojo::PendingRemote<URLLoaderClient>(std::move(client)),
          static_cast<int32_t>(reader.Read<uint32_t>(24)));
      return true;
    }
    case kCloneId: {
      mojo::ScopedMessagePipeHandle pipe =
          Detach(message, reader.Read<uint32_t>(8));
      // A clone without a pipe would have nothing to bind to, so the message is refused.
      if (!pipe.is_valid()) {
        return false;
      }
      impl_->Clone(mojo::PendingReceiver<URLLoaderFactory>(std::move(pipe)));
      return true;
    }
  }
  return false;
}

}  // namespace mojom
}  // namespace network
