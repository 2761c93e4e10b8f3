/*
 * Runs the scripting functions for registered content scripts on an extension loaded from a
 * temporary folder into a session of its own. Start() sets up a call and leaves its answer open,
 * because the files a script names are checked asynchronously; Call() then runs the loop until the
 * answer is in, and Listed() shrinks the registered scripts to ids with a persist mark. The tests
 * follow the scripts through registering, listing, updating and unregistering, and check after
 * refusals that nothing was half done. Client, session and extension have to be set up in that
 * order.
 */
#include "src/extensions/api/registered_content_scripts.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/base/command_line.h"
#include "platform/base/files/file_util.h"
#include "platform/base/files/scoped_temp_dir.h"
#include "platform/base/functional/bind.h"
#include "platform/base/json/json_reader.h"
#include "platform/base/path_service.h"
#include "platform/base/run_loop.h"
#include "platform/base/test/task_environment.h"
#include "platform/content/public/common/content_client.h"
#include "platform/content/public/common/content_paths.h"
#include "platform/extensions/browser/extension_function.h"
#include "platform/extensions/browser/extension_function_dispatcher.h"
#include "platform/extensions/browser/extension_function_registry.h"
#include "platform/extensions/browser/viewer_manifest.h"
#include "platform/network/url/gurl.h"
#include "src/browser/app_browser_client.h"
#include "src/browser/app_browser_context.h"
#include "src/browser/browser_names.h"
#include "src/extensions/app_extension_system.h"
#include "src/extensions/app_extensions_browser_client.h"

namespace vireo {
namespace {

using extensions::ResponseType;

// Starts out unanswered and failed, so a call that never answers can't be mistaken for a success.
struct Answer {
  bool answered = false;
  ResponseType type = ResponseType::kFailed;
  base::Value::List results;
  std::string error;
};

class RegisteredContentScriptsTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(root_.CreateUniqueTempDir());
    ASSERT_TRUE(folders_.CreateUniqueTempDir());
    // Overrides are process-wide; leftovers from another test are dropped before this one sets its
    // own.
    base::PathService::ResetForTesting();
    // Session data goes to a temporary folder, so the scripts that are kept across sessions never
    // reach a real profile.
    ASSERT_TRUE(
        base::PathService::Override(kSessionDataDirPathKey, root_.GetPath()));
    ASSERT_TRUE(base::PathService::Override(
        content::DIR_RESOURCES, root_.GetPath().Append("resources")));
    const char* argv[] = {"vireo"};
    // Init leaves an existing command line as it is, so the old one is dropped first.
    base::CommandLine::Reset();
    base::CommandLine::Init(1, argv);
    // The clients must be in place before the session is made further down.
    content_client_.set_browser_for_testing(&browser_client_);
    content::SetContentClient(&content_client_);
    extensions_browser_client_.Init();
    extensions::ExtensionsBrowserClient::Set(&extensions_browser_client_);
    if (!extensions::ExtensionFunctionRegistry::GetInstance().IsRegistered(
            "scripting.registerContentScripts")) {
      RegisterContentScriptFunctions();
    }

    dir_ = folders_.GetPath().Append("registrar");
    ASSERT_TRUE(base::CreateDirectory(dir_));
    // The manifest declares no content scripts of its own, so what the tests list is what they
    // registered. The "scripting" permission is there for the functions under test.
    ASSERT_TRUE(base::WriteFile(dir_.Append("manifest.json"),
                                R"({"manifest_version": 3, "name": "r",
                                    "version": "1",
                                    "permissions": ["scripting"]})"));
    // These are the files that scripts may name; no.css and missing.js in the tests are absent on
    // purpose.
    for (const char* name : {"a.js", "b.js", "a.css"}) {
      ASSERT_TRUE(base::WriteFile(dir_.Append(name), "0;"));
    }
    ASSERT_TRUE(base::WriteFile(folders_.GetPath().Append("outside.js"), "0;"));
    // Together with outside.js this gives two ways to name a file beyond the extension's folder:
    // "../outside.js" and a link inside the folder that leads out. Both must be refused.
    ASSERT_EQ(symlink(folders_.GetPath().Append("outside.js").value().c_str(),
                      dir_.Append("link.js").value().c_str()),
              0);

