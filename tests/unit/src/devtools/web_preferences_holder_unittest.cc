/*
 * Feeds script option objects to the preferences holder and checks what comes out: the engine's
 * preference record, the renderer's command line, the background colour and the stored last
 * preferences. The fixture evaluates a script into a dictionary, builds a holder on a new test
 * contents and reads the results through small helpers. Contents own their holders and the fixture
 * owns the contents, so the raw holder pointers last as long as their entry in `contents_`.
 * Further tests cover merging new options, lookup by contents or process, and guests that follow
 * an embedder.
 */
#include "src/devtools/web_preferences_holder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/command_line.h"
#include "platform/content/public/common/renderer_preferences.h"
#include "platform/content/public/test/mock_render_process_host.h"
#include "platform/content/public/test/test_render_frame_host.h"
#include "platform/content/public/test/test_web_contents.h"
#include "src/bridge/script_dictionary.h"
#include "src/devtools/web_preferences_names.h"
#include "tests/support/node/node_test_environment.h"

namespace vireo {
namespace {

class WebPreferencesHolderTest : public testing::Test {
 protected:
  // The scripts wrap their literal in parentheses, since a bare {} at the start of a script is
  // parsed as a block and not as an object.
  ScriptDictionary Options(const char* script) {
    v8::Local<v8::Value> value = env_.RunScript(script);
    // A script that gives anything but an object ends up as an empty dictionary, so the holder
    // would then show its defaults.
    if (!value->IsObject()) {
      return ScriptDictionary(env_.isolate());
    }
    return ScriptDictionary(env_.isolate(), value.As<v8::Object>());
  }

  // A holder on a fresh contents, which owns it.
  WebPreferencesHolder* MakeHolder(const char* script) {
    // Every call adds an entry, so the index in `contents_` is the order in which holders were
    // made; the lookup test depends on this.
    contents_.push_back(std::make_unique<content::TestWebContents>());
    return new WebPreferencesHolder(contents_.back().get(), Options(script));
  }

  content::WebPreferences Apply(WebPreferencesHolder* holder) {
    // Both records start fresh on each call, so nothing from an earlier call can show up in the
    // result.
    content::WebPreferences prefs;
    content::RendererPreferences renderer_prefs;
    holder->ApplyToEnginePreferences(&prefs, &renderer_prefs);
    return prefs;
  }

  // The switches and arguments the holder adds to `initial`.
  std::vector<std::string> Switches(WebPreferencesHolder* holder,
                                    bool hosts_sub_frame,
                                    std::vector<std::string> initial = {}) {
    // The command line takes its first entry as the program name, so without this the first switch
    // in `initial` would be taken for the program.
    initial.insert(initial.begin(), "vireo");
    base::CommandLine command_line(initial);
    holder->AppendCommandLineSwitches(&command_line, hosts_sub_frame);
    std::vector<std::string> argv = command_line.argv();
    // Skips as many entries as went in, program name included. This works only while `initial`
    // holds nothing but switches: new switches are placed ahead of plain arguments, so an initial
    // argument would be pushed back into the returned part.
    return std::vector<std::string>(argv.begin() + initial.size(), argv.end());
  }

