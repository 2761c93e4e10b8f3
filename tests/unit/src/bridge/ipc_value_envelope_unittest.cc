/*
 * Checks the byte format that carries JavaScript values between processes, by serializing values,
 * reading hand-made or altered bytes, and comparing what comes back. Refused bytes read as null,
 * while a value that cannot be sent throws and leaves the target message as it was. Native objects
 * travel through a codec that has to be registered first; a small image codec plays that part
 * here, and its fixture registers it for the length of one test. The plain fixture leaves the
 * codec unset, which lets one test show that such objects are then refused.
 */
#include "src/bridge/ipc_value_envelope.h"

#include <gtest/gtest.h>
#include <v8-exception.h>
#include <v8-object.h>
#include <v8-template.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/gin/converter.h"
#include "src/bridge/ipc_host_object_codec.h"
#include "src/bridge/ipc_names.h"
#include "tests/support/node/node_test_environment.h"

namespace vireo {
namespace {

blink::CloneableMessage MessageOf(std::vector<uint8_t> bytes) {
  blink::CloneableMessage message;
  message.owned_encoded_message = std::move(bytes);
  // Set after the move, because it has to view the buffer the message itself owns.
  message.encoded_message = message.owned_encoded_message;
  return message;
}

// A stand-in for native images: representations of (scale, width, height,
// pixels) behind an object with one internal field. Its bitmap bytes are
// width, height (32 bits each) and the pixels.
struct TestImage {
  struct Representation {
    double scale;
    uint32_t width;
    uint32_t height;
    std::vector<uint8_t> pixels;
  };
  std::vector<Representation> representations;
};

// Makes script objects that point at native images, and writes and reads those images as a count
// followed by scale, bitmap length and bitmap bytes for each representation. The codec owns the
// images, so a wrapped object must not be unwrapped once the codec is gone.
class TestImageCodec : public IpcHostObjectCodec {
 public:
  explicit TestImageCodec(v8::Isolate* isolate) {
    v8::Local<v8::ObjectTemplate> templ = v8::ObjectTemplate::New(isolate);
    // The single field holds the image pointer, and the count of exactly one is also how `Unwrap`
    // recognizes an image.
    templ->SetInternalFieldCount(1);
    template_.Reset(isolate, templ);
  }
  ~TestImageCodec() override { template_.Reset(); }

  v8::Local<v8::Object> Wrap(v8::Isolate* isolate, TestImage image) {
    // Each image has its own allocation, so the raw pointer stored in the object stays valid when
    // the vector grows.
    images_.push_back(std::make_unique<TestImage>(std::move(image)));
    v8::Local<v8::Object> object =
        template_.Get(isolate)
            ->NewInstance(isolate->GetCurrentContext())
            .ToLocalChecked();
    object->SetAlignedPointerInInternalField(0, images_.back().get());
    return object;
  }
  // Gives null for a value that is not an object or has another number of internal fields, so the
  // tests can pass it whatever came back.
  static TestImage* Unwrap(v8::Local<v8::Value> value) {
    if (!value->IsObject() ||
        value.As<v8::Object>()->InternalFieldCount() != 1) {
      return nullptr;
    }
    return static_cast<TestImage*>(
        value.As<v8::Object>()->GetAlignedPointerFromInternalField(0));
  }

  bool IsNativeImage(v8::Isolate*, v8::Local<v8::Object> object) override {
    return Unwrap(object) != nullptr;
  }
  bool Write(v8::Isolate*,
             v8::Local<v8::Object> object,
             IpcHostObjectWriter* writer) override {
    // Not checked for null: the object has to be one that `IsNativeImage` accepts.
    TestImage* image = Unwrap(object);
    writer->WriteVarint(static_cast<uint32_t>(image->representations.size()));
    for (const TestImage::Representation& rep : image->representations) {
      writer->WriteDouble(rep.scale);
      // Eight bytes for width and height, then the pixels. A 2 by 1 image with 8 pixel bytes gives
      // a bitmap of 16, and that length is written ahead of it so the reader knows how much to
      // take.
      std::vector<uint8_t> bitmap(8);
      std::memcpy(bitmap.data(), &rep.width, 4);
      std::memcpy(bitmap.data() + 4, &rep.height, 4);
      bitmap.insert(bitmap.end(), rep.pixels.begin(), rep.pixels.end());
      writer->WriteVarint(static_cast<uint32_t>(bitmap.size()));
      writer->WriteRawBytes(bitmap.data(), bitmap.size());
    }
    return true;
  }
  // Returns an empty handle as soon as a field is missing or too short, before anything is
  // wrapped, so a damaged message does not yield a partial image.
  v8::MaybeLocal<v8::Object> Read(v8::Isolate* isolate,
                                  IpcHostObjectReader* reader) override {
    TestImage image;
    uint32_t count = 0;
    if (!reader->ReadVarint(&count)) {
      return {};
    }
    for (uint32_t i = 0; i < count; ++i) {
      TestImage::Representation rep;
      uint32_t length = 0;
      const void* bytes = nullptr;
      // The order of the checks matters: the length is read before it is compared, and fewer than
      // 8 bytes could not hold the width and height copied below.
      if (!reader->ReadDouble(&rep.scale) || !reader->ReadVarint(&length) ||
          length < 8 || !reader->ReadRawBytes(length, &bytes)) {
        return {};
      }
      const uint8_t* bitmap = static_cast<const uint8_t*>(bytes);
      std::memcpy(&rep.width, bitmap, 4);
      std::memcpy(&rep.height, bitmap + 4, 4);
      // Copies the pixels out, so the image does not depend on the message's buffer. A length of
      // exactly 8 gives an empty pixel list.
      rep.pixels.assign(bitmap + 8, bitmap + length);
      image.representations.push_back(std::move(rep));
    }
    return Wrap(isolate, std::move(image));
  }

