/*
 * Moves calls between a load and its observer over message pipes, each call's fields packed into
 * one flat record. A Proxy_ writes the fields in a fixed order and the matching Stub_ reads them
 * back in that order, so the two halves of a method have to change together. Answers return in two
 * ways: certificate errors and notifications get a reply on the same pipe, while certificate and
 * login requests hand over a second pipe on which a responder interface answers later. The
 * observer's default bodies let an implementation override just the calls it cares about.
 * CloneObserver does the work of Clone for an observer that is not bound yet.
 */
#include "platform/network/public/mojom/url_loader_network_service_observer.h"

#include <string_view>
#include <utility>

#include "platform/base/functional/bind.h"
#include "platform/mojo/bindings/payload.h"
#include "platform/mojo/bindings/router.h"
#include "platform/mojo/core/pipe_core.h"
#include "platform/network/public/mojom/record_internal.h"

namespace network::mojom {
namespace {

using internal::AsBytes;
using internal::AsText;
using internal::kRecordCall;
using internal::kRecordReply;
using internal::ReadCertificate;
using internal::RecordReader;
using internal::RecordWriter;
using internal::SendRecordCall;
using internal::SendRecordReply;
using internal::TakeRecordCall;
using internal::WriteCertificate;
using Observer = URLLoaderNetworkServiceObserver;

// The last two entries of a row describe the call and its reply; nullptr marks a method that is
// never replied to.
constexpr mojo::MethodDefinition kAuthMethods[] = {
    {"OnAuthCredentials", AuthChallengeResponder::kOnAuthCredentialsId, 0,
     &kRecordCall, nullptr},
};
// The number after the table is its row count, written by hand here and in the two definitions
// below, so it has to change whenever a row is added or removed.
constexpr mojo::InterfaceDefinition kAuthDefinition{
    AuthChallengeResponder::Name_, kAuthMethods, 1};

constexpr mojo::MethodDefinition kCertMethods[] = {
    {"ContinueWithCertificate",
     ClientCertificateResponder::kContinueWithCertificateId, 0, &kRecordCall,
     nullptr},
    {"ContinueWithoutCertificate",
     ClientCertificateResponder::kContinueWithoutCertificateId, 0, &kRecordCall,
     nullptr},
    {"CancelRequest", ClientCertificateResponder::kCancelRequestId, 0,
     &kRecordCall, nullptr},
};
constexpr mojo::InterfaceDefinition kCertDefinition{
    ClientCertificateResponder::Name_, kCertMethods, 3};

// The four methods with kRecordReply are those that take a callback. OnCertificateRequested and
// OnAuthRequired have no reply because their answer comes over the responder pipe they send, and
// Clone needs none.
constexpr mojo::MethodDefinition kObserverMethods[] = {
    {"OnSSLCertificateError", Observer::kOnSSLCertificateErrorId, 0,
     &kRecordCall, &kRecordReply},
    {"OnCertificateRequested", Observer::kOnCertificateRequestedId, 0,
     &kRecordCall, nullptr},
    {"OnAuthRequired", Observer::kOnAuthRequiredId, 0, &kRecordCall, nullptr},
    {"OnClearSiteData", Observer::kOnClearSiteDataId, 0, &kRecordCall,
     &kRecordReply},
    {"OnLoadingStateUpdate", Observer::kOnLoadingStateUpdateId, 0, &kRecordCall,
     &kRecordReply},
    {"OnSharedStorageHeaderReceived",
     Observer::kOnSharedStorageHeaderReceivedId, 0, &kRecordCall,
     &kRecordReply},
    {"Clone", Observer::kCloneId, 0, &kRecordCall, nullptr},
};
constexpr mojo::InterfaceDefinition kObserverDefinition{Observer::Name_,
                                                        kObserverMethods, 7};

// Writes the same three fields whether or not there is an id, with zeros standing in for a missing
// one. The flag, not the zeros, tells the reader that the id is absent.
void WriteWindowId(RecordWriter& writer,
                   const std::optional<base::UnguessableToken>& id) {
  writer.Bool(id.has_value());
  // The record has a signed 64-bit field, so each unsigned half is cast on the way out and cast
  // back in ReadWindowId, which keeps every bit: a half of 2^64-1 travels as -1.
  writer.I64(id ? static_cast<int64_t>(id->GetHighForSerialization()) : 0);
  writer.I64(id ? static_cast<int64_t>(id->GetLowForSerialization()) : 0);
}

// Reads all three fields before looking at the flag. Returning early for a missing id would leave
// the two halves unread, and the caller would take them for the fields that follow.
std::optional<base::UnguessableToken> ReadWindowId(RecordReader& reader) {
  const bool has = reader.Bool();
  const auto high = static_cast<uint64_t>(reader.I64());
  const auto low = static_cast<uint64_t>(reader.I64());
  if (!has) {
    return std::nullopt;
  }
  return base::UnguessableToken::Deserialize(high, low);
}

// Flattens the headers to text, the status line first and then one line per header, such as
// "HTTP/1.1 401 Unauthorized\nWWW-Authenticate: Basic\n". A null pointer gives an empty string, so
// the caller sends a separate flag to tell null from present.
std::string RawHeaders(const net::HttpResponseHeaders* headers) {
  if (!headers) {
    return std::string();
  }
  std::string raw = headers->GetStatusLine() + "\n";
  size_t iter = 0;
  std::string name;
  std::string value;
  // EnumerateHeaderLines keeps its place in iter, which therefore starts at zero and must not be
  // changed inside the loop. A header name that occurs on several lines is written out once for
  // each of them.
  while (headers->EnumerateHeaderLines(&iter, &name, &value)) {
    raw += name + ": " + value + "\n";
  }
  return raw;
}

}  // namespace

// static
const mojo::InterfaceDefinition& AuthChallengeResponder::Definition_() {
  return kAuthDefinition;
}

// static
const mojo::InterfaceDefinition& ClientCertificateResponder::Definition_() {
  return kCertDefinition;
}

// static
const mojo::InterfaceDefinition&
URLLoaderNetworkServiceObserver::Definition_() {
  return kObserverDefinition;
}

// Hands the reported error straight back, so a load that failed with -202 is answered with -202
// and the certificate is not accepted. An override that wants another outcome runs the callback
// with another code.
void URLLoaderNetworkServiceObserver::OnSSLCertificateError(
    const GURL& /*url*/,
    int net_error,
    const net::SSLInfo& /*ssl_info*/,
    bool /*fatal*/,
    OnSSLCertificateErrorCallback response) {
  std::move(response).Run(net_error);
}

// Drops the responder unused. Its pipe closes when the parameter is destroyed, which the asking
// side sees as a disconnect instead of an answer.
void URLLoaderNetworkServiceObserver::OnCertificateRequested(
    const std::optional<base::UnguessableToken>& /*window_id*/,
    const net::SSLCertRequestInfo& /*cert_info*/,
    mojo::PendingRemote<ClientCertificateResponder> /*cert_responder*/) {}

// As with certificate requests, the responder is destroyed unanswered and its pipe closes, so no
// credentials are ever supplied by default.
void URLLoaderNetworkServiceObserver::OnAuthRequired(
    const std::optional<base::UnguessableToken>& /*window_id*/,
    int32_t /*request_id*/,
    const GURL& /*url*/,
    bool /*first_auth_attempt*/,
    const net::AuthChallengeInfo& /*auth_info*/,
    const scoped_refptr<net::HttpResponseHeaders>& /*head_headers*/,
    mojo::PendingRemote<AuthChallengeResponder> /*responder*/) {}

// Nothing is cleared here, but the callback still has to run, since the sender may be waiting for
// it before going on. The same holds for the two notifications below.
void URLLoaderNetworkServiceObserver::OnClearSiteData(
    const GURL& /*url*/,
    const std::string& /*header_value*/,
    int32_t /*load_flags*/,
    OnClearSiteDataCallback callback) {
  std::move(callback).Run();
}

void URLLoaderNetworkServiceObserver::OnLoadingStateUpdate(
    const LoadInfo& /*info*/,
    OnLoadingStateUpdateCallback callback) {
  std::move(callback).Run();
}

void URLLoaderNetworkServiceObserver::OnSharedStorageHeaderReceived(
    const std::string& /*request_origin*/,
    const std::string& /*header_value*/,
    OnSharedStorageHeaderReceivedCallback callback) {
  std::move(callback).Run();
}

// The receiving end is dropped, so a remote made for this clone finds itself disconnected.
void URLLoaderNetworkServiceObserver::Clone(
    mojo::PendingReceiver<URLLoaderNetworkServiceObserver> /*listener*/) {}

void AuthChallengeResponder::Proxy_::OnAuthCredentials(
    const std::optional<net::AuthCredentials>& credentials) {
  RecordWriter writer;
  // The flag comes first and the two strings follow only when it is set, unlike the fixed-size
  // window id. The stub must test the flag before it reads any further.
  writer.Bool(credentials.has_value());
  if (credentials) {
    writer.Text16(credentials->username);
    writer.Text16(credentials->password);
  }
  SendRecordCall(client_, kOnAuthCredentialsId, writer.Take());
}

bool AuthChallengeResponder::Stub_::Accept(
    mojo::Message* message,
    std::unique_ptr<mojo::MessageResponder> /*responder*/) {
  if (message->name() != kOnAuthCredentialsId) {
    return false;
  }
  // No place for a pipe is passed, as this call carries none.
  std::string record = TakeRecordCall(message, nullptr);
  RecordReader reader(record);
  std::optional<net::AuthCredentials> credentials;
  if (reader.Bool()) {
    // The strings are read into locals one after the other because C++ leaves the evaluation order
    // of function arguments open; reading both inside emplace could swap the name and the
    // password.
    std::u16string username = reader.Text16();
    std::u16string password = reader.Text16();
    credentials.emplace(std::move(username), std::move(password));
  }
  // Checked before the implementation is called, so a record cut short is reported as a failure
  // and never arrives as partly filled credentials. A flag that reads as false is a valid message
  // and means that no credentials were given.
  if (!reader.ok()) {
    return false;
  }
  impl_->OnAuthCredentials(credentials);
  return true;
}

void ClientCertificateResponder::Proxy_::ContinueWithCertificate(
    scoped_refptr<net::X509Certificate> certificate,
    const std::string& provider_name,
    const std::vector<uint16_t>& algorithm_preferences,
    const std::vector<uint8_t>& private_key) {
  RecordWriter writer;
  WriteCertificate(writer, certificate);
  writer.Text(provider_name);
  // The count goes before the entries because the list has no end mark. Each 16-bit algorithm is
  // widened to 32 bits and narrowed again by the stub, so 0x0804 travels as 2052 and comes back
  // unchanged.
  writer.U32(static_cast<uint32_t>(algorithm_preferences.size()));
  for (uint16_t algorithm : algorithm_preferences) {
    writer.U32(algorithm);
  }
  // The key's bytes travel in a text field as they are; AsBytes turns them back into a vector on
  // the other side.
  writer.Text(AsText(private_key));
  SendRecordCall(client_, kContinueWithCertificateId, writer.Take());
}

// This call and CancelRequest have no fields: the method id says everything, and the stub acts on
// it without reading the record.
void ClientCertificateResponder::Proxy_::ContinueWithoutCertificate() {
  SendRecordCall(client_, kContinueWithoutCertificateId, std::string());
}

void ClientCertificateResponder::Proxy_::CancelRequest() {
  SendRecordCall(client_, kCancelRequestId, std::string());
}

bool ClientCertificateResponder::Stub_::Accept(
    mojo::Message* message,
    std::unique_ptr<mojo::MessageResponder> /*responder*/) {
  switch (message->name()) {
    case kContinueWithCertificateId: {
      std::string record = TakeRecordCall(message, nullptr);
      RecordReader reader(record);
      scoped_refptr<net::X509Certificate> certificate;
      if (!ReadCertificate(reader, &certificate)) {
        return false;
      }
      std::string provider_name = reader.Text();
      std::vector<uint16_t> algorithms;
      const uint32_t count = reader.U32();
      // The count comes from the sender, so the loop also stops at the first failed read. A count
      // of four billion in a record with two entries ends at the third read instead of running on,
      // and the check below then rejects the whole call.
      for (uint32_t i = 0; reader.ok() && i < count; ++i) {
        algorithms.push_back(static_cast<uint16_t>(reader.U32()));
      }
      std::vector<uint8_t> key = AsBytes(reader.Text());
      if (!reader.ok()) {
        return false;
      }
      impl_->ContinueWithCertificate(std::move(certificate), provider_name,
                                     algorithms, key);
      return true;
    }
    case kContinueWithoutCertificateId:
      impl_->ContinueWithoutCertificate();
      return true;
    case kCancelRequestId:
      impl_->CancelRequest();
      return true;
  }
  return false;
}

void URLLoaderNetworkServiceObserver::Proxy_::OnSSLCertificateError(
    const GURL& url,
    int net_error,
    const net::SSLInfo& ssl_info,
    bool fatal,
    OnSSLCertificateErrorCallback response) {
  RecordWriter writer;
  writer.Text(url.spec());
  writer.I64(net_error);
  // Just these four parts of the SSLInfo cross the pipe: both certificates, the status bits and
  // the connection status. The stub builds a new SSLInfo from them, so anything else it holds
  // keeps its default value there.
  WriteCertificate(writer, ssl_info.cert);
  WriteCertificate(writer, ssl_info.unverified_cert);
  writer.U32(ssl_info.cert_status);
  writer.I64(ssl_info.connection_status);
  writer.Bool(fatal);
  SendRecordCall(
      client_, kOnSSLCertificateErrorId, writer.Take(), {},
      base::BindOnce(
          [](OnSSLCertificateErrorCallback response, RecordReader& reader) {
            // Runs when the reply arrives. The error is sent as a signed 64-bit number, so
            // negative network errors survive the trip. If the reply cannot be read, the lambda
            // returns false and the caller's callback is not run, so no made-up error reaches it.
            const auto error = static_cast<int>(reader.I64());
            if (!reader.ok()) {
              return false;
            }
            std::move(response).Run(error);
            return true;
          },
          std::move(response)));
}

void URLLoaderNetworkServiceObserver::Proxy_::OnCertificateRequested(
    const std::optional<base::UnguessableToken>& window_id,
    const net::SSLCertRequestInfo& cert_info,
    mojo::PendingRemote<ClientCertificateResponder> cert_responder) {
  RecordWriter writer;
  WriteWindowId(writer, window_id);
  writer.Text(cert_info.host_and_port);
  writer.Bool(cert_info.is_proxy);
  writer.U32(static_cast<uint32_t>(cert_info.cert_authorities.size()));
  for (const std::string& authority : cert_info.cert_authorities) {
    writer.Text(authority);
  }
  // The responder's pipe travels beside the record, not inside it. From here on the receiver owns
  // that end, and the caller keeps the other one to hear the answer.
  SendRecordCall(client_, kOnCertificateRequestedId, writer.Take(),
                 cert_responder.PassPipe());
}

void URLLoaderNetworkServiceObserver::Proxy_::OnAuthRequired(
    const std::optional<base::UnguessableToken>& window_id,
    int32_t request_id,
    const GURL& url,
    bool first_auth_attempt,
    const net::AuthChallengeInfo& auth_info,
    const scoped_refptr<net::HttpResponseHeaders>& headers,
    mojo::PendingRemote<AuthChallengeResponder> responder) {
  RecordWriter writer;
  WriteWindowId(writer, window_id);
  writer.I64(request_id);
  writer.Text(url.spec());
  writer.Bool(first_auth_attempt);
  writer.Bool(auth_info.is_proxy);
  writer.Text(auth_info.challenger);
  writer.Text(auth_info.scheme);
  writer.Text(auth_info.realm);
  writer.Text(auth_info.challenge);
  writer.Text(auth_info.path);
  // Sent apart from the text so that the stub can tell a null headers pointer from headers that
  // are present, and pass null on as null.
  writer.Bool(headers != nullptr);
  writer.Text(RawHeaders(headers.get()));
  SendRecordCall(client_, kOnAuthRequiredId, writer.Take(),
                 responder.PassPipe());
}

void URLLoaderNetworkServiceObserver::Proxy_::OnClearSiteData(
    const GURL& url,
    const std::string& header_value,
    int32_t load_flags,
    OnClearSiteDataCallback callback) {
  RecordWriter writer;
  writer.Text(url.spec());
  writer.Text(header_value);
  writer.I64(load_flags);
  // The braces stand for no pipe. The reply has no content, so the lambda ignores the reader and
  // its arrival alone runs the callback.
  SendRecordCall(client_, kOnClearSiteDataId, writer.Take(), {},
                 base::BindOnce(
                     [](base::OnceClosure callback, RecordReader&) {
                       std::move(callback).Run();
                       return true;
                     },
                     std::move(callback)));
}

void URLLoaderNetworkServiceObserver::Proxy_::OnLoadingStateUpdate(
    const LoadInfo& info,
    OnLoadingStateUpdateCallback callback) {
  RecordWriter writer;
  writer.Text(info.host);
  writer.I64(info.load_state);
  writer.Text16(info.state_param);
  // The upload sizes are unsigned 64-bit values sent through the signed field; the stub casts them
  // back without loss.
  writer.I64(static_cast<int64_t>(info.upload_position));
  writer.I64(static_cast<int64_t>(info.upload_size));
  SendRecordCall(client_, kOnLoadingStateUpdateId, writer.Take(), {},
                 base::BindOnce(
                     [](base::OnceClosure callback, RecordReader&) {
                       std::move(callback).Run();
                       return true;
                     },
                     std::move(callback)));
}

void URLLoaderNetworkServiceObserver::Proxy_::OnSharedStorageHeaderReceived(
    const std::string& request_origin,
    const std::string& header_value,
    OnSharedStorageHeaderReceivedCallback callback) {
  RecordWriter writer;
  writer.Text(request_origin);
  writer.Text(header_value);
  SendRecordCall(client_, kOnSharedStorageHeaderReceivedId, writer.Take(), {},
                 base::BindOnce(
                     [](base::OnceClosure callback, RecordReader&) {
                       std::move(callback).Run();
                       return true;
                     },
                     std::move(callback)));
}

void URLLoaderNetworkServiceObserver::Proxy_::Clone(
    mojo::PendingReceiver<URLLoaderNetworkServiceObserver> listener) {
  // There are no fields, just the receiving end of the new pipe. CloneObserver builds this same
  // message by hand, so a change to its form has to be made in both places.
  SendRecordCall(client_, kCloneId, std::string(), listener.PassPipe());
}

// Returns a second remote to the same observer and leaves the caller's own remote usable. An
// invalid remote gives an invalid one back and is left untouched.
mojo::PendingRemote<URLLoaderNetworkServiceObserver> CloneObserver(
    mojo::PendingRemote<URLLoaderNetworkServiceObserver>* observer) {
  if (!observer->is_valid()) {
    return {};
  }
  // Written straight into the unbound pipe, so that cloning needs no
  // binding (and no sequence) here.
  const uint32_t version = observer->version();
  // Takes the pipe out of the caller's remote, which stays empty until it is rebuilt below with
  // the version saved above. Returning between the two would lose the caller's observer.
  mojo::ScopedMessagePipeHandle pipe = observer->PassPipe();
  mojo::MessagePipe clone;
  mojo::Message message(Observer::kCloneId, 0);
  // Addresses the call to the pipe's main interface, which is the observer itself.
  message.set_interface_id(mojo::kPrimaryInterfaceId);
  {
    mojo::PayloadBuilder builder(&message.payload());
    // Lays out the parameters as the stub's TakeRecordCall expects them: an 8-byte struct header,
    // the pointer to the record at offset 8 and the 4-byte pipe entry at offset 16, padded to 24
    // bytes.
    size_t params = builder.AllocateStruct(24);
    builder.SetPointer(params + 8, builder.WriteString(std::string()));
    builder.Write<uint32_t>(
        params + 16, internal::Attach(&message, std::move(clone.handle1)));
  }
  // The message waits in the pipe until the observer's side reads it. As it is written before the
  // caller gets the remote back, it stays ahead of any call the caller makes on that remote later.
  pipe.core()->Write(pipe.side(), std::move(message));
  *observer = mojo::PendingRemote<URLLoaderNetworkServiceObserver>(
      std::move(pipe), version);
  // The clone can be used at once: calls made on it queue in its pipe until the observer binds the
  // other end.
  return mojo::PendingRemote<URLLoaderNetworkServiceObserver>(
      std::move(clone.handle0));
}

namespace {

// Each reply carries nothing but that the call is done.
base::OnceClosure EmptyReply(
    std::unique_ptr<mojo::MessageResponder> responder) {
  // The closure owns the responder, so an implementation may keep the callback and answer long
  // after Accept has returned.
  return base::BindOnce(
      [](std::unique_ptr<mojo::MessageResponder> responder) {
        SendRecordReply(std::move(responder), std::string());
      },
      std::move(responder));
}

// Decodes one observer call and passes it on. It returns false, without calling the
// implementation, for an unknown method, an unreadable record, or a missing responder or pipe
// where the method needs one.
bool AcceptObserverCall(Observer* impl,
                        mojo::Message* message,
                        std::unique_ptr<mojo::MessageResponder> responder,
                        RecordReader& reader,
                        mojo::ScopedMessagePipeHandle pipe) {
  switch (message->name()) {
    case Observer::kOnSSLCertificateErrorId: {
      GURL url(reader.Text());
      const auto net_error = static_cast<int>(reader.I64());
      net::SSLInfo info;
      // The responder is tested before the certificates are read, since without it the decision
      // could not be sent back. ReadCertificate reports failure itself; the plain fields after it
      // are covered by the single ok check below.
      if (!responder || !ReadCertificate(reader, &info.cert) ||
          !ReadCertificate(reader, &info.unverified_cert)) {
        return false;
      }
      info.cert_status = reader.U32();
      info.connection_status = static_cast<int32_t>(reader.I64());
      const bool fatal = reader.Bool();
      if (!reader.ok()) {
        return false;
      }
      impl->OnSSLCertificateError(
          url, net_error, info, fatal,
          base::BindOnce(
              [](std::unique_ptr<mojo::MessageResponder> responder, int error) {
                RecordWriter writer;
                writer.I64(error);
                SendRecordReply(std::move(responder), writer.Take());
              },
              std::move(responder)));
      return true;
    }
    case Observer::kOnCertificateRequestedId: {
      std::optional<base::UnguessableToken> window_id = ReadWindowId(reader);
      net::SSLCertRequestInfo info;
      info.host_and_port = reader.Text();
      info.is_proxy = reader.Bool();
      const uint32_t count = reader.U32();
      for (uint32_t i = 0; reader.ok() && i < count; ++i) {
        info.cert_authorities.push_back(reader.Text());
      }
      // A request without a pipe is refused even if its record is sound, as the implementation
      // would have nobody to give its answer to.
      if (!reader.ok() || !pipe.is_valid()) {
        return false;
      }
      impl->OnCertificateRequested(
          window_id, info,
          mojo::PendingRemote<ClientCertificateResponder>(std::move(pipe)));
      return true;
    }
    case Observer::kOnAuthRequiredId: {
      std::optional<base::UnguessableToken> window_id = ReadWindowId(reader);
      const auto request_id = static_cast<int32_t>(reader.I64());
      GURL url(reader.Text());
      const bool first = reader.Bool();
      net::AuthChallengeInfo info;
      info.is_proxy = reader.Bool();
      info.challenger = reader.Text();
      info.scheme = reader.Text();
      info.realm = reader.Text();
      info.challenge = reader.Text();
      info.path = reader.Text();
      const bool has_headers = reader.Bool();
      std::string raw = reader.Text();
      if (!reader.ok() || !pipe.is_valid()) {
        return false;
      }
      scoped_refptr<net::HttpResponseHeaders> headers;
      // Headers are rebuilt from the text only when the flag was set, so the implementation has to
      // expect a null pointer here.
      if (has_headers) {
        headers = base::MakeRefCounted<net::HttpResponseHeaders>(raw);
      }
      impl->OnAuthRequired(
          window_id, request_id, url, first, info, headers,
          mojo::PendingRemote<AuthChallengeResponder>(std::move(pipe)));
      return true;
    }
    case Observer::kOnClearSiteDataId: {
      GURL url(reader.Text());
      std::string value = reader.Text();
      const auto flags = static_cast<int32_t>(reader.I64());
      if (!reader.ok() || !responder) {
        return false;
      }
      impl->OnClearSiteData(url, value, flags,
                            EmptyReply(std::move(responder)));
      return true;
    }
    case Observer::kOnLoadingStateUpdateId: {
      LoadInfo info;
      info.host = reader.Text();
      info.load_state = static_cast<int32_t>(reader.I64());
      info.state_param = reader.Text16();
      info.upload_position = static_cast<uint64_t>(reader.I64());
      info.upload_size = static_cast<uint64_t>(reader.I64());
      if (!reader.ok() || !responder) {
        return false;
      }
      impl->OnLoadingStateUpdate(info, EmptyReply(std::move(responder)));
      return true;
    }
    case Observer::kOnSharedStorageHeaderReceivedId: {
      std::string origin = reader.Text();
      std::string value = reader.Text();
      if (!reader.ok() || !responder) {
        return false;
      }
      impl->OnSharedStorageHeaderReceived(origin, value,
                                          EmptyReply(std::move(responder)));
      return true;
    }
    case Observer::kCloneId:
      if (!pipe.is_valid()) {
        return false;
      }
      impl->Clone(mojo::PendingReceiver<Observer>(std::move(pipe)));
      return true;
  }
  return false;
}

}  // namespace

bool URLLoaderNetworkServiceObserver::Stub_::Accept(
    mojo::Message* message,
    std::unique_ptr<mojo::MessageResponder> responder) {
  mojo::ScopedMessagePipeHandle pipe;
  // One call serves all seven methods: the pipe stays invalid when the message brought none, and
  // the methods that need it check for that. A pipe that comes with any other method is closed
  // when the handle goes out of scope.
  std::string record = TakeRecordCall(message, &pipe);
  RecordReader reader(record);
  return AcceptObserverCall(impl_, message, std::move(responder), reader,
                            std::move(pipe));
}

}  // namespace network::mojom