    context_ = AppBrowserContext::ForPartition("scripts", false, {});
    system_ = AppExtensionSystem::Get(context_);
    ASSERT_TRUE(system_);
    // Loading answers through a callback, which stores the extension and then ends the loop. Run()
    // blocks until then, so the pointer to extension_ stays good.
    base::RunLoop run_loop;
    system_->LoadExtension(
        dir_, extensions::kFollowSymlinksAnywhere,
        base::BindOnce(
            [](scoped_refptr<const extensions::Extension>* out,
               base::OnceClosure done,
               scoped_refptr<const extensions::Extension> extension,
               std::string) {
              *out = std::move(extension);
              std::move(done).Run();
            },
            &extension_, run_loop.QuitClosure()));
    run_loop.Run();
    ASSERT_TRUE(extension_);
  }

  void TearDown() override {
    // The test's reference goes before the sessions do, and the sessions before the client they
    // were made with. context_ must not be used after DestroyAll.
    extension_ = nullptr;
    AppBrowserContext::DestroyAll();
    extensions::ExtensionsBrowserClient::Set(nullptr);
    content::SetContentClient(nullptr);
    // Lets tasks left over from the sessions' end run while the task environment is still there.
    task_environment_.RunUntilIdle();
    base::CommandLine::Reset();
    base::PathService::ResetForTesting();
    extensions::SetViewerManifestTextForTesting("");
  }

  // Starts `name` with the JSON list `arguments`; the answer fills in
  // once the call answers.
  std::shared_ptr<Answer> Start(const std::string& name,
                                const std::string& arguments) {
    // Shared by the test and the callback, so a late answer still has somewhere to write, and the
    // test can look at an answer that never came.
    auto answer = std::make_shared<Answer>();
    scoped_refptr<extensions::ExtensionFunction> function =
        extensions::ExtensionFunctionRegistry::GetInstance().NewFunction(name);
    EXPECT_TRUE(function) << name;
    std::optional<base::Value> args = base::JSONReader::Read(arguments);
    EXPECT_TRUE(args && args->is_list()) << arguments;
    // Arguments, caller and callback have to be set before the run; the function reads them when
    // it starts.
    function->SetArgs(std::move(args->GetList()));
    function->set_extension(extension_);
    function->set_browser_context(context_);
    // The call is presented as coming from one of the extension's own pages.
    function->set_source_context_type(
        extensions::ContextType::kPrivilegedExtension);
    function->set_has_callback(true);
    function->set_response_callback(base::BindOnce(
        [](std::shared_ptr<Answer> answer, ResponseType type,
           base::Value::List results, const std::string& error) {
          answer->answered = true;
          answer->type = type;
          answer->results = std::move(results);
          answer->error = error;
        },
        answer));
    // Returns before a call that has to check files is finished; the answer fills in when the loop
    // runs.
    function->RunWithValidation();
    return answer;
  }

  // For calls that must answer. The result is moved out of the shared answer, which nobody reads
  // afterwards.
  Answer Call(const std::string& name, const std::string& arguments) {
    std::shared_ptr<Answer> answer = Start(name, arguments);
    task_environment_.RunUntilIdle();
    EXPECT_TRUE(answer->answered) << name << " " << arguments;
    return std::move(*answer);
  }

  // The listed scripts' ids with their persist flags.
  std::vector<std::string> Listed(const std::string& filter = "[]") {
    // The default filter is an empty argument list, which asks for the extension's scripts without
    // restriction.
    Answer answer = Call("scripting.getRegisteredContentScripts", filter);
    std::vector<std::string> ids;
    // An answer of the wrong shape is recorded as a failure and gives an empty list, so the test
    // doesn't crash on reading it.
    if (answer.results.size() != 1 || !answer.results[0].is_list()) {
      ADD_FAILURE() << answer.error;
      return ids;
    }
    for (const base::Value& item : answer.results[0].GetList()) {
      const base::Value::Dict& dict = item.GetDict();
      // The flag has to be present even when false. A script "a" that persists is listed as "a+",
      // one that doesn't as "a".
      std::optional<bool> persist = dict.FindBool("persistAcrossSessions");
      EXPECT_TRUE(persist) << "persist flag missing";
      ids.push_back(*dict.FindString("id") +
                    (persist.value_or(false) ? "+" : ""));
    }
    return ids;
  }

  base::test::TaskEnvironment task_environment_;
  base::ScopedTempDir root_;
  base::ScopedTempDir folders_;
  base::FilePath dir_;
  AppBrowserClient browser_client_;
  content::ContentClient content_client_;
  AppExtensionsBrowserClient extensions_browser_client_;
  // Neither pointer is owned here: the session lives until DestroyAll.
  AppBrowserContext* context_ = nullptr;
  AppExtensionSystem* system_ = nullptr;
  scoped_refptr<const extensions::Extension> extension_;
};

