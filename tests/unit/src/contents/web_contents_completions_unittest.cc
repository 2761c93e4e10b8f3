/*
 * Tests the functions that finish asynchronous web-contents work: they settle promises, answer
 * print callbacks, write front-end files and pass captured frames to script. Most tests hand a
 * completion its promise or callback, run the loop until idle and then read what script recorded
 * in a global. Several completions start on or pass through a thread-pool thread, and the tests
 * check which thread each step runs on. Locals handed to such tasks by pointer stay valid because
 * the loop is drained before the test returns.
 */
#include "src/contents/web_contents_completions.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>

#include "platform/base/files/file_util.h"
#include "platform/base/files/scoped_temp_dir.h"
#include "platform/base/functional/bind.h"
#include "platform/base/location.h"
#include "platform/base/task/single_thread_task_runner.h"
#include "platform/base/task/thread_pool.h"
#include "platform/content/public/browser/content_browser_client.h"
#include "platform/content/public/browser/web_contents.h"
#include "platform/content/public/common/content_client.h"
#include "platform/gin/converter.h"
#include "src/contents/web_contents_completion_names.h"
#include "tests/support/node/node_test_environment.h"

namespace vireo {
namespace {

namespace names = web_contents_completion_names;

class WebContentsCompletionsTest : public testing::Test {
 protected:
  // A settled promise keeps its value; native images go with their
  // wrappers only while collection still deletes them.
  ~WebContentsCompletionsTest() override {
    env_.RunScript("globalThis.promise = undefined;");
  }

  // A promise kept as `promise`, whose settlement `journal` records.
  PendingPromise ObservedPromise() {
    // Publishes the promise to script, attaches both handlers and returns the native end for the
    // code under test to settle. The journal is emptied on each call, so a test can observe
    // several promises one after another. The describe function turns the value into text by kind:
    // nothing, a Buffer, an image by its size, or anything else.
    PendingPromise promise(env_.isolate());
    env_.context()
        ->Global()
        ->Set(env_.context(), gin::StringToV8(env_.isolate(), "promise"),
              promise.PromiseObject())
        .Check();
    env_.RunScript(
        "globalThis.journal = [];"
        "promise.then((v) => journal.push(describe(v)),"
        "             (e) => journal.push('rejected ' + e.message));"
        "function describe(v) {"
        "  if (v === undefined) return 'resolved';"
        "  if (Buffer.isBuffer(v)) return 'buffer ' + v.toString();"
        "  if (v && v.getSize) return 'image ' + JSON.stringify(v.getSize());"
        "  return 'resolved ' + v;"
        "}");
    return promise;
  }

  std::string Journal() {
    // Promise reactions do not run inside the settling call, and some completions hop threads
    // first, so the loop is drained before reading. An empty result means the promise is still
    // pending.
    env_.RunUntilIdle();
    return env_.RunScriptToString("journal.join('|')");
  }

