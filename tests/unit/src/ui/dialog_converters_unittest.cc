/*
 * Checks how script objects turn into the C++ settings for file dialogs, message boxes and login
 * items, and how filters and login items turn back into script values. Each test runs script
 * literals in its own Node environment, converts them into structs that often hold values already,
 * then reads which fields were written, reset or kept. In both dialog conversions a bad key still
 * counts as success, while a value that is no object fails. A fake window and a fake view,
 * published as script globals, supply the parent.
 */
#include "src/ui/dialog_converters.h"

#include <gtest/gtest.h>
#include <v8-function.h>
#include <v8-template.h>

#include <memory>

#include "src/api/app/login_item_converters.h"
#include "src/browser/child_window_open_data.h"
#include "src/window/test/fake_host_window.h"
#include "src/window/window_wrapper.h"
#include "tests/unit/src/bridge/converters/converter_test_util.h"

namespace vireo {
namespace {

using test::ToJson;

// A window whose native handle is not null, so a kept parent shows.
class HandleHostWindow : public FakeHostWindow {
 public:
  // The tests only compare this value with null or with itself, so it need not name a real window.
  HWND GetAcceleratedWidget() const override {
    return reinterpret_cast<HWND>(0x1000);
  }
};

class FakeWindow : public WindowWrapper {
 public:
  explicit FakeWindow(v8::Isolate* isolate)
      : WindowWrapper(isolate, std::make_unique<HandleHostWindow>()) {}
};

// A constructible object that is no window (a view, say).
class FakeView : public ConstructibleObjectBase {};

// `object` bound to a new one-field script object, published as `name`.
void Publish(test::NodeTestEnvironment& env,
             ConstructibleObjectBase* object,
             const char* name) {
  v8::Local<v8::FunctionTemplate> templ =
      v8::FunctionTemplate::New(env.isolate());
  // An instance gets its internal fields when it is created, so the count has to be set before
  // NewInstance runs.
  templ->InstanceTemplate()->SetInternalFieldCount(1);
  v8::Local<v8::Object> wrapper = templ->GetFunction(env.context())
                                      .ToLocalChecked()
                                      ->NewInstance(env.context())
                                      .ToLocalChecked();
  object->BindToWrapper(env.isolate(), wrapper);
  env.context()
      ->Global()
      ->Set(env.context(), gin::StringToV8(env.isolate(), name), wrapper)
      .Check();
}

TEST(DialogConvertersTest, FileDialogOptionsKeepPreparedFieldsOnBadKeys) {
  test::NodeTestEnvironment env;
  auto* window = new FakeWindow(env.isolate());
  Publish(env, window, "win");
  Publish(env, new FakeView(), "view");

  FileDialogSettings settings;
  // Flags go by truthiness: showsTagField 0 reads as false and securityScopedBookmarks 1 as true.
  ASSERT_TRUE(ConvertV8ToFileDialogSettings(env.isolate(), env.RunScript(R"(({
      window: win, title: 'T', message: 'M', buttonLabel: 'B',
      nameFieldLabel: 'N', defaultPath: '/d', properties: 5,
      showsTagField: 0, securityScopedBookmarks: 1,
      filters: [{name: 'Images', extensions: ['png', 'jpg']},
                {name: 'All', extensions: []}]}))"),
                                            &settings));
  EXPECT_EQ(window->host_window()->GetAcceleratedWidget(),
            settings.parent_window);
  EXPECT_NE(nullptr, settings.parent_window);
  EXPECT_EQ("T", settings.title);
  EXPECT_EQ("M", settings.message);
  EXPECT_EQ("B", settings.button_label);
  EXPECT_EQ("N", settings.name_field_label);
  EXPECT_EQ("/d", settings.default_path.value());
  EXPECT_EQ(5, settings.properties);
  EXPECT_FALSE(settings.shows_tag_field);
  EXPECT_TRUE(settings.security_scoped_bookmarks);
  EXPECT_EQ(
      R"([{"name":"Images","extensions":["png","jpg"]},)"
      R"({"name":"All","extensions":[]}])",
      ToJson(env, ConvertFileFilterListToV8(env.isolate(), settings.filters)));

