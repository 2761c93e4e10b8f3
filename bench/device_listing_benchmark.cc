// Listing the machine's serial ports and USB devices from a device tree of
// 256 USB serial adapters and 256 further USB devices, into the records
// pages are offered, against plain `node` reading the same files with `fs`
// into the same records, in the same run. Both sides report the best of
// several single runs.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/ratio_reporter.h"
#include "platform/device/sysfs_listing.h"

namespace {

namespace fs = std::filesystem;

// The number of serial adapters on bus 1 and again of further devices on bus 2. Adapters are USB
// devices too, so a full listing has 256 ports and 2 * 256 = 512 USB devices, which both sides
// check.
constexpr int kDevices = 256;
// Sets the repetitions of BM_ListDevices and, through the RUNS placeholder, the passes of the node
// script, so both minimums come from equally many runs.
constexpr int kRuns = 10;

std::string g_root;

// Needs at least one time, as the minimum of an empty range must not be dereferenced.
double Fastest(const std::vector<double>& times) {
  return *std::min_element(times.begin(), times.end());
}

// Ends the text with a newline, which a reader has to strip; the node script does it with trim.
// Missing parent directories are created first.
void WriteFile(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path) << text << "\n";
}

// Adapter i sits at usb1/1-i with its tty below interface 1-i:1.0; device
// i at usb2/2-i with two interfaces.
bool WriteTree() {
  std::string root_template =
      (fs::temp_directory_path() / "vireo-device-bench-XXXXXX").string();
  // mkdtemp fills in the X characters in place and returns the same buffer, so g_root takes its
  // own copy of the name.
  char* root = mkdtemp(root_template.data());
  if (!root) {
    return false;
  }
  g_root = root;
  fs::path tree(g_root);
  // Writes one device with an interface directory per entry of classes, links it under
  // bus/usb/devices and returns its real directory. For bus 2, i = 5 and two classes it makes
  // usb2/2-5 holding 2-5:1.0 and 2-5:1.1.
  auto usb_device = [&](const std::string& bus, int i,
                        const std::vector<std::string>& classes) {
    std::string name = bus + "-" + std::to_string(i);
    fs::path dir =
        tree / "devices/pci0000:00/0000:00:14.0" / ("usb" + bus) / name;
    char ids[8];
    // Gives each device of a bus its own product id as four hex digits: 255 becomes 00ff.
    std::snprintf(ids, sizeof(ids), "%04x", i);
    WriteFile(dir / "idVendor", bus == "1" ? "0403" : "046d");
    WriteFile(dir / "idProduct", ids);
    WriteFile(dir / "version", " 2.00");
    WriteFile(dir / "bcdDevice", "0600");
    WriteFile(dir / "bDeviceClass", "00");
    WriteFile(dir / "bDeviceSubClass", "00");
    WriteFile(dir / "bDeviceProtocol", "00");
    WriteFile(dir / "manufacturer", "Maker");
    WriteFile(dir / "product", "Device " + std::to_string(i));
    WriteFile(dir / "serial", "S" + std::to_string(i));
    WriteFile(dir / "bConfigurationValue", "1");
    for (size_t k = 0; k < classes.size(); ++k) {
      // The 1 after the colon has to equal bConfigurationValue above, because the node script only
      // takes interfaces whose names start with the device name, a colon and that value.
      fs::path interface = dir / (name + ":1." + std::to_string(k));
      WriteFile(interface / "bInterfaceNumber", "0" + std::to_string(k));
      WriteFile(interface / "bAlternateSetting", " 0");
      WriteFile(interface / "bInterfaceClass", classes[k]);
      WriteFile(interface / "bInterfaceSubClass", "00");
      WriteFile(interface / "bInterfaceProtocol", "00");
    }
    fs::create_directories(tree / "bus/usb/devices");
    // A relative target is resolved from the directory holding the link, so the path is computed
    // from bus/usb/devices and not from the link's own name.
    fs::create_symlink(fs::relative(dir, tree / "bus/usb/devices"),
                       tree / "bus/usb/devices" / name);
    return dir;
  };
  fs::create_directories(tree / "class/tty");
  for (int i = 0; i < kDevices; ++i) {
    fs::path adapter = usb_device("1", i, {"ff"});
    std::string tty_name = "ttyUSB" + std::to_string(i);
    fs::path port = adapter / ("1-" + std::to_string(i) + ":1.0") / tty_name;
    fs::path tty = port / "tty" / tty_name;
    fs::create_directories(tty);
    // Leads from the tty back up to its port directory, which is "../.." here. The node script
    // follows it and then climbs parents until one has an idVendor file, reaching the adapter two
    // levels above the port.
    fs::create_symlink(fs::relative(port, tty), tty / "device");
    fs::create_symlink(fs::relative(tty, tree / "class/tty"),
                       tree / "class/tty" / tty_name);
    usb_device("2", i, {"03", "08"});
  }
  return true;
}

void BM_ListDevices(benchmark::State& state) {
  for (auto _ : state) {
    std::vector<std::string> problems;
    auto ports = device::ListSysfsSerialPorts(g_root, &problems);
    auto devices = device::ListSysfsUsbDevices(g_root, &problems);
    // An incomplete listing would look fast, so the counts must match the tree exactly and no
    // problem may have been recorded.
    if (ports.size() != kDevices || devices.size() != 2 * kDevices ||
        !problems.empty()) {
      state.SkipWithError("the tree was not read whole");
    }
    benchmark::DoNotOptimize(ports.size());
  }
}
// One iteration per repetition makes each repetition a single listing. The "min" statistic then
// picks the fastest of them, and only aggregates are reported, matching the best time the node
// script prints.
BENCHMARK(BM_ListDevices)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(kRuns)
    ->ReportAggregatesOnly(true)
    ->ComputeStatistics("min", &Fastest);

