#include "src/bridge/script_dictionary.h"

#include <gtest/gtest.h>

#include "tests/support/node/node_test_environment.h"

namespace vireo {
namespace {

TEST(ScriptDictionaryTest, CheckedReadsSeeInheritedKeysAndKeepOutOnFailure) {
  test::NodeTestEnvironment env;
  ScriptDictionary options(
      env.isolate(),
      env.RunScript("Object.create({ inherited: 3 }, { own: { value: 'x' } })")
          .As<v8::Object>());
  int32_t number = -1;
  EXPECT_TRUE(options.Get("inherited", &number));
  EXPECT_EQ(3, number);
  EXPECT_FALSE(options.Get("absent", &number));
  EXPECT_FALSE(options.Get("own", &number)) << "wrong type";
  EXPECT_EQ(3, number);

  std::string text;
  EXPECT_TRUE(options.GetWithoutCheck("own", &text));
  EXPECT_EQ("x", text);
  // An absent key reads as undefined and fails a typed read...
  EXPECT_FALSE(options.GetWithoutCheck("absent", &text));
  // ...but not a read of any value.
  v8::Local<v8::Value> value;
  EXPECT_TRUE(options.GetWithoutCheck("absent", &value));
  EXPECT_TRUE(value->IsUndefined());

  EXPECT_TRUE(options.Set("written", 5));
  EXPECT_TRUE(options.Get("written", &number));
  EXPECT_EQ(5, number);
}

}  // namespace
}  // namespace vireo
