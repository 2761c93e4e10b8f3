// The records HID devices reach permissions and scripts as, and the filters
// a page's request offers devices by.

#include "src/device/hid_device_record.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/base/values.h"
#include "platform/device/hid_manager.h"
#include "platform/ui/base/resource/resource_bundle.h"
#include "src/common/product_strings.h"
#include "src/device/hid_device_picker.h"

namespace vireo {
namespace {

using device::mojom::HidCollectionInfo;
using device::mojom::HidDeviceFilter;
using device::mojom::HidDeviceInfo;
using device::mojom::HidReportDescription;
using device::mojom::HidReportItem;

// Checks how HID device data turns into base::Value records, and which devices are well formed or
// match a filter. Device and ItemRecord build the inputs: a test changes a few fields, converts
// the result and reads the record back by key. The record tests share a fixture that puts the
// process's string resources in place first, while the filter test works on plain structs and
// needs none.
HidDeviceInfo Device(std::string serial, std::string name) {
  HidDeviceInfo device;
  device.guid = "guid-1";
  device.vendor_id = 0x1234;
  device.product_id = 0xABCD;
  device.serial_number = std::move(serial);
  device.product_name = std::move(name);
  return device;
}

// Items are reached through the conversion of a whole report, so the item is wrapped in one and
// the first entry of "items" is taken out again. The Clone is needed because that entry belongs to
// the local record, which is destroyed on return.
base::Value::Dict ItemRecord(const HidReportItem& item) {
  HidReportDescription report;
  report.items.push_back(item);
  base::Value::Dict record = HidReportToValue(report);
  return record.FindList("items")->front().GetDict().Clone();
}

class HidDeviceRecordTest : public testing::Test {
 protected:
  void SetUp() override {
    // The bundle belongs to the process and is not taken down after a test, so a later test in the
    // same process finds it and must not set it up again.
    if (!ui::ResourceBundle::HasSharedInstance()) {
      ui::ResourceBundle::InitSharedInstanceWithLocale(
          "en-US", ProductStrings::Get(),
          ui::ResourceBundle::LoadResources::kDoNotLoad);
    }
  }
};

TEST_F(HidDeviceRecordTest, DescribesPersistableDevicesBySerial) {
  // The member fourth is what "serialNumber" must hold: the serial when both serial and name are
  // present, otherwise the guid. With "S1" and no name the record carries "guid-1", and the name
  // shown is built from the two ids in hexadecimal.
  struct Case {
    const char* serial;
    const char* name;
    const char* fourth;
    const char* display;
  } kCases[] = {
      {"S1", "Pad", "S1", "Pad"},
      // Without a product name the device cannot be told apart later.
      {"S1", "", "guid-1", "Unknown Device (1234:ABCD)"},
      {"", "Pad", "guid-1", "Pad"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.serial) + "/" + c.name);
    base::Value::Dict record = HidDeviceRecordToValue(Device(c.serial, c.name));
    EXPECT_EQ(*record.FindString("serialNumber"), c.fourth);
    EXPECT_EQ(*record.FindString("name"), c.display);
    // FindInt returns an optional, so a missing key fails the comparison like a wrong number does.
    EXPECT_EQ(record.FindInt("vendorId"), 0x1234);
    EXPECT_EQ(record.FindInt("productId"), 0xABCD);
    EXPECT_TRUE(record.FindList("collections")->empty());
  }
}

TEST_F(HidDeviceRecordTest, ItemIdIsThePhysicalIdWhenThereIsOne) {
  HidDeviceInfo device = Device("S1", "Pad");
  EXPECT_EQ(HidItemId(device), "guid-1");
  // The guid stays set here, which shows that the physical id wins over it and that the guid is
  // only the fallback.
  device.physical_device_id = "phys";
  EXPECT_EQ(HidItemId(device), "phys");
}

TEST_F(HidDeviceRecordTest, UnitsAndExponents) {
  // The lowest four bits of unit choose the system, and each group of four bits above it is a
  // signed exponent: 0 to 7 stand for themselves, 8 to 15 for -8 to -1. In 0x04321F84 the 4 at the
  // end gives "english-rotation", the 8 next to it a length exponent of -8, and the F a mass
  // exponent of -1. The separate unit_exponent is read the same way, so 15 becomes -1.
  struct Case {
    uint32_t unit;
    uint32_t unit_exponent;
    const char* system;
    std::vector<int> exponents;  // unit, current, length, luminous, mass,
                                 // temperature, time
  } kCases[] = {
      {0, 0, "none", {0, 0, 0, 0, 0, 0, 0}},
      {0x1, 8, "si-linear", {-8, 0, 0, 0, 0, 0, 0}},
      {0x2, 15, "si-rotation", {-1, 0, 0, 0, 0, 0, 0}},
      {0x3, 7, "english-linear", {7, 0, 0, 0, 0, 0, 0}},
      // Length 8 (-8), mass 15 (-1), time 1, temperature 2, current 3,
      // luminous intensity 4.
      {0x04321F84, 0, "english-rotation", {0, 3, -8, 4, -1, 2, 1}},
      {0x5, 0, "reserved", {0, 0, 0, 0, 0, 0, 0}},
      {0xE, 0, "reserved", {0, 0, 0, 0, 0, 0, 0}},
      {0xF, 0, "vendor-defined", {0, 0, 0, 0, 0, 0, 0}},
  };
  // The loop below pairs these keys with a case's exponents by index, so both must keep the same
  // order and each case needs seven numbers.
  const char* kExponentKeys[] = {"unitExponent",
                                 "unitFactorCurrentExponent",
                                 "unitFactorLengthExponent",
                                 "unitFactorLuminousIntensityExponent",
                                 "unitFactorMassExponent",
                                 "unitFactorTemperatureExponent",
                                 "unitFactorTimeExponent"};
  for (const Case& c : kCases) {
    // The trace shows the unit in decimal: 0x04321F84 appears as 70393732.
    SCOPED_TRACE(c.unit);
    HidReportItem item;
    item.unit = c.unit;
    item.unit_exponent = c.unit_exponent;
    base::Value::Dict record = ItemRecord(item);
    EXPECT_EQ(*record.FindString("unitSystem"), c.system);
    for (size_t i = 0; i < std::size(kExponentKeys); ++i) {
      // A key that is absent yields an empty optional, which is not equal to 0, so the rows of
      // zeros also prove that the members are present.
      EXPECT_EQ(record.FindInt(kExponentKeys[i]), c.exponents[i])
          << kExponentKeys[i];
    }
  }
}

TEST_F(HidDeviceRecordTest, RangeItemsAndUsageLists) {
  HidReportItem range;
  range.is_range = true;
  // A usage is written as id first and page second. The record packs them into one integer with
  // the page in the upper 16 bits, so {1, 0x0009} becomes 0x00090001.
  range.usage_minimum = {1, 0x0009};
  range.usage_maximum = {8, 0x0009};
  base::Value::Dict record = ItemRecord(range);
  EXPECT_EQ(record.FindInt("usageMinimum"), 0x00090001);
  EXPECT_EQ(record.FindInt("usageMaximum"), 0x00090008);
  // The two forms exclude each other: a range has a minimum and maximum but no "usages" key, and a
  // list has the reverse.
  EXPECT_FALSE(record.Find("usages"));

  HidReportItem list;
  list.usages = {{1, 0xFF00}, {0x30, 0x0001}};
  record = ItemRecord(list);
  EXPECT_FALSE(record.Find("usageMinimum"));
  EXPECT_FALSE(record.Find("usageMaximum"));
  // base::Value holds signed 32-bit integers. The first usage packs to 0xFF000001, which is
  // 4278190081 unsigned, and taking away 2^32 leaves -16777215.
  const base::Value::List& usages = *record.FindList("usages");
  ASSERT_EQ(usages.size(), 2u);
  // A vendor page reads as a negative number.
  EXPECT_EQ(usages[0].GetInt(), -16777215);
  EXPECT_EQ(usages[1].GetInt(), 0x00010030);
}

TEST_F(HidDeviceRecordTest, FlagsReadAsThePageSeesThem) {
  // Every flag is set to true, yet four of the record's members must be false, since they state
  // the opposite: is_variable becomes isArray, and is_relative becomes isAbsolute. The wrap and
  // null flags keep their sense.
  HidReportItem item;
  item.is_variable = true;
  item.is_relative = true;
  item.no_preferred_state = true;
  item.is_non_linear = true;
  item.wrap = true;
  item.has_null_position = true;
  item.logical_minimum = -127;
  item.logical_maximum = 127;
  item.report_size = 8;
  item.report_count = 3;
  base::Value::Dict record = ItemRecord(item);
  EXPECT_EQ(record.FindBool("isArray"), false);
  EXPECT_EQ(record.FindBool("isAbsolute"), false);
  EXPECT_EQ(record.FindBool("hasPreferredState"), false);
  EXPECT_EQ(record.FindBool("isLinear"), false);
  EXPECT_EQ(record.FindBool("wrap"), true);
  EXPECT_EQ(record.FindBool("hasNull"), true);
  EXPECT_EQ(record.FindBool("isRange"), false);
  EXPECT_EQ(record.FindInt("logicalMinimum"), -127);
  EXPECT_EQ(record.FindInt("logicalMaximum"), 127);
  EXPECT_EQ(record.FindInt("reportSize"), 8);
  EXPECT_EQ(record.FindInt("reportCount"), 3);
  // The total catches a member added to or dropped from the record even when none of the lines
  // above reads it.
  EXPECT_EQ(record.size(), 25u);
}

TEST_F(HidDeviceRecordTest, NestedCollections) {
  // The tree is built from the inside out because push_back copies: a change made to inner after
  // it went into middle would not reach outer.
  HidCollectionInfo inner;
  inner.usage = {3, 0x000C};
  HidCollectionInfo middle;
  middle.children.push_back(inner);
  HidCollectionInfo outer;
  outer.usage = {1, 0x0001};
  outer.collection_type = 1;
  outer.children.push_back(middle);
  base::Value::Dict record = HidCollectionToValue(outer);
  // A collection gives usage and page as two separate members, unlike an item, which packs them
  // into one integer.
  EXPECT_EQ(record.FindInt("usage"), 1);
  EXPECT_EQ(record.FindInt("usagePage"), 1);
  EXPECT_EQ(record.FindInt("collectionType"), 1);
  for (const char* key : {"inputReports", "outputReports", "featureReports"}) {
    EXPECT_TRUE(record.FindList(key)->empty()) << key;
  }
  // Both references point into record, which has to stay alive and unchanged while they are used.
  const base::Value::Dict& second =
      record.FindList("children")->front().GetDict();
  const base::Value::Dict& third =
      second.FindList("children")->front().GetDict();
  EXPECT_EQ(third.FindInt("usage"), 3);
  EXPECT_EQ(third.FindInt("usagePage"), 0x000C);
  EXPECT_TRUE(third.FindList("children")->empty());
}

TEST_F(HidDeviceRecordTest, MalformedRecordsAreRefused) {
  HidDeviceInfo device = Device("S1", "Pad");
  // The unchanged device has to pass first, so that each copy below can fail only for the one
  // thing altered in it.
  EXPECT_TRUE(IsWellFormedHidDevice(device));
  HidDeviceInfo no_id = device;
  no_id.guid.clear();
  EXPECT_FALSE(IsWellFormedHidDevice(no_id));
  // An item that names no usage is a collection cut short.
  HidCollectionInfo collection;
  collection.input_reports.push_back({1, {HidReportItem()}});
  HidDeviceInfo cut = device;
  cut.collections.push_back(collection);
  EXPECT_FALSE(IsWellFormedHidDevice(cut));
}

TEST(HidFilterTest, MatchesByIdsAndUsages) {
  HidDeviceInfo device;
  device.vendor_id = 0x1234;
  device.product_id = 0x5678;
  HidCollectionInfo collection;
  collection.usage = {0x06, 0x0001};
  device.collections.push_back(collection);
  // The bare copy keeps the ids but has no collections, so it tells filters on ids apart from
  // filters on usages.
  HidDeviceInfo bare = device;
  bare.collections.clear();

  // A filter lists vendor, product, usage page and usage, so page comes before usage here, while a
  // collection's usage is written the other way round. {0x06, 0x0001} on the device is therefore
  // matched by 0x0001, 0x06 in the filter. All members that are set must match: "ids and usage"
  // fails on the bare device although both ids agree. A filter with nothing set matches both
  // devices.
  struct Case {
    const char* name;
    HidDeviceFilter filter;
    bool matches_device;
    bool matches_bare;
  } kCases[] = {
      {"vendor",
       {0x1234, std::nullopt, std::nullopt, std::nullopt},
       true,
       true},
      {"other vendor",
       {0x1235, std::nullopt, std::nullopt, std::nullopt},
       false,
       false},
      {"vendor and product",
       {0x1234, 0x5678, std::nullopt, std::nullopt},
       true,
       true},
      {"other product",
       {0x1234, 0x5679, std::nullopt, std::nullopt},
       false,
       false},
      {"usage page",
       {std::nullopt, std::nullopt, 0x0001, std::nullopt},
       true,
       false},
      {"page and usage",
       {std::nullopt, std::nullopt, 0x0001, 0x06},
       true,
       false},
      {"page and other usage",
       {std::nullopt, std::nullopt, 0x0001, 0x02},
       false,
       false},
      {"ids and usage", {0x1234, 0x5678, 0x0001, 0x06}, true, false},
      {"empty", {}, true, true},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(HidFilterMatches(c.filter, device), c.matches_device) << c.name;
    EXPECT_EQ(HidFilterMatches(c.filter, bare), c.matches_bare) << c.name;
  }
}

}  // namespace
}  // namespace vireo
