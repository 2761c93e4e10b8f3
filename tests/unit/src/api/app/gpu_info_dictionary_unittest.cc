/*
 * Checks a builder that turns a stream of typed fields and begin/end records into a dictionary
 * tree, and a collector that finds graphics adapters in a folder laid out like the PCI device
 * listing of Linux. The two meet where collected info is turned into a dictionary. The collector's
 * root folder is state shared by the whole process, so it is set for each listing and put back
 * afterwards.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "platform/base/files/file_util.h"
#include "platform/base/files/scoped_temp_dir.h"
#include "platform/content/public/gpu/gpu_info.h"
#include "src/api/app/gpu_info_collector.h"

namespace vireo {
namespace {

TEST(GpuInfoDictionaryBuilderTest, FieldsAndRecordsFormATree) {
  GpuInfoDictionaryBuilder builder;
  builder.AddString("empty", "");
  builder.AddString("text", "x");
  // Too large for 32 bits: 4294967296 + 5 = 4294967301. The tree holds it as a double, which is
  // exact for a number of this size.
  builder.AddInt64("memory", (int64_t{1} << 32) + 5);
  builder.AddInt("count", -3);
  builder.AddBool("flag", true);
  // The extreme deltas must come out as infinities, not as very large finite numbers of seconds.
  builder.AddTimeDeltaInSecondsF("longest", base::TimeDelta::Max());
  builder.AddTimeDeltaInSecondsF("shortest", base::TimeDelta::Min());
  builder.AddTimeDeltaInSecondsF("half", base::Microseconds(500000));
  builder.AddBinary("key", {1, 2, 3});
  // Device records add up: both end in one "gpuDevice" list, in the order they were built.
  for (int id : {7, 8}) {
    builder.BeginGPUDevice();
    builder.AddInt("deviceId", id);
    builder.EndGPUDevice();
  }
  // Overlay info is a single dictionary and not a list, so of two records only the later value,
  // true, can be read back.
  for (bool overlays : {false, true}) {
    builder.BeginOverlayInfo();
    builder.AddBool("supportsOverlays", overlays);
    builder.EndOverlayInfo();
  }
  // Records nest, and a device inside one lists under its own record.
  builder.BeginAuxAttributes();
  builder.BeginGPUDevice();
  builder.AddInt("deviceId", 9);
  builder.EndGPUDevice();
  builder.EndAuxAttributes();
  const base::Value::Dict tree = builder.TakeDictionary();

  // An empty string leaves no key behind, so readers must allow for a missing field.
  EXPECT_FALSE(tree.contains("empty"));
  EXPECT_EQ(*tree.FindString("text"), "x");
  EXPECT_EQ(*tree.FindDouble("memory"), 4294967301.0);
  EXPECT_EQ(*tree.FindInt("count"), -3);
  EXPECT_EQ(*tree.FindBool("flag"), true);
  EXPECT_EQ(*tree.FindDouble("longest"), INFINITY);
  EXPECT_EQ(*tree.FindDouble("shortest"), -INFINITY);
  EXPECT_EQ(*tree.FindDouble("half"), 0.5);
  EXPECT_EQ(*tree.FindBlob("key"), (std::vector<uint8_t>{1, 2, 3}));
  const base::Value::List* devices = tree.FindList("gpuDevice");
  ASSERT_TRUE(devices);
  ASSERT_EQ(devices->size(), 2u);
  EXPECT_EQ(*(*devices)[0].GetDict().FindInt("deviceId"), 7);
  EXPECT_EQ(*(*devices)[1].GetDict().FindInt("deviceId"), 8);
  EXPECT_EQ(*tree.FindDict("overlayInfo")->FindBool("supportsOverlays"), true);
  const base::Value::List* inner =
      tree.FindDict("auxAttributes")->FindList("gpuDevice");
  ASSERT_TRUE(inner);
  EXPECT_EQ(*(*inner)[0].GetDict().FindInt("deviceId"), 9);
}

class PciListingTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(root_.CreateUniqueTempDir()); }
  // The root setting outlives the test object, while the folder it names is deleted with `root_`.
  void TearDown() override { gpu::SetPciDevicesRootForTesting(""); }

  // A failed assert returns from this helper only; it marks the test as failed but does not stop
  // its body.
  void AddDevice(const std::string& address,
                 const std::string& device_class,
                 const std::string& vendor,
                 const std::string& device) {
    const base::FilePath folder = root_.GetPath().AppendASCII(address);
    ASSERT_TRUE(base::CreateDirectory(folder));
    ASSERT_TRUE(base::WriteFile(folder.AppendASCII("class"), device_class));
    ASSERT_TRUE(base::WriteFile(folder.AppendASCII("vendor"), vendor));
    ASSERT_TRUE(base::WriteFile(folder.AppendASCII("device"), device));
  }

  base::ScopedTempDir root_;
};

TEST_F(PciListingTest, DisplayControllersAreTheAdapters) {
  // PCI class 0x02 is a network controller and is passed over; 0x03 is a display controller,
  // whether VGA (0x030000) or 3D (0x030200). The last device has the right class but is dropped,
  // as its vendor "zz" is not a hex number.
  AddDevice("0000:00:01.0", "0x020000\n", "0x1af4\n", "0x1041\n");
  AddDevice("0000:00:02.0", "0x030000\n", "0x8086\n", "0x3e92\n");
  AddDevice("0000:01:00.0", "0x030200\n", "0x10de\n", "0x1eb8\n");
  AddDevice("0000:02:00.0", "0x030000\n", "zz\n", "0x1\n");
  gpu::SetPciDevicesRootForTesting(root_.GetPath().value());
  gpu::GPUInfo info;
  gpu::CollectBasicGraphicsInfo(&info);
  // One adapter is the active primary and the others are inactive secondaries. Of the two that
  // qualify, the one at the lower address is the primary here.
  EXPECT_EQ(info.gpu.vendor_id, 0x8086u);
  EXPECT_EQ(info.gpu.device_id, 0x3e92u);
  EXPECT_TRUE(info.gpu.active);
  ASSERT_EQ(info.secondary_gpus.size(), 1u);
  EXPECT_EQ(info.secondary_gpus[0].vendor_id, 0x10deu);
  EXPECT_FALSE(info.secondary_gpus[0].active);
  const base::Value::Dict tree = BuildGpuInfoDictionary(info);
  // Primary and secondary adapters share one list: 1 + 1 = 2.
  ASSERT_EQ(tree.FindList("gpuDevice")->size(), 2u);
}

TEST_F(PciListingTest, NoDisplayControllerGivesTheSoftwareAdapter) {
  AddDevice("0000:00:01.0", "0x020000\n", "0x1af4\n", "0x1041\n");
  gpu::SetPciDevicesRootForTesting(root_.GetPath().value());
  gpu::GPUInfo info;
  gpu::CollectBasicGraphicsInfo(&info);
  // A network card alone does not qualify, so the software adapter takes the primary slot instead
  // of leaving it blank.
  EXPECT_EQ(info.gpu.vendor_string, "Software");
  EXPECT_TRUE(info.software_rendering);
  EXPECT_TRUE(info.secondary_gpus.empty());
}

}  // namespace
}  // namespace vireo