 private:
  v8::Global<v8::ObjectTemplate> template_;
  std::vector<std::unique_ptr<TestImage>> images_;
};

class IpcValueEnvelopeTest : public testing::Test {
 protected:
  v8::Isolate* isolate() { return env_.isolate(); }

  // Reads the bytes as a message and returns the value as text. Refused bytes come out as "null",
  // which a real null would too, so the cases that should succeed carry the number 1.
  std::string Read(std::vector<uint8_t> bytes) {
    // Keeps an exception raised while reading from staying pending into the next case.
    v8::TryCatch catcher(isolate());
    blink::CloneableMessage message = MessageOf(std::move(bytes));
    v8::Local<v8::Value> value = DeserializeFromIpc(isolate(), message);
    return gin::V8ToString(isolate(),
                           value->ToString(env_.context()).ToLocalChecked());
  }

  test::NodeTestEnvironment env_;
};

TEST_F(IpcValueEnvelopeTest, NumberOneHasTheFixedBytes) {
  blink::CloneableMessage message;
  ASSERT_TRUE(
      SerializeForIpc(isolate(), gin::ConvertToV8(isolate(), 1), &message));
  // 0xFF 0x13 is the envelope's version 19 and 0xFF 0x0F is V8's own header. 0x49 is V8's tag 'I'
  // for a 32-bit integer, and 0x02 is the zigzag form of 1.
  EXPECT_EQ(std::vector<uint8_t>(message.encoded_message.begin(),
                                 message.encoded_message.end()),
            (std::vector<uint8_t>{0xFF, 0x13, 0xFF, 0x0F, 0x49, 0x02}));
  EXPECT_EQ(message.encoded_message.data(),
            message.owned_encoded_message.data());
  EXPECT_EQ(message.sender_token, blink::GetEmbedderMessageSenderToken());
}

TEST_F(IpcValueEnvelopeTest, ReaderAcceptsEveryVersionAndRefusesBadEnvelopes) {
  // From version 21 on, the version is followed by 0xFE and 12 more bytes before V8's header. They
  // are filled with 0xAB here and with zeros below, and both read as 1, so their content does not
  // affect the value.
  std::vector<uint8_t> trailer21 = {0xFF, 0x15, 0xFE};
  trailer21.insert(trailer21.end(), 12, 0xAB);
  trailer21.insert(trailer21.end(), {0xFF, 0x0F, 0x49, 0x02});
  // A version over one varint byte, with its trailer.
  std::vector<uint8_t> trailer300 = {0xFF, 0xAC, 0x02, 0xFE};
  // 300 is 0xAC 0x02 as a varint: the low seven bits of 0xAC give 44, and 2 shifted left by seven
  // gives 256.
  trailer300.insert(trailer300.end(), 12, 0x00);
  trailer300.insert(trailer300.end(), {0xFF, 0x0F, 0x49, 0x02});
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    const char* expected;
  };
  // Version 20 reads without a trailer while version 21 without 0xFE is refused, which pins where
  // the trailer becomes mandatory.
  const Case kCases[] = {
      {"version 19", {0xFF, 0x13, 0xFF, 0x0F, 0x49, 0x02}, "1"},
      {"version 20", {0xFF, 0x14, 0xFF, 0x0F, 0x49, 0x02}, "1"},
      {"version 0", {0xFF, 0x00, 0xFF, 0x0F, 0x49, 0x02}, "1"},
      {"version 21 with trailer", trailer21, "1"},
      {"version 300 with trailer", trailer300, "1"},
      {"version 21 without FE", {0xFF, 0x15, 0xFF, 0x0F, 0x49, 0x02}, "null"},
      {"version 21 cut in the trailer", {0xFF, 0x15, 0xFE, 0x00, 0x00}, "null"},
      {"empty", {}, "null"},
      {"wrong first byte", {0x00, 0x13, 0xFF, 0x0F, 0x49, 0x02}, "null"},
      {"no version", {0xFF}, "null"},
      {"no V8 header", {0xFF, 0x13}, "null"},
      {"V8 header refused", {0xFF, 0x13, 0xFF, 0x7F, 0x49, 0x02}, "null"},
      {"value cut off", {0xFF, 0x13, 0xFF, 0x0F, 0x49}, "null"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Read(c.bytes), c.expected);
  }
}

TEST_F(IpcValueEnvelopeTest, ValuesRoundTrip) {
  v8::Local<v8::Value> value = env_.RunScript(
      "({a: [1, 'two', null], b: new Uint8Array([7, 8]), c: new Map([[1, "
      "2]])})");
  blink::CloneableMessage message;
  ASSERT_TRUE(SerializeForIpc(isolate(), value, &message));
  v8::Local<v8::Value> back = DeserializeFromIpc(isolate(), message);
  v8::Local<v8::Context> context = env_.context();
  // Put on the global object so that a script can inspect the value that was read.
  context->Global()
      ->Set(context, gin::StringToV8(isolate(), "back"), back)
      .Check();
  // The typed array and the map are spread into plain arrays first, because `JSON.stringify` would
  // turn a map into an empty object and lose its entries.
  EXPECT_EQ(env_.RunScriptToString(
                "JSON.stringify([back.a, [...back.b], [...back.c]])"),
            "[[1,\"two\",null],[7,8],[[1,2]]]");
}

TEST_F(IpcValueEnvelopeTest, UncloneableValueThrowsAndLeavesMessageUnchanged) {
  const char* kSources[] = {"({f() {}})", "Symbol('s')",
                            "new SharedArrayBuffer(4)"};
  for (const char* source : kSources) {
    SCOPED_TRACE(source);
    v8::Local<v8::Value> value = env_.RunScript(source);
    // Starts with known bytes, so a failed call that had already written or cleared something
    // would show below.
    blink::CloneableMessage message = MessageOf({1, 2, 3});
    v8::TryCatch catcher(isolate());
    EXPECT_FALSE(SerializeForIpc(isolate(), value, &message));
    ASSERT_TRUE(catcher.HasCaught());
    EXPECT_EQ(
        gin::V8ToString(
            isolate(),
            catcher.Exception()->ToString(env_.context()).ToLocalChecked()),
        std::string("Error: ") + kCouldNotCloneMessage);
    EXPECT_TRUE(IsCouldNotCloneError(isolate(), catcher.Exception()));
    EXPECT_EQ(message.owned_encoded_message, (std::vector<uint8_t>{1, 2, 3}));
  }
}

// A failure with a reason of its own must not be replaced by the general "could not clone" error.
// What a getter throws arrives unchanged, even when it is the bare number 7, and depth and size
// each give a RangeError with their own text.
TEST_F(IpcValueEnvelopeTest, FailuresOfDepthSizeAndGettersKeepTheirReason) {
  const std::string too_large =
      std::string("RangeError: ") + kMessageTooLargeMessage;
  // The last source asks for 268,435,457 bytes, one more than 256 MiB.
  struct Case {
    const char* source;
    std::string thrown;
  } cases[] = {
      {"({get a() { throw new TypeError('mine'); }})", "TypeError: mine"},
      {"({get a() { throw 7; }})", "7"},
      {"(() => { let v = {}; for (let i = 0; i < 100000; ++i) v = {v};"
       " return v; })()",
       std::string("RangeError: ") + kTooDeepToCloneMessage},
      // Refused before the clone takes the memory: the array's pages are
      // never touched.
      {"new Uint8Array(256 * 1024 * 1024 + 1)", too_large},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    v8::Local<v8::Value> value = env_.RunScript(c.source);
    blink::CloneableMessage message = MessageOf({1, 2, 3});
    v8::TryCatch catcher(isolate());
    EXPECT_FALSE(SerializeForIpc(isolate(), value, &message));
    ASSERT_TRUE(catcher.HasCaught());
    EXPECT_EQ(
        gin::V8ToString(
            isolate(),
            catcher.Exception()->ToString(env_.context()).ToLocalChecked()),
        c.thrown);
    // The counterpart of the check in the test above: callers can tell these errors from a value
    // that is simply not cloneable.
    EXPECT_FALSE(IsCouldNotCloneError(isolate(), catcher.Exception()));
    EXPECT_EQ(message.owned_encoded_message, (std::vector<uint8_t>{1, 2, 3}));
  }
}

TEST_F(IpcValueEnvelopeTest, HostObjectsNeedTheCodec) {
  TestImageCodec codec(isolate());
  // The codec only makes the object here. It is not passed to `SetIpcHostObjectCodec`, so the
  // serializer has nothing to write the object with.
  v8::Local<v8::Object> image = codec.Wrap(isolate(), TestImage{});
  blink::CloneableMessage message;
  v8::TryCatch catcher(isolate());
  EXPECT_FALSE(SerializeForIpc(isolate(), image, &message));
  EXPECT_TRUE(catcher.HasCaught());
}

class IpcValueEnvelopeImageTest : public IpcValueEnvelopeTest {
 protected:
  IpcValueEnvelopeImageTest() : codec_(isolate()) {
    SetIpcHostObjectCodec(&codec_);
  }
  // Unregisters the codec in the destructor body, which runs before `codec_` is destroyed, so the
  // registered pointer does not dangle.
  ~IpcValueEnvelopeImageTest() override { SetIpcHostObjectCodec(nullptr); }

