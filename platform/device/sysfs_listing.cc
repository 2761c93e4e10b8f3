/*
 * Reads serial ports and USB devices out of a sysfs tree and watches for signs that they changed.
 * Both listings work alike: the root is made canonical, each entry of a class or bus directory is
 * resolved to its real directory under /devices, and attribute files there fill the result, keyed
 * by that directory's relative place. A malformed attribute costs a field or an entry and adds a
 * line for the caller, while the rest of the listing goes on. DeviceListingWatch reads no tree
 * itself; it only runs its callback, and the managers pass their Rescan as that.
 */
#include "platform/device/sysfs_listing.h"

#include <linux/netlink.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <optional>
#include <system_error>
#include <utility>

#include "platform/base/functional/bind.h"
#include "platform/base/location.h"
#include "platform/base/strings/utf_string_conversions.h"
#include "platform/base/task/file_descriptor_watch.h"
#include "platform/base/time/time.h"

namespace device {

namespace {

namespace fs = std::filesystem;

// Longer attribute texts are not descriptor strings: dropped.
constexpr size_t kMaxAttributeLength = 255;

// The serial core's port type of a port without a UART.
constexpr char kNoUartType[] = "0";

// The interface class of mass storage.
constexpr uint8_t kMassStorageClass = 0x08;

// The attribute's text without its trailing newline; none when it cannot
// be read, is empty, holds a NUL or is over-long (the last adds a line).
std::optional<std::string> ReadAttribute(const fs::path& dir,
                                         const char* name,
                                         std::vector<std::string>* problems) {
  std::error_code error;
  if (!fs::is_regular_file(dir / name, error)) {
    return std::nullopt;
  }
  std::ifstream file(dir / name, std::ios::binary);
  if (!file) {
    return std::nullopt;
  }
  std::string text;
  char buffer[512];
  // The buffer is larger than kMaxAttributeLength, so an over-long text shows in one read. A
  // shorter file leaves the stream failed, but gcount() still tells how much arrived.
  file.read(buffer, sizeof(buffer));
  text.assign(buffer, static_cast<size_t>(file.gcount()));
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) {
    text.pop_back();
  }
  // The kernel pads some numbers in front, as in " 2.00" of a USB version, and std::from_chars
  // does not skip blanks.
  size_t start = text.find_first_not_of(' ');
  text.erase(0, start == std::string::npos ? text.size() : start);
  if (text.empty()) {
    return std::nullopt;
  }
  // Checked after trimming, so padding does not count. A NUL adds a line just as an over-long text
  // does.
  if (text.size() > kMaxAttributeLength ||
      text.find('\0') != std::string::npos) {
    problems->push_back((dir / name).string() + ": unreadable text dropped");
    return std::nullopt;
  }
  return text;
}

// A hexadecimal attribute of up to `digits` digits.
std::optional<uint32_t> ReadHex(const fs::path& dir,
                                const char* name,
                                size_t digits,
                                std::vector<std::string>* problems) {
  std::optional<std::string> text = ReadAttribute(dir, name, problems);
  if (!text) {
    return std::nullopt;
  }
  uint32_t value = 0;
  // from_chars takes no sign or "0x" and stops at the first odd character, hence the check that it
  // reached the end. With four digits allowed, "1a2b" gives 6699, while "1a2b3" is refused
  // although it would fit the value; so the callers' casts to 16 or 8 bits lose nothing.
  auto [end, error] =
      std::from_chars(text->data(), text->data() + text->size(), value, 16);
  if (error != std::errc() || end != text->data() + text->size() ||
      text->size() > digits) {
    problems->push_back((dir / name).string() + ": not a hexadecimal id");
    return std::nullopt;
  }
  return value;
}

std::optional<uint32_t> ReadDecimal(const fs::path& dir,
                                    const char* name,
                                    std::vector<std::string>* problems) {
  std::optional<std::string> text = ReadAttribute(dir, name, problems);
  if (!text) {
    return std::nullopt;
  }
  uint32_t value = 0;
  auto [end, error] =
      std::from_chars(text->data(), text->data() + text->size(), value);
  if (error != std::errc() || end != text->data() + text->size()) {
    problems->push_back((dir / name).string() + ": not a number");
    return std::nullopt;
  }
  return value;
}

// Where a link of the tree leads, inside the tree's /devices; none (with a
// line) when it dangles, loops or leaves the tree.
std::optional<fs::path> ResolveDevice(const fs::path& link,
                                      const fs::path& devices,
                                      std::vector<std::string>* problems) {
  std::error_code error;
  fs::path target = fs::canonical(link, error);
  if (error) {
    problems->push_back(link.string() + ": " + error.message());
    return std::nullopt;
  }
  // Compares whole path components, so "/sys/devices2/x" does not pass as inside "/sys/devices"
  // the way a text prefix would. This needs a devices path without links in its root part; the
  // listings therefore build it from a canonical root.
  auto [tree_end, target_end] = std::mismatch(devices.begin(), devices.end(),
                                              target.begin(), target.end());
  if (tree_end != devices.end()) {
    problems->push_back(link.string() + ": outside the device tree");
    return std::nullopt;
  }
  return target;
}

// Works on the text alone: "/sys/devices/pci0000:00/usb1" gives "pci0000:00/usb1". As the root
// drops out, trees kept elsewhere give the same places.
std::string PlaceUnder(const fs::path& target, const fs::path& devices) {
  return target.lexically_relative(devices).generic_string();
}

bool IsUsbDevice(const fs::path& dir) {
  std::error_code error;
  return fs::is_regular_file(dir / "idVendor", error) &&
         fs::is_regular_file(dir / "idProduct", error);
}

std::optional<std::u16string> ReadString16(const fs::path& dir,
                                           const char* name,
                                           std::vector<std::string>* problems) {
  std::optional<std::string> text = ReadAttribute(dir, name, problems);
  if (!text) {
    return std::nullopt;
  }
  return base::UTF8ToUTF16(*text);
}

// Absent and malformed both give 0, but only the malformed adds a line. The two-digit limit keeps
// the cast exact.
uint8_t ReadByte(const fs::path& dir,
                 const char* name,
                 std::vector<std::string>* problems) {
  return static_cast<uint8_t>(ReadHex(dir, name, 2, problems).value_or(0));
}

// The interfaces of the active configuration: the device's entries named
// "<device>:<configuration>.<interface>".
mojom::UsbConfigurationInfo ReadActiveConfiguration(
    const fs::path& dir,
    uint8_t value,
    std::vector<std::string>* problems) {
  mojom::UsbConfigurationInfo configuration;
  configuration.configuration_value = value;
  // For the device "1-2" with value 1 this is "1-2:1.", which takes "1-2:1.0" but neither
  // "1-2:10.0" nor "1-2.4", a device behind it when it is a hub. The closing dot rules out the
  // first, the colon the second.
  std::string prefix =
      dir.filename().string() + ":" + std::to_string(value) + ".";
  std::error_code error;
  // A directory is read in no fixed order; the map sorts the interfaces by number.
  std::map<uint32_t, mojom::UsbInterfaceInfo> interfaces;
  // increment reports through its error argument where ++ would throw. A failure ends the loop and
  // keeps what was read so far.
  for (fs::directory_iterator entry(dir, error), end; !error && entry != end;
       entry.increment(error)) {
    std::string name = entry->path().filename().string();
    if (name.rfind(prefix, 0) != 0) {
      continue;
    }
    std::optional<uint32_t> number =
        ReadHex(entry->path(), "bInterfaceNumber", 2, problems);
    if (!number) {
      continue;
    }
    mojom::UsbAlternateInterfaceInfo alternate;
    alternate.alternate_setting = static_cast<uint8_t>(
        ReadDecimal(entry->path(), "bAlternateSetting", problems).value_or(0));
    alternate.class_code = ReadByte(entry->path(), "bInterfaceClass", problems);
    alternate.subclass_code =
        ReadByte(entry->path(), "bInterfaceSubClass", problems);
    alternate.protocol_code =
        ReadByte(entry->path(), "bInterfaceProtocol", problems);
    mojom::UsbInterfaceInfo& info = interfaces[*number];
    info.interface_number = static_cast<uint8_t>(*number);
    info.alternates.push_back(alternate);
  }
  for (auto& [number, info] : interfaces) {
    configuration.interfaces.push_back(std::move(info));
  }
  return configuration;
}

// "X.YZ" of the version attribute, as binary-coded digits.
void ReadUsbVersion(const fs::path& dir,
                    mojom::UsbDeviceInfo* device,
                    std::vector<std::string>* problems) {
  std::optional<std::string> text = ReadAttribute(dir, "version", problems);
  if (!text) {
    return;
  }
  size_t dot = text->find('.');
  uint32_t major = 0;
  auto [end, error] = std::from_chars(
      text->data(), text->data() + (dot == std::string::npos ? 0 : dot), major);
  // The length is checked before the digits, so both indexes lie inside the text. "2.10" gives 2,
  // 1 and 0; a refused text leaves the device's version fields as they were.
  if (dot == std::string::npos || error != std::errc() ||
      end != text->data() + dot || text->size() != dot + 3 || major > 0xFF ||
      !std::isdigit(static_cast<unsigned char>((*text)[dot + 1])) ||
      !std::isdigit(static_cast<unsigned char>((*text)[dot + 2]))) {
    problems->push_back((dir / "version").string() + ": not a version");
    return;
  }
  device->usb_version_major = static_cast<uint8_t>(major);
  device->usb_version_minor = static_cast<uint8_t>((*text)[dot + 1] - '0');
  device->usb_version_subminor = static_cast<uint8_t>((*text)[dot + 2] - '0');
}

}  // namespace

