#include "platform/network/public/mojom/url_loader.h"

#include <cstring>
#include <string_view>
#include <utility>

#include "platform/mojo/bindings/payload.h"
#include "platform/mojo/core/message.h"

namespace network {

ResourceRequest::ResourceRequest() = default;
ResourceRequest::ResourceRequest(const ResourceRequest&) = default;
ResourceRequest& ResourceRequest::operator=(const ResourceRequest&) = default;
ResourceRequest::~ResourceRequest() = default;

namespace mojom {
namespace {

using mojo::FieldDefinition;
using mojo::FieldKind;
using mojo::StructDefinition;

// The records travel as one byte string each: fields in a fixed order,
// numbers little-endian, texts with a 32-bit length before them.
class RecordWriter {
 public:
  void U32(uint32_t value) { Raw(&value, sizeof(value)); }
  void I64(int64_t value) { Raw(&value, sizeof(value)); }
  void Bool(bool value) { U32(value ? 1 : 0); }
  void Text(std::string_view text) {
    U32(static_cast<uint32_t>(text.size()));
    Raw(text.data(), text.size());
  }
  void Headers(const net::HttpRequestHeaders& headers) {
    U32(static_cast<uint32_t>(headers.GetHeaderVector().size()));
    for (const auto& header : headers.GetHeaderVector()) {
      Text(header.key);
      Text(header.value);
    }
  }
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
    if (!ok_ || bytes_.size() - offset_ < size) {
      ok_ = false;
      return std::string();
    }
    std::string text(bytes_.substr(offset_, size));
    offset_ += size;
    return text;
  }
  void Headers(net::HttpRequestHeaders* headers) {
    uint32_t count = U32();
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

std::string RawHeaders(const net::HttpResponseHeaders* headers) {
  if (!headers) {
    return std::string();
  }
  std::string raw = headers->GetStatusLine() + "\n";
  size_t iter = 0;
  std::string name;
  std::string value;
  while (headers->EnumerateHeaderLines(&iter, &name, &value)) {
    raw += name + ": " + value + "\n";
  }
  return raw;
}

std::string WriteRequest(const ResourceRequest& request) {
  RecordWriter writer;
  writer.Text(request.method);
  writer.Text(request.url.spec());
  writer.Headers(request.headers);
  writer.Headers(request.cors_exempt_headers);
  writer.Text(request.referrer.spec());
  writer.U32(static_cast<uint32_t>(request.referrer_policy));
  writer.Text(request.site_for_cookies.spec());
  writer.Text(request.request_initiator);
  writer.U32(static_cast<uint32_t>(request.priority));
  writer.U32(static_cast<uint32_t>(request.load_flags));
  writer.Bool(request.enable_upload_progress);
  writer.Bool(request.priority_incremental);
  writer.U32(static_cast<uint32_t>(request.mode));
  writer.U32(static_cast<uint32_t>(request.destination));
  writer.U32(static_cast<uint32_t>(request.credentials_mode));
  writer.Bool(request.request_body != nullptr);
  if (request.request_body) {
    uint32_t count = 0;
    for (const DataElement& element : request.request_body->elements()) {
      count += element.Is<DataElementBytes>() || element.Is<DataElementFile>();
    }
    writer.U32(count);
    for (const DataElement& element : request.request_body->elements()) {
      if (element.Is<DataElementBytes>()) {
        writer.U32(0);
        const std::vector<uint8_t>& bytes = element.bytes();
        writer.Text(std::string_view(
            reinterpret_cast<const char*>(bytes.data()), bytes.size()));
      } else if (const auto* file = element.GetIf<DataElementFile>()) {
        writer.U32(1);
        writer.Text(file->path().value());
        writer.I64(static_cast<int64_t>(file->offset()));
        writer.I64(static_cast<int64_t>(file->length()));
      }
    }
  }
  return writer.Take();
}

bool ReadRequest(std::string_view bytes, ResourceRequest* request) {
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
  request->enable_upload_progress = reader.Bool();
  request->priority_incremental = reader.Bool();
  request->mode = static_cast<int32_t>(reader.U32());
  request->destination = static_cast<int32_t>(reader.U32());
  request->credentials_mode = static_cast<int32_t>(reader.U32());
  if (reader.Bool()) {
    auto body = base::MakeRefCounted<ResourceRequestBody>();
    uint32_t count = reader.U32();
    for (uint32_t i = 0; reader.ok() && i < count; ++i) {
      if (reader.U32() == 0) {
        std::string data = reader.Text();
        body->AppendBytes(std::vector<uint8_t>(data.begin(), data.end()));
      } else {
        base::FilePath path(reader.Text());
        int64_t offset = reader.I64();
        int64_t length = reader.I64();
        body->AppendFileRange(path, static_cast<uint64_t>(offset),
                              static_cast<uint64_t>(length), base::Time());
      }
    }
    request->request_body = std::move(body);
  }
  return reader.ok();
}

std::string WriteHead(const URLResponseHead* head) {
  RecordWriter writer;
  writer.Bool(head && head->headers);
  if (head && head->headers) {
    writer.Text(RawHeaders(head->headers.get()));
  }
  writer.Text(head ? head->mime_type : std::string());
  writer.Text(head ? head->charset : std::string());
  writer.I64(head ? head->content_length : -1);
  writer.Bool(head && head->did_mime_sniff);
  return writer.Take();
}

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
  return reader.ok();
}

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

// Attaches `pipe` and gives its index, or the no-handle index.
uint32_t Attach(mojo::Message* message, mojo::ScopedMessagePipeHandle pipe) {
  if (!pipe.is_valid()) {
    return mojo::kInvalidHandleIndex;
  }
  message->handles().emplace_back(std::move(pipe));
  return static_cast<uint32_t>(message->handles().size() - 1);
}

mojo::ScopedMessagePipeHandle Detach(mojo::Message* message, uint32_t index) {
  if (index >= message->handles().size() ||
      message->handles()[index].kind !=
          mojo::AttachedHandle::Kind::kMessagePipe) {
    return {};
  }
  return std::move(message->handles()[index].pipe);
}

std::string ReadText(const mojo::PayloadReader& reader, size_t offset) {
  std::string text;
  reader.ReadString(offset, &text);
  return text;
}

// OnReceiveResponse: head at 8, body handle at 16.
constexpr FieldDefinition kResponseFields[] = {
    {8, FieldKind::kString},
    {16, FieldKind::kHandle, true},
};
constexpr StructDefinition kResponse{24, kResponseFields, 2};
// OnReceiveRedirect: redirect at 8, head at 16.
constexpr FieldDefinition kRedirectFields[] = {
    {8, FieldKind::kString},
    {16, FieldKind::kString},
};
constexpr StructDefinition kRedirect{24, kRedirectFields, 2};
// OnComplete: error at 8, the three lengths and the time after it.
constexpr FieldDefinition kCompleteFields[] = {
    {8, FieldKind::kUint32},  {16, FieldKind::kUint64},
    {24, FieldKind::kUint64}, {32, FieldKind::kUint64},
    {40, FieldKind::kUint64},
};
constexpr StructDefinition kComplete{48, kCompleteFields, 5};
// OnUploadProgress: position at 8, total at 16.
constexpr FieldDefinition kUploadProgressFields[] = {
    {8, FieldKind::kUint64},
    {16, FieldKind::kUint64},
};
constexpr StructDefinition kUploadProgress{24, kUploadProgressFields, 2};
constexpr mojo::MethodDefinition kClientMethods[] = {
    {"OnReceiveResponse", URLLoaderClient::kOnReceiveResponseId, 0, &kResponse,
     nullptr},
    {"OnReceiveRedirect", URLLoaderClient::kOnReceiveRedirectId, 0, &kRedirect,
     nullptr},
    {"OnComplete", URLLoaderClient::kOnCompleteId, 0, &kComplete, nullptr},
    {"OnUploadProgress", URLLoaderClient::kOnUploadProgressId, 0,
     &kUploadProgress, nullptr},
};
constexpr mojo::InterfaceDefinition kClientDefinition{URLLoaderClient::Name_,
                                                      kClientMethods, 4};

// FollowRedirect: removed at 8, modified at 16, CORS-exempt at 24, whether
// a new URL is given at 32, the URL at 40.
constexpr FieldDefinition kFollowFields[] = {
    {8, FieldKind::kStringArray}, {16, FieldKind::kString},
    {24, FieldKind::kString},     {32, FieldKind::kBool},
    {40, FieldKind::kString},
};
constexpr StructDefinition kFollow{48, kFollowFields, 5};
constexpr FieldDefinition kPriorityFields[] = {
    {8, FieldKind::kUint32},
    {12, FieldKind::kUint32},
};
constexpr StructDefinition kPriority{16, kPriorityFields, 2};
constexpr mojo::MethodDefinition kLoaderMethods[] = {
    {"FollowRedirect", URLLoader::kFollowRedirectId, 0, &kFollow, nullptr},
    {"SetPriority", URLLoader::kSetPriorityId, 0, &kPriority, nullptr},
};
constexpr mojo::InterfaceDefinition kLoaderDefinition{URLLoader::Name_,
                                                      kLoaderMethods, 2};

// CreateLoaderAndStart: loader handle at 8, client handle at 12, request
// id at 16, options at 20, traffic annotation at 24, request at 32.
constexpr FieldDefinition kStartFields[] = {
    {8, FieldKind::kHandle},  {12, FieldKind::kHandle},
    {16, FieldKind::kUint32}, {20, FieldKind::kUint32},
    {24, FieldKind::kUint32}, {32, FieldKind::kString},
};
constexpr StructDefinition kStart{40, kStartFields, 6};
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

void URLLoaderClient::Proxy_::OnReceiveResponse(
    URLResponseHeadPtr head,
    mojo::ScopedDataPipeConsumerHandle body) {
  mojo::Message message = client_->MakeRequest(kOnReceiveResponseId, 0);
  mojo::PayloadBuilder builder(&message.payload());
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
  size_t params = builder.AllocateStruct(48);
  builder.Write<uint32_t>(params + 8, static_cast<uint32_t>(status.error_code));
  builder.Write<int64_t>(params + 16, status.encoded_data_length);
  builder.Write<int64_t>(params + 24, status.encoded_body_length);
  builder.Write<int64_t>(params + 32, status.decoded_body_length);
  builder.Write<int64_t>(params + 40, status.completion_time.ToInternalValue());
  client_->Send(std::move(message));
}

void URLLoaderClient::Proxy_::OnUploadProgress(int64_t position,
                                               int64_t total) {
  mojo::Message message = client_->MakeRequest(kOnUploadProgressId, 0);
  mojo::PayloadBuilder builder(&message.payload());
  size_t params = builder.AllocateStruct(24);
  builder.Write<int64_t>(params + 8, position);
  builder.Write<int64_t>(params + 16, total);
  client_->Send(std::move(message));
}

bool URLLoaderClient::Stub_::Accept(
    mojo::Message* message,
    std::unique_ptr<mojo::MessageResponder> /*responder*/) {
  mojo::PayloadReader reader(message->payload());
  switch (message->name()) {
    case kOnReceiveResponseId: {
      auto head = std::make_unique<URLResponseHead>();
      if (!ReadHead(ReadText(reader, 8), head.get())) {
        return false;
      }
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
      URLLoaderCompletionStatus status(
          static_cast<int32_t>(reader.Read<uint32_t>(8)));
      status.encoded_data_length = reader.Read<int64_t>(16);
      status.encoded_body_length = reader.Read<int64_t>(24);
      status.decoded_body_length = reader.Read<int64_t>(32);
      status.completion_time =
          base::TimeTicks::FromInternalValue(reader.Read<int64_t>(40));
      impl_->OnComplete(status);
      return true;
    }
    case kOnUploadProgressId:
      impl_->OnUploadProgress(reader.Read<int64_t>(8),
                              reader.Read<int64_t>(16));
      return true;
  }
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

bool URLLoader::Stub_::Accept(
    mojo::Message* message,
    std::unique_ptr<mojo::MessageResponder> /*responder*/) {
  mojo::PayloadReader reader(message->payload());
  switch (message->name()) {
    case kFollowRedirectId: {
      std::vector<std::string> removed;
      net::HttpRequestHeaders modified;
      net::HttpRequestHeaders modified_cors_exempt;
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
  }
  return false;
}

void URLLoaderFactory::Proxy_::CreateLoaderAndStart(
    mojo::PendingReceiver<URLLoader> loader,
    int32_t request_id,
    uint32_t options,
    const ResourceRequest& request,
    mojo::PendingRemote<URLLoaderClient> client,
    int32_t traffic_annotation) {
  mojo::Message message = client_->MakeRequest(kCreateLoaderAndStartId, 0);
  mojo::PayloadBuilder builder(&message.payload());
  size_t params = builder.AllocateStruct(40);
  builder.Write<uint32_t>(params + 8, Attach(&message, loader.PassPipe()));
  builder.Write<uint32_t>(params + 12, Attach(&message, client.PassPipe()));
  builder.Write<uint32_t>(params + 16, static_cast<uint32_t>(request_id));
  builder.Write<uint32_t>(params + 20, options);
  builder.Write<uint32_t>(params + 24,
                          static_cast<uint32_t>(traffic_annotation));
  builder.SetPointer(params + 32, builder.WriteString(WriteRequest(request)));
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
      mojo::ScopedMessagePipeHandle loader =
          Detach(message, reader.Read<uint32_t>(8));
      mojo::ScopedMessagePipeHandle client =
          Detach(message, reader.Read<uint32_t>(12));
      ResourceRequest request;
      if (!loader.is_valid() || !client.is_valid() ||
          !ReadRequest(ReadText(reader, 32), &request)) {
        return false;
      }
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