  // Destroyed before the base class's `env_`, so its template handle is released while the isolate
  // still exists.
  TestImageCodec codec_;
};

TEST_F(IpcValueEnvelopeImageTest, ImagesArriveWithTheirRepresentations) {
  TestImage sent;
  // The two representations differ in scale, size and pixels, so swapped or merged ones would be
  // noticed. Their bitmaps take 8 + 8 = 16 and 8 + 32 = 40 bytes.
  sent.representations.push_back({1.0, 2, 1, {1, 2, 3, 4, 5, 6, 7, 8}});
  sent.representations.push_back({2.0, 4, 2, std::vector<uint8_t>(32, 9)});
  v8::Local<v8::Object> holder = v8::Object::New(isolate());
  holder
      ->Set(env_.context(), gin::StringToV8(isolate(), "icon"),
            codec_.Wrap(isolate(), sent))
      .Check();
  blink::CloneableMessage message;
  ASSERT_TRUE(SerializeForIpc(isolate(), holder, &message));

  v8::Local<v8::Value> back = DeserializeFromIpc(isolate(), message);
  ASSERT_TRUE(back->IsObject());
  v8::Local<v8::Value> icon =
      back.As<v8::Object>()
          ->Get(env_.context(), gin::StringToV8(isolate(), "icon"))
          .ToLocalChecked();
  TestImage* received = TestImageCodec::Unwrap(icon);
  ASSERT_TRUE(received);
  ASSERT_EQ(received->representations.size(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    const TestImage::Representation& a = sent.representations[i];
    const TestImage::Representation& b = received->representations[i];
    EXPECT_EQ(a.scale, b.scale);
    EXPECT_EQ(a.width, b.width);
    EXPECT_EQ(a.height, b.height);
    EXPECT_EQ(a.pixels, b.pixels);
  }

  // Cut inside the second bitmap: the whole value is null, not a partial
  // image.
  std::vector<uint8_t> cut(message.encoded_message.begin(),
                           message.encoded_message.end() - 10);
  // The second bitmap still declares 40 bytes but fewer are left, so `ReadRawBytes` fails and the
  // codec's `Read` returns nothing, although the first representation was complete.
  EXPECT_EQ(Read(cut), "null");
}

TEST_F(IpcValueEnvelopeImageTest, ImageWithoutRepresentationsArrivesEmpty) {
  blink::CloneableMessage message;
  ASSERT_TRUE(SerializeForIpc(isolate(), codec_.Wrap(isolate(), TestImage{}),
                              &message));
  TestImage* received =
      TestImageCodec::Unwrap(DeserializeFromIpc(isolate(), message));
  // A count of zero is a valid image: the result is an object with an empty list, not null.
  ASSERT_TRUE(received);
  EXPECT_TRUE(received->representations.empty());
}

TEST_F(IpcValueEnvelopeImageTest, UnknownHostObjectTagReadsAsNull) {
  blink::CloneableMessage message;
  // An image without representations adds no pixel bytes in which the search below could find the
  // same pair by chance.
  ASSERT_TRUE(SerializeForIpc(isolate(), codec_.Wrap(isolate(), TestImage{}),
                              &message));
  std::vector<uint8_t> bytes(message.encoded_message.begin(),
                             message.encoded_message.end());
  // The kind byte follows V8's host-object tag '\'.
  for (size_t i = 0; i + 1 < bytes.size(); ++i) {
    if (bytes[i] == '\\' && bytes[i + 1] == 'i') {
      bytes[i + 1] = 'x';
    }
  }
  EXPECT_EQ(Read(bytes), "null");
}

}  // namespace
}  // namespace vireo
