/*
 * Turns a context menu's parameters into a script object, and maps menu source names to numbers
 * and back. ConvertContextMenuParamsToV8 drives the work: it fills one dictionary, copying plain
 * fields itself and calling the other converters here for the media type, the two flag sets, the
 * form control type and the source. Flags and sources go through constant tables, so a new bit or
 * name needs just a new entry. The source table serves both directions, searched by name when
 * reading from script and scanned by number when writing to it. Apart from the clipboard, which is
 * asked at conversion time, no state is shared between calls.
 */
#include "src/contents/context_menu_converters.h"

#include <v8-container.h>
#include <v8-primitive.h>

#include <string>
#include <vector>

#include "platform/base/check.h"
#include "platform/gin/converter.h"
#include "platform/ui/base/clipboard/clipboard.h"
#include "src/bridge/converters/basic_converters.h"
#include "src/bridge/converters/geometry_converters.h"
#include "src/bridge/converters/name_lookup.h"
#include "src/contents/content_converter_names.h"
#include "src/contents/content_converters.h"
#include "src/contents/frame_wrapper.h"

namespace vireo {
namespace {

namespace names = content_converter_names;

// Pairs one bit of a flag word with the script key that reports it as a boolean.
struct FlagKey {
  int32_t bit;
  const char* key;
};

// Keys are set in table order, which is not bit order: 0x20 comes before 0x8, and 0x80 before
// 0x40.
constexpr FlagKey kMediaFlagKeys[] = {
    {0x1, names::kInError},
    {0x2, names::kIsPaused},
    {0x4, names::kIsMuted},
    {0x10, names::kCanSave},
    {0x20, names::kHasAudio},
    {0x8, names::kIsLooping},
    {0x80, names::kIsControlsVisible},
    {0x40, names::kCanToggleControls},
    {0x100, names::kCanPrint},
    {0x200, names::kCanRotate},
    {0x400, names::kCanShowPictureInPicture},
    {0x800, names::kIsShowingPictureInPicture},
    {0x1000, names::kCanLoop},
};

// Named because ConvertEditFlagsToV8 singles this bit out: the flag alone does not decide the
// reported value.
constexpr int32_t kEditCanPaste = 0x10;
// Bit 0x80 (can translate) is not reported.
constexpr FlagKey kEditFlagKeys[] = {
    {0x1, names::kCanUndo},
    {0x2, names::kCanRedo},
    {0x4, names::kCanCut},
    {0x8, names::kCanCopy},
    {kEditCanPaste, names::kCanPaste},
    {0x20, names::kCanDelete},
    {0x40, names::kCanSelectAll},
    {0x100, names::kCanEditRichly},
};

// Ordered by name, not by value, for the lookup by text. The values cover 0 to 10 once each, so a
// number leads back to exactly one name.
constexpr NameTable<11> kMenuSources = {{
    {names::kSourceAdjustSelection, 9},
    {names::kSourceAdjustSelectionReset, 10},
    {names::kSourceKeyboard, 2},
    {names::kSourceLongPress, 5},
    {names::kSourceLongTap, 6},
    {names::kSourceMouse, 1},
    {names::kSourceNone, 0},
    {names::kSourceStylus, 8},
    {names::kSourceTouch, 3},
    {names::kSourceTouchHandle, 7},
    {names::kSourceTouchMenu, 4},
}};
// Stops the build when a new entry is put out of order.
static_assert(IsNameTableSorted(kMenuSources));

constexpr int32_t kMediaTypeImage = 1;

// Gives a half-open range of matching entries; both ends are equal when the name is unknown.
std::pair<const NameTableEntry*, const NameTableEntry*> FindMenuSourceEntry(
    std::string_view text) {
  return FindNameRange(kMenuSources, text);
}

// Exact names: letter case counts.
bool LookupMenuSourceName(v8::Isolate* isolate,
                          v8::Local<v8::Value> value,
                          int32_t* out) {
  std::string text;
  if (!gin::ConvertFromV8(isolate, value, &text)) {
    return false;
  }
  // `out` is written only after a match, so a failed lookup leaves the caller's value as it was.
  auto [first, last] = FindMenuSourceEntry(text);
  if (first == last) {
    return false;
  }
  *out = first->value;
  return true;
}

// Asks only which types the copy-paste buffer offers, without reading the data itself.
bool ClipboardHasData() {
  std::vector<std::u16string> types;
  ui::Clipboard::GetForCurrentThread()->ReadAvailableTypes(
      ui::ClipboardBuffer::kCopyPaste, &types);
  return !types.empty();
}

}  // namespace

v8::Local<v8::Value> ConvertContextMenuMediaTypeToV8(
    v8::Isolate* isolate,
    const content::ContextMenuParams& params) {
  const int32_t type = params.media_type;
  // Types count from 1 while the table counts from 0, so type 1 takes entry 0. Type 0, negative
  // values and values past the table give the "none" name.
  if (type < 1 ||
      type > static_cast<int32_t>(std::size(names::kMediaTypeNames))) {
    return EnumToV8String(isolate, names::kMediaTypeNone);
  }
  return EnumToV8String(isolate, names::kMediaTypeNames[type - 1]);
}

v8::Local<v8::Value> ConvertFormControlTypeToV8(
    v8::Isolate* isolate,
    const std::optional<int32_t>& type) {
  // The absent case must be tested first, since the later tests dereference `type`. Unlike media
  // types, these values index the table directly: 0 takes entry 0.
  if (!type || *type < 0 ||
      *type >= static_cast<int32_t>(std::size(names::kFormControlTypeNames))) {
    return EnumToV8String(isolate, names::kFormControlNone);
  }
  return EnumToV8String(isolate, names::kFormControlTypeNames[*type]);
}

v8::Local<v8::Value> ConvertEditFlagsToV8(v8::Isolate* isolate, int32_t flags) {
  ScriptDictionary dictionary = ScriptDictionary::CreateEmpty(isolate);
  for (const FlagKey& flag : kEditFlagKeys) {
    // Each key is set, true or false, so scripts never find one missing. With flags 0x11, undo is
    // true, paste depends on the clipboard and the other six are false.
    bool set = (flags & flag.bit) != 0;
    // The clipboard is queried only when the paste bit is set; it can turn a true into false,
    // never the reverse.
    if (flag.bit == kEditCanPaste && set) {
      set = ClipboardHasData();
    }
    dictionary.Set(flag.key, set);
  }
  return dictionary.GetHandle();
}

v8::Local<v8::Value> ConvertMediaFlagsToV8(v8::Isolate* isolate,
                                           int32_t flags) {
  ScriptDictionary dictionary = ScriptDictionary::CreateEmpty(isolate);
  // Bits without a table entry are dropped. Flags 0x28 set the audio and looping keys to true and
  // the other eleven to false.
  for (const FlagKey& flag : kMediaFlagKeys) {
    dictionary.Set(flag.key, (flags & flag.bit) != 0);
  }
  return dictionary.GetHandle();
}

void SetMenuSourceTypeProperty(ScriptDictionary& dictionary,
                               std::string_view key,
                               const int32_t* kind) {
  // A linear scan, because the table is sorted by name and cannot be indexed by value. `kind` is
  // dereferenced unchecked, so it must not be null.
  for (const NameTableEntry& entry : kMenuSources) {
    if (entry.value == *kind) {
      dictionary.SetValue(key,
                          EnumToV8String(dictionary.isolate(), entry.text));
      return;
    }
  }
  // Reached only by a value outside 0 to 10, which callers must rule out beforehand.
  NOTREACHED();
}

bool ConvertV8ToMenuEnum(v8::Isolate* isolate,
                         v8::Local<v8::Value> value,
                         int32_t* out) {
  return LookupMenuSourceName(isolate, value, out);
}

v8::Local<v8::Value> ConvertContextMenuParamsToV8(
    v8::Isolate* isolate,
    const content::ContextMenuParams& params) {
  ScriptDictionary dictionary = ScriptDictionary::CreateEmpty(isolate);
  // Only the process and frame ids are handed over here, not a frame object, as the frame is
  // looked up on first read.
  SetLazyFrameProperty(isolate, dictionary.GetHandle(), names::kFrame,
                       params.render_process_id, params.render_frame_id);
  dictionary.Set(names::kX, params.x);
  dictionary.Set(names::kY, params.y);
  dictionary.Set(names::kLinkUrl, params.link_url.spec());
  dictionary.Set(names::kLinkText, params.link_text);
  dictionary.Set(names::kPageUrl, params.page_url.spec());
  dictionary.Set(names::kFrameUrl, params.frame_url.spec());
  dictionary.Set(names::kSrcUrl, params.src_url.spec());
  dictionary.SetValue(names::kMediaType,
                      ConvertContextMenuMediaTypeToV8(isolate, params));
  dictionary.SetValue(names::kMediaFlags,
                      ConvertMediaFlagsToV8(isolate, params.media_flags));
  // True only for an image menu: with any other media type the key is false even if
  // `has_image_contents` is set.
  dictionary.Set(
      names::kHasImageContents,
      params.media_type == kMediaTypeImage && params.has_image_contents);
  dictionary.Set(names::kIsEditable, params.is_editable);
  dictionary.SetValue(names::kEditFlags,
                      ConvertEditFlagsToV8(isolate, params.edit_flags));
  dictionary.Set(names::kSelectionText, params.selection_text);
  dictionary.Set(names::kTitleText, params.title_text);
  dictionary.Set(names::kAltText, params.alt_text);
  dictionary.Set(names::kSuggestedFilename, params.suggested_filename);
  dictionary.Set(names::kMisspelledWord, params.misspelled_word);
  dictionary.SetValue(names::kSelectionRect,
                      ConvertRectToV8(isolate, params.selection_rect));
  dictionary.SetValue(
      names::kDictionarySuggestions,
      ConvertWideStringListToV8(isolate, params.dictionary_suggestions));
  dictionary.Set(names::kSpellcheckEnabled, params.spellcheck_enabled);
  dictionary.Set(names::kFrameCharset, params.frame_charset);
  // The converter takes a pointer to int32_t, so the enumeration is first cast into a local that
  // has an address.
  const int32_t policy = static_cast<int32_t>(params.referrer_policy);
  dictionary.SetValue(names::kReferrerPolicy,
                      ConvertReferrerPolicyToV8(isolate, &policy));
  dictionary.SetValue(
      names::kFormControlType,
      ConvertFormControlTypeToV8(isolate, params.form_control_type));
  SetMenuSourceTypeProperty(dictionary, names::kMenuSourceType,
                            &params.source_type);
  return dictionary.GetHandle();
}

}  // namespace vireo
