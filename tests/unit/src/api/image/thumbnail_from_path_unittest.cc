/*
 * Feeds real PNG and JPEG files to the thumbnail function and compares the image's size, or the
 * length of the rejection's message, with a table. The fixture encodes the source files into a
 * temporary folder, and a row can also arm one shell step to fail. The counters of live objects
 * are read after each row, so a leak shows at the row that caused it.
 */
#include "src/api/image/thumbnail_from_path.h"

#include <gtest/gtest.h>
#include <v8.h>

#include <string>
#include <vector>

#include "platform/base/files/file_path.h"
#include "platform/base/files/file_util.h"
#include "platform/base/files/scoped_temp_dir.h"
#include "platform/base/win/com_apartment.h"
#include "platform/skia/sk_bitmap.h"
#include "platform/ui/base/win/shell_thumbnail_cache.h"
#include "platform/ui/gfx/codec/jpeg_codec.h"
#include "platform/ui/gfx/codec/png_codec.h"
#include "platform/ui/gfx/image.h"
#include "platform/win/icon.h"
#include "src/types/image/native_image_converters.h"
#include "src/win/win_names.h"
#include "tests/support/node/node_test_environment.h"

namespace vireo {
namespace {

// Uses EXPECT because a fatal assert needs a function that returns void. One flat colour is
// enough, as only sizes are compared.
SkBitmap Filled(int width, int height) {
  SkBitmap bitmap;
  EXPECT_TRUE(bitmap.tryAllocN32Pixels(width, height));
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      *bitmap.getAddr32(x, y) = 0xFF2040C0;
    }
  }
  return bitmap;
}

void WriteBytes(const base::FilePath& path, const std::vector<uint8_t>& bytes) {
  ASSERT_TRUE(base::WriteFile(
      path, std::string_view(reinterpret_cast<const char*>(bytes.data()),
                             bytes.size())));
}

class ThumbnailFromPathTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.CreateUniqueTempDir());
    // The sources are 2:1 and 1:2, so the results tell whether the width or the longer side is
    // being limited.
    std::vector<uint8_t> png;
    ASSERT_TRUE(
        gfx::PNGCodec::EncodeBGRASkBitmap(Filled(400, 200), false, &png));
    WriteBytes(Path("wide.png"), png);
    std::vector<uint8_t> jpeg;
    ASSERT_TRUE(gfx::JPEGCodec::Encode(Filled(30, 60), 90, &jpeg));
    WriteBytes(Path("tall.jpg"), jpeg);
    ASSERT_TRUE(base::WriteFile(Path("notes.txt"), "not an image"));
  }

  base::FilePath Path(const char* name) const {
    return dir_.GetPath().Append(name);
  }

  base::ScopedTempDir dir_;
};

// The promise is settled when it comes back, with an image of the
// requested width or the text of the step that failed; nothing of the
// shell stays alive, and the thread is left without COM.
TEST_F(ThumbnailFromPathTest, SettlesAtOnceWithTheImageOrTheFailedStep) {
  test::NodeTestEnvironment env;
  // The rejections are read here, not handled by a script.
  env.RunScript("process.on('unhandledRejection', () => {});");
  // The requested width sets the longer side, and a height above zero has no effect. So wide.png
  // (400 x 200) at 100 by 7 becomes 100 x 50, and tall.jpg (30 x 60) at 30 by 1 becomes 15 x 30.
  // Small sources are also enlarged: at 800 the first becomes 800 x 400.
  struct Case {
    const char* file;
    int width;
    int height;
    const char* fail_step;
    // Length of the message in bytes. It does not tell all failures apart: the text file and a
    // failed GetThumbnail both give 60.
    size_t error_length;  // 0: resolved.
    int image_width;
    int image_height;
  } const cases[] = {
      {"wide.png", 100, 7, nullptr, 0, 100, 50},
      {"wide.png", 800, 800, nullptr, 0, 800, 400},
      {"tall.jpg", 30, 1, nullptr, 0, 15, 30},
      {"wide.png", 0, 10, nullptr, 22, 0, 0},
      {"wide.png", 10, 0, nullptr, 22, 0, 0},
      {"missing.png", 10, 10, nullptr, 47, 0, 0},
      {"notes.txt", 10, 10, nullptr, 60, 0, 0},
      {"wide.png", 10, 10, "CoCreateInstance", 49, 0, 0},
      {"wide.png", 10, 10, "GetThumbnail", 60, 0, 0},
      {"wide.png", 10, 10, "GetSharedBitmap", 39, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " " + std::to_string(c.width) + " " +
                 (c.fail_step ? c.fail_step : ""));
    if (c.fail_step) {
      // Armed for the next use of the step, so it is set just before the one call it is meant for.
      win::FailNextThumbnailStepForTesting(c.fail_step, E_FAIL);
    }
    // The counter runs on from row to row, so only its change across this call counts.
    const int calls = win::ThumbnailCallsForTesting();
    // A scope for each row releases its handles before the next row starts.
    v8::HandleScope scope(env.isolate());
    v8::Local<v8::Promise> promise = CreateThumbnailFromPath(
        env.isolate(), Path(c.file), gfx::Size(c.width, c.height));
    ASSERT_FALSE(promise.IsEmpty());
    promise->MarkAsHandled();
    if (c.error_length) {
      ASSERT_EQ(v8::Promise::kRejected, promise->State());
      v8::String::Utf8Value message(
          env.isolate(),
          promise->Result()
              .As<v8::Object>()
              ->Get(env.context(),
                    v8::String::NewFromUtf8Literal(env.isolate(), "message"))
              .ToLocalChecked());
      EXPECT_EQ(c.error_length, std::string(*message).size()) << *message;
    } else {
      ASSERT_EQ(v8::Promise::kFulfilled, promise->State());
      gfx::Image image;
      // Converts the script value back, so the size is read from what a script would receive.
      ASSERT_TRUE(ConvertV8ToImage(env.isolate(), promise->Result(), &image));
      EXPECT_EQ(c.image_width, image.Width());
      EXPECT_EQ(c.image_height, image.Height());
    }
    // A zero size never reaches the shell.
    if (c.error_length == 22) {
      // Both zero-size rows, and no others, carry the length 22, which is why it can mark them
      // here.
      EXPECT_EQ(calls, win::ThumbnailCallsForTesting());
    }
    // Failed rows are held to this too: when GetSharedBitmap fails, the objects made by the
    // earlier steps must still be released.
    EXPECT_EQ(0, win::LiveThumbnailObjectsForTesting());
    EXPECT_EQ(0, win::LiveIconCountForTesting());
    EXPECT_EQ(0, win::LiveBitmapCountForTesting());
    EXPECT_EQ(base::win::ComApartmentType::kNone,
              base::win::GetComApartmentTypeForCurrentThread());
  }
}

}  // namespace
}  // namespace vireo
