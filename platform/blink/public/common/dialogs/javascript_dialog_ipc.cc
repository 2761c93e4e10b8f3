/*
 * Carries a page's alert, confirm and prompt dialogs to the browser as one method and brings back
 * whether the dialog succeeded and what the user typed. The proxy offers a callback form and a
 * blocking form, which share the request builder and the reply reader. The stub passes the request
 * to the implementation's callback form, so the browser can answer whenever the dialog ends, even
 * while the sender is blocked.
 */
#include "platform/blink/public/common/dialogs/javascript_dialog_ipc.h"

#include <utility>

#include "platform/base/functional/bind.h"
#include "platform/mojo/bindings/payload.h"

namespace blink::mojom {
namespace {

using mojo::FieldDefinition;
using mojo::FieldKind;
using mojo::StructDefinition;

// The count limits the type to 0, 1 or 2. Accept casts the number without a check of its own, so a
// new dialog type needs the count raised with it.
constexpr FieldDefinition kRunFields[] = {
    {8, FieldKind::kEnum, false, nullptr, kJavaScriptDialogTypeCount},
    {16, FieldKind::kString},
    {24, FieldKind::kString},
};
// The 32 bytes are an 8-byte header, the type in a padded 8-byte slot and two 8-byte string
// pointers; RunRequest has to allocate the same size.
constexpr StructDefinition kRun{32, kRunFields, 3};

constexpr FieldDefinition kReplyFields[] = {
    {8, FieldKind::kBool},
    {16, FieldKind::kString},
};
constexpr StructDefinition kReply{24, kReplyFields, 2};

constexpr mojo::MethodDefinition kMethods[] = {
    {"RunJavaScriptDialog", JavaScriptDialogHost::kRunDialogId,
     mojo::kMethodSync, &kRun, &kReply},
};
constexpr mojo::InterfaceDefinition kDefinition{JavaScriptDialogHost::Name_,
                                                kMethods, 1};

// The flags alone decide whether the request is a blocking one; the payload is the same for both
// forms.
mojo::Message RunRequest(const mojo::EndpointClient& client,
                         uint32_t flags,
                         JavaScriptDialogType type,
                         const std::string& message,
                         const std::string& default_prompt) {
  mojo::Message request =
      client.MakeRequest(JavaScriptDialogHost::kRunDialogId, flags);
  mojo::PayloadBuilder builder(&request.payload());
  size_t params = builder.AllocateStruct(32);
  builder.Write<uint32_t>(params + 8, static_cast<uint32_t>(type));
  builder.SetPointer(params + 16, builder.WriteString(message));
  builder.SetPointer(params + 24, builder.WriteString(default_prompt));
  return request;
}

// Sets both outputs only after the string has been read, so a bad reply leaves them as the caller
// had them.
bool ReadReply(mojo::Message* reply, bool* success, std::string* user_input) {
  mojo::PayloadReader reader(reply->payload());
  std::string input;
  if (!reader.ReadString(16, &input)) {
    return false;
  }
  *success = reader.ReadBool(8);
  *user_input = std::move(input);
  return true;
}

void SendReply(std::unique_ptr<mojo::MessageResponder> responder,
               bool success,
               const std::string& user_input) {
  mojo::Message reply = responder->MakeReply();
  mojo::PayloadBuilder builder(&reply.payload());
  size_t params = builder.AllocateStruct(24);
  builder.SetBool(params + 8, success);
  builder.SetPointer(params + 16, builder.WriteString(user_input));
  responder->Send(std::move(reply));
}

}  // namespace

// static
const mojo::InterfaceDefinition& JavaScriptDialogHost::Definition_() {
  return kDefinition;
}

// Only the proxy overrides this form here; the base version fails at once and leaves both outputs
// untouched.
bool JavaScriptDialogHost::RunJavaScriptDialog(
    JavaScriptDialogType /*type*/,
    const std::string& /*message*/,
    const std::string& /*default_prompt*/,
    bool* /*success*/,
    std::string* /*user_input*/) {
  return false;
}

void JavaScriptDialogHost::Proxy_::RunJavaScriptDialog(
    JavaScriptDialogType type,
    const std::string& message,
    const std::string& default_prompt,
    RunDialogCallback callback) {
  client_->SendWithReply(
      RunRequest(*client_, mojo::kMessageExpectsResponse, type, message,
                 default_prompt),
      base::BindOnce(
          [](RunDialogCallback callback, mojo::Message* reply) {
            bool success = false;
            std::string user_input;
            // A bad reply is reported by returning false, and the caller's callback is not run.
            if (!ReadReply(reply, &success, &user_input)) {
              return false;
            }
            std::move(callback).Run(success, user_input);
            return true;
          },
          std::move(callback)));
}

bool JavaScriptDialogHost::Proxy_::RunJavaScriptDialog(
    JavaScriptDialogType type,
    const std::string& message,
    const std::string& default_prompt,
    bool* success,
    std::string* user_input) {
  // The return value says whether a readable answer came, while the dialog's own result is in
  // `success`, so a caller has to look at both. The two output pointers are bound unowned and must
  // stay valid until the call returns.
  return client_->SendSync(
      RunRequest(*client_, mojo::kMessageExpectsResponse | mojo::kMessageIsSync,
                 type, message, default_prompt),
      base::BindOnce(
          [](bool* success, std::string* user_input, mojo::Message* reply) {
            return ReadReply(reply, success, user_input);
          },
          base::Unretained(success), base::Unretained(user_input)));
}

bool JavaScriptDialogHost::Stub_::Accept(
    mojo::Message* message,
    std::unique_ptr<mojo::MessageResponder> responder) {
  if (message->name() != kRunDialogId || !responder) {
    return false;
  }
  mojo::PayloadReader reader(message->payload());
  std::string text;
  std::string default_prompt;
  if (!reader.ReadString(16, &text) ||
      !reader.ReadString(24, &default_prompt)) {
    return false;
  }
  // The responder moves into the callback, so it lives as long as the implementation keeps that
  // callback, and Accept need not wait for the dialog.
  impl_->RunJavaScriptDialog(
      static_cast<JavaScriptDialogType>(reader.Read<uint32_t>(8)), text,
      default_prompt, base::BindOnce(&SendReply, std::move(responder)));
  return true;
}

}  // namespace blink::mojom
