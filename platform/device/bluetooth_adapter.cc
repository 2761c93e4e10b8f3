/*
 * Hands out the device service's one Bluetooth adapter and tells observers when its power state
 * changes. GetAdapter replies through the current thread's task runner, so callers get the adapter
 * asynchronously even though it is at hand. Power changes, by contrast, reach observers
 * synchronously.
 */
#include "platform/device/bluetooth_adapter.h"

#include <utility>

#include "platform/base/functional/bind.h"
#include "platform/base/location.h"
#include "platform/base/task/single_thread_task_runner.h"
#include "platform/device/device_service.h"

namespace device {

namespace {

int g_requests = 0;

}  // namespace

BluetoothAdapter::BluetoothAdapter() = default;
BluetoothAdapter::~BluetoothAdapter() = default;

// static
void BluetoothAdapter::GetAdapter(AdapterCallback callback) {
  ++g_requests;
  base::WeakPtr<BluetoothAdapter> adapter = content::GetDeviceService()
                                                .GetBluetoothAdapter()
                                                .weak_factory_.GetWeakPtr();
  // Posted so that the callback does not run inside GetAdapter. It receives a weak pointer and
  // must check it before use.
  base::SingleThreadTaskRunner::GetCurrentDefault()->PostTask(
      FROM_HERE, base::BindOnce(std::move(callback), adapter));
}

void BluetoothAdapter::AddObserver(Observer* observer) {
  observers_.AddObserver(observer);
}

void BluetoothAdapter::RemoveObserver(Observer* observer) {
  observers_.RemoveObserver(observer);
}

#if defined(VIREO_TESTING)
void BluetoothAdapter::SetPoweredForTesting(bool powered) {
  // Setting the same state again is silent.
  if (powered_ == powered) {
    return;
  }
  // Stored before the loop, so an observer that calls IsPowered sees the new state.
  powered_ = powered;
  for (Observer& observer : observers_) {
    observer.AdapterPoweredChanged(this, powered);
  }
}

// static
int BluetoothAdapter::RequestsForTesting() {
  return g_requests;
}

void BluetoothAdapter::ResetForTesting() {
  // Set directly: observers are not told and stay registered.
  powered_ = false;
  g_requests = 0;
}
#endif

}  // namespace device