std::map<std::string, mojom::SerialPortInfo> ListSysfsSerialPorts(
    const std::string& root,
    std::vector<std::string>* problems) {
  std::map<std::string, mojom::SerialPortInfo> ports;
  std::error_code error;
  fs::path tree = fs::canonical(fs::path(root), error);
  if (error) {
    return ports;
  }
  fs::path devices = tree / "devices";
  for (fs::directory_iterator entry(tree / "class" / "tty", error), end;
       !error && entry != end; entry.increment(error)) {
    fs::path link = entry->path() / "device";
    // Kept apart from the error that ends the loop: one entry whose link cannot be checked must
    // not cut the listing short.
    std::error_code link_error;
    if (!fs::is_symlink(link, link_error)) {
      // Virtual terminals and pseudo terminals have no device.
      continue;
    }
    std::string name = entry->path().filename().string();
    std::optional<fs::path> device = ResolveDevice(link, devices, problems);
    if (!device) {
      continue;
    }
    // The legacy UART driver registers ports for hardware that may not be there, and those show
    // type 0. Ports outside the serial core, such as USB adapters, have no such attribute and
    // pass.
    std::optional<std::string> type =
        ReadAttribute(entry->path(), "type", problems);
    if (type && *type == kNoUartType) {
      continue;
    }
    std::optional<fs::path> tty =
        ResolveDevice(entry->path(), devices, problems);
    if (!tty) {
      continue;
    }
    mojom::SerialPortInfo port;
    port.path = "/dev/" + name;
    port.device_instance_id = PlaceUnder(*device, devices);
    // The USB device an adapter sits on names and numbers the port.
    for (fs::path dir = *device; dir != devices && dir.has_relative_path();
         dir = dir.parent_path()) {
      // From ".../1-2/1-2:1.0/ttyUSB0" the walk passes the port and the interface and stops at
      // "1-2". The nearest match wins, as a hub further up has ids of its own. A port with no USB
      // device above it reaches /devices without a match and keeps its ids unset.
      if (!IsUsbDevice(dir)) {
        continue;
      }
      // Collected here and dropped, so that bad ids add one line for the adapter instead of one
      // each. The port then has neither id, but can still get its name and serial number.
      std::vector<std::string> id_problems;
      std::optional<uint32_t> vendor =
          ReadHex(dir, "idVendor", 4, &id_problems);
      std::optional<uint32_t> product =
          ReadHex(dir, "idProduct", 4, &id_problems);
      if (vendor && product) {
        port.vendor_id = static_cast<uint16_t>(*vendor);
        port.product_id = static_cast<uint16_t>(*product);
      } else {
        problems->push_back(dir.string() + ": the adapter's ids dropped");
      }
      port.display_name = ReadAttribute(dir, "product", problems);
      port.serial_number = ReadAttribute(dir, "serial", problems);
      break;
    }
    // Several ports may share one device (the legacy UART driver's).
    ports.emplace(PlaceUnder(*tty, devices), std::move(port));
  }
  return ports;
}

