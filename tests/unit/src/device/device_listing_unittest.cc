// The machine's serial ports and USB devices as read from a device tree:
// fixture trees written here, links included, and the machine's own.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/base/files/scoped_temp_dir.h"
#include "platform/base/test/task_environment.h"
#include "platform/device/serial_port_manager.h"
#include "platform/device/sysfs_listing.h"
#include "platform/device/usb_device_manager.h"
#include "src/device/usb_device_context.h"

namespace vireo {
namespace {

namespace fs = std::filesystem;

// A device tree under a fresh folder.
class FixtureTree {
 public:
  // The folder is removed with dir_, so each test starts from an empty tree.
  FixtureTree() {
    EXPECT_TRUE(dir_.CreateUniqueTempDir());
    root_ = fs::path(dir_.GetPath().value());
  }

  std::string root() const { return root_.string(); }

  void File(const std::string& path, const std::string& text) {
    // Parent folders are made on demand, and the newline matches how the kernel ends an attribute,
    // so readers have to strip it. The stream is a temporary and closes at the end of the
    // statement, before anything lists the tree.
    fs::create_directories((root_ / path).parent_path());
    std::ofstream(root_ / path) << text << "\n";
  }
  // A relative link, as the kernel makes them.
  void Link(const std::string& path, const std::string& target) {
    // The target is resolved from the link's own folder and is not checked, which lets tests write
    // dangling and looping links. Creating a link that already exists throws, so it has to be
    // removed first.
    fs::create_directories((root_ / path).parent_path());
    fs::create_symlink(target, root_ / path);
  }
  // A link is removed without being followed: taking away class/tty/ttyUSB0 unlists the port but
  // leaves its folder under devices.
  void Remove(const std::string& path) { fs::remove_all(root_ / path); }

  // A tty at `device`/tty/`name`, listed under class/tty.
  void Tty(const std::string& name, const std::string& device) {
    std::string tty = "devices/" + device + "/tty/" + name;
    fs::create_directories(root_ / tty);
    // Three steps up from `device`/tty/`name` lead to the parent of `device`, so its last part is
    // added again. For platform/serial8250 the link reads ../../../serial8250.
    Link(tty + "/device", "../../../" + fs::path(device).filename().string());
    Link("class/tty/" + name, "../../" + tty);
  }

  // A USB device at `place` with its ids and the given interfaces of
  // configuration 1.
  void UsbDevice(const std::string& place,
                 const std::string& vendor,
                 const std::string& product,
                 const std::vector<std::string>& interface_classes) {
    std::string dir = "devices/" + place;
    File(dir + "/idVendor", vendor);
    File(dir + "/idProduct", product);
    File(dir + "/bConfigurationValue", "1");
    // The last part of the place, such as 1-3, names both the bus link and the interface folders,
    // which become 1-3:1.0 and 1-3:1.1.
    std::string name = fs::path(place).filename().string();
    for (size_t i = 0; i < interface_classes.size(); ++i) {
      std::string interface = dir + "/" + name + ":1." + std::to_string(i);
      // The leading zero is fixed, so the number has two digits only for up to ten interfaces.
      File(interface + "/bInterfaceNumber", "0" + std::to_string(i));
      // The space is deliberate: this attribute is padded to two characters, and the reader must
      // accept it.
      File(interface + "/bAlternateSetting", " 0");
      File(interface + "/bInterfaceClass", interface_classes[i]);
      File(interface + "/bInterfaceSubClass", "00");
      File(interface + "/bInterfaceProtocol", "00");
    }
    Link("bus/usb/devices/" + name, "../../../" + dir);
  }