  test::NodeTestEnvironment env_;
  std::vector<std::unique_ptr<content::TestWebContents>> contents_;
};

TEST_F(WebPreferencesHolderTest, EngineRecordFromOptions) {
  // Options are read by JavaScript truthiness: 0, '' and null switch a feature off, while {} and
  // 'x' leave it on. Turning webSecurity off also allows insecure content, unless
  // allowRunningInsecureContent says otherwise, as the third row shows.
  struct Case {
    const char* options;
    bool javascript;
    bool images;
    bool webgl;
    bool web_security;
    bool insecure_content;
  } cases[] = {
      {"({})", true, true, true, true, false},
      {"({webSecurity: false})", true, true, true, false, true},
      {"({webSecurity: false, allowRunningInsecureContent: false})", true, true,
       true, false, false},
      {"({javascript: 0, images: '', webgl: null})", false, false, false, true,
       false},
      {"({javascript: {}, images: 'x'})", true, true, true, true, false},
  };
  for (const Case& test_case : cases) {
    SCOPED_TRACE(test_case.options);
    content::WebPreferences prefs = Apply(MakeHolder(test_case.options));
    EXPECT_EQ(prefs.javascript_enabled, test_case.javascript);
    EXPECT_EQ(prefs.loads_images_automatically, test_case.images);
    EXPECT_EQ(prefs.webgl1_enabled, test_case.webgl);
    // The single webgl option drives both versions.
    EXPECT_EQ(prefs.webgl2_enabled, test_case.webgl);
    EXPECT_EQ(prefs.web_security_enabled, test_case.web_security);
    EXPECT_EQ(prefs.allow_running_insecure_content, test_case.insecure_content);
    // No row names this option or the animation policy, so these two lines check the defaults
    // under every set of options.
    EXPECT_TRUE(prefs.text_areas_are_resizable);
    EXPECT_EQ(prefs.animation_policy, content::ImageAnimationPolicy::kAllowed);
  }
}

TEST_F(WebPreferencesHolderTest, EnumsSizesAndFontsReachTheRecord) {
  // Mixes good and bad values in one object, to show which of them spoil their neighbours. The
  // font size 'big' is ignored and leaves its own field at 0, yet the sizes and the encoding
  // around it still arrive.
  content::WebPreferences prefs = Apply(MakeHolder(
      "({autoplayPolicy: 'userGestureRequired', v8CacheOptions: 'code',"
      " defaultFontSize: 20, minimumFontSize: 'big', defaultEncoding: 'UTF-8',"
      " defaultFontFamily: {sansSerif: 'X', 'sans-serif': 'Y', monospace: 'M',"
      " fantasy: 3, math: 'Z'}})"));
  EXPECT_EQ(prefs.autoplay_policy,
            content::AutoplayPolicy::kUserGestureRequired);
  EXPECT_EQ(prefs.v8_cache_options, content::V8CacheOptions::kCode);
  EXPECT_EQ(prefs.default_font_size, 20);
  EXPECT_EQ(prefs.minimum_font_size, 0);
  EXPECT_EQ(prefs.default_fixed_font_size, 13);
  EXPECT_EQ(prefs.default_encoding, "UTF-8");
  // The camel-case key is the one that is read; 'sans-serif' with its Y has no effect. "Zyyy" is
  // the ISO 15924 code for the common script, under which the family is stored.
  EXPECT_EQ(prefs.sans_serif_font_family_map,
            (content::ScriptFontFamilyMap{{"Zyyy", u"X"}}));
  EXPECT_EQ(prefs.fixed_font_family_map,
            (content::ScriptFontFamilyMap{{"Zyyy", u"M"}}));
  // The conversion stopped at the first family that is not a text.
  EXPECT_TRUE(prefs.math_font_family_map.empty());
  EXPECT_TRUE(prefs.standard_font_family_map.empty());

  content::WebPreferences unknown = Apply(MakeHolder(
      "({autoplayPolicy: 'always', defaultFontFamily: {'sans-serif': 'X'}})"));
  // A policy name that is not known leaves the default in place instead of failing the whole
  // conversion.
  EXPECT_EQ(unknown.autoplay_policy,
            content::AutoplayPolicy::kNoUserGestureRequired);
  EXPECT_TRUE(unknown.sans_serif_font_family_map.empty());
}

TEST_F(WebPreferencesHolderTest, RuntimeFieldsInRecordOrder) {
  content::WebPreferences prefs =
      Apply(MakeHolder("({nodeIntegration: true, type: 'webview'})"));
  std::vector<std::string> names;
  for (const auto& [name, value] : prefs.embedder_fields) {
    names.push_back(name);
  }
  // The order is part of the check, as the assertions below address fields by position: 1 is
  // isWebView and 4 is nodeIntegration.
  EXPECT_EQ(names, (std::vector<std::string>{
                       "contextIsolation", "isWebView", "hiddenPage",
                       "offscreen", "nodeIntegration",
                       "nodeIntegrationInWorker", "nodeIntegrationInSubFrames",
                       "spellcheck", "plugins", "webviewTag"}));
  EXPECT_TRUE(prefs.embedder_fields[1].second);
  EXPECT_TRUE(prefs.embedder_fields[4].second);
  // The type is compared with its case: 'webView' does not make a guest.
  EXPECT_FALSE(
      Apply(MakeHolder("({type: 'webView'})")).embedder_fields[1].second);
}

TEST_F(WebPreferencesHolderTest, RendererCommandLine) {
  const std::string sandbox = "--enable-sandbox";
  struct Case {
    const char* options;
    // Makes a sub-frame's process keep the sandbox even when the page's options turn it off; only
    // nodeIntegrationInSubFrames takes it away there, as the fourth and fifth rows show.
    bool hosts_sub_frame;
    // Switches already on the command line before the holder adds its own. With the sandbox switch
    // among them, nodeIntegration adds neither "--no-sandbox" nor "--no-zygote".
    std::vector<std::string> initial;
    // What the holder must add and nothing more; the empty strings in additionalArguments and
    // commandLineSwitches leave no entry behind.
    std::vector<std::string> added;
  } cases[] = {
      {"({})", false, {}, {sandbox}},
      {"({nodeIntegration: true})", false, {}, {"--no-sandbox", "--no-zygote"}},
      {"({nodeIntegration: true})", false, {sandbox}, {}},
      {"({sandbox: false})", true, {}, {sandbox}},
      {"({sandbox: false, nodeIntegrationInSubFrames: true})",
       true,
       {},
       {"--no-sandbox", "--no-zygote"}},
      {"({additionalArguments: ['', 'x']})", false, {}, {sandbox, "x"}},
      {"({commandLineSwitches: ['', 'flag']})", false, {}, {sandbox, "--flag"}},
      {"({enableFeatures: 'A,B', disableFeatures: 'C'})",
       false,
       {},
       {sandbox, "--enable-features=A,B", "--disable-features=C"}},
      {"({nodeIntegrationInWorker: true})",
       false,
       {},
       {"--no-sandbox", "--no-zygote", "--node-integration-in-worker"}},
      {"({experimentalFeatures: true})",
       false,
       {},
       {"--enable-experimental-web-platform-features", sandbox}},
  };
  for (const Case& test_case : cases) {
    SCOPED_TRACE(test_case.options);
    std::vector<std::string> added =
        Switches(MakeHolder(test_case.options), test_case.hosts_sub_frame,
                 test_case.initial);
    // Switches come before plain arguments on the command line.
    std::vector<std::string> switches;
    // Each group keeps its own order, so the comparison still catches two switches in the wrong
    // order. Only the order between a switch and a plain argument goes unchecked.
    std::vector<std::string> arguments;
    for (const std::string& entry : added) {
      (entry.starts_with("--") ? switches : arguments).push_back(entry);
    }
    std::vector<std::string> expected_switches;
    std::vector<std::string> expected_arguments;
    for (const std::string& entry : test_case.added) {
      (entry.starts_with("--") ? expected_switches : expected_arguments)
          .push_back(entry);
    }
    EXPECT_EQ(switches, expected_switches);
    EXPECT_EQ(arguments, expected_arguments);
  }
}

TEST_F(WebPreferencesHolderTest, BackgroundColour) {
  struct Case {
    // The private colour text, when present, wins over `transparent`. The text puts alpha first,
    // so "#80FF0000" becomes 0x80FF0000. Text that cannot be parsed gives opaque white, while no
    // colour at all gives an empty optional; the public backgroundColor option is not consulted.
    const char* options;
    const char* private_color;  // The owner's colour text, or null.
    std::optional<SkColor> color;
  } cases[] = {
      {"({})", nullptr, std::nullopt},
      {"({transparent: true})", nullptr, 0x00000000},
      {"({transparent: false})", nullptr, std::nullopt},
      {"({transparent: true})", "#80FF0000", 0x80FF0000},
      {"({})", "nonsense", 0xFFFFFFFF},
      {"({backgroundColor: '#80FF0000'})", nullptr, std::nullopt},
  };
  for (const Case& test_case : cases) {
    SCOPED_TRACE(test_case.options);
    // Kept in a variable instead of going through MakeHolder, because the private property has to
    // be on the object before the holder's constructor reads it.
    ScriptDictionary options = Options(test_case.options);
    // Scripts cannot reach the private property; the window classes write
    // it from native code, as here.
    if (test_case.private_color) {
      v8::Local<v8::Private> key = v8::Private::ForApi(
          env_.isolate(),
          gin::StringToV8(env_.isolate(),
                          web_preferences_names::kBackgroundColorPrivateName));
      ASSERT_TRUE(options.GetHandle()
                      ->SetPrivate(env_.context(), key,
                                   gin::StringToV8(env_.isolate(),
                                                   test_case.private_color))
                      .FromJust());
    }
    contents_.push_back(std::make_unique<content::TestWebContents>());
    auto* holder = new WebPreferencesHolder(contents_.back().get(), options);
    EXPECT_EQ(holder->background_color(), test_case.color);
  }
}

TEST_F(WebPreferencesHolderTest, MergeResetsEverything) {
  // Every option here differs from its default, so a value that survives the merge shows up in one
  // of the checks below.
  WebPreferencesHolder* holder = MakeHolder(
      "({javascript: false, transparent: true, sandbox: false, preload: "
      "'/abs/p.js', enableFeatures: 'A', offscreen: true})");
  // Makes sure there is something to reset; otherwise the later check for an absent path would
  // prove nothing.
  ASSERT_TRUE(holder->preload_path());
  // The policy is set by a call and not by an option, yet merging puts it back to its default as
  // well.
  ASSERT_TRUE(SetImageAnimationPolicy(holder, "noAnimation"));
  holder->Merge(Options("({})"));
  content::WebPreferences prefs = Apply(holder);
  EXPECT_TRUE(prefs.javascript_enabled);
  EXPECT_EQ(prefs.animation_policy, content::ImageAnimationPolicy::kAllowed);
  EXPECT_FALSE(holder->background_color());
  EXPECT_FALSE(holder->preload_path());
  EXPECT_FALSE(holder->offscreen());
  // Back to the default sandbox switch: neither `sandbox: false` nor the feature 'A' is left from
  // the first options.
  EXPECT_EQ(Switches(holder, false),
            (std::vector<std::string>{"--enable-sandbox"}));
}

TEST_F(WebPreferencesHolderTest, LastPreferencesKeysInOrder) {
  WebPreferencesHolder* holder = MakeHolder("({nodeIntegration: true})");
  std::vector<std::string> keys;
  for (const auto& [key, value] : holder->last_preferences()) {
    keys.push_back(key);
  }
  // The keys are listed even when the script did not give them, nodeIntegration being the only one
  // it set. The checks below go by position in this list.
  EXPECT_EQ(keys,
            (std::vector<std::string>{
                "nodeIntegration", "nodeIntegrationInSubFrames", "sandbox",
                "contextIsolation", "javascript", "webviewTag", "disablePopups",
                "webSecurity", "allowRunningInsecureContent",
                "experimentalFeatures", "enableFeatures", "scrollBouncing",
                "safeDialogs", "safeDialogsMessage"}));
  // Position 0 is nodeIntegration and position 2 is sandbox; it is false here although the script
  // never mentions it, because nodeIntegration turns the sandbox off.
  EXPECT_EQ(holder->last_preferences()[0].second, base::Value(true));
  // The sandbox decision, not the option.
  EXPECT_EQ(holder->last_preferences()[2].second, base::Value(false));
  // Text options that were not given, enableFeatures at 10 and safeDialogsMessage at 13, are
  // stored as empty strings and not left out.
  EXPECT_EQ(holder->last_preferences()[10].second, base::Value(""));
  EXPECT_EQ(holder->last_preferences()[13].second, base::Value(""));
}

TEST_F(WebPreferencesHolderTest, LookupsByContentsAndProcess) {
  // These are locals, while the contents belong to the fixture and outlive the test body. Each
  // frame must therefore be detached from its contents before the test ends, or the contents would
  // keep a dangling pointer.
  content::MockRenderProcessHost process(7);
  content::TestRenderFrameHost first_frame(&process, 1);
  content::TestRenderFrameHost second_frame(&process, 2);
  WebPreferencesHolder* first = MakeHolder("({})");
  WebPreferencesHolder* second = MakeHolder("({})");
  contents_[0]->set_primary_main_frame(&first_frame);
  contents_[1]->set_primary_main_frame(&second_frame);
  EXPECT_EQ(WebPreferencesHolder::FromWebContents(contents_[1].get()), second);
  EXPECT_EQ(WebPreferencesHolder::FromWebContents(nullptr), nullptr);
  // Both contents have their main frame in process 7, and the holder made first is the one found.
  EXPECT_EQ(WebPreferencesHolder::FromProcessId(7), first->web_contents());
  EXPECT_EQ(WebPreferencesHolder::FromProcessId(8), nullptr);
  // Detached first, then destroyed. With the first contents its holder goes too, and the same
  // lookup now finds the second.
  contents_[0]->set_primary_main_frame(nullptr);
  contents_.erase(contents_.begin());
  EXPECT_EQ(WebPreferencesHolder::FromProcessId(7), second->web_contents());
  // After the erase, index 0 is the contents that used to be second, still attached to
  // `second_frame`.
  contents_[0]->set_primary_main_frame(nullptr);
}

TEST_F(WebPreferencesHolderTest, ImageAnimationPolicyNames) {
  WebPreferencesHolder* holder = MakeHolder("({})");
  // Names must match in full and in case. A refused name returns false and leaves the policy as it
  // was, which the last check shows by still finding kAnimateOnce after "noAnimationX".
  EXPECT_FALSE(SetImageAnimationPolicy(holder, "Animate"));
  EXPECT_EQ(holder->image_animation_policy(),
            content::ImageAnimationPolicy::kAllowed);
  EXPECT_TRUE(SetImageAnimationPolicy(holder, "animateOnce"));
  EXPECT_EQ(holder->image_animation_policy(),
            content::ImageAnimationPolicy::kAnimateOnce);
  EXPECT_FALSE(SetImageAnimationPolicy(holder, "noAnimationX"));
  EXPECT_EQ(holder->image_animation_policy(),
            content::ImageAnimationPolicy::kAnimateOnce);
}

TEST_F(WebPreferencesHolderTest, RelativePreloadPathIsRefusedWithOneLine) {
  // Capturing has to begin before the holder is made, since the message is written while its
  // constructor reads the options.
  testing::internal::CaptureStderr();
  WebPreferencesHolder* holder = MakeHolder("({preload: 'relative/p.js'})");
  std::string output = testing::internal::GetCapturedStderr();
  EXPECT_FALSE(holder->preload_path());
  // Counting line ends shows that the refusal is reported once, on a single line.
  ASSERT_EQ(std::count(output.begin(), output.end(), '\n'), 1) << output;
  EXPECT_NE(output.find(web_preferences_names::kRelativePreloadMessage),
            std::string::npos);
}

}  // namespace
}  // namespace vireo

