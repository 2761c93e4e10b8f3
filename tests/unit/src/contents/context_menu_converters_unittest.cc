/*
 * Checks how a context menu's parameters turn into script values. Each test fills native
 * parameters or flags by hand, converts them inside a Node environment and reads the result back
 * through script, mostly as the global `probe`. Besides the plain values, the tests cover what
 * depends on state outside the parameters: the frame host, which is looked up when script reads
 * it, and the clipboard, which decides whether pasting is offered. Numbers outside the name tables
 * fall back to "none", while menu source names must survive a round trip and are refused when
 * unknown.
 */
#include "src/contents/context_menu_converters.h"

#include <gtest/gtest.h>

#include "platform/content/public/test/mock_render_process_host.h"
#include "platform/content/public/test/test_render_frame_host.h"
#include "platform/ui/base/clipboard/clipboard.h"
#include "src/bridge/emitter_prototype.h"
#include "tests/unit/src/bridge/converters/converter_test_util.h"

namespace vireo {
namespace {

using test::ToJson;

// JSON.stringify writes string keys in the order they were added, so one comparison covers the
// names, the values and the order.
TEST(ContextMenuConvertersTest, WritesEveryKeyInOrder) {
  test::NodeTestEnvironment env;
  // Frame objects are event emitters.
  v8::Local<v8::Object> prototype =
      env.RunScript("require('events').EventEmitter.prototype")
          .As<v8::Object>();
  StoreEmitterPrototype(env.isolate(), &prototype);
  // The process exists from the start, but its frame 7 is only created at the end of the test, so
  // the ids set below lead nowhere until then.
  content::MockRenderProcessHost process(3);
  content::ContextMenuParams params;
  params.media_type = 1;
  params.has_image_contents = true;
  params.x = 10;
  params.y = 20;
  params.link_url = GURL("https://l.example/");
  params.link_text = u"link";
  params.page_url = GURL("https://p.example/");
  params.frame_url = GURL("https://f.example/");
  params.src_url = GURL("https://s.example/i.png");
  // The lowest and the thirteenth bit, which match the first and last of the thirteen keys. The
  // eleven between them must come out false, so a table shifted by one would show.
  params.media_flags = 0x1 | 0x1000;
  params.is_editable = true;
  // Three bits, but only two keys come out true: 0x1 gives canUndo, and 0x80 with 0x100 gives just
  // canEditRichly.
  params.edit_flags = 0x1 | 0x80 | 0x100;
  params.selection_text = u"sel";
  params.title_text = u"title";
  params.alt_text = u"alt";
  params.suggested_filename = u"i.png";
  params.misspelled_word = u"teh";
  params.selection_rect = gfx::Rect(1, 2, 3, 4);
  params.dictionary_suggestions = {u"the", u"ten"};
  params.spellcheck_enabled = true;
  params.frame_charset = "UTF-8";
  params.referrer_policy = network::mojom::ReferrerPolicy::kOrigin;
  // The numbers come out as names: source 2 as "keyboard" and form control 23 as "input-text".
  params.source_type = 2;
  params.form_control_type = 23;
  params.render_process_id = 3;
  params.render_frame_id = 7;
  test::SetProbe(env, ConvertContextMenuParamsToV8(env.isolate(), params));
  // The replacer returns undefined for `frame`, which makes JSON.stringify leave the key out; the
  // frame is checked separately below.
  EXPECT_EQ(
      R"({"x":10,"y":20,"linkURL":"https://l.example/","linkText":"link",)"
      R"("pageURL":"https://p.example/","frameURL":"https://f.example/",)"
      R"("srcURL":"https://s.example/i.png","mediaType":"image",)"
      R"("mediaFlags":{"inError":true,"isPaused":false,"isMuted":false,)"
      R"("canSave":false,"hasAudio":false,"isLooping":false,)"
      R"("isControlsVisible":false,"canToggleControls":false,)"
      R"("canPrint":false,"canRotate":false,"canShowPictureInPicture":false,)"
      R"("isShowingPictureInPicture":false,"canLoop":true},)"
      R"("hasImageContents":true,"isEditable":true,)"
      R"("editFlags":{"canUndo":true,"canRedo":false,"canCut":false,)"
      R"("canCopy":false,"canPaste":false,"canDelete":false,)"
      R"("canSelectAll":false,"canEditRichly":true},)"
      R"("selectionText":"sel","titleText":"title","altText":"alt",)"
      R"("suggestedFilename":"i.png","misspelledWord":"teh",)"
      R"("selectionRect":{"x":1,"y":2,"width":3,"height":4},)"
      R"("dictionarySuggestions":["the","ten"],"spellcheckEnabled":true,)"
      R"("frameCharset":"UTF-8","referrerPolicy":"origin",)"
      R"("formControlType":"input-text","menuSourceType":"keyboard"})",
      env.RunScriptToString("JSON.stringify(probe, (k, v) => "
                            "k === 'frame' ? undefined : v)"));

  // The frame is looked up when read: gone now, there later.
  EXPECT_EQ("null", env.RunScriptToString("String(probe.frame)"));
  // Converted while the host is still absent and read once it exists. A lookup made during the
  // conversion would give null here.
  test::SetProbe(env, ConvertContextMenuParamsToV8(env.isolate(), params));
  // Process 3 and routing id 7 are the pair that the parameters name.
  content::TestRenderFrameHost frame(&process, 7);
  EXPECT_EQ("object", env.RunScriptToString("typeof probe.frame"));
  // typeof null is "object" too, so the check above would pass without a frame; this one rules
  // null out.
  EXPECT_EQ("false", env.RunScriptToString("probe.frame === null"));
}

TEST(ContextMenuConvertersTest, NamesFallBackOutsideTheirTables) {
  test::NodeTestEnvironment env;
  content::ContextMenuParams params;
  // 7 is the first number past the last name, which is 6 for "plugin", and -1 lies below the
  // table.
  for (int32_t type : {0, 7, -1}) {
    params.media_type = type;
    EXPECT_EQ("\"none\"", ToJson(env, ConvertContextMenuMediaTypeToV8(
                                          env.isolate(), params)));
  }
  params.media_type = 6;
  EXPECT_EQ("\"plugin\"", ToJson(env, ConvertContextMenuMediaTypeToV8(
                                          env.isolate(), params)));
  // No value at all, the first number past the last name, and a negative one.
  for (std::optional<int32_t> type :
       {std::optional<int32_t>(), std::optional<int32_t>(31),
        std::optional<int32_t>(-1)}) {
    EXPECT_EQ("\"none\"",
              ToJson(env, ConvertFormControlTypeToV8(env.isolate(), type)));
  }
  // Here 0 is a real name, unlike the media type, where it gives "none". A menu opened away from a
  // form control therefore needs the empty optional, not 0.
  EXPECT_EQ("\"button-button\"",
            ToJson(env, ConvertFormControlTypeToV8(env.isolate(), 0)));
  EXPECT_EQ("\"text-area\"",
            ToJson(env, ConvertFormControlTypeToV8(env.isolate(), 30)));

  // Image contents count for images only.
  params.has_image_contents = true;
  // Type 1 is an image and 2 is not. The native flag stays true for both, so only the type makes
  // the difference.
  for (int32_t type : {1, 2}) {
    params.media_type = type;
    test::SetProbe(env, ConvertContextMenuParamsToV8(env.isolate(), params));
    EXPECT_EQ(type == 1 ? "true" : "false",
              env.RunScriptToString("probe.hasImageContents"));
  }
  // The other half of the rule: an image without the flag reports false.
  params.media_type = 1;
  params.has_image_contents = false;
  test::SetProbe(env, ConvertContextMenuParamsToV8(env.isolate(), params));
  EXPECT_EQ("false", env.RunScriptToString("probe.hasImageContents"));
}

// canPaste is true only when bit 0x10 is set and the clipboard holds something, so the test takes
// away one condition at a time.
TEST(ContextMenuConvertersTest, PasteNeedsSomethingOnTheClipboard) {
  test::NodeTestEnvironment env;
  ui::Clipboard* clipboard = ui::Clipboard::GetForCurrentThread();
  // The clipboard belongs to the thread and not to this test, so it may hold something already. It
  // is emptied here, and again at the end for whatever runs next.
  clipboard->Clear(ui::ClipboardBuffer::kCopyPaste);
  test::SetProbe(env, ConvertEditFlagsToV8(env.isolate(), 0x10));
  EXPECT_EQ("false", env.RunScriptToString("probe.canPaste"));

  ui::Clipboard::Contents contents;
  contents.text = u"x";
  contents.formats = {ui::ClipboardFormatType::PlainTextType()};
  clipboard->WriteContents(ui::ClipboardBuffer::kCopyPaste, contents);
  test::SetProbe(env, ConvertEditFlagsToV8(env.isolate(), 0x10));
  EXPECT_EQ("true", env.RunScriptToString("probe.canPaste"));
  // The text is still on the clipboard; without the bit that does not matter.
  test::SetProbe(env, ConvertEditFlagsToV8(env.isolate(), 0));
  EXPECT_EQ("false", env.RunScriptToString("probe.canPaste"));
  clipboard->Clear(ui::ClipboardBuffer::kCopyPaste);
}

// Writes each number as a name and reads it back. No name is spelled out here, but two numbers
// sharing one would fail, since the name could only read back as one of them.
TEST(ContextMenuConvertersTest, MenuSourcesRoundTripCaseSensitively) {
  test::NodeTestEnvironment env;
  for (int32_t kind = 0; kind <= 10; ++kind) {
    ScriptDictionary dictionary = ScriptDictionary::CreateEmpty(env.isolate());
    SetMenuSourceTypeProperty(dictionary, "source", &kind);
    v8::Local<v8::Value> name;
    ASSERT_TRUE(dictionary.GetValue("source", &name));
    // Starts outside the range 0 to 10, so a conversion that returned true without writing would
    // be noticed.
    int32_t read = -1;
    ASSERT_TRUE(ConvertV8ToMenuEnum(env.isolate(), name, &read));
    EXPECT_EQ(kind, read);
  }
  int32_t read = -1;
  // The capital letter is enough for a refusal. The number 1 is refused as well, although it is a
  // valid kind on the native side: script has to pass a name. A refused value leaves the output as
  // it was, at -1.
  EXPECT_FALSE(
      ConvertV8ToMenuEnum(env.isolate(), env.RunScript("'Mouse'"), &read));
  EXPECT_FALSE(ConvertV8ToMenuEnum(env.isolate(), env.RunScript("1"), &read));
  EXPECT_EQ(-1, read);
}

}  // namespace
}  // namespace vireo
