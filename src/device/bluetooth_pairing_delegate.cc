/*
 * Carries a pairing prompt from the engine to the permission manager of the page's browser context
 * and brings the answer back. `ShowDevicePairPrompt` packs the device id, the kind of prompt and
 * an optional PIN into a dictionary. The reply returns through `OnPairingAnswer`, where `ResultOf`
 * converts it for the engine's callback. Nothing is stored between the two steps: the callback
 * travels inside the bound reply.
 */
#include "src/device/bluetooth_pairing_delegate.h"

#include <utility>

#include "platform/base/functional/bind.h"
#include "platform/base/strings/utf_string_conversions.h"
#include "platform/content/public/browser/render_frame_host.h"
#include "platform/content/public/browser/render_process_host.h"
#include "platform/content/public/browser/web_contents.h"
#include "src/browser/app_browser_context.h"
#include "src/browser/app_permission_manager.h"
#include "src/browser/browser_context_names.h"
#include "src/device/bluetooth_names.h"

namespace vireo {

namespace {

const char* KindText(content::BluetoothDelegate::PairingKind kind) {
  using Kind = content::BluetoothDelegate::PairingKind;
  switch (kind) {
    case Kind::kConfirmOnly:
      return bluetooth_names::kConfirmKind;
    case Kind::kProvidePin:
      return bluetooth_names::kProvidePinKind;
    case Kind::kConfirmPinMatch:
      return bluetooth_names::kConfirmPinKind;
  }
  // Reached only by a value outside the listed kinds. With no default case, a compiler can warn
  // when a kind is added to the enum.
  return bluetooth_names::kUnknownKind;
}

bool IsWhite(char16_t c) {
  // The range from tab to carriage return covers 0x09 to 0x0D, line feed included.
  return c == u' ' || (c >= u'\t' && c <= u'\r') || c == 0x85 || c == 0xA0 ||
         c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 ||
         c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

std::u16string Trim(std::u16string text) {
  size_t start = 0;
  while (start < text.size() && IsWhite(text[start])) {
    ++start;
  }
  size_t end = text.size();
  while (end > start && IsWhite(text[end - 1])) {
    --end;
  }
  // For " 12 34\n" start is 1 and end is 6, giving "12 34" with the inner space kept. All-white
  // text ends with both indexes at its size, which `substr` accepts and returns as empty.
  return text.substr(start, end - start);
}

}  // namespace

BluetoothPairingDelegate::BluetoothPairingDelegate() = default;
BluetoothPairingDelegate::~BluetoothPairingDelegate() = default;

// static
content::BluetoothDelegate::PairPromptResult BluetoothPairingDelegate::ResultOf(
    const base::Value::Dict& answer) {
  PairPromptResult result;
  std::optional<bool> confirmed =
      answer.FindBool(browser_context_names::kPairingConfirmedKey);
  // A missing or non-boolean value counts as a refusal.
  result.status = confirmed.value_or(false)
                      ? PairPromptResult::Status::kSuccess
                      : PairPromptResult::Status::kCancelled;
  if (const std::string* pin = answer.FindString(bluetooth_names::kPinKey)) {
    // Trimmed as UTF-16 because `IsWhite` compares whole code units, while a space such as 0x3000
    // takes several bytes in UTF-8. The PIN is filled in whether or not the pairing was confirmed.
    result.pin = base::UTF16ToUTF8(Trim(base::UTF8ToUTF16(*pin)));
  }
  return result;
}

void BluetoothPairingDelegate::ShowDevicePairPrompt(
    content::RenderFrameHost* frame,
    const std::u16string& device_identifier,
    PairPromptCallback callback,
    PairingKind kind,
    const std::optional<std::u16string>& pin) {
  content::WebContents* contents =
      frame ? content::WebContents::FromRenderFrameHost(frame) : nullptr;
  if (!contents || !contents->GetBrowserContext()) {
    // No prompt can be shown: the engine's callback is dropped unrun.
    return;
  }
  base::Value::Dict details;
  details.Set(browser_context_names::kDeviceIdKey,
              base::UTF16ToUTF8(device_identifier));
  details.Set(bluetooth_names::kPairingKindKey, KindText(kind));
  if (pin) {
    details.Set(bluetooth_names::kPinKey, base::UTF16ToUTF8(*pin));
  }
  // The cast relies on the page's context being an `AppBrowserContext`. The frame is passed as
  // process and routing ids, so no frame pointer is kept while the prompt waits. If the delegate
  // dies first, the weak pointer cancels the reply and the callback never runs.
  static_cast<AppBrowserContext*>(contents->GetBrowserContext())
      ->GetPermissionManager()
      ->HandlePairingRequest(
          details,
          std::make_pair(frame->GetProcess()->GetID(), frame->GetRoutingID()),
          base::BindOnce(&BluetoothPairingDelegate::OnPairingAnswer,
                         weak_factory_.GetWeakPtr(), std::move(callback)));
}

void BluetoothPairingDelegate::OnPairingAnswer(PairPromptCallback callback,
                                               base::Value::Dict answer) {
  std::move(callback).Run(ResultOf(answer));
}

}  // namespace vireo