namespace vireo {
namespace {

// A guest takes its embedder's offscreen option, and is a hidden page
// while its embedder's page is hidden.
TEST_F(WebPreferencesHolderTest, GuestsFollowTheirEmbedder) {
  // A missing field reads as false, so an expected false does not prove that the field exists; the
  // test of the record's order covers the names.
  auto field = [](const content::WebPreferences& prefs, const char* name) {
    for (const auto& [field_name, value] : prefs.embedder_fields) {
      if (field_name == name) {
        return value;
      }
    }
    return false;
  };
  struct Case {
    const char* embedder_options;
    bool embedder_hidden;
    bool offscreen;
    bool hidden_page;
  } cases[] = {
      {"({})", false, false, false},
      {"({})", true, false, true},
      {"({offscreen: true})", false, true, false},
  };
  for (const Case& test_case : cases) {
    SCOPED_TRACE(test_case.embedder_options);
    MakeHolder(test_case.embedder_options);
    // Taken before the guest's contents are added. The vector may then move its owning pointers,
    // but the contents themselves stay where they are, so this pointer remains valid.
    content::WebContents* embedder = contents_.back().get();
    if (test_case.embedder_hidden) {
      embedder->WasHidden();
    }
    contents_.push_back(std::make_unique<content::TestWebContents>());
    // The guest's own options are empty, so an offscreen value of true can only have come from the
    // embedder.
    auto* guest = new WebPreferencesHolder(contents_.back().get(),
                                           Options("({})"), embedder);
    content::WebPreferences prefs = Apply(guest);
    EXPECT_EQ(field(prefs, "offscreen"), test_case.offscreen);
    EXPECT_EQ(field(prefs, "hiddenPage"), test_case.hidden_page);
    // The hidden state is looked up on each apply and not fixed when the guest is made: once the
    // embedder is shown, the same guest is no longer a hidden page.
    embedder->WasShown();
    EXPECT_FALSE(field(Apply(guest), "hiddenPage"));
  }
}

}  // namespace
}  // namespace vireo
