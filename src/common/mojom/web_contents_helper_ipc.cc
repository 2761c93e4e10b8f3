/*
 * Carries a renderer's layout, zoom, permission and spelling calls as messages, with replies for
 * three of the five methods. Proxy methods encode their arguments, and the stub decodes them and
 * calls the implementation. For a method with a reply, the stub moves its responder into the
 * callback it passes along, and running that callback encodes and sends the answer. SyncQuery and
 * CheckSpelling also have blocking forms, which share their encoders and reply readers with the
 * asynchronous ones. The tables must match the offsets used in all of these places.
 */
#include "src/common/mojom/web_contents_helper_ipc.h"

#include <utility>

#include "platform/base/check.h"
#include "platform/base/functional/bind.h"
#include "platform/mojo/bindings/payload.h"

namespace vireo::mojom {
namespace {

using mojo::FieldDefinition;
using mojo::FieldKind;
using mojo::StructDefinition;

// A zero-length array is not valid C++, so one filler entry stands here and kEmpty's count of 0
// leaves it unused.
constexpr FieldDefinition kNoFields[] = {{0, FieldKind::kBool}};
constexpr StructDefinition kEmpty{8, kNoFields, 0};

constexpr FieldDefinition kZoomFields[] = {{8, FieldKind::kDouble}};
constexpr StructDefinition kZoom{16, kZoomFields, 1};

// The token's 128 bits travel as two 64-bit halves, giving 8 bytes of header + 2 * 8 = 24.
// kFrameToken wraps this struct in another, so readers have two pointers to follow.
constexpr FieldDefinition kTokenFields[] = {
    {8, FieldKind::kUint64},
    {16, FieldKind::kUint64},
};
constexpr StructDefinition kToken{24, kTokenFields, 2};
constexpr FieldDefinition kFrameTokenFields[] = {
    {8, FieldKind::kStruct, false, &kToken},
};
constexpr StructDefinition kFrameToken{16, kFrameTokenFields, 1};

// The enum fills only bytes 8 to 11; the pointer after it starts at 16 because 8-byte fields are
// aligned to 8.
constexpr FieldDefinition kQueryFields[] = {
    {8, FieldKind::kEnum, false, nullptr, 1},
    {16, FieldKind::kStruct, false, &kFrameToken},
};
constexpr StructDefinition kQuery{24, kQueryFields, 2};
constexpr FieldDefinition kStatusFields[] = {
    {8, FieldKind::kEnum, false, nullptr, 3},
};
constexpr StructDefinition kStatus{16, kStatusFields, 1};

// The bool comes after the string pointer here, but before the list in kSpelling below, so offsets
// 8 and 16 swap roles between request and reply.
constexpr FieldDefinition kCheckSpellingFields[] = {
    {8, FieldKind::kString},
    {16, FieldKind::kBool},
};
constexpr StructDefinition kCheckSpelling{24, kCheckSpellingFields, 2};
constexpr FieldDefinition kSpellingFields[] = {
    {8, FieldKind::kBool},
    {16, FieldKind::kStringArray},
};
constexpr StructDefinition kSpelling{24, kSpellingFields, 2};
constexpr FieldDefinition kCheckWordsFields[] = {
    {8, FieldKind::kStringArray},
};
constexpr StructDefinition kCheckWords{16, kCheckWordsFields, 1};
constexpr FieldDefinition kWordsFields[] = {
    {8, FieldKind::kStringArray},
};
constexpr StructDefinition kWords{16, kWordsFields, 1};

// The last two entries are the request and the reply layout, with nullptr where there is no reply.
// kMethodSync marks the two methods that can be called blocking; CheckWords has a reply but is
// asynchronous only.
constexpr mojo::MethodDefinition kMethods[] = {
    {"NotifyFirstLayout", WebContentsHelperIpc::kNotifyFirstLayoutId, 0,
     &kEmpty, nullptr},
    {"ApplyTransientZoom", WebContentsHelperIpc::kApplyTransientZoomId, 0,
     &kZoom, nullptr},
    {"SyncQuery", WebContentsHelperIpc::kSyncQueryId, mojo::kMethodSync,
     &kQuery, &kStatus},
    {"CheckSpelling", WebContentsHelperIpc::kCheckSpellingId, mojo::kMethodSync,
     &kCheckSpelling, &kSpelling},
    {"CheckWords", WebContentsHelperIpc::kCheckWordsId, 0, &kCheckWords,
     &kWords},
};
constexpr mojo::InterfaceDefinition kDefinition{kWebContentsHelperIpcName,
                                                kMethods, 5};

// Builds the request for both forms of SyncQuery, which differ only in `flags`. The payload is
// three structs, 24 + 16 + 24 bytes, linked by pointers from the parameters to the wrapper and on
// to the token.
mojo::Message EncodeQuery(const mojo::EndpointClient& client,
                          uint32_t flags,
                          HelperPermissionKind kind,
                          const FrameToken& token) {
  mojo::Message message =
      client.MakeRequest(WebContentsHelperIpc::kSyncQueryId, flags);
  mojo::PayloadBuilder builder(&message.payload());
  // Allocated first so that it starts the payload, where Accept expects the root's fields at
  // offsets 8 and 16.
  size_t params = builder.AllocateStruct(24);
  builder.Write<uint32_t>(params + 8, static_cast<uint32_t>(kind));
  size_t frame_token = builder.AllocateStruct(16);
  builder.SetPointer(params + 16, frame_token);
  size_t value = builder.AllocateStruct(24);
  builder.Write<uint64_t>(value + 8, token[0]);
  builder.Write<uint64_t>(value + 16, token[1]);
  builder.SetPointer(frame_token + 8, value);
  return message;
}

// Shared by the asynchronous and the blocking CheckSpelling, so the two cannot drift apart in
// layout; `flags` tells the receiver which one was used.
mojo::Message EncodeCheckSpelling(const mojo::EndpointClient& client,
                                  uint32_t flags,
                                  const std::string& word,
                                  bool want_suggestions) {
  mojo::Message message =
      client.MakeRequest(WebContentsHelperIpc::kCheckSpellingId, flags);
  mojo::PayloadBuilder builder(&message.payload());
  size_t params = builder.AllocateStruct(24);
  builder.SetBool(params + 16, want_suggestions);
  size_t text = builder.WriteString(word);
  builder.SetPointer(params + 8, text);
  return message;
}

// Decodes a CheckSpelling reply for both forms. The flag is stored before the list is read, so
// `*correct` may have changed even when this returns false; use the outputs only after true.
bool ReadSpelling(const mojo::Message& reply,
                  bool* correct,
                  std::vector<std::string>* suggestions) {
  mojo::PayloadReader reader(reply.payload());
  *correct = reader.ReadBool(8);
  return reader.ReadStringArray(16, suggestions);
}

// A fixed-offset read with no failure result, which is why the SyncQuery reply handlers can simply
// return true.
HelperPermissionStatus ReadStatus(const mojo::Message& reply) {
  return static_cast<HelperPermissionStatus>(
      mojo::PayloadReader(reply.payload()).Read<uint32_t>(8));
}

}  // namespace

// static
const mojo::InterfaceDefinition& WebContentsHelperIpc::Definition_() {
  return kDefinition;
}

// Defined in the base class, not left pure, so that an implementation behind a stub has to provide
// only the callback form. Reaching this body means the blocking form was called on something other
// than a proxy.
bool WebContentsHelperIpc::SyncQuery(HelperPermissionKind,
                                     const FrameToken&,
                                     HelperPermissionStatus*) {
  NOTREACHED() << "the blocking form is a proxy's";
  return false;
}

void WebContentsHelperIpc::Proxy_::NotifyFirstLayout() {
  mojo::Message message = client_->MakeRequest(kNotifyFirstLayoutId, 0);
  // Even without parameters the payload holds a struct, 8 bytes of header and nothing else.
  mojo::PayloadBuilder(&message.payload()).AllocateStruct(8);
  client_->Send(std::move(message));
}

void WebContentsHelperIpc::Proxy_::ApplyTransientZoom(double level) {
  mojo::Message message = client_->MakeRequest(kApplyTransientZoomId, 0);
  mojo::PayloadBuilder builder(&message.payload());
  size_t params = builder.AllocateStruct(16);
  builder.Write<double>(params + 8, level);
  client_->Send(std::move(message));
}

// Returns without waiting. The caller's callback is bound into the reply handler, which runs it
// once a reply has been decoded.
void WebContentsHelperIpc::Proxy_::SyncQuery(HelperPermissionKind kind,
                                             const FrameToken& token,
                                             SyncQueryCallback callback) {
  // kMessageExpectsResponse has to be set here, since the message is sent with a handler waiting
  // for its reply.
  client_->SendWithReply(
      EncodeQuery(*client_, mojo::kMessageExpectsResponse, kind, token),
      base::BindOnce(
          [](SyncQueryCallback callback, mojo::Message* reply) {
            std::move(callback).Run(ReadStatus(*reply));
            return true;
          },
          std::move(callback)));
}

// Same request as above with kMessageIsSync added. The calling thread waits inside SendSync, whose
// result is passed on as it is; `*status` is written only if the reply handler runs.
bool WebContentsHelperIpc::Proxy_::SyncQuery(HelperPermissionKind kind,
                                             const FrameToken& token,
                                             HelperPermissionStatus* status) {
  return client_->SendSync(
      EncodeQuery(*client_,
                  mojo::kMessageExpectsResponse | mojo::kMessageIsSync, kind,
                  token),
      base::BindOnce(
          [](HelperPermissionStatus* status, mojo::Message* reply) {
            *status = ReadStatus(*reply);
            return true;
          },
          base::Unretained(status)));
}

// Same arrangement as the blocking SyncQuery: proxies override it, and other implementations are
// not expected to be asked.
bool WebContentsHelperIpc::CheckSpelling(const std::string&,
                                         bool,
                                         bool*,
                                         std::vector<std::string>*) {
  NOTREACHED() << "the blocking form is a proxy's";
  return false;
}

void WebContentsHelperIpc::Proxy_::CheckSpelling(
    const std::string& word,
    bool want_suggestions,
    CheckSpellingCallback callback) {
  client_->SendWithReply(
      EncodeCheckSpelling(*client_, mojo::kMessageExpectsResponse, word,
                          want_suggestions),
      base::BindOnce(
          [](CheckSpellingCallback callback, mojo::Message* reply) {
            // The initial value is a placeholder, since ReadSpelling overwrites it before the
            // callback can see it.
            bool correct = true;
            std::vector<std::string> suggestions;
            // Returning false reports the reply as malformed. The caller's callback is then not
            // run, so it does not receive a half-decoded result.
            if (!ReadSpelling(*reply, &correct, &suggestions)) {
              return false;
            }
            std::move(callback).Run(correct, std::move(suggestions));
            return true;
          },
          std::move(callback)));
}

// Has the reply decoded straight into the caller's variables, with no copies in between. Both
// pointers must be non-null and stay valid until the call returns.
bool WebContentsHelperIpc::Proxy_::CheckSpelling(
    const std::string& word,
    bool want_suggestions,
    bool* correct,
    std::vector<std::string>* suggestions) {
  return client_->SendSync(
      EncodeCheckSpelling(*client_,
                          mojo::kMessageExpectsResponse | mojo::kMessageIsSync,
                          word, want_suggestions),
      base::BindOnce(
          [](bool* correct, std::vector<std::string>* suggestions,
             mojo::Message* reply) {
            // A list that cannot be read makes the handler return false, as in the asynchronous
            // form.
            return ReadSpelling(*reply, correct, suggestions);
          },
          base::Unretained(correct), base::Unretained(suggestions)));
}

// Sends the whole list in one message, so checking many words costs one round trip. There is no
// blocking form, so the flags are kMessageExpectsResponse alone.
void WebContentsHelperIpc::Proxy_::CheckWords(
    const std::vector<std::string>& words,
    CheckWordsCallback callback) {
  mojo::Message message =
      client_->MakeRequest(kCheckWordsId, mojo::kMessageExpectsResponse);
  mojo::PayloadBuilder builder(&message.payload());
  size_t params = builder.AllocateStruct(16);
  size_t list = builder.WriteStringArray(words);
  builder.SetPointer(params + 8, list);
  client_->SendWithReply(
      std::move(message),
      base::BindOnce(
          [](CheckWordsCallback callback, mojo::Message* reply) {
            mojo::PayloadReader reader(reply->payload());
            std::vector<std::string> misspelled;
            // As with CheckSpelling, a reply that cannot be decoded is turned down and the
            // callback stays unrun.
            if (!reader.ReadStringArray(8, &misspelled)) {
              return false;
            }
            std::move(callback).Run(std::move(misspelled));
            return true;
          },
          std::move(callback)));
}

// Picks the method by id, decodes its arguments and calls the implementation directly. False means
// the id is unknown or the arguments are unusable, and the implementation has not been called. The
// notification cases leave `responder` alone, so it is destroyed on return.
bool WebContentsHelperIpc::Stub_::Accept(
    mojo::Message* message,
    std::unique_ptr<mojo::MessageResponder> responder) {
  mojo::PayloadReader reader(message->payload());
  switch (message->name()) {
    case kNotifyFirstLayoutId:
      impl_->NotifyFirstLayout();
      return true;
    case kApplyTransientZoomId:
      impl_->ApplyTransientZoom(reader.Read<double>(8));
      return true;
    case kSyncQueryId: {
      // Takes the two steps from parameters to wrapper to token. If the first pointer leads
      // nowhere, the second is not tried and `value` stays empty.
      std::optional<size_t> frame_token = reader.Follow(16);
      std::optional<size_t> value =
          frame_token ? reader.Follow(*frame_token + 8) : std::nullopt;
      if (!value) {
        return false;
      }
      FrameToken token = {reader.Read<uint64_t>(*value + 8),
                          reader.Read<uint64_t>(*value + 16)};
      // A token with both halves zero names no frame and is refused. One zero half is allowed: {0,
      // 5} passes, {0, 0} does not.
      if (token[0] == 0 && token[1] == 0) {
        return false;
      }
      // The callback owns the responder, so the implementation may answer after Accept has
      // returned. Being a OnceCallback, it can send one reply at most.
      impl_->SyncQuery(
          static_cast<HelperPermissionKind>(reader.Read<uint32_t>(8)), token,
          base::BindOnce(
              [](std::unique_ptr<mojo::MessageResponder> responder,
                 HelperPermissionStatus status) {
                // The reply comes from the responder, which links it to the request it answers.
                // Its layout has to match kStatus, because ReadStatus looks for the value at
                // offset 8.
                mojo::Message reply = responder->MakeReply();
                mojo::PayloadBuilder builder(&reply.payload());
                size_t params = builder.AllocateStruct(16);
                builder.Write<uint32_t>(params + 8,
                                        static_cast<uint32_t>(status));
                responder->Send(std::move(reply));
              },
              std::move(responder)));
      return true;
    }
    case kCheckSpellingId: {
      std::string word;
      if (!reader.ReadString(8, &word)) {
        return false;
      }
      // `word` is a local passed by reference, so an implementation that answers later must keep
      // its own copy.
      impl_->CheckSpelling(
          word, reader.ReadBool(16),
          base::BindOnce(
              [](std::unique_ptr<mojo::MessageResponder> responder,
                 bool correct, std::vector<std::string> suggestions) {
                mojo::Message reply = responder->MakeReply();
                mojo::PayloadBuilder builder(&reply.payload());
                size_t params = builder.AllocateStruct(24);
                // Flag at 8 and list pointer at 16, the places where ReadSpelling looks for them.
                builder.SetBool(params + 8, correct);
                size_t list = builder.WriteStringArray(suggestions);
                builder.SetPointer(params + 16, list);
                responder->Send(std::move(reply));
              },
              std::move(responder)));
      return true;
    }
    case kCheckWordsId: {
      std::vector<std::string> words;
      if (!reader.ReadStringArray(8, &words)) {
        return false;
      }
      // The list lives only until Accept returns, so an implementation that works on it later has
      // to copy it first.
      impl_->CheckWords(
          words, base::BindOnce(
                     [](std::unique_ptr<mojo::MessageResponder> responder,
                        std::vector<std::string> misspelled) {
                       mojo::Message reply = responder->MakeReply();
                       mojo::PayloadBuilder builder(&reply.payload());
                       // An empty `misspelled` is still written as an array, so a result with no
                       // misspellings is a normal reply.
                       size_t params = builder.AllocateStruct(16);
                       size_t list = builder.WriteStringArray(misspelled);
                       builder.SetPointer(params + 8, list);
                       responder->Send(std::move(reply));
                     },
                     std::move(responder)));
      return true;
    }
  }
  // Reached only for an id that matches no case, since every case above returns by itself.
  return false;
}

}  // namespace vireo::mojom
