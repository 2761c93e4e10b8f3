#ifndef PLATFORM_DEVICE_BLUETOOTH_ADAPTER_H_
#define PLATFORM_DEVICE_BLUETOOTH_ADAPTER_H_

#include "platform/base/functional/callback.h"
#include "platform/base/memory/weak_ptr.h"
#include "platform/base/observer_list.h"
#include "platform/base/observer_list_types.h"

namespace device {

// The machine's Bluetooth adapter. No system bus is reachable here, so it
// is never powered unless test controls power it; it finds no devices.
// UI thread only.
class BluetoothAdapter {
 public:
  class Observer : public base::CheckedObserver {
   public:
    virtual void AdapterPoweredChanged(BluetoothAdapter* /*adapter*/,
                                       bool /*powered*/) {}
  };

  using AdapterCallback =
      base::OnceCallback<void(base::WeakPtr<BluetoothAdapter>)>;

  BluetoothAdapter();
  BluetoothAdapter(const BluetoothAdapter&) = delete;
  BluetoothAdapter& operator=(const BluetoothAdapter&) = delete;
  ~BluetoothAdapter();

  // The adapter, in a later task.
  static void GetAdapter(AdapterCallback callback);

  bool IsPowered() const { return powered_; }
  void AddObserver(Observer* observer);
  void RemoveObserver(Observer* observer);

#if defined(VIREO_TESTING)
  // Observers hear the change at once.
  void SetPoweredForTesting(bool powered);
  // Adapter requests so far.
  static int RequestsForTesting();
  void ResetForTesting();
#endif

 private:
  bool powered_ = false;
  base::ObserverList<Observer> observers_;
  base::WeakPtrFactory<BluetoothAdapter> weak_factory_{this};
};

}  // namespace device

#endif  // PLATFORM_DEVICE_BLUETOOTH_ADAPTER_H_
