/*
 * Runs two ProcessSingleton instances against one temporary directory inside a single process. The
 * first takes the lock on the test thread and gives its answer from that thread's message loop,
 * while the later one calls from a std::thread, so that neither waits on itself. OnHandOver keeps
 * what arrives and returns answer_, which decides the result the later instance gets.
 */
#include "platform/content/public/browser/process_singleton.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/command_line.h"
#include "platform/base/files/file_path.h"
#include "platform/base/files/file_util.h"
#include "platform/base/files/scoped_temp_dir.h"
#include "platform/base/functional/bind.h"
#include "platform/base/run_loop.h"
#include "platform/base/test/task_environment.h"
#include "platform/base/test/test_timeouts.h"

namespace content {
namespace {

class ProcessSingletonTest : public testing::Test {
 protected:
  void SetUp() override {
    // The later instance hands over this process's arguments.
    const char* argv[] = {"app", "--later"};
    // OnHandOver compares against exactly these two arguments, so both places must change
    // together.
    base::CommandLine::Init(2, argv);
    ASSERT_TRUE(dir_.CreateUniqueTempDir());
  }

  std::unique_ptr<ProcessSingleton> MakeFirst() {
    // Unretained holds because the tests keep the singleton in a local, which is gone before the
    // fixture is.
    auto singleton = std::make_unique<ProcessSingleton>(
        "app", dir_.GetPath(), std::vector<uint8_t>(), false,
        base::BindRepeating(&ProcessSingletonTest::OnHandOver,
                            base::Unretained(this)));
    EXPECT_EQ(singleton->NotifyOtherProcessOrCreate(),
              ProcessSingleton::PROCESS_NONE);
    return singleton;
  }

  // A later instance, on a thread of its own: the first one answers on
  // this thread, which must keep running meanwhile.
  ProcessSingleton::NotifyResult NotifyFromAnotherInstance(
      std::vector<uint8_t> data) {
    // The tests here don't expect LOCK_ERROR, so a call that stores no result shows up as a
    // failure.
    ProcessSingleton::NotifyResult result = ProcessSingleton::LOCK_ERROR;
    std::thread other([&] {
      ProcessSingleton singleton(
          "app", dir_.GetPath(), std::move(data), false,
          base::BindRepeating(
              [](const std::vector<std::string>&, const base::FilePath&,
                 const std::vector<uint8_t>&) { return true; }));
      result = singleton.NotifyOtherProcessOrCreate();
      task_environment_.GetMainThreadTaskRunner()->PostTask(
          FROM_HERE, run_loop_.QuitClosure());
    });
    bool finished = base::test::RunLoopWithTimeout(run_loop_);
    // The lambda uses result and data by reference, so the thread has to end before this function
    // returns.
    other.join();
    EXPECT_TRUE(finished);
    return result;
  }

  bool OnHandOver(const std::vector<std::string>& argv,
                  const base::FilePath& /*cwd*/,
                  const std::vector<uint8_t>& data) {
    hand_overs_.push_back(data);
    EXPECT_EQ(argv, (std::vector<std::string>{"app", "--later"}));
    return answer_;
  }

  base::test::TaskEnvironment task_environment_;
  base::ScopedTempDir dir_;
  // A RunLoop can run once, so a test may call NotifyFromAnotherInstance a single time.
  base::RunLoop run_loop_;
  std::vector<std::vector<uint8_t>> hand_overs_;
  bool answer_ = true;
};

TEST_F(ProcessSingletonTest, LaterInstanceHandsItsDataToTheFirst) {
  std::unique_ptr<ProcessSingleton> first = MakeFirst();
  EXPECT_EQ(NotifyFromAnotherInstance({1, 2, 3}),
            ProcessSingleton::PROCESS_NOTIFIED);
  ASSERT_EQ(hand_overs_.size(), 1u);
  EXPECT_EQ(hand_overs_[0], (std::vector<uint8_t>{1, 2, 3}));
}

TEST_F(ProcessSingletonTest, RefusedHandOverIsNotANotification) {
  std::unique_ptr<ProcessSingleton> first = MakeFirst();
  answer_ = false;
  EXPECT_EQ(NotifyFromAnotherInstance({}), ProcessSingleton::PROFILE_IN_USE);
  // The refusal came from the callback itself, so the data did arrive once.
  EXPECT_EQ(hand_overs_.size(), 1u);
}

TEST_F(ProcessSingletonTest, MalformedHandOversAreDropped) {
  std::unique_ptr<ProcessSingleton> first = MakeFirst();
  const std::string socket_path =
      dir_.GetPath().Append(ProcessSingleton::kSocketFileName).value();
  ASSERT_LT(socket_path.size(), sizeof(sockaddr_un::sun_path));
  // A wrong magic, a payload length past the limit, and a payload whose
  // argument count runs past its end.
  const std::vector<std::string> messages = {
      std::string("XXXX\4\0\0\0abcd", 12),
      std::string("VSI1\xff\xff\xff\x7f", 8),
      std::string("VSI1\4\0\0\0\5\0\0\0", 12),
  };
  // Sizes are given above because the literals contain zero bytes. The third message announces 4
  // payload bytes, and those hold the count 5 with no arguments behind it.
  for (const std::string& message : messages) {
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    // The zeroed address and the strict size check above leave a terminating zero after the path.
    memcpy(address.sun_path, socket_path.data(), socket_path.size());
    ASSERT_EQ(
        connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ASSERT_EQ(write(fd, message.data(), message.size()),
              static_cast<ssize_t>(message.size()));
    // The first instance closes the connection without an answer (a reset
    // when it left bytes unread).
    char answer = 0;
    // This read blocks the test thread while no loop runs on it, so the drop cannot depend on a
    // task posted here.
    EXPECT_LE(read(fd, &answer, 1), 0);
    close(fd);
  }
  // It still takes a good hand-over.
  EXPECT_EQ(NotifyFromAnotherInstance({7}), ProcessSingleton::PROCESS_NOTIFIED);
  // A single entry shows that none of the three bad messages reached OnHandOver.
  ASSERT_EQ(hand_overs_.size(), 1u);
  EXPECT_EQ(hand_overs_[0], (std::vector<uint8_t>{7}));
}

TEST_F(ProcessSingletonTest, ReleasedLockGoesToTheNextInstance) {
  // Destroying the first instance gives up the lock at once; MakeFirst below then expects
  // PROCESS_NONE again.
  MakeFirst().reset();
  EXPECT_FALSE(base::PathExists(
      dir_.GetPath().Append(ProcessSingleton::kSocketFileName)));
  std::unique_ptr<ProcessSingleton> next = MakeFirst();
}

}  // namespace
}  // namespace content
