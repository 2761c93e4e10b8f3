/*
 * Checks what scripts may pass where native code wants an image: nothing, a native image or the
 * path of an image file. Images of different widths stand for the possible sources, so the width
 * alone tells where a result came from.
 */
#include "src/types/image/native_image_converters.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/files/file_util.h"
#include "platform/base/files/scoped_temp_dir.h"
#include "platform/skia/sk_bitmap.h"
#include "tests/unit/src/bridge/converters/converter_test_util.h"

namespace vireo {
namespace {

gfx::Image MakeImage(int width, int height) {
  SkBitmap bitmap;
  EXPECT_TRUE(bitmap.tryAllocN32Pixels(width, height));
  return gfx::Image::CreateFrom1xBitmap(bitmap);
}

TEST(NativeImageConvertersTest, ImagesFromPathsNativeImagesAndNothing) {
  test::NodeTestEnvironment env;
  base::ScopedTempDir dir;
  ASSERT_TRUE(dir.CreateUniqueTempDir());
  const std::vector<uint8_t> png = MakeImage(3, 2).As1xPNGBytes();
  const base::FilePath image_path = dir.GetPath().Append("i.png");
  const base::FilePath text_path = dir.GetPath().Append("t.png");
  ASSERT_TRUE(base::WriteFile(
      image_path,
      std::string_view(reinterpret_cast<const char*>(png.data()), png.size())));
  ASSERT_TRUE(base::WriteFile(text_path, "not an image"));
  // Hands the 5x4 image to the script as `probe`; `image` then keeps it for the cases below.
  test::SetProbe(env, ConvertImageToV8(env.isolate(), MakeImage(5, 4)));
  env.RunScript("var image = probe;");

  struct Case {
    std::string script;
    bool converts;
    int width;  // 7: the prepared image.
  } const cases[] = {
      {"null", true, 7},
      {"undefined", true, 7},
      {"image", true, 5},
      {"'" + image_path.value() + "'", true, 3},
      {"'" + text_path.value() + "'", false, 7},
      {"''", false, 7},
      {"({})", false, 7},
      {"5", false, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    // A fresh 7x1 image per case shows whether the output was written. Null and undefined succeed
    // yet leave it alone, and failures must not touch it either.
    gfx::Image image = MakeImage(7, 1);
    EXPECT_EQ(c.converts,
              ConvertV8ToImage(env.isolate(), env.RunScript(c.script), &image));
    EXPECT_EQ(c.width, image.Width());
  }
  // Unlike the conversion above, null here empties the prepared image.
  gfx::ImageSkia skia = MakeImage(7, 1).AsImageSkia();
  ASSERT_TRUE(
      ConvertV8ToImageSkia(env.isolate(), env.RunScript("null"), &skia));
  EXPECT_TRUE(skia.isNull());
  // Both globals refer to the wrapped image, so both are dropped before the collection, while the
  // environment is still alive.
  env.RunScript("image = probe = null;");
  env.CollectGarbage();
}

}  // namespace
}  // namespace vireo
