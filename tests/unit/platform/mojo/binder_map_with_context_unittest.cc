#include "platform/mojo/bindings/binder_map_with_context.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/base/functional/bind.h"
#include "platform/mojo/core/pipe_core.h"

namespace mojo {
namespace {

struct Sample {
  static constexpr const char* Name_ = "test.Sample";
};

// A binder runs with the broker's context; adding a name again replaces the
// earlier binder, and a name without one keeps the pipe for its caller.
TEST(BinderMapWithContextTest, BindsByNameWithTheContextTheLastBinderWins) {
  BinderMapWithContext<int> map;
  std::string seen;
  auto binder = [](std::string* seen, const char* which, int context,
                   PendingReceiver<Sample> receiver) {
    *seen = std::string(which) + " " + std::to_string(context) +
            (receiver.is_valid() ? " valid" : " invalid");
  };
  map.Add<Sample>(base::BindRepeating(binder, &seen, "first"));
  map.Add<Sample>(base::BindRepeating(binder, &seen, "second"));

  MessagePipe pipe;
  ScopedMessagePipeHandle handle = std::move(pipe.handle0);
  EXPECT_TRUE(map.TryBind(7, Sample::Name_, &handle));
  EXPECT_EQ(seen, "second 7 valid");
  EXPECT_FALSE(handle.is_valid());

  ScopedMessagePipeHandle other = std::move(pipe.handle1);
  EXPECT_FALSE(map.TryBind(7, "test.Other", &other));
  EXPECT_TRUE(other.is_valid());
}

}  // namespace
}  // namespace mojo
