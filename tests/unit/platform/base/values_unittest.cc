/*
 * Exercises the variant type Value and its Dict and List containers. Lookups by key or path report
 * a missing entry or a wrong type as null or nullopt, while direct accessors such as GetInt
 * require the right type and end the process otherwise. Copies are made through Clone and are
 * deep, and Set and Append can be chained to build nested data in one expression.
 */
#include "platform/base/values.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace base {
namespace {

TEST(ValuesTest, TypesAndAccessors) {
  Value none;
  EXPECT_TRUE(none.is_none());
  Value boolean(true);
  EXPECT_EQ(boolean.GetBool(), true);
  EXPECT_EQ(boolean.GetIfInt(), std::nullopt);
  Value integer(7);
  EXPECT_EQ(integer.GetInt(), 7);
  // Integers widen to double on request, through both GetDouble and GetIfDouble. The reverse is
  // refused: 2.5 gives no int.
  EXPECT_EQ(integer.GetDouble(), 7.0);
  EXPECT_EQ(integer.GetIfDouble(), 7.0);
  Value real(2.5);
  EXPECT_EQ(real.GetIfInt(), std::nullopt);
  EXPECT_EQ(real.GetDouble(), 2.5);
  Value literal("text");
  EXPECT_TRUE(literal.is_string());
  // UTF-16 input is stored as UTF-8, so the single unit U+00E9 becomes the two bytes C3 A9.
  EXPECT_EQ(Value(u"caf\u00E9").GetString(), "caf\xC3\xA9");
  EXPECT_EQ(Value(Value::BlobStorage{1, 2}).GetBlob().size(), 2u);
  EXPECT_TRUE(Value(Value::Type::DICT).GetDict().empty());
  EXPECT_TRUE(Value(Value::Type::LIST).GetList().empty());
  EXPECT_EQ(Value(Value::Type::INTEGER), Value(0));
  // Compares addresses: GetIfString points at the stored string itself and not at a copy.
  EXPECT_EQ(literal.GetIfString(), &literal.GetString());
  EXPECT_EQ(integer.GetIfString(), nullptr);
  // Comes last because it moves the string out of literal.
  EXPECT_EQ(std::move(literal).TakeString(), "text");
}

TEST(ValuesTest, EqualityDistinguishesIntFromDouble) {
  // The type takes part in equality, so 1 and 1.0 differ even though the integer can be read as a
  // double.
  EXPECT_NE(Value(1), Value(1.0));
  EXPECT_EQ(Value(1), 1);
  EXPECT_EQ(Value("a"), "a");
  EXPECT_EQ(Value(false), false);
  EXPECT_NE(Value(0), false);
  Value::Dict a;
  a.Set("k", Value::List().Append(1).Append("two"));
  Value::Dict b = a.Clone();
  EXPECT_EQ(a, b);
  // Changes the list nested in the clone. Had Clone shared it, a would have changed as well and
  // the two would still be equal.
  b.FindList("k")->Append(3.0);
  EXPECT_NE(a, b);
}

TEST(ValuesTest, DictSetFindAndRemove) {
  Value::Dict dict;
  dict.Set("bool", true);
  dict.Set("int", 3);
  dict.Set("double", 1.5);
  dict.Set("string", "s");
  dict.Set("string16", u"w");
  dict.Set("dict", Value::Dict().Set("inner", 1));
  dict.Set("list", Value::List().Append(1));
  std::string owned = "owned";
  dict.Set("owned", owned);
  EXPECT_EQ(dict.size(), 8u);
  EXPECT_EQ(dict.FindBool("bool"), true);
  EXPECT_EQ(dict.FindInt("int"), 3);
  // The same widening as in Value: an int entry can be found as a double, but a double entry is
  // not found as an int.
  EXPECT_EQ(dict.FindDouble("int"), 3.0);
  EXPECT_EQ(dict.FindDouble("double"), 1.5);
  EXPECT_EQ(dict.FindInt("double"), std::nullopt);
  EXPECT_EQ(*dict.FindString("string"), "s");
  EXPECT_EQ(*dict.FindString("string16"), "w");
  EXPECT_EQ(dict.FindString("int"), nullptr);
  EXPECT_EQ(dict.FindDict("dict")->FindInt("inner"), 1);
  EXPECT_EQ(dict.FindList("list")->size(), 1u);
  EXPECT_EQ(dict.Find("absent"), nullptr);

  // Replacing keeps one entry.
  dict.Set("int", "now a string");
  EXPECT_EQ(dict.FindInt("int"), std::nullopt);
  EXPECT_EQ(dict.size(), 8u);
  EXPECT_TRUE(dict.Remove("int"));
  EXPECT_FALSE(dict.Remove("int"));
  // Removes the entry and hands its value to the caller, so contains is false afterwards.
  std::optional<Value> extracted = dict.Extract("bool");
  ASSERT_TRUE(extracted);
  EXPECT_EQ(*extracted, true);
  EXPECT_FALSE(dict.contains("bool"));
}

TEST(ValuesTest, DictIteratesInKeyOrder) {
  Value::Dict dict;
  dict.Set("b", 2);
  dict.Set("c", 3);
  dict.Set("a", 1);
  std::vector<std::string> keys;
  // The pair is taken by value, yet value refers to the stored entry, so the assignment writes
  // into the dict: the 3 under "c" becomes 30.
  for (auto [key, value] : dict) {
    keys.push_back(key);
    value = Value(value.GetInt() * 10);
  }
  EXPECT_EQ(keys, (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(dict.FindInt("c"), 30);
  const Value::Dict& const_dict = dict;
  auto it = const_dict.begin();
  EXPECT_EQ(it->first, "a");
  dict.erase(dict.begin());
  EXPECT_EQ(dict.begin()->first, "b");
}

TEST(ValuesTest, DottedPaths) {
  Value::Dict dict;
  // Creates the missing dicts "a" and "a.b" on the way and returns a pointer to the value it has
  // set.
  EXPECT_NE(dict.SetByDottedPath("a.b.c", Value(1)), nullptr);
  dict.SetByDottedPath("a.b.d", Value("x"));
  EXPECT_EQ(dict.FindIntByDottedPath("a.b.c"), 1);
  EXPECT_EQ(*dict.FindStringByDottedPath("a.b.d"), "x");
  EXPECT_EQ(dict.FindDictByDottedPath("a.b")->size(), 2u);
  EXPECT_EQ(dict.FindByDottedPath("a.x.c"), nullptr);
  // The path runs on through the integer at "a.b.c", which has no children, so the lookup gives
  // null instead of failing.
  EXPECT_EQ(dict.FindByDottedPath("a.b.c.d"), nullptr);
  // A non-dict in the way is replaced.
  dict.SetByDottedPath("a.b.c.d", Value(true));
  EXPECT_EQ(dict.FindBoolByDottedPath("a.b.c.d"), true);
  // An empty path component is refused, and null tells the caller that nothing was set.
  EXPECT_EQ(dict.SetByDottedPath("a..b", Value(1)), nullptr);
  EXPECT_TRUE(dict.RemoveByDottedPath("a.b.d"));
  EXPECT_FALSE(dict.RemoveByDottedPath("a.b.d"));
  // Only "c" is left in "a.b", now a dict itself; its inner "d" is a different entry from the one
  // removed.
  EXPECT_EQ(dict.FindDictByDottedPath("a.b")->size(), 1u);
}

TEST(ValuesTest, ListOperations) {
  Value::List list;
  list.Append(1);
  list.Append("two");
  list.Append(Value::Dict().Set("k", 3));
  list.Append(1);
  ASSERT_EQ(list.size(), 4u);
  EXPECT_EQ(list[1], "two");
  EXPECT_EQ(list.front(), 1);
  EXPECT_TRUE(list.contains(Value("two")));
  // Erases every equal element and returns how many there were: both 1s go, and the list shrinks
  // from four to two.
  EXPECT_EQ(list.EraseValue(Value(1)), 2u);
  EXPECT_EQ(list.size(), 2u);
  list.Insert(list.begin(), Value(0.5));
  EXPECT_EQ(list[0], 0.5);
  list.erase(list.begin());
  Value::List copy = list.Clone();
  EXPECT_EQ(copy, list);
  // Index 1 is the dict, after "two". Writing to the copy must leave the 3 in the original alone.
  copy[1].GetDict().Set("k", 4);
  EXPECT_EQ(list[1].GetDict().FindInt("k"), 3);
}

TEST(ValuesTest, MergeCombinesNestedDicts) {
  Value::Dict base_dict;
  base_dict.Set("keep", 1);
  base_dict.Set("nested", Value::Dict().Set("a", 1).Set("b", 1));
  base_dict.Set("replace", Value::List());
  Value::Dict update;
  update.Set("nested", Value::Dict().Set("b", 2).Set("c", 2));
  update.Set("replace", 5);
  // Dicts present on both sides are merged key by key, so "a" survives, "b" is overwritten and "c"
  // is added. For other types the update wins outright, here replacing a list with 5.
  base_dict.Merge(std::move(update));
  EXPECT_EQ(base_dict.FindInt("keep"), 1);
  EXPECT_EQ(base_dict.FindIntByDottedPath("nested.a"), 1);
  EXPECT_EQ(base_dict.FindIntByDottedPath("nested.b"), 2);
  EXPECT_EQ(base_dict.FindIntByDottedPath("nested.c"), 2);
  EXPECT_EQ(base_dict.FindInt("replace"), 5);
}

TEST(ValuesTest, DebugStringShowsEveryType) {
  Value::Dict dict;
  dict.Set("blob", Value::BlobStorage{0xAB});
  // Infinity, which JSON has no number for, so the output shows it as a quoted word.
  dict.Set("n", 1.0 / 0.0);
  EXPECT_EQ(Value(std::move(dict)).DebugString(),
            "{\n   \"blob\": \"<binary, 1 bytes: AB>\",\n   \"n\": "
            "\"Infinity\"\n}\n");
}

// Each statement runs in a child process that must die: a wrong type or an index past the end is a
// programming error, not a case that returns a default.
TEST(ValuesDeathTest, WrongTypeAccessFails) {
  Value value("string");
  EXPECT_DEATH(value.GetInt(), "");
  Value::List list;
  EXPECT_DEATH(list[0], "");
}

}  // namespace
}  // namespace base
