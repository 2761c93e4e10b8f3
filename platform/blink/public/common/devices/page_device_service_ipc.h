#ifndef PLATFORM_BLINK_PUBLIC_COMMON_DEVICES_PAGE_DEVICE_SERVICE_IPC_H_
#define PLATFORM_BLINK_PUBLIC_COMMON_DEVICES_PAGE_DEVICE_SERVICE_IPC_H_

#include <cstdint>
#include <memory>
#include <string>

#include "platform/base/functional/callback.h"
#include "platform/mojo/bindings/endpoint_client.h"
#include "platform/mojo/bindings/validation.h"

namespace blink::mojom {

// From a renderer frame to the browser, channel-associated: the frame's
// page asks for serial ports, USB, HID and Bluetooth devices. The
// browser takes the requesting origin and the user's activation from its
// own frame, never from the page.
//
//   0 Call(uint32 kind, string options) => (uint32 status, string answer)
//
// `options` and `answer` are JSON texts; what they hold is the kind's.
class PageDeviceService {
 public:
  static constexpr const char* Name_ = "blink.mojom.PageDeviceService";
  static const mojo::InterfaceDefinition& Definition_();
  class Proxy_;
  class Stub_;

  static constexpr uint32_t kCallId =
      mojo::HashMethodId("blink.mojom.PageDeviceService.Call");

  enum Kind : uint32_t {
    kRequestSerialPort = 0,
    kGetSerialPorts = 1,
    kRequestUsbDevice = 2,
    kGetUsbDevices = 3,
    kRequestBluetoothDevice = 4,
    kRequestHidDevice = 5,
    kGetHidDevices = 6,
    kForgetHidDevice = 7,
    // Answered with the next connect or disconnect the page may hear.
    kNextHidEvent = 8,
  };
  enum Status : uint32_t {
    kFound = 0,
    // The user or the application chose nothing.
    kNotFound = 1,
    // The frame may not ask.
    kRefused = 2,
    kBadOptions = 3,
  };

  using CallCallback =
      base::OnceCallback<void(uint32_t status, const std::string& answer)>;

  virtual ~PageDeviceService() = default;

  virtual void Call(uint32_t kind,
                    const std::string& options,
                    CallCallback callback) = 0;
};

class PageDeviceService::Proxy_ : public PageDeviceService {
 public:
  explicit Proxy_(mojo::EndpointClient* client) : client_(client) {}

  void Call(uint32_t kind,
            const std::string& options,
            CallCallback callback) override;

 private:
  mojo::EndpointClient* const client_;  // Outlives the proxy.
};

class PageDeviceService::Stub_ : public mojo::EndpointClient::Stub {
 public:
  explicit Stub_(PageDeviceService* impl) : impl_(impl) {}
  PageDeviceService* impl() const { return impl_; }

  bool Accept(mojo::Message* message,
              std::unique_ptr<mojo::MessageResponder> responder) override;

 private:
  PageDeviceService* const impl_;  // Outlives the stub's bindings.
};

}  // namespace blink::mojom

#endif  // PLATFORM_BLINK_PUBLIC_COMMON_DEVICES_PAGE_DEVICE_SERVICE_IPC_H_