std::map<std::string, mojom::UsbDeviceInfo> ListSysfsUsbDevices(
    const std::string& root,
    std::vector<std::string>* problems) {
  std::map<std::string, mojom::UsbDeviceInfo> found;
  std::error_code error;
  fs::path tree = fs::canonical(fs::path(root), error);
  if (error) {
    return found;
  }
  fs::path devices = tree / "devices";
  for (fs::directory_iterator entry(tree / "bus" / "usb" / "devices", error),
       end;
       !error && entry != end; entry.increment(error)) {
    std::string name = entry->path().filename().string();
    if (name.find(':') != std::string::npos) {
      // An interface: read with its device.
      continue;
    }
    std::optional<fs::path> dir =
        ResolveDevice(entry->path(), devices, problems);
    if (!dir) {
      continue;
    }
    // Unlike a serial port, a USB device without both ids is left out altogether: filters and the
    // blocklist compare them.
    std::vector<std::string> id_problems;
    std::optional<uint32_t> vendor = ReadHex(*dir, "idVendor", 4, &id_problems);
    std::optional<uint32_t> product =
        ReadHex(*dir, "idProduct", 4, &id_problems);
    if (!vendor || !product) {
      problems->push_back(dir->string() + ": a device without ids dropped");
      continue;
    }
    mojom::UsbDeviceInfo device;
    device.vendor_id = static_cast<uint16_t>(*vendor);
    device.product_id = static_cast<uint16_t>(*product);
    ReadUsbVersion(*dir, &device, problems);
    device.class_code = ReadByte(*dir, "bDeviceClass", problems);
    device.subclass_code = ReadByte(*dir, "bDeviceSubClass", problems);
    device.protocol_code = ReadByte(*dir, "bDeviceProtocol", problems);
    if (std::optional<uint32_t> bcd = ReadHex(*dir, "bcdDevice", 4, problems)) {
      // The digits are binary-coded: 0x1234 gives major 0x12, minor 3 and subminor 4.
      device.device_version_major = static_cast<uint8_t>(*bcd >> 8);
      device.device_version_minor = static_cast<uint8_t>((*bcd >> 4) & 0xF);
      device.device_version_subminor = static_cast<uint8_t>(*bcd & 0xF);
    }
    device.manufacturer_name = ReadString16(*dir, "manufacturer", problems);
    device.product_name = ReadString16(*dir, "product", problems);
    device.serial_number = ReadString16(*dir, "serial", problems);
    // A device that is not configured shows an empty value, which reads as none and adds no line;
    // it is listed without configurations.
    if (std::optional<uint32_t> active =
            ReadDecimal(*dir, "bConfigurationValue", problems)) {
      device.active_configuration = static_cast<uint8_t>(*active);
      device.configurations.push_back(
          ReadActiveConfiguration(*dir, device.active_configuration, problems));
    }
    found.emplace(PlaceUnder(*dir, devices), std::move(device));
  }
  return found;
}

