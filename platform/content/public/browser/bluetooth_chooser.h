#ifndef PLATFORM_CONTENT_PUBLIC_BROWSER_BLUETOOTH_CHOOSER_H_
#define PLATFORM_CONTENT_PUBLIC_BROWSER_BLUETOOTH_CHOOSER_H_

#include <memory>
#include <optional>
#include <string>

#include "platform/base/functional/callback.h"

namespace content {

class RenderFrameHost;

// What the engine feeds while a page chooses a Bluetooth device: the
// adapter, the discovery and each device found. Owned by the engine.
class BluetoothChooser {
 public:
  enum class Event : int32_t {
    kDeniedPermission = 0,
    kCancelled = 1,
    kSelected = 2,
  };
  // May run more than once; the engine takes the first result.
  using EventHandler =
      base::RepeatingCallback<void(Event event, const std::string& device_id)>;

  enum class AdapterPresence : int32_t {
    kAbsent = 0,
    kPoweredOff = 1,
    kPoweredOn = 2,
    kUnauthorized = 3,
  };
  enum class DiscoveryState : int32_t {
    kFailedToStart = 0,
    kDiscovering = 1,
    kIdle = 2,
  };

  virtual ~BluetoothChooser() = default;

  virtual void SetAdapterPresence(AdapterPresence presence) = 0;
  virtual void ShowDiscoveryState(DiscoveryState state) = 0;
  virtual void AddOrUpdateDevice(const std::string& device_id,
                                 bool should_update_name,
                                 const std::u16string& device_name) = 0;
};

// The embedder's answers to pairing prompts of the page-facing Bluetooth
// service.
class BluetoothDelegate {
 public:
  enum class PairingKind : int32_t {
    kConfirmOnly = 0,
    kProvidePin = 1,
    kConfirmPinMatch = 4,
  };
  struct PairPromptResult {
    enum class Status { kSuccess, kCancelled };
    Status status = Status::kCancelled;
    std::optional<std::string> pin;
  };
  using PairPromptCallback = base::OnceCallback<void(const PairPromptResult&)>;

  virtual ~BluetoothDelegate() = default;

  // `callback` runs once, or is dropped when no prompt can be shown.
  virtual void ShowDevicePairPrompt(
      RenderFrameHost* frame,
      const std::u16string& device_identifier,
      PairPromptCallback callback,
      PairingKind kind,
      const std::optional<std::u16string>& pin) = 0;
};

}  // namespace content

#endif  // PLATFORM_CONTENT_PUBLIC_BROWSER_BLUETOOTH_CHOOSER_H_
