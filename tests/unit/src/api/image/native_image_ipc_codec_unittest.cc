/*
 * Checks how images travel in an IPC message: first a full round trip through the value envelope,
 * then the bitmap decoder alone on damaged bytes. The envelope reaches images through a codec
 * installed for the whole process, so it goes in before the first message and is taken out at the
 * end.
 */
#include "src/api/image/native_image_ipc_codec.h"

#include <gtest/gtest.h>
#include <v8-exception.h>

#include <cstring>
#include <vector>

#include "src/bridge/ipc_host_object_codec.h"
#include "src/bridge/ipc_value_envelope.h"
#include "src/bridge/wrapped_object_base.h"
#include "tests/support/node/node_test_environment.h"

namespace vireo {
namespace {

TEST(NativeImageIpcCodecTest, ImagesCrossTheEnvelopeWithEveryScale) {
  test::NodeTestEnvironment env;
  v8::Isolate* isolate = env.isolate();
  InstallNativeImageIpcCodec();
  // Pixels take four bytes each: 2 x 1 x 4 = 8 for the first scale and 4 x 2 x 4 = 32 for the
  // second.
  const std::vector<NativeImageRepresentation> sent = {
      {1.0f, 2, 1, {1, 2, 3, 4, 5, 6, 7, 8}},
      {2.0f, 4, 2, std::vector<uint8_t>(32, 0xFF)},
  };
  NativeImageWrapper::Created image =
      NativeImageWrapper::CreateFromRepresentations(isolate, sent);
  ASSERT_FALSE(image.first.IsEmpty());

  blink::CloneableMessage message;
  ASSERT_TRUE(SerializeForIpc(isolate, image.first, &message));
  v8::Local<v8::Value> back = DeserializeFromIpc(isolate, message);
  auto* received = static_cast<NativeImageWrapper*>(
      UnwrapWrappedObject(isolate, back, &NativeImageWrapper::kWrapperInfo));
  ASSERT_TRUE(received);
  const std::vector<NativeImageRepresentation> got =
      received->ListRepresentations();
  ASSERT_EQ(got.size(), sent.size());
  for (size_t i = 0; i < sent.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(got[i].scale, sent[i].scale);
    EXPECT_EQ(got[i].width, sent[i].width);
    EXPECT_EQ(got[i].height, sent[i].height);
    EXPECT_EQ(got[i].pixels, sent[i].pixels);
  }
  SetIpcHostObjectCodec(nullptr);
}

TEST(NativeImageIpcCodecTest, InconsistentBitmapsDoNotDecode) {
  const std::vector<uint8_t> good =
      EncodeBitmapBytes({1.0f, 1, 2, {1, 2, 3, 4, 5, 6, 7, 8}});
  // The untouched bytes must decode, or the refusals below would prove nothing.
  ASSERT_TRUE(DecodeBitmapBytes(good.data(), good.size()));

  // Patches four bytes in a fresh copy, so each such case has one wrong field.
  auto with = [&](size_t offset, uint32_t value) {
    std::vector<uint8_t> bytes = good;
    std::memcpy(bytes.data() + offset, &value, sizeof(value));
    return bytes;
  };
  // The patched fields contradict the rest. A width of 3 needs rows of 3 x 4 = 12 bytes, but the
  // bitmap was encoded with rows of one pixel, 4 bytes. A height of 0x80000000 times 4 is
  // 0x200000000, which wraps to 0 in 32 bits, so a size computed that way would look small enough.
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
  } const cases[] = {
      {"empty", {}},
      {"cut short", std::vector<uint8_t>(good.begin(), good.end() - 4)},
      {"wrong struct size", with(0, 16)},
      {"width disagrees", with(8, 3)},
      {"height overflows", with(12, 0x80000000u)},
      {"pixel pointer leaves", with(16, 0xFFFF)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(DecodeBitmapBytes(c.bytes.data(), c.bytes.size()));
  }
}

}  // namespace
}  // namespace vireo