DeviceListingWatch::DeviceListingWatch(base::RepeatingClosure on_change)
    : on_change_(std::move(on_change)) {
  // Without SOCK_NONBLOCK the read loop in OnReadable would hang the thread once the queue is
  // empty. SOCK_CLOEXEC keeps the socket out of programs this process starts.
  fd_ = socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK,
               NETLINK_KOBJECT_UEVENT);
  if (fd_ >= 0) {
    // nl_pid stays zero, so the kernel picks the socket's address; a fixed one would clash when
    // the serial and the USB manager each hold a watch.
    sockaddr_nl address{};
    address.nl_family = AF_NETLINK;
    // The kernel's own uevents.
    address.nl_groups = 1;
    if (bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) !=
        0) {
      // Back to the state of a socket that never opened: no descriptor watch is made and the timer
      // alone reports.
      close(fd_);
      fd_ = -1;
    }
  }
  if (fd_ >= 0) {
    fd_watch_ = std::make_unique<base::FileDescriptorWatch>(
        fd_, base::BindRepeating(&DeviceListingWatch::OnReadable,
                                 weak_factory_.GetWeakPtr()));
  }
  poll_.Start(FROM_HERE, base::Seconds(2), on_change_);
}

DeviceListingWatch::~DeviceListingWatch() {
  // Watching ends before the descriptor is closed, as its number may be given out again at once
  // and the watch would then follow an unrelated file.
  poll_.Stop();
  if (fd_watch_) {
    fd_watch_->Stop();
    fd_watch_.reset();
  }
  if (fd_ >= 0) {
    close(fd_);
  }
}

void DeviceListingWatch::OnReadable() {
  // Each message only says that something changed.
  char buffer[8192];
  bool changed = false;
  // Plugging in one device sends several messages. Emptying the queue first turns them into one
  // run of the callback; recv then fails on the empty queue and ends the loop.
  while (recv(fd_, buffer, sizeof(buffer), 0) > 0) {
    changed = true;
  }
  if (changed) {
    on_change_.Run();
  }
}

}  // namespace device