  test::NodeTestEnvironment env_;
};

TEST_F(WebContentsCompletionsTest, HeapSnapshotAndPdfAnswers) {
  // Each case holds a closure that takes the promise as an argument, because the promise can be
  // created only once the loop reaches that case.
  struct Case {
    const char* name;
    base::OnceCallback<void(PendingPromise)> complete;
    std::string journal;
  };
  Case cases[] = {
      {"snapshot written", base::BindOnce([](PendingPromise promise) {
         OnHeapSnapshotWritten(nullptr, nullptr, std::move(promise), true, 0);
       }),
       "resolved"},
      {"snapshot refused", base::BindOnce([](PendingPromise promise) {
         OnHeapSnapshotWritten(nullptr, nullptr, std::move(promise), false, 0);
       }),
       std::string("rejected ") + names::kHeapSnapshotFailed},
      {"pdf printed", base::BindOnce([](PendingPromise promise) {
         OnPdfPrinted(std::move(promise), 0, "%PDF");
       }),
       "buffer %PDF"},
      {"pdf failed", base::BindOnce([](PendingPromise promise) {
         // A nonzero code rejects even though data came along: the "partial" bytes are dropped,
         // and code 3 supplies the text after the prefix.
         OnPdfPrinted(std::move(promise), 3, "partial");
       }),
       std::string("rejected ") + names::kPdfFailedPrefix +
           "Page range syntax error"},
  };
  // The reference is not const because running a OnceCallback consumes it.
  for (Case& test_case : cases) {
    SCOPED_TRACE(test_case.name);
    PendingPromise promise = ObservedPromise();
    std::move(test_case.complete).Run(std::move(promise));
    EXPECT_EQ(Journal(), test_case.journal);
  }
}

TEST_F(WebContentsCompletionsTest,
       ACaptureFromAnotherThreadSettlesOnTheUiThread) {
  PendingPromise promise = ObservedPromise();
  scoped_refptr<base::SingleThreadTaskRunner> ui =
      base::SingleThreadTaskRunner::GetCurrentDefault();
  bool released_on_ui = false;
  SkBitmap bitmap;
  // Width and height differ, so swapped dimensions would show in the journal.
  ASSERT_TRUE(bitmap.tryAllocN32Pixels(3, 2));
  base::ThreadPool::PostTask(
      FROM_HERE,
      base::BindOnce(
          [](PendingPromise promise, SkBitmap bitmap,
             scoped_refptr<base::SingleThreadTaskRunner> ui, bool* released) {
            ASSERT_FALSE(ui->BelongsToCurrentThread());
            // Called on a pool thread on purpose. The promise belongs to the isolate of the UI
            // thread, so the completion has to move there before it settles.
            OnPageCaptured(
                std::move(promise),
                base::ScopedClosureRunner(base::BindOnce(
                    [](scoped_refptr<base::SingleThreadTaskRunner> ui,
                       bool* released) {
                      *released = ui->BelongsToCurrentThread();
                    },
                    ui, released)),
                bitmap);
          },
          std::move(promise), bitmap, ui, &released_on_ui));
  EXPECT_EQ(Journal(), "image {\"width\":3,\"height\":2}");
  EXPECT_TRUE(released_on_ui);
}

TEST_F(WebContentsCompletionsTest, PrintAnswersItsFunctionOnce) {
  content::ContentClient content_client;
  content::ContentBrowserClient browser_client;
  content::SetContentClient(&content_client);
  content_client.set_browser_for_testing(&browser_client);
  env_.RunScript("globalThis.answers = []; globalThis.printed = [];");
  // A fresh callback is made for each call, since each call takes one over. All of them push to
  // the same `answers` array, which is how a second answer would be noticed.
  auto completion = [&] {
    PrintCompletionCallback callback;
    EXPECT_TRUE(ConvertToPrintCompletionCallback(
        env_.isolate(),
        env_.RunScript("(ok, reason) => answers.push(ok + ' ' + reason)"),
        &callback));
    return callback;
  };
  // Stands in for the print job and checks the device name it is given. It reports no result, so a
  // job that starts adds nothing to the answers.
  auto start = [] {
    return base::BindOnce(
        [](const std::u16string& device) { EXPECT_EQ(device, u"printer"); });
  };
  std::unique_ptr<content::WebContents> contents =
      content::WebContents::Create(content::WebContents::CreateParams(nullptr));
  // The last argument holds an error text and a device name. Here the error is empty and the
  // contents are alive, so this is the case in which printing may start.
  OnPrintDeviceResolved(contents->GetWeakPtr(), completion(), start(),
                        {u"", u"printer"});
  // With an error text the function is told false and that text, and the job must not start: it
  // would fail its check on the empty device name.
  OnPrintDeviceResolved(contents->GetWeakPtr(), completion(), start(),
                        {u"no such printer", u""});
  // The weak pointer is taken while the contents exist and turns null with the reset, as when a
  // page closes during the device lookup.
  base::WeakPtr<content::WebContents> gone = contents->GetWeakPtr();
  contents.reset();
  OnPrintDeviceResolved(gone, completion(), start(), {u"", u"printer"});
  // Without a function nothing is answered.
  OnPrintDeviceResolved(gone, {}, start(), {u"", u"printer"});
  // Four calls give two answers: one for the failed lookup and one for the contents that went
  // away.
  EXPECT_EQ(
      env_.RunScriptToString("answers.join('|')"),
      std::string("false no such printer|false ") + names::kPrintContentsGone);
  PrintCompletionCallback not_a_function;
  EXPECT_FALSE(ConvertToPrintCompletionCallback(
      env_.isolate(), env_.RunScript("5"), &not_a_function));
  // Both clients are locals of this test, so the global pointers to them are cleared before they
  // go out of scope.
  content_client.set_browser_for_testing(nullptr);
  content::SetContentClient(nullptr);
}

TEST_F(WebContentsCompletionsTest, PrintDeviceLookupRunsOffTheUiThread) {
  scoped_refptr<base::SingleThreadTaskRunner> ui =
      base::SingleThreadTaskRunner::GetCurrentDefault();
  bool resolved_off_ui = false;
  std::u16string device;
  // The first closure looks the device up on the pool runner, and its result is passed to the
  // second, which must run back on the calling thread. The name grows from "wanted" to "wanted
  // printer" on the way, which proves that the request went in and the answer came out.
  PostPrintDeviceLookup(
      base::ThreadPool::CreateSequencedTaskRunner({}), u"wanted",
      base::BindOnce(
          [](scoped_refptr<base::SingleThreadTaskRunner> ui, bool* off_ui,
             const std::u16string& requested) {
            *off_ui = !ui->BelongsToCurrentThread();
            return PrintDeviceResult{u"", requested + u" printer"};
          },
          ui, &resolved_off_ui),
      base::BindOnce(
          [](scoped_refptr<base::SingleThreadTaskRunner> ui,
             std::u16string* device, PrintDeviceResult result) {
            EXPECT_TRUE(ui->BelongsToCurrentThread());
            *device = result.device_name;
          },
          ui, &device));
  env_.RunUntilIdle();
  EXPECT_TRUE(resolved_off_ui);
  EXPECT_EQ(device, u"wanted printer");
}

TEST_F(WebContentsCompletionsTest, FrontEndFilesAreSavedAndAppended) {
  base::ScopedTempDir dir;
  ASSERT_TRUE(dir.CreateUniqueTempDir());
  const base::FilePath file = dir.GetPath().Append("saved.txt");
  scoped_refptr<base::SequencedTaskRunner> runner =
      base::ThreadPool::CreateSequencedTaskRunner({});
  // The file does not exist yet, so the first append has to create it. Both writes go to one
  // sequenced runner, which keeps "one" before "two"; separate runners would not promise that
  // order.
  PostFrontEndFileWrite(runner, file, "one", FrontEndFileWrite::kAppend);
  PostFrontEndFileWrite(runner, file, "two", FrontEndFileWrite::kAppend);
  env_.RunUntilIdle();
  std::string content;
  ASSERT_TRUE(base::ReadFileToString(file, &content));
  EXPECT_EQ(content, "onetwo");
  // Saving replaces the content: the result is "three" and not "onetwothree".
  PostFrontEndFileWrite(runner, file, "three", FrontEndFileWrite::kSave);
  env_.RunUntilIdle();
  ASSERT_TRUE(base::ReadFileToString(file, &content));
  EXPECT_EQ(content, "three");
}

TEST_F(WebContentsCompletionsTest, AFrameSubscriberGetsEveryFrame) {
  env_.RunScript("globalThis.frames = [];");
  FrameSubscriberCallback subscriber;
  ASSERT_TRUE(ConvertToFrameSubscriberCallback(
      env_.isolate(),
      env_.RunScript("(image, dirty) => frames.push("
                     "JSON.stringify([image.getSize(), dirty]))"),
      &subscriber));
  SkBitmap bitmap;
  ASSERT_TRUE(bitmap.tryAllocN32Pixels(4, 4));
  const gfx::Image image = gfx::Image::CreateFrom1xBitmap(bitmap);
  // The first dirty rectangle differs from the image bounds and has four distinct values, so a
  // mixed-up field would show. Running the same callback twice proves that it is not used up by
  // the first frame.
  subscriber.Run(image, gfx::Rect(1, 2, 3, 4));
  subscriber.Run(image, gfx::Rect(0, 0, 4, 4));
  EXPECT_EQ(env_.RunScriptToString("frames.join('|')"),
            "[{\"width\":4,\"height\":4},{\"x\":1,\"y\":2,\"width\":3,"
            "\"height\":4}]|[{\"width\":4,\"height\":4},{\"x\":0,\"y\":0,"
            "\"width\":4,\"height\":4}]");
}

}  // namespace
}  // namespace vireo
