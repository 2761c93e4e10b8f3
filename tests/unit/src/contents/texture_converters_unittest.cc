/*
 * Checks how an offscreen texture frame becomes a script object and when the texture behind it is
 * given back. Each frame owns a holder whose destruction bumps a counter, so the tests can tell a
 * release by script from one by garbage collection and notice a double release. Converted objects
 * are read from script through the global `probe`. The last test covers a frame that arrives
 * without a holder, which must end the process.
 */
#include "src/contents/texture_converters.h"

#include <gtest/gtest.h>

#include "tests/unit/src/bridge/converters/converter_test_util.h"

namespace vireo {
namespace {

// Destroying the holder is the release, so the count rises once per holder. The counter is not
// owned and must outlive the script objects that may still keep a holder alive.
class CountingHolder : public OffscreenTextureReleaseHolder {
 public:
  explicit CountingHolder(int* released) : released_(released) {}
  ~CountingHolder() override { ++*released_; }

 private:
  int* released_;
};

OffscreenTextureFrame MakeFrame(int* released) {
  OffscreenTextureFrame frame;
  frame.pixel_format = OffscreenTextureFrame::kPixelFormatRgba;
  frame.coded_size = gfx::Size(640, 480);
  frame.visible_rect = gfx::Rect(0, 0, 640, 480);
  frame.content_rect = gfx::Rect(1, 1, 638, 478);
  // 2^40, or 1099511627776, does not fit in 32 bits, so a narrowing conversion would show in the
  // JSON.
  frame.timestamp = int64_t{1} << 40;
  frame.widget_type = OffscreenTextureFrame::kWidgetPopup;
  frame.capture_update_rect = gfx::Rect(2, 2, 10, 10);
  frame.region_capture_rect = gfx::Rect(0, 0, 5, 5);
  frame.source_size = gfx::Size(1280, 960);
  frame.frame_count = 42;
  frame.shared_texture_handle = {1, 2, 3, 4, 5, 6, 7, 8};
  frame.release_holder = std::make_unique<CountingHolder>(released);
  return frame;
}

TEST(TextureConvertersTest, WritesTheFrameAndReleasesOnce) {
  test::NodeTestEnvironment env;
  int released = 0;
  test::SetProbe(env, ConvertOffscreenSharedTextureToV8(env.isolate(),
                                                        MakeFrame(&released)));
  // JSON.stringify calls a Buffer's toJSON before the replacer, which therefore sees an object
  // with a data array and joins that. The release function is missing from the text because JSON
  // leaves functions out.
  EXPECT_EQ(
      R"({"textureInfo":{"pixelFormat":"rgba",)"
      R"("codedSize":{"width":640,"height":480},)"
      R"("visibleRect":{"x":0,"y":0,"width":640,"height":480},)"
      R"("contentRect":{"x":1,"y":1,"width":638,"height":478},)"
      R"("timestamp":1099511627776,"widgetType":"popup",)"
      R"("metadata":{"captureUpdateRect":{"x":2,"y":2,"width":10,"height":10},)"
      R"("regionCaptureRect":{"x":0,"y":0,"width":5,"height":5},)"
      R"("sourceSize":{"width":1280,"height":960},"frameCount":42},)"
      R"("sharedTextureHandle":"1,2,3,4,5,6,7,8"}})",
      env.RunScriptToString(
          "JSON.stringify(probe, (k, v) => k === 'sharedTextureHandle' ? "
          "v.data.join() : v)"));
  EXPECT_EQ("true", env.RunScriptToString(
                        "Buffer.isBuffer(probe.textureInfo.sharedTextureHandle)"
                        " && probe.release.length === 0"));
  // The second call must do nothing. Dropping the probe and collecting afterwards shows that the
  // finalizer does not release again either.
  env.RunScript("probe.release(); probe.release(); probe = null;");
  EXPECT_EQ(1, released);
  env.CollectGarbage();
  env.RunUntilIdle();
  EXPECT_EQ(1, released);

  OffscreenTextureFrame bgra = MakeFrame(&released);
  bgra.pixel_format = OffscreenTextureFrame::kPixelFormatBgra;
  bgra.widget_type = OffscreenTextureFrame::kWidgetFrame;
  {
    v8::HandleScope scope(env.isolate());
    test::SetProbe(
        env, ConvertOffscreenSharedTextureToV8(env.isolate(), std::move(bgra)));
    EXPECT_EQ("bgra frame",
              env.RunScriptToString("probe.textureInfo.pixelFormat + ' ' + "
                                    "probe.textureInfo.widgetType"));
    env.RunScript("probe.release(); probe = null;");
  }
}

TEST(TextureConvertersTest, DroppedTexturesAreGivenBackWithOneWarning) {
  test::NodeTestEnvironment env;
  env.RunScript(
      "var warnings = []; process.on('warning', (w) => warnings.push(w));");
  int released = 0;
  for (int i = 0; i < 3; ++i) {
    // Without a scope per round the local handles would keep the objects reachable, and the
    // collection below could not take them.
    v8::HandleScope scope(env.isolate());
    ConvertOffscreenSharedTextureToV8(env.isolate(), MakeFrame(&released));
  }
  env.CollectGarbage();
  env.RunUntilIdle();
  EXPECT_EQ(3, released);
  // Node emits process warnings on a later tick, so the ticks must run before the list is read.
  // Three dropped textures yield one warning.
  test::RunNextTicks(env);
  EXPECT_EQ("1 OffscreenTextureNotReleased",
            env.RunScriptToString("warnings.length + ' ' + warnings[0].name"));
}

TEST(TextureConvertersTest, FramesWithoutAHolderStopTheProcess) {
  test::NodeTestEnvironment env;
  int released = 0;
  OffscreenTextureFrame frame = MakeFrame(&released);
  frame.release_holder.reset();
  // The statement runs in a child process, so the frame is not consumed in this one. The empty
  // pattern accepts any output: only the death counts.
  EXPECT_DEATH(
      ConvertOffscreenSharedTextureToV8(env.isolate(), std::move(frame)), "");
}

}  // namespace
}  // namespace vireo
