/*
 * Turns a script's print options into the settings dictionary that the printing engine takes.
 * BuildPrintSettings fills one dictionary from top to bottom: simple options go through Read,
 * which supplies the default, while margins, page ranges and paper size have writers of their own.
 * Members looked up by name pass through OwnValue, directly or by way of Read and ReadObject, so
 * absence is judged the same way for them. The device name leaves through an out parameter and is
 * not put in the dictionary.
 */
#include "src/contents/print_settings_builder.h"

#include <v8-container.h>
#include <v8-context.h>
#include <v8-object.h>

#include <cstdint>
#include <limits>
#include <string_view>

#include "platform/gin/converter.h"
#include "platform/printing/print_settings.h"
#include "src/bridge/converters/basic_converters.h"
#include "src/bridge/converters/value_converters.h"

namespace vireo {
namespace {

namespace keys = printing;

// Entries stand in ascending name order, which the assertion below enforces at compile time. A new
// type has to be inserted in its place, with the table size and the ConvertStringToEnum4 call that
// uses the table changed to match.
constexpr NameTable<4> kMarginTypes = {{
    {"custom", static_cast<int32_t>(printing::MarginType::kCustom)},
    {"default", static_cast<int32_t>(printing::MarginType::kDefault)},
    {"none", static_cast<int32_t>(printing::MarginType::kNone)},
    {"printableArea",
     static_cast<int32_t>(printing::MarginType::kPrintableArea)},
}};
static_assert(IsNameTableSorted(kMarginTypes));

constexpr NameTable<3> kDuplexModes = {{
    {"longEdge", static_cast<int32_t>(printing::DuplexMode::kLongEdge)},
    {"shortEdge", static_cast<int32_t>(printing::DuplexMode::kShortEdge)},
    {"simplex", static_cast<int32_t>(printing::DuplexMode::kSimplex)},
}};
static_assert(IsNameTableSorted(kDuplexModes));

// An own property's value, or false.
bool OwnValue(v8::Isolate* isolate,
              v8::Local<v8::Object> object,
              std::string_view key,
              v8::Local<v8::Value>* out) {
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::String> name = gin::StringToV8(isolate, key);
  // The own-property test comes first, so a name found only on the prototype chain is not read. A
  // getter that throws leaves Get without a value, and an explicit undefined counts as absent;
  // both give false. Null does pass as a value, so callers must still check the type.
  return object->HasOwnProperty(context, name).FromMaybe(false) &&
         object->Get(context, name).ToLocal(out) && !(*out)->IsUndefined();
}

// Gives the member converted to T, or `fallback` when it is absent, undefined or not convertible.
// The conversion writes to a separate local, so a failed one cannot alter what is returned.
template <typename T>
T Read(v8::Isolate* isolate,
       v8::Local<v8::Object> object,
       std::string_view key,
       T fallback) {
  v8::Local<v8::Value> value;
  T out{};
  if (OwnValue(isolate, object, key, &value) &&
      gin::ConvertFromV8(isolate, value, &out)) {
    return out;
  }
  return fallback;
}

// Succeeds only for object values, which in V8 include arrays and functions but not null. On false
// `out` is left as it was, so a handle that started empty must not be used.
bool ReadObject(v8::Isolate* isolate,
                v8::Local<v8::Object> object,
                std::string_view key,
                v8::Local<v8::Object>* out) {
  v8::Local<v8::Value> value;
  if (!OwnValue(isolate, object, key, &value) || !value->IsObject()) {
    return false;
  }
  *out = value.As<v8::Object>();
  return true;
}

// A page counted from 0 as counted from 1, kept below the 32-bit limit.
int OneBased(int32_t page) {
  // Page 0 becomes 1 and page 4 becomes 5, while 2147483647 stays as it is, because adding 1 would
  // overflow a signed integer, which is undefined behaviour.
  return page == std::numeric_limits<int32_t>::max() ? page : page + 1;
}

// The margin type is written in every case, the four sides only for the custom type. For example,
// margins of {marginType: "custom", top: 10} store top as 10 and the other three sides as 0.
void WriteMargins(v8::Isolate* isolate,
                  v8::Local<v8::Object> options,
                  base::Value::Dict* settings) {
  v8::Local<v8::Object> margins;
  int32_t type = static_cast<int32_t>(printing::MarginType::kDefault);
  if (ReadObject(isolate, options, "margins", &margins)) {
    v8::Local<v8::Value> name;
    if (OwnValue(isolate, margins, "marginType", &name)) {
      ConvertStringToEnum4(isolate, name, kMarginTypes, &type);
    }
  }
  settings->Set(keys::kSettingMarginsType, type);
  // Past this check `margins` is known to hold an object: the type starts as the default and can
  // become custom only inside the branch where ReadObject succeeded. Code that sets custom
  // anywhere else would read the sides from an empty handle.
  if (type != static_cast<int32_t>(printing::MarginType::kCustom)) {
    return;
  }
  base::Value::Dict custom;
  custom.Set(keys::kSettingMarginTop,
             Read<int32_t>(isolate, margins, "top", 0));
  custom.Set(keys::kSettingMarginBottom,
             Read<int32_t>(isolate, margins, "bottom", 0));
  custom.Set(keys::kSettingMarginLeft,
             Read<int32_t>(isolate, margins, "left", 0));
  custom.Set(keys::kSettingMarginRight,
             Read<int32_t>(isolate, margins, "right", 0));
  settings->Set(keys::kSettingMarginsCustom, std::move(custom));
}

// Unusable entries are skipped one by one and do not discard the rest. Given [{from: 0, to: 2},
// {from: 3}], the first is stored as 1 to 3 and the second is dropped because it has no `to`.
void WritePageRanges(v8::Isolate* isolate,
                     v8::Local<v8::Object> options,
                     base::Value::Dict* settings) {
  v8::Local<v8::Value> value;
  if (!OwnValue(isolate, options, "pageRanges", &value) || !value->IsArray()) {
    return;
  }
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Array> ranges = value.As<v8::Array>();
  base::Value::List list;
  for (uint32_t i = 0; i < ranges->Length(); ++i) {
    v8::Local<v8::Value> item;
    if (!ranges->Get(context, i).ToLocal(&item) || !item->IsObject()) {
      continue;
    }
    v8::Local<v8::Object> range = item.As<v8::Object>();
    v8::Local<v8::Value> from_value;
    v8::Local<v8::Value> to_value;
    int32_t from = 0;
    int32_t to = 0;
    // Both members, neither before the first page.
    if (!OwnValue(isolate, range, "from", &from_value) ||
        !OwnValue(isolate, range, "to", &to_value) ||
        !gin::ConvertFromV8(isolate, from_value, &from) ||
        !gin::ConvertFromV8(isolate, to_value, &to) || from < 0 || to < 0) {
      continue;
    }
    base::Value::Dict pages;
    pages.Set(keys::kSettingPageRangeFrom, OneBased(from));
    pages.Set(keys::kSettingPageRangeTo, OneBased(to));
    list.Append(std::move(pages));
  }
  // With no usable range the key is left out altogether, not set to an empty list.
  if (!list.empty()) {
    settings->Set(keys::kSettingPageRange, std::move(list));
  }
}

// An object given as pageSize is converted whole, so its keys should already be the engine's media
// size names. If it is missing, not an object or not convertible, the A4 values below are used.
void WriteMediaSize(v8::Isolate* isolate,
                    v8::Local<v8::Object> options,
                    base::Value::Dict* settings) {
  v8::Local<v8::Object> page_size;
  base::Value::Dict media;
  if (ReadObject(isolate, options, "pageSize", &page_size) &&
      ConvertV8ToDictionaryValue(isolate, page_size, &media)) {
    settings->Set(keys::kSettingMediaSize, std::move(media));
    return;
  }
  // A4, its imageable area the whole page.
  media.Set(keys::kSettingMediaSizeHeightMicrons, 297000);
  // Sizes are in microns: 210000 is 210 mm across and 297000 is 297 mm down.
  media.Set(keys::kSettingMediaSizeWidthMicrons, 210000);
  media.Set(keys::kSettingsImageableAreaLeftMicrons, 0);
  // Vertical positions are measured upwards from the bottom edge, so the top is 297000 and the
  // bottom 0.
  media.Set(keys::kSettingsImageableAreaTopMicrons, 297000);
  media.Set(keys::kSettingsImageableAreaRightMicrons, 210000);
  media.Set(keys::kSettingsImageableAreaBottomMicrons, 0);
  media.Set(keys::kSettingMediaSizeIsDefault, true);
  settings->Set(keys::kSettingMediaSize, std::move(media));
}

}  // namespace

// The caller needs an entered V8 context, since the lookups use the isolate's current one.
// `device_name` must not be null and is overwritten on every call, with an empty string if the
// options name no device.
base::Value::Dict BuildPrintSettings(v8::Isolate* isolate,
                                     v8::Local<v8::Object> options,
                                     std::u16string* device_name) {
  base::Value::Dict settings;
  settings.Set(keys::kSettingSilent, Read(isolate, options, "silent", false));
  settings.Set(keys::kSettingShouldPrintBackgrounds,
               Read(isolate, options, "printBackground", false));
  WriteMargins(isolate, options, &settings);
  settings.Set(keys::kSettingColor,
               static_cast<int>(Read(isolate, options, "color", true)
                                    ? printing::ColorModel::kColor
                                    : printing::ColorModel::kGray));
  settings.Set(keys::kSettingLandscape,
               Read(isolate, options, "landscape", false));
  *device_name =
      Read<std::u16string>(isolate, options, "deviceName", std::u16string());
  settings.Set(keys::kSettingScaleFactor,
               Read<int32_t>(isolate, options, "scaleFactor", 100));
  settings.Set(keys::kSettingPagesPerSheet,
               Read<int32_t>(isolate, options, "pagesPerSheet", 1));
  settings.Set(keys::kSettingCollate, Read(isolate, options, "collate", true));
  settings.Set(keys::kSettingCopies,
               Read<int32_t>(isolate, options, "copies", 1));
  const std::u16string header =
      Read<std::u16string>(isolate, options, "header", std::u16string());
  const std::u16string footer =
      Read<std::u16string>(isolate, options, "footer", std::u16string());
  // Either text alone turns both on, and the other is then stored empty. The header travels in the
  // title setting and the footer in the URL setting.
  if (!header.empty() || !footer.empty()) {
    settings.Set(keys::kSettingHeaderFooterEnabled, true);
    settings.Set(keys::kSettingHeaderFooterTitle, header);
    settings.Set(keys::kSettingHeaderFooterURL, footer);
  } else {
    settings.Set(keys::kSettingHeaderFooterEnabled, false);
  }
  // This value and the two after it are fixed and do not depend on the options.
  settings.Set(keys::kSettingPrinterType,
               static_cast<int>(printing::PrinterType::kLocal));
  settings.Set(keys::kSettingShouldPrintSelectionOnly, false);
  settings.Set(keys::kSettingRasterizePdf, false);
  WritePageRanges(isolate, options, &settings);
  // Starting from simplex means options without a duplexMode still write a mode.
  int32_t duplex = static_cast<int32_t>(printing::DuplexMode::kSimplex);
  v8::Local<v8::Value> duplex_name;
  if (OwnValue(isolate, options, "duplexMode", &duplex_name)) {
    ConvertStringToEnum3(isolate, duplex_name, kDuplexModes, &duplex);
  }
  settings.Set(keys::kSettingDuplexMode, duplex);
  WriteMediaSize(isolate, options, &settings);
  v8::Local<v8::Object> dpi;
  // Resolution is written only when a dpi object is given; an axis missing from it gets 72, so
  // {horizontal: 300} gives 300 by 72.
  if (ReadObject(isolate, options, "dpi", &dpi)) {
    settings.Set(keys::kSettingDpiHorizontal,
                 Read<int32_t>(isolate, dpi, "horizontal", 72));
    settings.Set(keys::kSettingDpiVertical,
                 Read<int32_t>(isolate, dpi, "vertical", 72));
  }
  return settings;
}

}  // namespace vireo