// A bare member without braces, so that tests can join further members to it with a comma.
constexpr char kMatches[] = R"("matches": ["http://127.0.0.1/*"])";

// `rest` is the other members without braces: id "a" with "js": ["a.js"] gives {"id": "a", "js":
// ["a.js"]}. The id is put in unescaped.
std::string Script(const std::string& id, const std::string& rest) {
  return "{\"id\": \"" + id + "\", " + rest + "}";
}

TEST_F(RegisteredContentScriptsTest, RegisterRefusesAndRegistersNothing) {
  // Registered first, so the cases can run into an id that is already in use and not just one
  // repeated in the same call.
  ASSERT_EQ(
      Call("scripting.registerContentScripts",
           "[[" + Script("old", std::string(kMatches) + R"(, "js": ["a.js"])") +
               "]]")
          .type,
      ResponseType::kSucceeded);
  const std::string js = std::string(kMatches) + R"(, "js": ["a.js"])";
  // `scripts` holds one or more objects joined by commas. The call wraps them in two pairs of
  // brackets: the outer list is the arguments, the inner one the first argument.
  struct Case {
    std::string scripts;
    std::string error;
  } cases[] = {
      {Script("a", js) + ", " + Script("a", js), "Script id 'a' is taken."},
      {Script("old", js), "Script id 'old' is taken."},
      {Script("_x", js), "Script id '_x' must not start with '_'."},
      {Script("", js), "A script's id must not be empty."},
      {Script("bare", R"("js": ["a.js"])"),
       "Script 'bare' has no 'matches': give it at least one pattern."},
      {Script("none", R"("matches": [], "js": ["a.js"])"),
       "Script 'none' has no 'matches': give it at least one pattern."},
      {Script("bad", R"("matches": ["nowhere"], "js": ["a.js"])"),
       "Script 'bad' has a bad 'matches[0]': Missing scheme separator."},
      {Script("empty", kMatches),
       "Script 'empty' must name at least one 'js' or 'css' file."},
      {Script("ok", js) + ", " +
           Script("gone", std::string(kMatches) + R"(, "css": ["no.css"])"),
       "Could not load file: 'no.css'."},
      {Script("up", std::string(kMatches) + R"(, "js": ["../outside.js"])"),
       "Could not load file: '../outside.js'."},
      {Script("link", std::string(kMatches) + R"(, "js": ["link.js"])"),
       "Could not load file: 'link.js'."},
  };
  for (const Case& c : cases) {
    Answer answer =
        Call("scripting.registerContentScripts", "[[" + c.scripts + "]]");
    EXPECT_EQ(answer.type, ResponseType::kFailed) << c.scripts;
    EXPECT_EQ(answer.error, c.error) << c.scripts;
  }
  // Nothing from the refused calls is left, not even 'ok', which was valid but came in one call
  // with 'gone' and its missing file. The plus on "old" shows that a script persists unless told
  // otherwise.
  EXPECT_EQ(Listed(), std::vector<std::string>{"old+"});
  // A refused file's ids are withdrawn: they register afterwards.
  EXPECT_EQ(Call("scripting.registerContentScripts",
                 "[[" + Script("ok", js) + ", " + Script("gone", js) + "]]")
                .type,
            ResponseType::kSucceeded);
  // The list keeps the order of registration.
  EXPECT_EQ(Listed(), (std::vector<std::string>{"old+", "ok+", "gone+"}));
}

