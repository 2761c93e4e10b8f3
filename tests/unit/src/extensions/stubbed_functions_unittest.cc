/*
 * Calls every function in the stub table by name and checks that it succeeds with a fixed answer,
 * whatever it is given, and logs one line when info logging is on. The fixture registers the
 * functions and swaps the log sink for one that collects into `lines_`, which the tests read after
 * each call.
 */
#include "src/extensions/api/stubbed_functions.h"

#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "platform/base/functional/bind.h"
#include "platform/base/logging.h"
#include "platform/extensions/browser/extension_function_registry.h"
#include "src/extensions/extension_names.h"

namespace vireo {
namespace {

using extensions::ExtensionFunction;
using extensions::ResponseType;

struct Answer {
  ResponseType type;
  base::Value::List results;
};

// The callback writes through a pointer to a local, so the function has to respond before this
// returns; did_respond() reports one that has not.
Answer Call(std::string_view name, base::Value::List args) {
  scoped_refptr<ExtensionFunction> function =
      extensions::ExtensionFunctionRegistry::GetInstance().NewFunction(name);
  EXPECT_TRUE(function) << name;
  // Starts as failed, so a call that never answers cannot pass for a success.
  Answer answer{ResponseType::kFailed, {}};
  function->SetArgs(std::move(args));
  function->set_response_callback(base::BindOnce(
      [](Answer* out, ResponseType type, base::Value::List results,
         const std::string&) {
        out->type = type;
        out->results = std::move(results);
      },
      &answer));
  function->RunWithValidation();
  EXPECT_TRUE(function->did_respond());
  return answer;
}

class StubFunctionsTest : public testing::Test {
 protected:
  void SetUp() override {
    RegisterStubbedFunctions();
    // Level and sink are shared by the whole process and the new sink captures this fixture, so
    // TearDown must put both back.
    previous_level_ = logging::GetMinLogLevel();
    previous_sink_ = logging::SetLogSink(
        [this](logging::LogSeverity, const std::string& message) {
          lines_.push_back(message);
        });
  }
  void TearDown() override {
    logging::SetLogSink(previous_sink_);
    logging::SetMinLogLevel(previous_level_);
  }

  std::vector<std::string> lines_;
  logging::LogSeverity previous_level_;
  logging::LogSink previous_sink_;
};

TEST_F(StubFunctionsTest, EachAnswersItsFixedAnswerWhateverTheArguments) {
  logging::SetMinLogLevel(logging::LOGGING_INFO);
  size_t index = 0;
  for (const auto& stub : extension_names::kStubbedFunctions) {
    // Entries 8 and 9 answer one empty string, the others no result at all. These are positions in
    // the table, so a change of its order must be matched here.
    const bool answers_text = index == 8 || index == 9;
    for (const char* shape : {"none", "junk"}) {
      base::Value::List args;
      if (std::string_view(shape) == "junk") {
        args.Append(42);
        args.Append(base::Value::List());
        args.Append("x");
      }
      // Cleared before each call, so the size check below counts the lines of one call.
      lines_.clear();
      Answer answer = Call(stub.name, std::move(args));
      EXPECT_EQ(answer.type, ResponseType::kSucceeded) << stub.name;
      if (answers_text) {
        ASSERT_EQ(answer.results.size(), 1u) << stub.name;
        EXPECT_EQ(answer.results[0].GetString(), "") << stub.name;
      } else {
        EXPECT_TRUE(answer.results.empty()) << stub.name;
      }
      ASSERT_EQ(lines_.size(), 1u) << stub.name;
      EXPECT_NE(lines_[0].find(stub.log_line), std::string::npos) << lines_[0];
    }
    ++index;
  }
  // Fails when the table grows or shrinks, a reminder to look at the positions above again.
  EXPECT_EQ(index, 11u);
}

TEST_F(StubFunctionsTest, WithoutInfoLoggingACallLeavesNoLine) {
  logging::SetMinLogLevel(logging::LOGGING_WARNING);
  for (const auto& stub : extension_names::kStubbedFunctions) {
    EXPECT_EQ(Call(stub.name, base::Value::List()).type,
              ResponseType::kSucceeded);
  }
  EXPECT_TRUE(lines_.empty());
}

}  // namespace
}  // namespace vireo