// Plain node: the same walk, attribute reads and link resolution into the
// same records.
double RunNode() {
  // RUNS and COUNT are placeholders filled in below. The root goes through realpath first because
  // the climb from a port stops on comparing its path with the devices directory, and relative
  // paths serve as map keys. A pass with the wrong counts exits before anything is printed.
  const std::string script = R"JS(
const fs = require("fs"); const path = require("path");
const root = fs.realpathSync(process.argv[2]);
const devices = path.join(root, "devices");
const read = (dir, name) => { try {
  const text = fs.readFileSync(path.join(dir, name), "utf8").trim();
  return text.length && text.length <= 255 ? text : undefined;
} catch { return undefined; } };
const hex = (dir, name) => { const t = read(dir, name);
  return t && /^[0-9a-fA-F]{1,4}$/.test(t) ? parseInt(t, 16) : undefined; };
function ports() {
  const out = new Map();
  for (const name of fs.readdirSync(path.join(root, "class/tty"))) {
    const entry = path.join(root, "class/tty", name);
    let device; try { device = fs.realpathSync(path.join(entry, "device")); }
    catch { continue; }
    const tty = fs.realpathSync(entry);
    if (read(entry, "type") === "0") continue;
    const port = { path: "/dev/" + name,
      deviceInstanceId: path.relative(devices, device) };
    for (let dir = device; dir !== devices; dir = path.dirname(dir)) {
      if (!fs.existsSync(path.join(dir, "idVendor"))) continue;
      port.vendorId = hex(dir, "idVendor");
      port.productId = hex(dir, "idProduct");
      port.displayName = read(dir, "product");
      port.serialNumber = read(dir, "serial");
      break;
    }
    out.set(path.relative(devices, tty), port);
  }
  return out;
}
function usb() {
  const out = new Map();
  const bus = path.join(root, "bus/usb/devices");
  for (const name of fs.readdirSync(bus)) {
    if (name.includes(":")) continue;
    const dir = fs.realpathSync(path.join(bus, name));
    const device = { vendorId: hex(dir, "idVendor"),
      productId: hex(dir, "idProduct"), version: read(dir, "version"),
      bcdDevice: hex(dir, "bcdDevice"), deviceClass: hex(dir, "bDeviceClass"),
      manufacturerName: read(dir, "manufacturer"),
      productName: read(dir, "product"), serialNumber: read(dir, "serial"),
      interfaces: [] };
    const active = read(dir, "bConfigurationValue");
    const prefix = name + ":" + active + ".";
    for (const entry of fs.readdirSync(dir)) {
      if (!entry.startsWith(prefix)) continue;
      const at = path.join(dir, entry);
      device.interfaces.push({ number: hex(at, "bInterfaceNumber"),
        classCode: hex(at, "bInterfaceClass"),
        subclassCode: hex(at, "bInterfaceSubClass"),
        protocolCode: hex(at, "bInterfaceProtocol") });
    }
    out.set(path.relative(devices, dir), device);
  }
  return out;
}
let best = Infinity;
for (let run = 0; run < RUNS; ++run) {
  const start = process.hrtime.bigint();
  const p = ports(); const u = usb();
  const ms = Number(process.hrtime.bigint() - start) / 1e6;
  if (p.size !== COUNT || u.size !== 2 * COUNT) process.exit(1);
  best = Math.min(best, ms);
}
console.log(best);
)JS";
  std::string filled = script;
  auto replace = [&](const std::string& key, const std::string& value) {
    // The search resumes where the value was just put, so a value containing its own key would
    // loop forever; the decimal numbers passed here cannot.
    for (size_t at = filled.find(key); at != std::string::npos;
         at = filled.find(key, at)) {
      filled.replace(at, key.size(), value);
    }
  };
  replace("RUNS", std::to_string(kRuns));
  replace("COUNT", std::to_string(kDevices));
  // Placed directly under the root, outside the class/tty and bus/usb/devices directories that the
  // listings walk.
  const std::string script_path = g_root + "/list.js";
  std::ofstream(script_path) << filled;
  // Node 18 when set-up unpacked it for benchmarks, else the machine's.
  const std::string node =
      fs::exists(VIREO_BENCH_NODE18) ? VIREO_BENCH_NODE18 : "node";
  const std::string command =
      node + " " + script_path + " " + g_root + " 2>/dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  double ms = -1;
  if (pipe) {
    // No number on stdout, whether node is absent or the script exited early, becomes -1, which
    // main takes as no baseline.
    if (fscanf(pipe, "%lf", &ms) != 1) {
      ms = -1;
    }
    pclose(pipe);
  }
  return ms;
}

}  // namespace

int main(int argc, char** argv) {
  if (!WriteTree()) {
    fprintf(stderr, "could not write the benchmark's device tree\n");
    return 1;
  }
  // Runs after the tree is written and before the benchmarks, so its time is ready to hand to the
  // reporter.
  const double node_ms = RunNode();
  benchmark::Initialize(&argc, argv);
  // The second name must be spelled exactly as in AddExternalTime below, as it is the label that
  // ties node's time to the pair.
  vireo::bench::RatioReporter reporter(vireo::bench::RatioReporter::Pairs{
      {"BM_ListDevices", "node fs device listing"}});
  if (node_ms >= 0) {
    printf("node fs device listing %10.2f ms\n", node_ms);
    reporter.AddExternalTime("node fs device listing", node_ms);
  } else {
    // A missing baseline is not fatal: the listing is still measured and the exit status stays 0.
    fprintf(stderr, "plain node did not run: no ratio\n");
  }
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  // Both sides read this tree, so it can go only after the last benchmark; the node script is
  // removed with it.
  std::filesystem::remove_all(g_root);
  return 0;
}