TEST_F(RegisteredContentScriptsTest, ListUpdateAndUnregister) {
  const std::string js = std::string(kMatches) + R"(, "js": ["a.js"])";
  // Three kinds of script: "a" with the defaults, "b" that is not kept, and "page" in the page's
  // own world.
  ASSERT_EQ(Call("scripting.registerContentScripts",
                 "[[" + Script("a", js) + ", " +
                     Script("b", js + R"(, "persistAcrossSessions": false)") +
                     ", " + Script("page", js + R"(, "world": "MAIN")") + "]]")
                .type,
            ResponseType::kSucceeded);
  EXPECT_EQ(Listed(), (std::vector<std::string>{"a+", "b", "page+"}));
  // An unknown id in the filter is passed over without an error, unlike in unregistering below.
  EXPECT_EQ(Listed(R"([{"ids": ["b", "x"]}])"), std::vector<std::string>{"b"});
  // An empty id list filters nothing, so the three scripts come back.
  EXPECT_EQ(Listed(R"([{"ids": []}])").size(), 3u);
  // Content-script calls are taken from pages the extension's own-world
  // scripts run in.
  EXPECT_TRUE(extensions::RunsUserScriptsIn(system_, *extension_,
                                            GURL("http://127.0.0.1/p"), false));
  // Patterns compare the host as written: localhost does not match 127.0.0.1.
  EXPECT_FALSE(extensions::RunsUserScriptsIn(
      system_, *extension_, GURL("http://localhost/p"), false));

  // An update names just the members to change. Leaving out "matches" keeps the old patterns, as
  // in the first and last cases, but giving an empty list is refused. An id repeated within one
  // call is refused as in registering.
  struct Case {
    std::string updates;
    std::string error;
  } cases[] = {
      {Script("never", R"("js": ["b.js"])"),
       "No script with id 'never' is registered: there is none to update"},
      {Script("a", R"("matches": [])"),
       "Script 'a' has no 'matches': give it at least one pattern."},
      {Script("a", R"("js": ["b.js"])") + ", " +
           Script("a", R"("js": ["b.js"])"),
       "Script id 'a' is taken."},
      {Script("a", R"("js": ["missing.js"])"),
       "Could not load file: 'missing.js'."},
  };
  for (const Case& c : cases) {
    Answer answer =
        Call("scripting.updateContentScripts", "[[" + c.updates + "]]");
    EXPECT_EQ(answer.error, c.error) << c.updates;
  }
  // Two scripts change in one call, each in different members; the checks below look for what was
  // left alone as well as what changed.
  ASSERT_EQ(Call("scripting.updateContentScripts",
                 "[[" + Script("a", R"("css": ["a.css"],
                                    "persistAcrossSessions": false)") +
                     ", " + Script("b", R"("runAt": "document_end")") + "]]")
                .error,
            "");
  Answer listed =
      Call("scripting.getRegisteredContentScripts", R"([{"ids": ["a"]}])");
  // A reference into `listed`, which has to stay alive while it is read. The filter named one id,
  // so the first item is "a".
  const base::Value::Dict& a = listed.results[0].GetList()[0].GetDict();
  // The update gave only "css" and the persist flag, so the script file from the registration must
  // still be there.
  EXPECT_EQ(*a.FindList("js"), base::Value::List().Append("a.js"));
  EXPECT_EQ(*a.FindList("css"), base::Value::List().Append("a.css"));
  // Never set for this script, so the default is listed.
  EXPECT_EQ(*a.FindString("world"), "ISOLATED");
  // "a" has lost its plus through the update; "b" never had one, and the order has not changed.
  EXPECT_EQ(Listed(), (std::vector<std::string>{"a", "b", "page+"}));

  // Unregistering an id that isn't there is an error.
  EXPECT_EQ(
      Call("scripting.unregisterContentScripts", R"([{"ids": ["zz"]}])").error,
      "Nonexistent script id 'zz'.");
  EXPECT_EQ(
      Call("scripting.unregisterContentScripts", R"([{"ids": ["b"]}])").type,
      ResponseType::kSucceeded);
  EXPECT_EQ(Listed(), (std::vector<std::string>{"a", "page+"}));
  // An empty id list stands for no restriction here too, so the remaining scripts go; compare the
  // filter above, where it listed them.
  EXPECT_EQ(Call("scripting.unregisterContentScripts", R"([{"ids": []}])").type,
            ResponseType::kSucceeded);
  EXPECT_TRUE(Listed().empty());
}

TEST_F(RegisteredContentScriptsTest,
       AnExtensionGoneDuringTheFileCheckGetsNoAnswer) {
  // Started without running the loop, so the check of a.js is still pending when the extension is
  // removed.
  std::shared_ptr<Answer> answer = Start(
      "scripting.registerContentScripts",
      "[[" + Script("a", std::string(kMatches) + R"(, "js": ["a.js"])") + "]]");
  // extension_ still holds a reference, so its id can be read after the removal.
  system_->RemoveExtension(extension_->id());
  task_environment_.RunUntilIdle();
  // The file check may finish, but the extension it was for is gone and the callback is not run.
  EXPECT_FALSE(answer->answered);
  // The late result must not bring back a script loader for the removed extension.
  EXPECT_FALSE(system_->user_script_manager()->FindLoader(extension_->id()));
}

}  // namespace
}  // namespace vireo
