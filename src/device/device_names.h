/*
 * Holds the strings and the one number shared by code that reports HID devices to the application:
 * event names, record keys and message formats. The keys follow the nesting of the data, from
 * device to collection to report to report item. They are part of what scripts read, so changing a
 * value breaks listeners even though everything still compiles. Length checks beside the strings
 * stop the build when an edit changes a checked string's size.
 */
#ifndef SRC_DEVICE_DEVICE_NAMES_H_
#define SRC_DEVICE_DEVICE_NAMES_H_

#include <cstdint>
#include <string_view>

namespace vireo::device_names {

// Session events of HID devices.
inline constexpr char kSelectHidDeviceEvent[] = "select-hid-device";
inline constexpr char kHidDeviceAddedEvent[] = "hid-device-added";
inline constexpr char kHidDeviceRemovedEvent[] = "hid-device-removed";
inline constexpr char kHidDeviceRevokedEvent[] = "hid-device-revoked";
// `string_view` counts up to the terminator, giving 17 here, where `sizeof` would give 18.
static_assert(std::string_view(kSelectHidDeviceEvent).size() == 17);
static_assert(std::string_view(kHidDeviceAddedEvent).size() == 16);
static_assert(std::string_view(kHidDeviceRemovedEvent).size() == 18);
// The removed and revoked names are both 18 characters long, so these checks would not notice the
// two values being swapped.
static_assert(std::string_view(kHidDeviceRevokedEvent).size() == 18);

// Members of the events' details; the device, origin, frame and device-id
// keys are the landed ones of the permission and frame records.
inline constexpr char kDeviceListKey[] = "deviceList";
static_assert(std::string_view(kDeviceListKey).size() == 10);

// Members of a HID device record.
inline constexpr char kNameKey[] = "name";
inline constexpr char kCollectionsKey[] = "collections";
static_assert(std::string_view(kCollectionsKey).size() == 11);
// The vendor and product ids of a device without a product name.
inline constexpr char kHidIdsFormat[] = "%04X:%04X";
// Measures the format, not its output. Ids 0x12 and 0xABC print as "0012:0ABC": upper-case hex,
// padded with zeros to four digits.
static_assert(std::string_view(kHidIdsFormat).size() == 9);

// Members of a collection.
inline constexpr char kUsageKey[] = "usage";
// A usage number has meaning only within its page, so the two keys need to be read together.
inline constexpr char kUsagePageKey[] = "usagePage";
inline constexpr char kCollectionTypeKey[] = "collectionType";
inline constexpr char kInputReportsKey[] = "inputReports";
inline constexpr char kOutputReportsKey[] = "outputReports";
inline constexpr char kFeatureReportsKey[] = "featureReports";
// HID collections nest, so code that walks these records has to recurse.
inline constexpr char kChildrenKey[] = "children";
static_assert(std::string_view(kUsageKey).size() == 5);
static_assert(std::string_view(kUsagePageKey).size() == 9);
static_assert(std::string_view(kCollectionTypeKey).size() == 14);
static_assert(std::string_view(kInputReportsKey).size() == 12);
static_assert(std::string_view(kOutputReportsKey).size() == 13);
static_assert(std::string_view(kFeatureReportsKey).size() == 14);
static_assert(std::string_view(kChildrenKey).size() == 8);

// Members of a report.
inline constexpr char kReportIdKey[] = "reportId";
inline constexpr char kItemsKey[] = "items";
static_assert(std::string_view(kReportIdKey).size() == 8);
static_assert(std::string_view(kItemsKey).size() == 5);

// Members of a report item, the page-facing names, in their order.
inline constexpr char kHasNullKey[] = "hasNull";
// In a HID descriptor this flag bit is set for no preferred state, so the key names the bit's
// clear state. The same holds for `isAbsolute`, `isArray` and `isLinear`; copying those bits
// without inverting them would reverse their meaning.
inline constexpr char kHasPreferredStateKey[] = "hasPreferredState";
inline constexpr char kIsAbsoluteKey[] = "isAbsolute";
inline constexpr char kIsArrayKey[] = "isArray";
inline constexpr char kIsBufferedBytesKey[] = "isBufferedBytes";
inline constexpr char kIsConstantKey[] = "isConstant";
inline constexpr char kIsLinearKey[] = "isLinear";
// Tells which usage keys apply: the minimum and maximum for a range, the `usages` list otherwise.
inline constexpr char kIsRangeKey[] = "isRange";
inline constexpr char kIsVolatileKey[] = "isVolatile";
inline constexpr char kLogicalMinimumKey[] = "logicalMinimum";
inline constexpr char kLogicalMaximumKey[] = "logicalMaximum";
// Physical bounds give the real-world span of the logical ones. With logical 0 to 255 and physical
// 0 to 100, a raw value of 51 stands for 20.
inline constexpr char kPhysicalMinimumKey[] = "physicalMinimum";
inline constexpr char kPhysicalMaximumKey[] = "physicalMaximum";
inline constexpr char kReportCountKey[] = "reportCount";
// Size is in bits per field and count is the number of fields: a count of 3 with size 8 takes 24
// bits of the report.
inline constexpr char kReportSizeKey[] = "reportSize";
// A power of ten applied to the physical value, apart from the unit factor exponents below, which
// are powers of the base units.
inline constexpr char kUnitExponentKey[] = "unitExponent";
inline constexpr char kUnitFactorCurrentExponentKey[] =
    "unitFactorCurrentExponent";
// Exponents combine across the factors: length 1 with time -2 describes an acceleration.
inline constexpr char kUnitFactorLengthExponentKey[] =
    "unitFactorLengthExponent";
inline constexpr char kUnitFactorLuminousIntensityExponentKey[] =
    "unitFactorLuminousIntensityExponent";
inline constexpr char kUnitFactorMassExponentKey[] = "unitFactorMassExponent";
inline constexpr char kUnitFactorTemperatureExponentKey[] =
    "unitFactorTemperatureExponent";
inline constexpr char kUnitFactorTimeExponentKey[] = "unitFactorTimeExponent";
inline constexpr char kUnitSystemKey[] = "unitSystem";
inline constexpr char kUsageMinimumKey[] = "usageMinimum";
inline constexpr char kUsageMaximumKey[] = "usageMaximum";
inline constexpr char kUsagesKey[] = "usages";
inline constexpr char kWrapKey[] = "wrap";
// The item keys are checked in the order they are declared, which makes a key without a check easy
// to spot.
static_assert(std::string_view(kHasNullKey).size() == 7);
static_assert(std::string_view(kHasPreferredStateKey).size() == 17);
static_assert(std::string_view(kIsAbsoluteKey).size() == 10);
static_assert(std::string_view(kIsArrayKey).size() == 7);
static_assert(std::string_view(kIsBufferedBytesKey).size() == 15);
static_assert(std::string_view(kIsConstantKey).size() == 10);
static_assert(std::string_view(kIsLinearKey).size() == 8);
static_assert(std::string_view(kIsRangeKey).size() == 7);
static_assert(std::string_view(kIsVolatileKey).size() == 10);
static_assert(std::string_view(kLogicalMinimumKey).size() == 14);
static_assert(std::string_view(kLogicalMaximumKey).size() == 14);
static_assert(std::string_view(kPhysicalMinimumKey).size() == 15);
static_assert(std::string_view(kPhysicalMaximumKey).size() == 15);
static_assert(std::string_view(kReportCountKey).size() == 11);
static_assert(std::string_view(kReportSizeKey).size() == 10);
static_assert(std::string_view(kUnitExponentKey).size() == 12);
static_assert(std::string_view(kUnitFactorCurrentExponentKey).size() == 25);
static_assert(std::string_view(kUnitFactorLengthExponentKey).size() == 24);
static_assert(
    std::string_view(kUnitFactorLuminousIntensityExponentKey).size() == 35);
static_assert(std::string_view(kUnitFactorMassExponentKey).size() == 22);
static_assert(std::string_view(kUnitFactorTemperatureExponentKey).size() == 29);
static_assert(std::string_view(kUnitFactorTimeExponentKey).size() == 22);
static_assert(std::string_view(kUnitSystemKey).size() == 10);
static_assert(std::string_view(kUsageMinimumKey).size() == 12);
static_assert(std::string_view(kUsageMaximumKey).size() == 12);
static_assert(std::string_view(kUsagesKey).size() == 6);
static_assert(std::string_view(kWrapKey).size() == 4);

// The security-key usage page: such devices are offered to trusted origins
// only.
inline constexpr uint16_t kFidoUsagePage = 0xF1D0;

// Console lines of the picker about devices it holds back; filled with the
// vendor id, product id, product name and serial number.
inline constexpr char kFidoHiddenFormat[] =
    "Chooser dialog is not displaying a FIDO HID device: vendorId=%d, "
    "productId=%d, name='%s', serial='%s'";
// Takes the same four arguments in the same order as the format above: two integers, then two C
// strings. Ids print in decimal here, so 0x1234 shows as 4660, while `kHidIdsFormat` shows it as
// 1234.
inline constexpr char kBlocklistHiddenFormat[] =
    "Chooser dialog is not displaying a device excluded by the HID "
    "blocklist: vendorId=%d, productId=%d, name='%s', serial='%s'";
// Adjacent literals join into one string, so the count covers both pieces and the placeholders as
// written, not the filled-in line.
static_assert(std::string_view(kFidoHiddenFormat).size() == 101);
static_assert(std::string_view(kBlocklistHiddenFormat).size() == 122);

}  // namespace vireo::device_names

#endif  // SRC_DEVICE_DEVICE_NAMES_H_
