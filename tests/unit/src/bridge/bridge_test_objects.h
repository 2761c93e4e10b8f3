/*
 * Supplies two wrapped classes for tests of the bridge between C++ and script. One reports its
 * destruction through a counter that the test owns and offers script a repeat method; the other
 * merely has a different type, each with its own wrapper info.
 */
#ifndef TESTS_UNIT_SRC_BRIDGE_BRIDGE_TEST_OBJECTS_H_
#define TESTS_UNIT_SRC_BRIDGE_BRIDGE_TEST_OBJECTS_H_

#include <string>

#include "platform/gin/object_template_builder.h"
#include "platform/gin/wrapper_info.h"
#include "src/bridge/method_binding.h"
#include "src/bridge/wrapped_object_base.h"

namespace vireo::test {

// A wrapped object that counts its deletions and has two bound methods.
class CountedObject : public WrappedObjectBase {
 public:
  static gin::WrapperInfo kWrapperInfo;
  static constexpr char kTypeName[] = "CountedObject";

  // The destructor writes through this pointer, so it must not be null.
  explicit CountedObject(int* deletions) : deletions_(deletions) {}
  ~CountedObject() override { ++*deletions_; }

  std::string Repeat(const std::string& text, int32_t times) {
    std::string result;
    // A zero or negative count never enters the loop and gives an empty string.
    for (int32_t i = 0; i < times; ++i) {
      result += text;
    }
    return result;
  }

  gin::ObjectTemplateBuilder MakeTemplateBuilder(
      v8::Isolate* isolate) override {
    // Extends the builder of the base class, so whatever that one sets up stays in the template.
    return WrappedObjectBase::MakeTemplateBuilder(isolate).SetMethod(
        "repeat", CreateMethodTemplate(isolate, &CountedObject::Repeat,
                                       {true, kTypeName}));
  }
  const char* GetTypeName() override { return kTypeName; }

 private:
  int* const deletions_;  // Outlives this object.
};

// Being inline, this definition can be included by several test files and still names one object.
inline gin::WrapperInfo CountedObject::kWrapperInfo;

// Another class, for tag checks.
class OtherObject : public WrappedObjectBase {
 public:
  static gin::WrapperInfo kWrapperInfo;
  const char* GetTypeName() override { return "OtherObject"; }
};

inline gin::WrapperInfo OtherObject::kWrapperInfo;

}  // namespace vireo::test

#endif  // TESTS_UNIT_SRC_BRIDGE_BRIDGE_TEST_OBJECTS_H_
