/*
 * Carries header hooks over message pipes. TrustedURLLoaderHeaderClient announces a loader and
 * passes along the pipe on which a TrustedHeaderClient is to serve it; that client is then asked
 * about the headers before sending and after receipt. The Proxy_ methods pack arguments into
 * records, and the Stub_ methods decode them, call the implementation and, for the header calls,
 * send back its answer. The lambdas that write a reply and those that read it must keep to one
 * field order.
 */
#include "platform/network/public/mojom/trusted_header_client.h"

#include <string_view>
#include <utility>

#include "platform/base/functional/bind.h"
#include "platform/network/public/mojom/record_internal.h"
#include "platform/network/public/mojom/url_loader.h"

namespace network::mojom {
namespace {

using internal::kRecordCall;
using internal::kRecordReply;
using internal::ReadEndpoint;
using internal::ReadRequest;
using internal::RecordReader;
using internal::RecordWriter;
using internal::SendRecordCall;
using internal::SendRecordReply;
using internal::TakeRecordCall;
using internal::WriteEndpoint;
using internal::WriteRequest;

constexpr mojo::MethodDefinition kHeaderMethods[] = {
    {"OnBeforeSendHeaders", TrustedHeaderClient::kOnBeforeSendHeadersId, 0,
     &kRecordCall, &kRecordReply},
    {"OnHeadersReceived", TrustedHeaderClient::kOnHeadersReceivedId, 0,
     &kRecordCall, &kRecordReply},
};
constexpr mojo::InterfaceDefinition kHeaderDefinition{
    TrustedHeaderClient::Name_, kHeaderMethods, 2};

// No reply layout: announcing a loader is one-way.
constexpr mojo::MethodDefinition kFactoryMethods[] = {
    {"OnLoaderCreated", TrustedURLLoaderHeaderClient::kOnLoaderCreatedId, 0,
     &kRecordCall, nullptr},
    {"OnLoaderForCorsPreflightCreated",
     TrustedURLLoaderHeaderClient::kOnLoaderForCorsPreflightCreatedId, 0,
     &kRecordCall, nullptr},
};
constexpr mojo::InterfaceDefinition kFactoryDefinition{
    TrustedURLLoaderHeaderClient::Name_, kFactoryMethods, 2};

}  // namespace

// static
const mojo::InterfaceDefinition& TrustedHeaderClient::Definition_() {
  return kHeaderDefinition;
}

// static
const mojo::InterfaceDefinition& TrustedURLLoaderHeaderClient::Definition_() {
  return kFactoryDefinition;
}

void TrustedHeaderClient::Proxy_::OnBeforeSendHeaders(
    const net::HttpRequestHeaders& headers,
    OnBeforeSendHeadersCallback callback) {
  RecordWriter writer;
  writer.Headers(headers);
  SendRecordCall(
      client_, kOnBeforeSendHeadersId, writer.Take(), {},
      base::BindOnce(
          [](OnBeforeSendHeadersCallback callback, RecordReader& reader) {
            // The result travels as 64 bits and is narrowed back to the int32 it was written from.
            const auto result = static_cast<int32_t>(reader.I64());
            std::optional<net::HttpRequestHeaders> headers;
            // The flag keeps no headers apart from an empty set: 0 alone is nullopt, 1 followed by
            // a count of 0 is a set with nothing in it.
            if (reader.Bool()) {
              headers.emplace();
              reader.Headers(&*headers);
            }
            // Tested before the callback runs, so a reply cut short never reaches it with
            // half-read values; the callback is then dropped without being run.
            if (!reader.ok()) {
              return false;
            }
            std::move(callback).Run(result, headers);
            return true;
          },
          std::move(callback)));
}

void TrustedHeaderClient::Proxy_::OnHeadersReceived(
    const std::string& headers,
    const net::IPEndPoint& remote_endpoint,
    OnHeadersReceivedCallback callback) {
  RecordWriter writer;
  writer.Text(headers);
  WriteEndpoint(writer, remote_endpoint);
  SendRecordCall(
      client_, kOnHeadersReceivedId, writer.Take(), {},
      base::BindOnce(
          [](OnHeadersReceivedCallback callback, RecordReader& reader) {
            const auto result = static_cast<int32_t>(reader.I64());
            std::optional<std::string> headers;
            if (reader.Bool()) {
              headers = reader.Text();
            }
            std::optional<GURL> preserve;
            // Reading goes on after a failure, as a spent reader gives false and empty text; the
            // one test below covers all the fields.
            if (reader.Bool()) {
              preserve = GURL(reader.Text());
            }
            if (!reader.ok()) {
              return false;
            }
            std::move(callback).Run(result, headers, preserve);
            return true;
          },
          std::move(callback)));
}

bool TrustedHeaderClient::Stub_::Accept(
    mojo::Message* message,
    std::unique_ptr<mojo::MessageResponder> responder) {
  std::string record = TakeRecordCall(message, nullptr);
  RecordReader reader(record);
  // Both methods must answer, so a message that brought no responder is refused before the
  // implementation is called.
  if (!responder) {
    return false;
  }
  switch (message->name()) {
    case kOnBeforeSendHeadersId: {
      net::HttpRequestHeaders headers;
      reader.Headers(&headers);
      if (!reader.ok()) {
        return false;
      }
      // The callback owns the responder, so the implementation may answer after Accept has
      // returned. The headers are a local of this case, so it must copy them to keep them that
      // long.
      impl_->OnBeforeSendHeaders(
          headers,
          base::BindOnce(
              [](std::unique_ptr<mojo::MessageResponder> responder,
                 int32_t result,
                 const std::optional<net::HttpRequestHeaders>& headers) {
                RecordWriter writer;
                writer.I64(result);
                writer.Bool(headers.has_value());
                if (headers) {
                  writer.Headers(*headers);
                }
                SendRecordReply(std::move(responder), writer.Take());
              },
              std::move(responder)));
      return true;
    }
    case kOnHeadersReceivedId: {
      std::string headers = reader.Text();
      net::IPEndPoint endpoint = ReadEndpoint(reader);
      if (!reader.ok()) {
        return false;
      }
      impl_->OnHeadersReceived(
          headers, endpoint,
          base::BindOnce(
              [](std::unique_ptr<mojo::MessageResponder> responder,
                 int32_t result, const std::optional<std::string>& headers,
                 const std::optional<GURL>& preserve) {
                RecordWriter writer;
                // With result 0 and neither optional set the reply is 8 + 4 + 4 = 16 bytes; a
                // value follows directly after its own flag.
                writer.I64(result);
                writer.Bool(headers.has_value());
                if (headers) {
                  writer.Text(*headers);
                }
                writer.Bool(preserve.has_value());
                if (preserve) {
                  writer.Text(preserve->spec());
                }
                SendRecordReply(std::move(responder), writer.Take());
              },
              std::move(responder)));
      return true;
    }
  }
  return false;
}

void TrustedURLLoaderHeaderClient::Proxy_::OnLoaderCreated(
    int32_t request_id,
    mojo::PendingReceiver<TrustedHeaderClient> header_client) {
  RecordWriter writer;
  writer.I64(request_id);
  // The receiver's pipe goes with the record, so the other end can bind its client to it.
  SendRecordCall(client_, kOnLoaderCreatedId, writer.Take(),
                 header_client.PassPipe());
}

void TrustedURLLoaderHeaderClient::Proxy_::OnLoaderForCorsPreflightCreated(
    const ResourceRequest& request,
    mojo::PendingReceiver<TrustedHeaderClient> header_client) {
  // A preflight has no body, so nothing of the request needs a pipe.
  ResourceRequest bodiless = request;
  bodiless.request_body = nullptr;
  // WriteRequest needs a message to attach body pipes to, but SendRecordCall makes its own, so a
  // pipe attached here would be lost. That is why the body is cleared first, on the copy, leaving
  // the caller's request as it was.
  mojo::Message unused;
  SendRecordCall(client_, kOnLoaderForCorsPreflightCreatedId,
                 WriteRequest(bodiless, &unused), header_client.PassPipe());
}

bool TrustedURLLoaderHeaderClient::Stub_::Accept(
    mojo::Message* message,
    std::unique_ptr<mojo::MessageResponder> /*responder*/) {
  mojo::ScopedMessagePipeHandle pipe;
  std::string record = TakeRecordCall(message, &pipe);
  RecordReader reader(record);
  switch (message->name()) {
    case kOnLoaderCreatedId: {
      const auto request_id = static_cast<int32_t>(reader.I64());
      // Without a pipe there is nothing to bind a header client to, so the call is refused.
      if (!reader.ok() || !pipe.is_valid()) {
        return false;
      }
      impl_->OnLoaderCreated(
          request_id,
          mojo::PendingReceiver<TrustedHeaderClient>(std::move(pipe)));
      return true;
    }
    case kOnLoaderForCorsPreflightCreatedId: {
      ResourceRequest request;
      // Parses the record from its start and does not use reader. A body is refused, matching the
      // sender, which clears it.
      if (!ReadRequest(record, message, &request) || request.request_body ||
          !pipe.is_valid()) {
        return false;
      }
      impl_->OnLoaderForCorsPreflightCreated(
          request, mojo::PendingReceiver<TrustedHeaderClient>(std::move(pipe)));
      return true;
    }
  }
  return false;
}

}  // namespace network::mojom