  struct Case {
    // Each script runs against a prepared parent and two prepared filters. A view as window leaves
    // the parent alone, while null or a missing key clears it. A filter list that is no array,
    // lacks a name or holds a number as extension leaves the two filters, but a valid empty list
    // replaces them, giving 0.
    const char* script;
    bool parent_kept;  // An absent key reads as undefined: no parent.
    size_t filters;
  } const cases[] = {
      {"({window: view, filters: 'png'})", true, 2},
      {"({filters: [{extensions: ['a']}]})", false, 2},
      {"({filters: [{name: 'a', extensions: [1]}]})", false, 2},
      {"({window: null, filters: []})", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    // A new struct for each case, filled before the call, so that a kept value can be told from a
    // cleared one and no case sees the result of the one before.
    FileDialogSettings prepared;
    prepared.parent_window = window->host_window()->GetAcceleratedWidget();
    prepared.filters = settings.filters;
    ASSERT_TRUE(ConvertV8ToFileDialogSettings(
        env.isolate(), env.RunScript(c.script), &prepared));
    EXPECT_EQ(c.parent_kept, prepared.parent_window != nullptr);
    EXPECT_EQ(c.filters, prepared.filters.size());
  }
  // The options themselves must be an object: a bare number fails the call instead of being
  // skipped like a bad key.
  EXPECT_FALSE(ConvertV8ToFileDialogSettings(env.isolate(), env.RunScript("1"),
                                             &settings));
  // Both globals are cleared first, since a value still reachable from script would survive the
  // collection.
  env.RunScript("win = view = null;");
  env.CollectGarbage();
  // Open windows are pinned: the test closes its own.
  delete window;
}

TEST(DialogConvertersTest, MessageBoxOptions) {
  test::NodeTestEnvironment env;
  MessageBoxRequest request;
  // Set to a value other than 0, so that the 0 below proves a missing messageBoxType resets the
  // field.
  request.type = 4;
  ASSERT_TRUE(ConvertV8ToMessageBoxSettings(
      env.isolate(), env.RunScript("({id: 'x', buttons: ['a', 'b']})"),
      &request));
  EXPECT_EQ(0, request.type);
  // The text 'x' is no number, so the id stays empty while the call succeeds and the buttons
  // beside it are still read.
  EXPECT_FALSE(request.id.has_value());
  EXPECT_EQ((std::vector<std::string>{"a", "b"}), request.buttons);

  // The same request is used again on purpose: buttons: [1] is no list of strings, so the two
  // buttons of the first call must still be there afterwards.
  ASSERT_TRUE(ConvertV8ToMessageBoxSettings(env.isolate(), env.RunScript(R"(({
      messageBoxType: 2, id: 7, defaultId: 1, cancelId: 0, noLink: true,
      title: 't', message: 'm', detail: 'd', checkboxLabel: 'c',
      checkboxChecked: true, textWidth: 300, buttons: [1]}))"),
                                            &request));
  EXPECT_EQ(2, request.type);
  EXPECT_EQ(7, request.id.value());
  EXPECT_EQ(1, request.default_id);
  EXPECT_EQ(0, request.cancel_id);
  EXPECT_TRUE(request.no_link);
  EXPECT_EQ("t", request.title);
  EXPECT_EQ("m", request.message);
  EXPECT_EQ("d", request.detail);
  EXPECT_EQ("c", request.checkbox_label);
  EXPECT_TRUE(request.checkbox_checked);
  EXPECT_EQ(300, request.text_width);
  EXPECT_EQ(2u, request.buttons.size());
  EXPECT_FALSE(ConvertV8ToMessageBoxSettings(env.isolate(),
                                             env.RunScript("'x'"), &request));
}

TEST(DialogConvertersTest, LoginItemOptionsAndRecords) {
  test::NodeTestEnvironment env;
  LoginItemOptions defaults;
  EXPECT_TRUE(defaults.enabled);
  EXPECT_FALSE(defaults.open_at_login || defaults.open_as_hidden ||
               defaults.restore_state || defaults.opened_at_login ||
               defaults.opened_as_hidden ||
               defaults.executable_will_launch_at_login);

  LoginItemOptions options;
  // Filled in beforehand because ['a', 2] mixes types: the whole list is refused, without taking
  // over 'a', and this value stays while the other keys are applied.
  options.args = {u"--kept"};
  ASSERT_TRUE(ConvertV8ToLoginItemOptions(
      env.isolate(),
      env.RunScript("({openAtLogin: 1, openAsHidden: true, path: '/p', "
                    "args: ['a', 2], name: 'n', enabled: false})"),
      &options));
  EXPECT_TRUE(options.open_at_login);
  EXPECT_TRUE(options.open_as_hidden);
  EXPECT_EQ(u"/p", options.path);
  EXPECT_EQ(std::vector<std::u16string>{u"--kept"}, options.args);
  EXPECT_EQ(u"n", options.name);
  EXPECT_FALSE(options.enabled);

  LoginLaunchEntry entry;
  entry.name = u"app";
  entry.path = u"/bin/app";
  entry.scope = u"user";
  entry.args = {u"-x"};
  options.launch_items = {entry, entry};
  options.restore_state = true;
  // Changing the copy must not reach the original, so the launch items have to be copied with
  // their strings and not shared.
  LoginItemOptions copy = options;
  copy.launch_items[0].name = u"changed";
  EXPECT_EQ(u"app", options.launch_items[0].name);
  // The text fixes the order of the keys as well as their values. Each entry shows enabled as true
  // though the test never sets it, and the path, args, name and enabled of the options themselves
  // do not appear.
  EXPECT_EQ(
      R"({"launchItems":[{"name":"app","path":"/bin/app","args":["-x"],)"
      R"("scope":"user","enabled":true},{"name":"app","path":"/bin/app",)"
      R"("args":["-x"],"scope":"user","enabled":true}],)"
      R"("executableWillLaunchAtLogin":false,"openAtLogin":true,)"
      R"("openAsHidden":true,"restoreState":true,"wasOpenedAtLogin":false,)"
      R"("wasOpenedAsHidden":false})",
      ToJson(env, ConvertLoginItemOptionsToV8(env.isolate(), options)));

  // Called directly, the list conversion reports the failure that the options conversion passes
  // over. It is all or nothing: 'a' is valid, yet the 1 after it leaves the list as it was.
  std::vector<std::u16string> list = {u"kept"};
  EXPECT_FALSE(ConvertV8ToU16StringList(env.isolate(),
                                        env.RunScript("['a', 1]"), &list));
  EXPECT_EQ(std::vector<std::u16string>{u"kept"}, list);
  EXPECT_TRUE(ConvertV8ToU16StringList(env.isolate(),
                                       env.RunScript("['\\u00e9']"), &list));
  EXPECT_EQ(std::vector<std::u16string>{u"\u00e9"}, list);

  ChildWindowOpenData open_data(nullptr);
  EXPECT_EQ(1, open_data.referrer_policy);
  EXPECT_FALSE(open_data.body);
}

}  // namespace
}  // namespace vireo