 private:
  base::ScopedTempDir dir_;
  fs::path root_;
};

// A path below devices/, which is also how the listings key their results. The last part, 1-2,
// becomes the name under bus/usb/devices.
constexpr char kAdapter[] = "pci0000:00/0000:00:14.0/usb1/1-2";

TEST(SysfsSerialListingTest, ReadsAdaptersAndLegacyPorts) {
  FixtureTree tree;
  // The ids and names belong to the USB device folder, two levels above the folder the tty's
  // device link points to, so the listing has to climb to find them.
  tree.File(std::string("devices/") + kAdapter + "/idVendor", "0403");
  tree.File(std::string("devices/") + kAdapter + "/idProduct", "6001");
  tree.File(std::string("devices/") + kAdapter + "/product", "FT232R USB UART");
  tree.File(std::string("devices/") + kAdapter + "/serial", "A10K1");
  tree.Tty("ttyUSB0", std::string(kAdapter) + "/1-2:1.0/ttyUSB0");
  // Legacy UARTs share one device; type 0 means no UART is there.
  tree.Tty("ttyS0", "platform/serial8250");
  tree.File("devices/platform/serial8250/tty/ttyS0/type", "0");
  tree.Link("devices/platform/serial8250/tty/ttyS1/device",
            "../../../serial8250");
  tree.Link("class/tty/ttyS1", "../../devices/platform/serial8250/tty/ttyS1");
  tree.File("devices/platform/serial8250/tty/ttyS1/type", "4");
  // A virtual terminal has no device.
  tree.File("devices/virtual/tty/tty0/dev", "4:0");
  tree.Link("class/tty/tty0", "../../devices/virtual/tty/tty0");

  std::vector<std::string> problems;
  auto ports = device::ListSysfsSerialPorts(tree.root(), &problems);
  // Of the four ttys two are left out, ttyS0 and tty0. Neither is an error, so no problem line may
  // appear for them.
  EXPECT_EQ(problems, std::vector<std::string>());
  ASSERT_EQ(ports.size(), 2u);
  // The key is the tty's real folder relative to devices/, while the instance id is the folder its
  // device link leads to. That id would be the same for each port of serial8250, so it cannot
  // serve as the key.
  const device::mojom::SerialPortInfo& legacy =
      ports.at("platform/serial8250/tty/ttyS1");
  EXPECT_EQ(legacy.path, "/dev/ttyS1");
  EXPECT_EQ(legacy.device_instance_id, "platform/serial8250");
  // No USB device is found above a legacy port, so these fields stay unset and do not become zero
  // or empty.
  EXPECT_FALSE(legacy.display_name);
  EXPECT_FALSE(legacy.vendor_id);
  const device::mojom::SerialPortInfo& adapter =
      ports.at(std::string(kAdapter) + "/1-2:1.0/ttyUSB0/tty/ttyUSB0");
  EXPECT_EQ(adapter.path, "/dev/ttyUSB0");
  EXPECT_EQ(adapter.device_instance_id,
            std::string(kAdapter) + "/1-2:1.0/ttyUSB0");
  // The attribute text is hexadecimal without a prefix: "0403" is 0x0403, or 1027.
  EXPECT_EQ(adapter.vendor_id, 0x0403);
  EXPECT_EQ(adapter.product_id, 0x6001);
  EXPECT_EQ(adapter.display_name, "FT232R USB UART");
  EXPECT_EQ(adapter.serial_number, "A10K1");
}

// Each bad entry costs its field, or the port when its device is lost,
// and one line.
TEST(SysfsSerialListingTest, DropsWhatCannotBeRead) {
  struct Case {
    const char* name;
    void (*write)(FixtureTree& tree);
    size_t ports;
    bool has_ids;
    bool has_name;
  } cases[] = {
      {"dangling device link",
       [](FixtureTree& tree) {
         tree.Link("devices/virtual/gone/tty/ttyACM0/device",
                   "../../../missing");
         tree.Link("class/tty/ttyACM0",
                   "../../devices/virtual/gone/tty/ttyACM0");
       },
       0, false, false},
      {"looping device link",
       [](FixtureTree& tree) {
         // The link names itself, so resolving it never arrives anywhere. The listing has to give
         // up on it and drop the port.
         tree.Link("devices/virtual/tty/ttyL0/device", "device");
         tree.Link("class/tty/ttyL0", "../../devices/virtual/tty/ttyL0");
       },
       0, false, false},
      {"non-hex vendor id",
       [](FixtureTree& tree) {
         // One unreadable id costs the ids but not the name: the port is still listed with
         // "Cable".
         tree.File(std::string("devices/") + kAdapter + "/idVendor", "zz03");
         tree.File(std::string("devices/") + kAdapter + "/idProduct", "6001");
         tree.File(std::string("devices/") + kAdapter + "/product", "Cable");
         tree.Tty("ttyUSB0", std::string(kAdapter) + "/1-2:1.0/ttyUSB0");
       },
       1, false, true},
      {"over-long name",
       [](FixtureTree& tree) {
         tree.File(std::string("devices/") + kAdapter + "/idVendor", "0403");
         tree.File(std::string("devices/") + kAdapter + "/idProduct", "6001");
         // The reverse of the case above: 300 characters are too many for a name, so it is left
         // unset while the ids are kept.
         tree.File(std::string("devices/") + kAdapter + "/product",
                   std::string(300, 'n'));
         tree.Tty("ttyUSB0", std::string(kAdapter) + "/1-2:1.0/ttyUSB0");
       },
       1, true, false},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    FixtureTree tree;
    test.write(tree);
    std::vector<std::string> problems;
    auto ports = device::ListSysfsSerialPorts(tree.root(), &problems);
    // Exactly one line per bad entry, so a single fault must not be reported again by a later
    // step.
    EXPECT_EQ(problems.size(), 1u);
    ASSERT_EQ(ports.size(), test.ports);
    // With no ports expected the map is empty, and begin() must not be dereferenced.
    if (test.ports) {
      const device::mojom::SerialPortInfo& port = ports.begin()->second;
      EXPECT_EQ(port.vendor_id.has_value(), test.has_ids);
      EXPECT_EQ(port.display_name.has_value(), test.has_name);
    }
  }
}

TEST(SysfsUsbListingTest, ReadsDescriptorsAndActiveInterfaces) {
  FixtureTree tree;
  std::string receiver = "pci0000:00/0000:00:14.0/usb1/1-3";
  tree.UsbDevice(receiver, "046d", "c52b", {"08", "03"});
  // The padding is skipped, and the digits after the point are read one by one: 2.10 is major 2,
  // minor 1, not minor 10.
  tree.File("devices/" + receiver + "/version", " 2.10");
  // The first two digits are the major version and the others one field each: 1203 gives 0x12, 0
  // and 3.
  tree.File("devices/" + receiver + "/bcdDevice", "1203");
  tree.File("devices/" + receiver + "/bDeviceClass", "ef");
  tree.File("devices/" + receiver + "/manufacturer", "Logi");
  tree.File("devices/" + receiver + "/product", "Receiver");
  tree.UsbDevice("pci0000:00/0000:00:14.0/usb1/1-4", "0781", "5567", {"08"});
  // No ids: dropped with one line.
  tree.File("devices/pci0000:00/0000:00:14.0/usb1/1-5/idVendor", "xyz");
  tree.Link("bus/usb/devices/1-5",
            "../../../devices/pci0000:00/0000:00:14.0/usb1/1-5");

  std::vector<std::string> problems;
  auto devices = device::ListSysfsUsbDevices(tree.root(), &problems);
  // The third device has a malformed vendor id and no product id at all, yet it costs one line and
  // not two.
  EXPECT_EQ(problems.size(), 1u);
  ASSERT_EQ(devices.size(), 2u);
  const device::mojom::UsbDeviceInfo& composite = devices.at(receiver);
  EXPECT_EQ(composite.vendor_id, 0x046d);
  EXPECT_EQ(composite.product_id, 0xc52b);
  EXPECT_EQ(composite.usb_version_major, 2);
  EXPECT_EQ(composite.usb_version_minor, 1);
  EXPECT_EQ(composite.device_version_major, 0x12);
  EXPECT_EQ(composite.device_version_minor, 0);
  EXPECT_EQ(composite.device_version_subminor, 3);
  EXPECT_EQ(composite.class_code, 0xef);
  EXPECT_EQ(composite.manufacturer_name, u"Logi");
  EXPECT_EQ(composite.product_name, u"Receiver");
  EXPECT_FALSE(composite.serial_number);
  ASSERT_EQ(composite.configurations.size(), 1u);
  ASSERT_EQ(composite.configurations[0].interfaces.size(), 2u);
  // Interfaces keep the order of their numbers: index 1 is the one written with class 03.
  EXPECT_EQ(composite.configurations[0].interfaces[1].alternates[0].class_code,
            0x03);
  // A page sees the composite device, never the mass-storage stick.
  EXPECT_TRUE(UsbDeviceCounts(composite));
  // Both devices have an interface of class 08. The composite one counts because it offers another
  // besides, while the stick has nothing else.
  EXPECT_FALSE(UsbDeviceCounts(devices.at("pci0000:00/0000:00:14.0/usb1/1-4")));
}

// Listens to both managers and writes into one list, so a test can check the order across ports
// and USB devices as well as within each. Ports are noted by path and USB devices by product id in
// decimal, so "0002" appears as "added 2".
class RecordingClient : public device::mojom::SerialPortManagerClient,
                        public device::mojom::UsbDeviceManagerClient {
 public:
  void OnPortAdded(const device::mojom::SerialPortInfo& port) override {
    notices.push_back("added " + port.path);
  }
  void OnPortRemoved(const device::mojom::SerialPortInfo& port) override {
    notices.push_back("removed " + port.path);
  }
  void OnPortManagerConnectionLost() override {}
  void OnDeviceAdded(const device::mojom::UsbDeviceInfo& device) override {
    notices.push_back("added " + std::to_string(device.product_id));
  }
  void OnDeviceRemoved(const device::mojom::UsbDeviceInfo& device) override {
    notices.push_back("removed " + std::to_string(device.product_id));
  }
  void OnDeviceManagerConnectionLost() override {}

  std::vector<std::string> notices;
};

TEST(DeviceListingTest, RescanSendsTheDifferences) {
  base::test::TaskEnvironment environment;
  FixtureTree tree;
  tree.Tty("ttyUSB0", std::string(kAdapter) + "/1-2:1.0/ttyUSB0");
  tree.UsbDevice(kAdapter, "0403", "0001", {"ff"});
  device::SerialPortManager ports;
  device::UsbDeviceManager devices;
  // The roots are set before a client connects, so the first listing is already that of the
  // fixture.
  ports.SetSysfsRoot(tree.root());
  devices.SetSysfsRoot(tree.root());
  RecordingClient client;
  // The port that is present now is not announced to the client: the notices expected below hold
  // no "added /dev/ttyUSB0".
  ports.SetClient(&client);
  std::vector<device::mojom::UsbDeviceInfo> first;
  // The first list comes through the callback in a later task, so `first` is bound by raw pointer
  // and must stay alive until the loop has run.
  devices.EnumerateDevicesAndSetClient(
      &client, base::BindOnce(
                   [](std::vector<device::mojom::UsbDeviceInfo>* out,
                      std::vector<device::mojom::UsbDeviceInfo> list) {
                     *out = std::move(list);
                   },
                   &first));
  environment.RunUntilIdle();
  ASSERT_EQ(first.size(), 1u);
  std::string first_guid = first[0].guid;
  // The text form of a GUID: 32 hexadecimal digits and 4 hyphens.
  EXPECT_EQ(first_guid.size(), 36u);

  // Only the links are removed here. The old folders remain under devices, so the rescan has to go
  // by what class/tty and bus/usb/devices list.
  tree.Remove("class/tty/ttyUSB0");
  tree.Tty("ttyUSB1", std::string(kAdapter) + "/1-2:1.1/ttyUSB1");
  tree.Remove("bus/usb/devices/1-2");
  tree.UsbDevice("pci0000:00/0000:00:14.0/usb1/1-6", "0403", "0002", {"ff"});
  // Ports are rescanned before USB devices, and the notices come in that order. Within each
  // manager the removal is sent before the addition.
  ports.Rescan();
  devices.Rescan();
  environment.RunUntilIdle();
  EXPECT_EQ(client.notices, (std::vector<std::string>{"removed /dev/ttyUSB0",
                                                      "added /dev/ttyUSB1",
                                                      "removed 1", "added 2"}));
  // A token lives while its port is listed; a new connection has a new id.
  EXPECT_EQ(ports.ports().size(), 1u);
  EXPECT_NE(devices.devices()[0].guid, first_guid);
  // The client is declared after the managers and so is destroyed before them; without these calls
  // they would be left holding a pointer to it.
  ports.RemoveClient(&client);
  devices.RemoveClient(&client);
}

TEST(DeviceListingTest, ReadsTheMachinesOwnTree) {
  // Collected because the calls take it, but not checked: what a real tree holds, and which
  // entries cannot be read, differs between machines.
  std::vector<std::string> problems;
  // Whatever this machine has: the listing finishes.
  device::ListSysfsSerialPorts("/sys", &problems);
  device::ListSysfsUsbDevices("/sys", &problems);
  // An empty root has to return as well, without a crash or an endless walk.
  device::ListSysfsSerialPorts("", &problems);
  SUCCEED();
}

}  // namespace
}  // namespace vireo
