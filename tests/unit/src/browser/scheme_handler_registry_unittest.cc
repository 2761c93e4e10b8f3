#include "src/browser/scheme_handler_registry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/base/functional/bind.h"
#include "platform/mojo/core/handle.h"

namespace vireo {
namespace {

// The makers tag each factory's pipe: the test keeps the other ends and
// reads which maker made a remote by the pipe it holds.
struct MadeFactories {
  // One tag for each factory made, in the order of making: "file" or "handler " and the kind.
  std::vector<std::string> journal;
  // Owns handle1 of each pipe, so these ends stay open as long as the fixture does.
  std::vector<mojo::ScopedMessagePipeHandle> peers;
};
// The makers are plain functions with no state of their own, so they reach the running test's
// record here. It is set only from SetUp to TearDown.
MadeFactories* g_made = nullptr;

mojo::PendingRemote<network::mojom::URLLoaderFactory> Made(std::string what) {
  mojo::MessagePipe pipe;
  g_made->journal.push_back(std::move(what));
  g_made->peers.push_back(std::move(pipe.handle1));
  return mojo::PendingRemote<network::mojom::URLLoaderFactory>(
      std::move(pipe.handle0));
}

mojo::PendingRemote<network::mojom::URLLoaderFactory> MakeFile() {
  return Made("file");
}

mojo::PendingRemote<network::mojom::URLLoaderFactory> MakeHandler(
    uint32_t kind,
    const SchemeHandlerCallback& handler) {
  // Running the copy shows which handler the factory got.
  handler.Run(network::ResourceRequest(), ProtocolAnswerCallback());
  // The kind becomes part of the tag: a handler registered with kind 5 leaves "handler 5" in the
  // journal.
  return Made("handler " + std::to_string(kind));
}

// Gives a callback that appends `name` to `calls` at each run and never answers the request. It
// binds the bare pointer, so the vector must outlive every copy of the callback.
SchemeHandlerCallback Handler(std::vector<std::string>* calls,
                              std::string name) {
  return base::BindRepeating(
      [](std::vector<std::string>* calls, const std::string& name,
         const network::ResourceRequest&,
         ProtocolAnswerCallback) { calls->push_back(name); },
      calls, std::move(name));
}

class SchemeHandlerRegistryTest : public testing::Test {
 protected:
  void SetUp() override {
    // Set before the makers are installed, because they write through this pointer without
    // checking it.
    g_made = &made_;
    SchemeHandlerRegistry::SetLoaderFactoryMakers(&MakeFile, &MakeHandler);
  }
  void TearDown() override {
    // The makers are static and would stay in place for later tests, so they go before the record
    // they write to.
    SchemeHandlerRegistry::SetLoaderFactoryMakers(nullptr, nullptr);
    g_made = nullptr;
  }

