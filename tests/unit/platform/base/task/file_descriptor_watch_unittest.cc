/*
 * Checks that a watch calls back on the loop's own thread when its descriptor becomes readable,
 * and that watching does not hold up ordinary tasks. The descriptors are pipes: writing a byte to
 * one end makes the other readable, and the callback reads it and logs it. Watches are created on
 * the thread that owns the executor, and they call back while that thread runs a loop.
 */
#include "platform/base/task/file_descriptor_watch.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/functional/bind.h"
#include "platform/base/location.h"
#include "platform/base/run_loop.h"
#include "platform/base/synchronization/waitable_event.h"
#include "platform/base/task/single_thread_task_executor.h"
#include "platform/base/test/test_timeouts.h"
#include "platform/base/time/time.h"

namespace base {
namespace {

class FileDescriptorWatchTest : public testing::Test {
 protected:
  void SetUp() override {
    // In each pair, index 0 is the end to read and watch, and index 1 is the end to write.
    ASSERT_EQ(pipe(first_), 0);
    ASSERT_EQ(pipe(second_), 0);
  }
  // Runs after the test body, whose local watches are gone by then, so no descriptor is closed
  // while still watched.
  void TearDown() override {
    for (int fd : {first_[0], first_[1], second_[0], second_[1]}) {
      close(fd);
    }
  }

  // Reads one byte of `fd`, logs it with `name`, then runs `then`.
  RepeatingClosure Reader(int fd,
                          std::string name,
                          RepeatingClosure then = {}) {
    return BindRepeating(
        [](std::vector<std::string>* log, int fd, std::string name,
           RepeatingClosure then) {
          char byte;
          // Takes exactly one byte, so anything further stays in the pipe. A failed check leaves
          // only this callback, not the test.
          ASSERT_EQ(read(fd, &byte, 1), 1);
          log->push_back(name + ":" + byte);
          if (then) {
            then.Run();
          }
        },
        &log_, fd, std::move(name), std::move(then));
  }

  SingleThreadTaskExecutor executor_;
  int first_[2];
  int second_[2];
  std::vector<std::string> log_;
};

TEST_F(FileDescriptorWatchTest, RunsOnTheIdleThreadUntilStopped) {
  RunLoop loop;
  const std::thread::id main_thread = std::this_thread::get_id();
  // Created empty so that the callback can bind the pointer's address before the watch exists; it
  // is filled in by the time the callback runs.
  std::unique_ptr<FileDescriptorWatch> first;
  // The first read stops its own watch, makes its pipe readable again and
  // wakes the second watch, which ends the loop.
  first = std::make_unique<FileDescriptorWatch>(
      first_[0], Reader(first_[0], "1",
                        BindRepeating(
                            [](std::unique_ptr<FileDescriptorWatch>* first,
                               int first_in, int second_in) {
                              (*first)->Stop();
                              // Written after the stop, so this byte must not trigger another
                              // read.
                              ASSERT_EQ(write(first_in, "b", 1), 1);
                              ASSERT_EQ(write(second_in, "c", 1), 1);
                            },
                            &first, first_[1], second_[1])));
  FileDescriptorWatch second(
      second_[0],
      Reader(second_[0], "2",
             BindRepeating(
                 [](std::vector<std::string>* log, std::thread::id main_thread,
                    RepeatingClosure quit) {
                   // Recorded in the log, so the comparison at the end also proves which thread
                   // ran the callback.
                   log->push_back(std::this_thread::get_id() == main_thread
                                      ? "on main"
                                      : "elsewhere");
                   quit.Run();
                 },
                 &log_, main_thread, loop.QuitClosure())));
  ASSERT_TRUE(first->is_active());
  // Written by another thread while this one waits.
  std::thread writer([&] { ASSERT_EQ(write(first_[1], "a", 1), 1); });
  // The byte "a" fires the first watch, which stops itself and writes "b" and "c". Only "c" is
  // picked up, by the second watch, which then quits the loop.
  ASSERT_TRUE(test::RunLoopWithTimeout(loop));
  writer.join();
  EXPECT_EQ(log_, (std::vector<std::string>{"1:a", "2:c", "on main"}));
  char left;
  // "b" is still in the pipe, which shows that the stopped watch did not consume it.
  EXPECT_EQ(read(first_[0], &left, 1), 1);
  EXPECT_EQ(left, 'b');
}

TEST_F(FileDescriptorWatchTest, TasksStillRunWhileWatching) {
  // Nothing is written to this pipe, so the watch stays idle; a stray callback would fail the log
  // comparison.
  FileDescriptorWatch idle(first_[0], Reader(first_[0], "1"));
  RunLoop loop;
  WaitableEvent running;
  executor_.task_runner()->PostTask(
      FROM_HERE, BindOnce(&WaitableEvent::Signal, Unretained(&running)));
  // A post from another thread wakes the waiting thread; a delayed task
  // still runs when due.
  std::thread poster([&] {
    // Holds the post back until the loop has begun running tasks, so that it does not simply find
    // the task queued at the start.
    running.Wait();
    executor_.task_runner()->PostTask(
        FROM_HERE,
        BindOnce(
            [](std::vector<std::string>* log,
               scoped_refptr<SingleThreadTaskRunner> runner,
               RepeatingClosure quit) {
              log->push_back("posted");
              // Posted from the loop's thread, so the loop has to wait for a timer and the
              // descriptor together. The quit follows "delayed", so the loop cannot end without
              // both entries.
              runner->PostDelayedTask(
                  FROM_HERE,
                  BindOnce(
                      [](std::vector<std::string>* log, RepeatingClosure quit) {
                        log->push_back("delayed");
                        quit.Run();
                      },
                      log, quit),
                  Milliseconds(5));
            },
            &log_, executor_.task_runner(), loop.QuitClosure()));
  });
  ASSERT_TRUE(test::RunLoopWithTimeout(loop));
  poster.join();
  EXPECT_EQ(log_, (std::vector<std::string>{"posted", "delayed"}));
}

}  // namespace
}  // namespace base
