#ifndef SRC_DEVICE_BLUETOOTH_DEVICE_CHOOSER_H_
#define SRC_DEVICE_BLUETOOTH_DEVICE_CHOOSER_H_

#include <map>
#include <memory>
#include <string>

#include "platform/base/memory/raw_ptr.h"
#include "platform/base/memory/weak_ptr.h"
#include "platform/content/public/browser/bluetooth_chooser.h"

namespace vireo {

class WebContentsWrapper;

// A page's Bluetooth request as the application sees it: the devices found
// so far go out on the web contents' select-bluetooth-device event with an
// answer function, again with each new device. Owned by the engine. UI
// thread only.
class BluetoothDeviceChooser : public content::BluetoothChooser {
 public:
  BluetoothDeviceChooser(WebContentsWrapper* contents,
                         EventHandler event_handler);
  BluetoothDeviceChooser(const BluetoothDeviceChooser&) = delete;
  BluetoothDeviceChooser& operator=(const BluetoothDeviceChooser&) = delete;
  // Drops the handler unrun; later answers do nothing.
  ~BluetoothDeviceChooser() override;

  // content::BluetoothChooser:
  void SetAdapterPresence(AdapterPresence presence) override;
  void ShowDiscoveryState(DiscoveryState state) override;
  void AddOrUpdateDevice(const std::string& device_id,
                         bool should_update_name,
                         const std::u16string& device_name) override;

 private:
  bool EmitDeviceList();
  void OnAnswer(const std::string& device_id);

  std::map<std::string, std::u16string> devices_;
  base::WeakPtr<WebContentsWrapper> contents_;
  EventHandler event_handler_;
  bool hold_ = false;
  bool adapter_ = false;
  base::WeakPtrFactory<BluetoothDeviceChooser> weak_factory_{this};
};

std::unique_ptr<content::BluetoothChooser> CreateBluetoothDeviceChooser(
    WebContentsWrapper* contents,
    content::BluetoothChooser::EventHandler event_handler);

}  // namespace vireo

#endif  // SRC_DEVICE_BLUETOOTH_DEVICE_CHOOSER_H_