  MadeFactories made_;
  std::vector<std::string> calls_;
};

TEST_F(SchemeHandlerRegistryTest, TheTwoMapsAreIndependentAndKeepTheirFirst) {
  SchemeHandlerRegistry registry(/*grants_file_privileges=*/true);
  EXPECT_TRUE(registry.RegisterProtocol("app", 2, Handler(&calls_, "first")));
  // A second registration for a scheme is refused, not merged: the entry still has kind 2 and runs
  // "first", as the next checks show.
  EXPECT_FALSE(registry.RegisterProtocol("app", 4, Handler(&calls_, "second")));
  ASSERT_NE(registry.FindHandler("app"), nullptr);
  EXPECT_EQ(registry.FindHandler("app")->kind, 2u);
  registry.FindHandler("app")->handler.Run(network::ResourceRequest(),
                                           ProtocolAnswerCallback());
  EXPECT_EQ(calls_, std::vector<std::string>{"first"});

  // Succeeds although "app" is registered, because interceptions are kept apart from
  // registrations.
  EXPECT_TRUE(registry.InterceptProtocol("app", 1, Handler(&calls_, "i")));
  EXPECT_FALSE(registry.UnregisterProtocol("https"));
  EXPECT_TRUE(registry.InterceptProtocol("https", 3, Handler(&calls_, "h")));
  // Still false after "https" was intercepted: unregistering looks only at the registered schemes
  // and leaves the interception alone.
  EXPECT_FALSE(registry.UnregisterProtocol("https"));
  EXPECT_NE(registry.FindInterceptHandler("https"), nullptr);
  EXPECT_TRUE(registry.UnregisterProtocol("app"));
  EXPECT_EQ(registry.FindHandler("app"), nullptr);
  EXPECT_NE(registry.FindInterceptHandler("app"), nullptr);
  EXPECT_FALSE(registry.UnregisterProtocol("app"));
  EXPECT_TRUE(registry.UninterceptProtocol("app"));
  EXPECT_FALSE(registry.UninterceptProtocol("app"));
  // Look-ups are exact.
  EXPECT_EQ(registry.FindInterceptHandler("HTTPS"), nullptr);
}

TEST_F(SchemeHandlerRegistryTest, FactoryForOneScheme) {
  struct Case {
    bool flag;
    const char* scheme;
    const char* made;  // Null: an empty remote.
  };
  // With the flag, "file" comes from the file maker even though a handler is registered for it;
  // without the flag it gets nothing, despite that handler. "FILE" is a scheme of its own and
  // gives kind 5. An interception alone yields no factory.
  const Case kCases[] = {
      {false, "file", nullptr},    {true, "file", "file"},
      {true, "FILE", "handler 5"}, {false, "File", nullptr},
      {true, "app", "handler 0"},  {true, "intercepted", nullptr},
      {true, "absent", nullptr},
  };
  for (const Case& test_case : kCases) {
    SCOPED_TRACE(std::string(test_case.scheme) +
                 (test_case.flag ? " with flag 8" : ""));
    // The fixture's journal is shared by the cases, so each starts it empty.
    made_.journal.clear();
    SchemeHandlerRegistry registry(test_case.flag);
    registry.RegisterProtocol("file", 1, Handler(&calls_, "file handler"));
    registry.RegisterProtocol("FILE", 5, Handler(&calls_, "upper"));
    registry.RegisterProtocol("app", 0, Handler(&calls_, "app"));
    registry.InterceptProtocol("intercepted", 0, Handler(&calls_, "i"));
    mojo::PendingRemote<network::mojom::URLLoaderFactory> factory =
        registry.CreateLoaderFactoryForScheme(test_case.scheme);
    EXPECT_EQ(factory.is_valid(), test_case.made != nullptr);
    EXPECT_EQ(made_.journal, test_case.made
                                 ? std::vector<std::string>{test_case.made}
                                 : std::vector<std::string>{});
  }
}

TEST_F(SchemeHandlerRegistryTest, FactoriesJoinAMapWithoutReplacingOthers) {
  struct Case {
    bool flag;
    bool file_present;
    bool add_when_absent;
    // What serves "file" afterwards: "engine", "runtime", "handler" or "".
    const char* file_by;
  };
  // With the flag, the runtime's file factory replaces an entry already present, or is added if
  // the caller allows that. If neither applies, the registered handler fills the gap, as in the
  // fourth case. Without the flag, an entry already present stays.
  const Case kCases[] = {
      {true, true, false, "runtime"}, {true, true, true, "runtime"},
      {true, false, true, "runtime"}, {true, false, false, "handler"},
      {false, true, true, "engine"},  {false, false, true, "handler"},
  };
  for (const Case& test_case : kCases) {
    SCOPED_TRACE(testing::Message() << "flag " << test_case.flag << " present "
                                    << test_case.file_present << " add "
                                    << test_case.add_when_absent);
    made_.journal.clear();
    SchemeHandlerRegistry registry(test_case.flag);
    registry.RegisterProtocol("file", 1, Handler(&calls_, "file"));
    registry.RegisterProtocol("app", 2, Handler(&calls_, "app"));
    registry.RegisterProtocol("taken", 3, Handler(&calls_, "taken"));
    registry.InterceptProtocol("https", 4, Handler(&calls_, "https"));

    SchemeLoaderFactoryMap factories;
    // The local pipe keeps the other end open until this case ends.
    mojo::MessagePipe engine_taken;
    factories.emplace("taken",
                      mojo::PendingRemote<network::mojom::URLLoaderFactory>(
                          std::move(engine_taken.handle0)));
    mojo::MessagePipe engine_file;
    if (test_case.file_present) {
      factories.emplace("file",
                        mojo::PendingRemote<network::mojom::URLLoaderFactory>(
                            std::move(engine_file.handle0)));
    }
    registry.RegisterUrlLoaderFactories(&factories, test_case.add_when_absent);

    std::vector<std::string> expected;
    const std::string file_by = test_case.file_by;
    if (file_by == "runtime") {
      expected.push_back("file");
    }
    // Registered schemes in key order; "taken" keeps the engine's.
    if (file_by == "handler") {
      expected.push_back("handler 2");
      expected.push_back("handler 1");
    } else {
      expected.push_back("handler 2");
    }
    // Both lists are sorted, so the check is about which factories were made and not about their
    // order. No "handler 3" is expected, which shows that none was made for "taken".
    std::sort(expected.begin(), expected.end());
    std::vector<std::string> journal = made_.journal;
    std::sort(journal.begin(), journal.end());
    EXPECT_EQ(journal, expected);
    // Interceptions are not offered as factories in this map.
    EXPECT_FALSE(factories.contains("https"));
    ASSERT_TRUE(factories.contains("app"));
    EXPECT_EQ(factories.contains("file"), file_by != "");
    // The engine's factory for "taken" is the one still in the map: its
    // pipe's peer is the test's.
    EXPECT_TRUE(factories["taken"].is_valid());
  }
}

}  // namespace
}  // namespace vireo
