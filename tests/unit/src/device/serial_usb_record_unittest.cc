// How serial ports and USB devices are matched, ordered and described to
// the session's hooks and listeners.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/functional/bind.h"
#include "platform/content/public/browser/usb_delegate.h"
#include "platform/device/serial_port_manager.h"
#include "platform/device/usb_device_manager.h"
#include "src/browser/app_permission_manager.h"
#include "src/device/bluetooth_names.h"
#include "src/device/device_names.h"
#include "src/device/serial_names.h"
#include "src/device/serial_port_chooser.h"
#include "src/device/serial_port_context.h"
#include "src/device/usb_device_context.h"
#include "src/device/usb_device_delegate.h"
#include "src/device/usb_names.h"

namespace vireo {
namespace {

using blink::mojom::SerialPortFilter;
using device::mojom::SerialPortInfo;

// Checks the rules that decide which serial ports and USB devices a request can reach, which id a
// serial grant is kept under, and how a USB device is described to scripts. Small builders make
// ports, filters and devices, and most tests run a table of cases through one function. No browser
// context is created: the delegate is called with null in its place, which is itself one of the
// cases tested.
constexpr char kOtherService[] = "0000abcd-0000-1000-8000-00805f9b34fb";

// The ids are optional because a port may have none, which is different from an id of 0. The path
// is only a default that the sorting test replaces.
SerialPortInfo UsbPort(std::optional<uint16_t> vendor,
                       std::optional<uint16_t> product) {
  SerialPortInfo port;
  port.path = "/dev/ttyUSB0";
  port.vendor_id = vendor;
  port.product_id = product;
  return port;
}

// Leaves the vendor and product ids unset. The service id is what the matching rules go by for
// such a port.
SerialPortInfo BluetoothPort(const std::string& service) {
  SerialPortInfo port;
  port.path = "/dev/rfcomm0";
  port.bluetooth_service_class_id = service;
  return port;
}

// Leaves the service empty, so the filter restricts ids only. Without a product it accepts every
// product of the vendor.
SerialPortFilter Ids(std::optional<uint16_t> vendor,
                     std::optional<uint16_t> product = std::nullopt) {
  return {vendor, product, std::nullopt};
}

SerialPortFilter Service(const std::string& service) {
  return {std::nullopt, std::nullopt, service};
}

TEST(SerialPortFilterTest, MatchesTheTable) {
  // The allowed list is a gate of its own: a Bluetooth port with another service stays hidden
  // unless its service is in allowed, even when a filter names it. The serial port profile passes
  // that gate without being listed. Filters then narrow the choice, and one match is enough: a
  // port with ids 5 and 6 fails Ids(1) but passes Ids(5, 6). An empty filter list narrows nothing.
  struct Case {
    const char* name;
    SerialPortInfo port;
    std::vector<SerialPortFilter> filters;
    std::vector<std::string> allowed;
    bool shown;
  } cases[] = {
      {"no filters, plain port", UsbPort(1, 2), {}, {}, true},
      {"vendor only, any product",
       UsbPort(0x10c4, 0xea60),
       {Ids(0x10c4)},
       {},
       true},
      {"vendor only, another vendor",
       UsbPort(0x0403, 1),
       {Ids(0x10c4)},
       {},
       false},
      {"vendor and product", UsbPort(0x10c4, 2), {Ids(0x10c4, 3)}, {}, false},
      {"no vendor id never matches one",
       UsbPort(std::nullopt, std::nullopt),
       {Ids(0x10c4)},
       {},
       false},
      {"second filter matches", UsbPort(5, 6), {Ids(1), Ids(5, 6)}, {}, true},
      {"serial profile without asking",
       BluetoothPort(device::kSerialPortProfileUuid),
       {},
       {},
       true},
      {"other service, not allowed",
       BluetoothPort(kOtherService),
       {},
       {},
       false},
      {"other service, allowed",
       BluetoothPort(kOtherService),
       {},
       {kOtherService},
       true},
      {"named but not allowed",
       BluetoothPort(kOtherService),
       {Service(kOtherService)},
       {},
       false},
      {"named and allowed",
       BluetoothPort(kOtherService),
       {Service(kOtherService)},
       {kOtherService},
       true},
      {"service filter wants an equal id",
       BluetoothPort(device::kSerialPortProfileUuid),
       {Service(kOtherService)},
       {kOtherService},
       false},
      {"service filter never matches a USB port",
       UsbPort(1, 2),
       {Service(kOtherService)},
       {kOtherService},
       false},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    EXPECT_EQ(SerialPortMatchesRequest(test.port, test.filters, test.allowed),
              test.shown);
  }
}

TEST(SerialPortFilterTest, SortsByBaseNameInCodeUnits) {
  // Names are compared character by character, not as numbers: "ttyUSB10" comes before "ttyUSB2"
  // because '1' is less than '2', and "ttyS0" leads because 'S' is less than 'U'.
  std::vector<SerialPortInfo> ports;
  for (const char* path : {"/dev/ttyUSB2", "/dev/ttyUSB10", "/b/ttyS0"}) {
    ports.push_back(UsbPort(1, 1));
    ports.back().path = path;
  }
  SortPortsByName(ports);
  std::vector<std::string> order;
  for (const SerialPortInfo& port : ports) {
    order.push_back(port.path);
  }
  EXPECT_EQ(order, (std::vector<std::string>{"/b/ttyS0", "/dev/ttyUSB10",
                                             "/dev/ttyUSB2"}));
}

// Which id a grant of the port is kept under.
TEST(SerialPermissionObjectTest, CarriesTheIdAGrantMatches) {
  // This port has both a display name and a device instance id. The two copies made from it below
  // each lose one of these, which is enough to make the port one that cannot be remembered.
  SerialPortInfo named = UsbPort(1, 2);
  named.display_name = "Cable";
  named.device_instance_id = "pci0000:00/usb1/1-2/1-2:1.0/ttyUSB0";
  SerialPortInfo bluetooth = BluetoothPort(device::kSerialPortProfileUuid);
  bluetooth.display_name = "Headset";
  SerialPortInfo unnamed = named;
  unnamed.display_name = "";
  SerialPortInfo no_place = named;
  no_place.device_instance_id.clear();
  // Tokens are random, so the table takes the expected id from the port itself instead of a
  // literal.
  no_place.token = base::UnguessableToken::Create();
  unnamed.token = base::UnguessableToken::Create();

  // The port member is a reference, so the ports above must be complete and stay alive while the
  // table is used. For the Bluetooth port, which has no instance id here, the expected id is its
  // path.
  struct Case {
    const char* name;
    const SerialPortInfo& port;
    bool remembered;
    std::string shown_name;
    const char* id_key;
    std::string id;
  } cases[] = {
      {"named adapter", named, true, "Cable", "deviceId",
       named.device_instance_id},
      {"Bluetooth port", bluetooth, true, "Headset", "deviceId",
       "/dev/rfcomm0"},
      {"no name", unnamed, false, "/dev/ttyUSB0", "token",
       unnamed.token.ToString()},
      {"no place", no_place, false, "Cable", "token",
       no_place.token.ToString()},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    // The answer goes together with the key used: a port that can be remembered is stored under
    // "deviceId", any other under "token".
    EXPECT_EQ(CanRememberSerialPort(test.port), test.remembered);
    base::Value::Dict object = SerialPortToPermissionObject(test.port);
    // Two members means the name and a single id, so an object cannot carry both kinds of id at
    // once.
    EXPECT_EQ(object.size(), 2u);
    EXPECT_EQ(*object.FindString("name"), test.shown_name);
    ASSERT_TRUE(object.FindString(test.id_key));
    EXPECT_EQ(*object.FindString(test.id_key), test.id);
  }
  // A token is 128 bits written as hexadecimal, four bits to a digit, which gives 32 characters.
  EXPECT_EQ(unnamed.token.ToString().size(), 32u);
}

// The outer list holds configurations and each inner list the class codes of its interfaces.
// {{0x08, 0x03}} is one configuration with two interfaces, while {{0x08}, {}} is two
// configurations, the second with no interfaces. Each interface gets a single alternate with
// subclass 0, which the filter test relies on.
device::mojom::UsbDeviceInfo UsbDevice(
    std::vector<std::vector<uint8_t>> configurations) {
  device::mojom::UsbDeviceInfo device;
  device.guid = "d";
  for (const std::vector<uint8_t>& classes : configurations) {
    device::mojom::UsbConfigurationInfo configuration;
    for (uint8_t code : classes) {
      device::mojom::UsbInterfaceInfo interface;
      interface.alternates.push_back({0, code, 0, 0});
      configuration.interfaces.push_back(interface);
    }
    device.configurations.push_back(configuration);
  }
  return device;
}

TEST(UsbDeviceRecordTest, MassStorageOnlyDevicesDoNotCount) {
  // A device with no configuration at all does not count, but one with an empty configuration
  // does, even next to a mass storage one. A second class beside mass storage in the same
  // configuration is also enough.
  struct Case {
    const char* name;
    std::vector<std::vector<uint8_t>> configurations;
    bool counts;
  } cases[] = {
      {"no configuration", {}, false},
      {"mass storage only", {{0x08}}, false},
      {"mass storage and HID", {{0x08, 0x03}}, true},
      {"a configuration without interfaces", {{0x08}, {}}, true},
      {"vendor class", {{0xff}}, true},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    EXPECT_EQ(UsbDeviceCounts(UsbDevice(test.configurations)), test.counts);
  }
}

TEST(UsbDeviceRecordTest, DictionaryMembersInOrder) {
  device::mojom::UsbDeviceInfo device = UsbDevice({{0x03}});
  device.vendor_id = 0x1050;
  device.product_id = 0x0407;
  device.product_name = u"Key";
  device.manufacturer_name = u"Maker";
  device.serial_number = u"";
  // The other version numbers keep their defaults, yet their members are still expected in the
  // dictionary below.
  device.usb_version_major = 2;
  device.device_version_subminor = 7;
  base::Value::Dict dict = UsbDeviceToDictionary(device);
  // Scripts see the members in the table's order.
  std::vector<std::string> keys;
  // The dictionary sorts its members by key, so their intended order can only come from walking
  // the table and keeping the keys that are present.
  for (const char* key : kUsbDeviceMemberOrder) {
    if (dict.Find(key)) {
      keys.push_back(key);
    }
  }
  // Equal sizes show that the table covers the whole dictionary. A member missing from the table
  // would be skipped by the loop and otherwise go unnoticed.
  EXPECT_EQ(keys.size(), dict.size());
  // An empty serial number is left out.
  EXPECT_EQ(keys, (std::vector<std::string>{
                      "productName", "vendorId", "productId",
                      "manufacturerName", "deviceId", "usbVersionMajor",
                      "usbVersionMinor", "usbVersionSubminor", "deviceClass",
                      "deviceSubclass", "deviceProtocol", "deviceVersionMajor",
                      "deviceVersionMinor", "deviceVersionSubminor"}));
  EXPECT_EQ(dict.FindInt("vendorId"), 0x1050);
  EXPECT_EQ(dict.FindInt("deviceVersionSubminor"), 7);
  // A missing product name still gives a member with an empty string, unlike the serial number,
  // which is dropped when empty.
  device.product_name.reset();
  device.serial_number = u"S1";
  EXPECT_EQ(*UsbDeviceToDictionary(device).FindString("productName"), "");
  EXPECT_EQ(*UsbDeviceToDictionary(device).FindString("serialNumber"), "S1");
}

TEST(UsbDeviceRecordTest, FiltersMatchIdsClassesAndSerials) {
  // The device has its own class, 0xef, and two interfaces with other classes, so a class filter
  // can be tested against both places.
  device::mojom::UsbDeviceInfo device = UsbDevice({{0x08, 0x03}});
  device.vendor_id = 1;
  device.product_id = 2;
  device.class_code = 0xef;
  device.serial_number = u"S1";
  // The filter's members are positional: vendor, product, class and subclass come first, and the
  // serial number is sixth. An empty pair of braces leaves a member unset, so it restricts
  // nothing. A class may match the device or one of its interfaces, but a subclass must match
  // along with it: 0x03 with 0 finds the HID interface, and 0x03 with 1 finds nothing.
  struct Case {
    const char* name;
    device::mojom::UsbDeviceFilter filter;
    bool matches;
  } cases[] = {
      {"empty", {}, true},
      {"vendor", {1}, true},
      {"another product", {1, 3}, false},
      {"the device's class", {{}, {}, 0xef}, true},
      {"an interface's class", {{}, {}, 0x03, 0}, true},
      {"an interface's class, another subclass", {{}, {}, 0x03, 1}, false},
      {"no such class", {{}, {}, 0x0e}, false},
      {"serial", {{}, {}, {}, {}, {}, u"S1"}, true},
      {"another serial", {{}, {}, {}, {}, {}, u"S2"}, false},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    EXPECT_EQ(device::UsbFilterMatches(test.filter, device), test.matches);
  }
}

// The device service keeps its own copy of the protected classes.
TEST(UsbDeviceRecordTest, ProtectedClassesMatchThePermissionTable) {
  std::set<uint8_t> table;
  for (const char* name : {"audio", "hid", "mass-storage", "smart-card",
                           "video", "audio-video", "wireless-controller"}) {
    std::optional<uint8_t> code =
        AppPermissionManager::ProtectedUsbClassCode(name);
    // A name the table does not know gives an empty optional, so the test has to stop here before
    // the value is read.
    ASSERT_TRUE(code) << name;
    table.insert(*code);
  }
  std::set<uint8_t> service(std::begin(content::kProtectedUsbInterfaceClasses),
                            std::end(content::kProtectedUsbInterfaceClasses));
  // Comparing sets ignores order but works in both directions: a class present on one side only
  // fails the test, whichever side it is.
  EXPECT_EQ(service, table);
}

// The runtime's smart-card extension needs no grant for a reader; every
// other question needs the context, and without one the answer is no.
TEST(UsbDeviceDelegateTest, SmartCardReadersOfTheRuntimesExtension) {
  UsbDeviceDelegate delegate;
  // The smart card class sits in the second configuration, so the reader is recognised only if the
  // search goes beyond the first one.
  device::mojom::UsbDeviceInfo reader = UsbDevice({{0xff}, {0x0b}});
  device::mojom::UsbDeviceInfo other = UsbDevice({{0xff}});
  url::Origin extension =
      url::Origin::Create(GURL("vireo-extensions://smartcardconnector/"));
  url::Origin stranger =
      url::Origin::Create(GURL("vireo-extensions://otherextension/"));
  // An opaque origin has no scheme or host to compare, so the checks below would say nothing about
  // the extension if its scheme did not parse into a real origin.
  ASSERT_FALSE(extension.opaque());
  EXPECT_TRUE(delegate.IsDevicePermitted(nullptr, nullptr, extension, reader));
  // The extension alone is not enough. Its exemption covers only devices with a smart card
  // interface, and this one has just a vendor class.
  EXPECT_FALSE(delegate.IsDevicePermitted(nullptr, nullptr, extension, other));
  EXPECT_FALSE(delegate.IsDevicePermitted(nullptr, nullptr, stranger, reader));
  EXPECT_FALSE(delegate.IsDevicePermitted(
      nullptr, nullptr, url::Origin::Create(GURL("https://example.com/")),
      reader));
  // Without a context the list is empty, at once.
  bool answered = false;
  // The flag becomes true only if the callback runs and the list is empty. No task loop runs in
  // this test, so an answer posted for later would leave it false.
  delegate.ListDevices(
      nullptr, base::BindOnce(
                   [](bool* answered,
                      std::vector<device::mojom::UsbDeviceInfo> devices) {
                     *answered = devices.empty();
                   },
                   &answered));
  EXPECT_TRUE(answered);
  // The exemption does not extend to asking: without a context even the runtime's own extension
  // may not request permission.
  EXPECT_FALSE(delegate.MayRequestPermission(nullptr, extension));
}

TEST(DeviceEventNamesTest, AreDistinct) {
  std::vector<std::string_view> names = {
      device_names::kSelectHidDeviceEvent,
      device_names::kHidDeviceAddedEvent,
      device_names::kHidDeviceRemovedEvent,
      device_names::kHidDeviceRevokedEvent,
      serial_names::kSelectSerialPortEvent,
      serial_names::kSerialPortAddedEvent,
      serial_names::kSerialPortRemovedEvent,
      usb_names::kSelectUsbDeviceEvent,
      usb_names::kUsbDeviceAddedEvent,
      usb_names::kUsbDeviceRemovedEvent,
      usb_names::kUsbDeviceRevokedEvent,
      bluetooth_names::kSelectBluetoothDeviceEvent};
  // A set drops duplicates, so if two of the events shared a name it would hold fewer entries than
  // the list. The check reports that there is a clash, but not which names are involved.
  EXPECT_EQ(std::set<std::string_view>(names.begin(), names.end()).size(),
            names.size());
}

}  // namespace
}  // namespace vireo
