#ifndef SRC_DEVICE_BLUETOOTH_PAIRING_DELEGATE_H_
#define SRC_DEVICE_BLUETOOTH_PAIRING_DELEGATE_H_

#include <optional>
#include <string>

#include "platform/base/memory/weak_ptr.h"
#include "platform/base/values.h"
#include "platform/content/public/browser/bluetooth_chooser.h"

namespace vireo {

// Hands a page's pairing prompts to the session's pairing handler and
// turns its answer into the engine's result. Owned by the browser client.
// UI thread only.
class BluetoothPairingDelegate : public content::BluetoothDelegate {
 public:
  BluetoothPairingDelegate();
  BluetoothPairingDelegate(const BluetoothPairingDelegate&) = delete;
  BluetoothPairingDelegate& operator=(const BluetoothPairingDelegate&) = delete;
  ~BluetoothPairingDelegate() override;

  // The answer's result: confirmed or not, and its PIN without the white
  // space around it.
  static PairPromptResult ResultOf(const base::Value::Dict& answer);

  // content::BluetoothDelegate:
  void ShowDevicePairPrompt(content::RenderFrameHost* frame,
                            const std::u16string& device_identifier,
                            PairPromptCallback callback,
                            PairingKind kind,
                            const std::optional<std::u16string>& pin) override;

 private:
  void OnPairingAnswer(PairPromptCallback callback, base::Value::Dict answer);

  base::WeakPtrFactory<BluetoothPairingDelegate> weak_factory_{this};
};

}  // namespace vireo

#endif  // SRC_DEVICE_BLUETOOTH_PAIRING_DELEGATE_H_
