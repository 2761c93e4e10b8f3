/*
 * Turns HID device descriptions into nested records, and settles how a device is named, identified
 * and accepted. The record templates walk from device to collections, reports and items, writing
 * through a builder, so one traversal yields either a base::Value::Dict or a V8 object. The public
 * conversion functions choose the builder, and the script form adds the item id. CollectionRecord
 * recurses without a limit of its own, so IsWellFormedHidDevice, which bounds the nesting, belongs
 * before any conversion. Nothing is kept between calls.
 */
#include "src/device/hid_device_record.h"

#include <v8-container.h>
#include <v8-context.h>
#include <v8-isolate.h>
#include <v8-object.h>
#include <v8-primitive.h>

#include <cstdio>
#include <utility>

#include "platform/base/logging.h"
#include "platform/base/strings/utf_string_conversions.h"
#include "platform/ui/base/l10n/l10n_util.h"
#include "src/browser/browser_context_names.h"
#include "src/common/product_strings.h"
#include "src/device/device_names.h"

namespace vireo {

namespace {

namespace names = device_names;
using device::mojom::HidCollectionInfo;
using device::mojom::HidDeviceInfo;
using device::mojom::HidReportDescription;
using device::mojom::HidReportItem;
using device::mojom::HidUsageAndPage;

// Records are built twice from one description: as dictionary values for
// permissions, and as script objects that keep the members in the order
// they are set (a dictionary value orders its keys).
struct ValueBuilder {
  using Record = base::Value::Dict;
  using List = base::Value::List;
  Record NewRecord() { return Record(); }
  List NewList() { return List(); }
  // The overloads must stay parallel to those of ScriptBuilder, since the templates call both
  // builders in the same way.
  void Set(Record& record, const char* key, int value) {
    record.Set(key, value);
  }
  void Set(Record& record, const char* key, bool value) {
    record.Set(key, value);
  }
  void Set(Record& record, const char* key, const std::string& value) {
    record.Set(key, value);
  }
  // Dictionaries and lists cannot be copied implicitly, so they are taken by value and moved into
  // their parent.
  void Set(Record& record, const char* key, Record value) {
    record.Set(key, std::move(value));
  }
  void Set(Record& record, const char* key, List value) {
    record.Set(key, std::move(value));
  }
  void Append(List& list, int value) { list.Append(value); }
  void Append(List& list, Record value) {
    list.Append(base::Value(std::move(value)));
  }
};

// Needs an open handle scope and an entered context. Records and lists are handles, so passing one
// by value still changes the same script object.
struct ScriptBuilder {
  using Record = v8::Local<v8::Object>;
  using List = v8::Local<v8::Array>;
  v8::Isolate* isolate;
  Record NewRecord() { return v8::Object::New(isolate); }
  List NewList() { return v8::Array::New(isolate); }
  // Defines an own property directly, so no setter on the prototype chain runs. Check ends the
  // process if V8 reports an exception instead of a result.
  void Put(Record record, const char* key, v8::Local<v8::Value> value) {
    record
        ->CreateDataProperty(
            isolate->GetCurrentContext(),
            v8::String::NewFromUtf8(isolate, key).ToLocalChecked(), value)
        .Check();
  }
  void Set(Record record, const char* key, int value) {
    Put(record, key, v8::Integer::New(isolate, value));
  }
  void Set(Record record, const char* key, bool value) {
    Put(record, key, v8::Boolean::New(isolate, value));
  }
  // The explicit length keeps text after an embedded NUL character, which a length taken from the
  // C string would cut off.
  void Set(Record record, const char* key, const std::string& value) {
    Put(record, key,
        v8::String::NewFromUtf8(isolate, value.c_str(),
                                v8::NewStringType::kNormal,
                                static_cast<int>(value.size()))
            .ToLocalChecked());
  }
  void Set(Record record, const char* key, Record value) {
    Put(record, key, value);
  }
  void Set(Record record, const char* key, List value) {
    Put(record, key, value);
  }
  void Append(List list, v8::Local<v8::Value> value) {
    list->Set(isolate->GetCurrentContext(), list->Length(), value).Check();
  }
  void Append(List list, int value) {
    Append(list, v8::Integer::New(isolate, value).As<v8::Value>());
  }
  // The cast selects the overload for plain values. Without it the call would match this same
  // overload and recurse forever.
  void Append(List list, Record value) { Append(list, value.As<v8::Value>()); }
};

// A four-bit field of the report descriptor, signed: 8 to 15 are -8 to -1.
int SignedNibble(uint32_t bits) {
  // Higher bits are masked off, so callers only need to shift their field down. For example, 0xE
  // is 14, which becomes 14 - 16 = -2.
  int nibble = static_cast<int>(bits & 0xF);
  return nibble > 7 ? nibble - 16 : nibble;
}

// Usage page high, usage low, as one signed 32-bit number.
int PackedUsage(const HidUsageAndPage& usage) {
  // The page is widened to unsigned before the shift, because a page of 0x8000 or more would
  // overflow a signed int. Page 0x0001 with usage 0x0006 gives 0x00010006, or 65542; page 0xFF00
  // with usage 0x0001 gives 0xFF000001, or -16777215.
  return static_cast<int32_t>((static_cast<uint32_t>(usage.usage_page) << 16) |
                              usage.usage);
}

// Reads the lowest four bits of the unit; 5 to 14 are reserved. The return type matters to
// ItemRecord: a bare const char* passed to Set would convert to bool in preference to std::string.
std::string UnitSystemName(uint32_t unit) {
  switch (unit & 0xF) {
    case 0:
      return "none";
    case 1:
      return "si-linear";
    case 2:
      return "si-rotation";
    case 3:
      return "english-linear";
    case 4:
      return "english-rotation";
    case 15:
      return "vendor-defined";
    default:
      return "reserved";
  }
}

// Several descriptor flags state the opposite of the record's member and are negated: a relative
// item is not absolute, a variable one is not an array. The order of the calls is the member order
// script sees.
template <typename Builder>
typename Builder::Record ItemRecord(Builder& b, const HidReportItem& item) {
  auto record = b.NewRecord();
  b.Set(record, names::kHasNullKey, item.has_null_position);
  b.Set(record, names::kHasPreferredStateKey, !item.no_preferred_state);
  b.Set(record, names::kIsAbsoluteKey, !item.is_relative);
  b.Set(record, names::kIsArrayKey, !item.is_variable);
  b.Set(record, names::kIsBufferedBytesKey, item.is_buffered_bytes);
  b.Set(record, names::kIsConstantKey, item.is_constant);
  b.Set(record, names::kIsLinearKey, !item.is_non_linear);
  b.Set(record, names::kIsRangeKey, item.is_range);
  b.Set(record, names::kIsVolatileKey, item.is_volatile);
  b.Set(record, names::kLogicalMinimumKey, item.logical_minimum);
  b.Set(record, names::kLogicalMaximumKey, item.logical_maximum);
  b.Set(record, names::kPhysicalMinimumKey, item.physical_minimum);
  b.Set(record, names::kPhysicalMaximumKey, item.physical_maximum);
  // The casts settle the overload: an unsigned 32-bit value converts equally well to int and to
  // bool, so the call would be ambiguous.
  b.Set(record, names::kReportCountKey, static_cast<int>(item.report_count));
  b.Set(record, names::kReportSizeKey, static_cast<int>(item.report_size));
  b.Set(record, names::kUnitExponentKey, SignedNibble(item.unit_exponent));
  // Each exponent is one signed four-bit field of the unit, above the system in the lowest four
  // bits. A unit of 0xE111 reads as si-linear with length 1, mass 1 and time -2, and the other
  // exponents are 0.
  b.Set(record, names::kUnitFactorCurrentExponentKey,
        SignedNibble(item.unit >> 20));
  b.Set(record, names::kUnitFactorLengthExponentKey,
        SignedNibble(item.unit >> 4));
  b.Set(record, names::kUnitFactorLuminousIntensityExponentKey,
        SignedNibble(item.unit >> 24));
  b.Set(record, names::kUnitFactorMassExponentKey,
        SignedNibble(item.unit >> 8));
  b.Set(record, names::kUnitFactorTemperatureExponentKey,
        SignedNibble(item.unit >> 16));
  b.Set(record, names::kUnitFactorTimeExponentKey,
        SignedNibble(item.unit >> 12));
  b.Set(record, names::kUnitSystemKey, UnitSystemName(item.unit));
  // A record has either the two bounds or the usage list, never both, so a reader must look at the
  // range member first.
  if (item.is_range) {
    b.Set(record, names::kUsageMinimumKey, PackedUsage(item.usage_minimum));
    b.Set(record, names::kUsageMaximumKey, PackedUsage(item.usage_maximum));
  } else {
    auto usages = b.NewList();
    for (const HidUsageAndPage& usage : item.usages) {
      b.Append(usages, PackedUsage(usage));
    }
    b.Set(record, names::kUsagesKey, std::move(usages));
  }
  b.Set(record, names::kWrapKey, item.wrap);
  return record;
}

template <typename Builder>
typename Builder::Record ReportRecord(Builder& b,
                                      const HidReportDescription& report) {
  auto record = b.NewRecord();
  b.Set(record, names::kReportIdKey, static_cast<int>(report.report_id));
  auto items = b.NewList();
  for (const HidReportItem& item : report.items) {
    b.Append(items, ItemRecord(b, item));
  }
  // The list is stored only once it is full. ValueBuilder moves it into the record, so items
  // appended afterwards would be lost there, even though a script handle would still reach its
  // array.
  b.Set(record, names::kItemsKey, std::move(items));
  return record;
}

template <typename Builder>
typename Builder::List ReportList(
    Builder& b,
    const std::vector<HidReportDescription>& reports) {
  // With no reports the list is empty but still returned, so a collection's record has all three
  // report members in every case.
  auto list = b.NewList();
  for (const HidReportDescription& report : reports) {
    b.Append(list, ReportRecord(b, report));
  }
  return list;
}

template <typename Builder>
typename Builder::Record CollectionRecord(Builder& b,
                                          const HidCollectionInfo& collection) {
  auto record = b.NewRecord();
  b.Set(record, names::kUsageKey, static_cast<int>(collection.usage.usage));
  b.Set(record, names::kUsagePageKey,
        static_cast<int>(collection.usage.usage_page));
  b.Set(record, names::kCollectionTypeKey,
        static_cast<int>(collection.collection_type));
  b.Set(record, names::kInputReportsKey,
        ReportList(b, collection.input_reports));
  b.Set(record, names::kOutputReportsKey,
        ReportList(b, collection.output_reports));
  b.Set(record, names::kFeatureReportsKey,
        ReportList(b, collection.feature_reports));
  auto children = b.NewList();
  // Children are converted by the same function, so each level has the full set of members, and a
  // leaf has an empty child list.
  for (const HidCollectionInfo& child : collection.children) {
    b.Append(children, CollectionRecord(b, child));
  }
  b.Set(record, names::kChildrenKey, std::move(children));
  return record;
}

template <typename Builder>
typename Builder::Record DeviceRecord(Builder& b, const HidDeviceInfo& device) {
  auto record = b.NewRecord();
  // The display name is used, so a device without a product name still gets a readable one.
  b.Set(record, names::kNameKey,
        base::UTF16ToUTF8(HidDeviceDisplayName(device)));
  b.Set(record, browser_context_names::kVendorIdKey,
        static_cast<int>(device.vendor_id));
  b.Set(record, browser_context_names::kProductIdKey,
        static_cast<int>(device.product_id));
  // A device that cannot be told apart after it reconnects is described by
  // its connection, so no grant of it outlives the connection.
  b.Set(record, browser_context_names::kSerialNumberKey,
        IsPersistableHidDevice(device) ? device.serial_number : device.guid);
  auto collections = b.NewList();
  for (const HidCollectionInfo& collection : device.collections) {
    b.Append(collections, CollectionRecord(b, collection));
  }
  b.Set(record, names::kCollectionsKey, std::move(collections));
  return record;
}

// The caller starts at depth 1, so 64 levels pass and a 65th fails. The limit bounds the recursion
// here and also the one in CollectionRecord.
bool IsWellFormedCollection(const HidCollectionInfo& collection, int depth) {
  // Deeper than any report descriptor nests.
  constexpr int kMaxDepth = 64;
  if (depth > kMaxDepth) {
    return false;
  }
  // The braced list holds pointers, because a list of the vectors themselves would copy every
  // report.
  for (const auto* reports :
       {&collection.input_reports, &collection.output_reports,
        &collection.feature_reports}) {
    for (const HidReportDescription& report : *reports) {
      for (const HidReportItem& item : report.items) {
        // Usages are asked for only where ItemRecord writes the list; a range item is described by
        // its bounds instead.
        if (!item.is_range && item.usages.empty()) {
          return false;
        }
      }
    }
  }
  for (const HidCollectionInfo& child : collection.children) {
    if (!IsWellFormedCollection(child, depth + 1)) {
      return false;
    }
  }
  return true;
}

}  // namespace

// Both parts are needed: a device with a serial number but no product name fails, and DeviceRecord
// then writes its guid as the serial number.
bool IsPersistableHidDevice(const HidDeviceInfo& device) {
  return !device.serial_number.empty() && !device.product_name.empty();
}

// Interfaces of one physical device share this id, which is how the picker groups them. Without a
// physical id, each interface becomes an item of its own.
std::string HidItemId(const HidDeviceInfo& device) {
  return device.physical_device_id.empty() ? device.guid
                                           : device.physical_device_id;
}

bool IsWellFormedHidDevice(const HidDeviceInfo& device) {
  // The guid is the fallback item id and tells the interfaces of an item apart, so it cannot be
  // empty. A device without collections still passes.
  if (device.guid.empty()) {
    return false;
  }
  for (const HidCollectionInfo& collection : device.collections) {
    if (!IsWellFormedCollection(collection, 1)) {
      return false;
    }
  }
  return true;
}

std::u16string HidDeviceDisplayName(const HidDeviceInfo& device) {
  if (!device.product_name.empty()) {
    return base::UTF8ToUTF16(device.product_name);
  }
  char ids[16];
  // snprintf is given the buffer's size, so longer text is cut to 15 characters and the
  // terminator.
  std::snprintf(ids, sizeof(ids), names::kHidIdsFormat, device.vendor_id,
                device.product_id);
  return l10n_util::GetStringFUTF16(kHidDeviceNameUnknown,
                                    base::UTF8ToUTF16(ids));
}

base::Value::Dict HidDeviceRecordToValue(const HidDeviceInfo& device) {
  ValueBuilder builder;
  return DeviceRecord(builder, device);
}

// Gives the same shape as one entry of a device record's collection list, since both come from
// CollectionRecord.
base::Value::Dict HidCollectionToValue(const HidCollectionInfo& collection) {
  ValueBuilder builder;
  return CollectionRecord(builder, collection);
}

base::Value::Dict HidReportToValue(const HidReportDescription& report) {
  ValueBuilder builder;
  return ReportRecord(builder, report);
}

v8::Local<v8::Value> HidDeviceToScriptObject(v8::Isolate* isolate,
                                             const HidDeviceInfo& device) {
  // Frees the many temporary handles made for the record on return; only the escaped one reaches
  // the caller's scope.
  v8::EscapableHandleScope scope(isolate);
  ScriptBuilder builder{isolate};
  v8::Local<v8::Object> record = DeviceRecord(builder, device);
  // Added only to the script form, after the shared members. This is the id the picker expects
  // back from the application, and it differs from the guid when a physical id exists.
  builder.Set(record, browser_context_names::kDeviceIdKey, HidItemId(device));
  return scope.Escape(record);
}

v8::Local<v8::Value> HidDeviceListToScriptArray(
    v8::Isolate* isolate,
    const std::vector<HidDeviceInfo>& devices) {
  v8::EscapableHandleScope scope(isolate);
  v8::Local<v8::Array> array =
      v8::Array::New(isolate, static_cast<int>(devices.size()));
  // Each conversion closes its own scope, so one handle per device accumulates here, however large
  // its record is.
  for (size_t i = 0; i < devices.size(); ++i) {
    v8::Local<v8::Value> device = HidDeviceToScriptObject(isolate, devices[i]);
    // One failure gives up the whole array, so the caller never gets a list with gaps. The picker
    // replaces the empty handle with an empty array.
    if (device.IsEmpty() || !array
                                 ->Set(isolate->GetCurrentContext(),
                                       static_cast<uint32_t>(i), device)
                                 .FromMaybe(false)) {
      return v8::Local<v8::Value>();
    }
  }
  return scope.Escape(array);
}

}  // namespace vireo
