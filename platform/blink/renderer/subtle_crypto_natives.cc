// The native side of a page's SubtleCrypto, over OpenSSL. Keys are native
// objects whose one internal field holds the material; the world's script
// keeps them inside its CryptoKey objects. Every function answers null (or
// false) when OpenSSL refuses; the script turns that into the standard's
// errors.

#include "platform/blink/renderer/subtle_crypto_natives.h"

#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/ec.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/kdf.h>
#include <openssl/param_build.h>
#include <openssl/rand.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>
#include <v8-array-buffer.h>
#include <v8-container.h>
#include <v8-external.h>
#include <v8-function-callback.h>
#include <v8-isolate.h>
#include <v8-object.h>
#include <v8-primitive.h>
#include <v8-typed-array.h>

#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/blink/renderer/host_objects.h"

namespace blink {
namespace {

using Bytes = std::vector<uint8_t>;

// Holds the material of one key. Symmetric and raw keys fill `secret` and leave `pkey` null; EC
// and RSA keys fill `pkey` and leave `secret` empty. Functions that need a key pair therefore test
// `pkey` before using it. The struct owns its `EVP_PKEY` reference.
struct Key {
  Bytes secret;
  EVP_PKEY* pkey = nullptr;
  ~Key() {
    // The bytes are overwritten before the vector gives its memory back, so that the secret does
    // not linger on the heap. Freeing a null `pkey` does nothing, so symmetric keys need no test
    // here.
    OPENSSL_cleanse(secret.data(), secret.size());
    EVP_PKEY_free(pkey);
  }
};

// Ties one script handle to a shared key. There is one `Holder` on the heap for each handle, and
// several may share one `Key`; the key dies with its last `shared_ptr`. The weak `handle` is what
// tells us when the script object has been collected.
struct Holder {
  std::shared_ptr<Key> key;
  v8::Global<v8::Object> handle;
};

// Makes a `unique_ptr` deleter out of an OpenSSL free function. The function is a template
// argument, so the deleter has no state and the early returns below release their contexts without
// code of their own.
template <typename T, void (*F)(T*)>
struct Deleter {
  void operator()(T* p) const { F(p); }
};
using PkeyCtx =
    std::unique_ptr<EVP_PKEY_CTX, Deleter<EVP_PKEY_CTX, EVP_PKEY_CTX_free>>;
using MdCtx = std::unique_ptr<EVP_MD_CTX, Deleter<EVP_MD_CTX, EVP_MD_CTX_free>>;
using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX,
                                  Deleter<EVP_CIPHER_CTX, EVP_CIPHER_CTX_free>>;
using Bignum = std::unique_ptr<BIGNUM, Deleter<BIGNUM, BN_clear_free>>;
using ParamBuild =
    std::unique_ptr<OSSL_PARAM_BLD,
                    Deleter<OSSL_PARAM_BLD, OSSL_PARAM_BLD_free>>;
using Params =
    std::unique_ptr<OSSL_PARAM, Deleter<OSSL_PARAM, OSSL_PARAM_free>>;

// The private name a key handle keeps its native key under: a handle is
// a plain object of the isolate, whatever thread it runs on.
v8::Local<v8::Private> KeyName(v8::Isolate* isolate) {
  // `ForApi` looks the name up in a registry of the isolate, so each call yields the same private
  // symbol. That is how `KeyOf` finds what `NewHandle` stored. A private symbol does not show up
  // among the properties script can list.
  return v8::Private::ForApi(
      isolate, v8::String::NewFromUtf8Literal(isolate, "subtle.key"));
}

// The bytes of an ArrayBuffer or view; empty for anything else.
Bytes BytesOf(v8::Local<v8::Value> value) {
  // The result is a copy, so it stays valid whatever script later does to the buffer. For a view,
  // `CopyContents` takes just the window the view covers, not the whole buffer beneath it.
  if (value->IsArrayBufferView()) {
    auto view = value.As<v8::ArrayBufferView>();
    Bytes bytes(view->ByteLength());
    view->CopyContents(bytes.data(), bytes.size());
    return bytes;
  }
  if (value->IsArrayBuffer()) {
    auto buffer = value.As<v8::ArrayBuffer>();
    const auto* data = static_cast<const uint8_t*>(buffer->Data());
    return Bytes(data, data + buffer->ByteLength());
  }
  // Callers can't tell a wrong type from zero bytes here; both come out as an empty vector.
  return {};
}

v8::Local<v8::Value> Buffer(v8::Isolate* isolate,
                            const uint8_t* data,
                            size_t size) {
  v8::Local<v8::ArrayBuffer> buffer = v8::ArrayBuffer::New(isolate, size);
  // An empty vector may have a null `data()`, which must not reach `memcpy` even with a size of 0.
  if (size) {
    std::memcpy(buffer->Data(), data, size);
  }
  return buffer;
}
v8::Local<v8::Value> Buffer(v8::Isolate* isolate, const Bytes& bytes) {
  return Buffer(isolate, bytes.data(), bytes.size());
}

// Reads a number without coercion, so no script runs in the middle of a native. Strings, undefined
// and missing arguments count as 0.
double NumberOf(v8::Local<v8::Value> value) {
  return value->IsNumber() ? value.As<v8::Number>()->Value() : 0;
}

std::string TextOf(v8::Isolate* isolate, v8::Local<v8::Value> value) {
  v8::String::Utf8Value text(isolate, value);
  // `*text` is null when the value could not be turned into a string, and the result is then
  // empty. Passing the length keeps characters after an embedded NUL.
  return *text ? std::string(*text, text.length()) : std::string();
}

// Gives OpenSSL's digest for a standard hash name, or null for other names, which callers treat as
// a refusal. The match is exact, case included. The digests are static objects of OpenSSL, so
// nobody frees them.
const EVP_MD* DigestNamed(const std::string& name) {
  if (name == "SHA-1")
    return EVP_sha1();
  if (name == "SHA-256")
    return EVP_sha256();
  if (name == "SHA-384")
    return EVP_sha384();
  if (name == "SHA-512")
    return EVP_sha512();
  return nullptr;
}

// Gives OpenSSL's name for a standard curve, or null. `KeyInfo` holds the reverse table, so a
// curve added here has to be added there too.
const char* GroupNamed(const std::string& curve) {
  if (curve == "P-256")
    return "prime256v1";
  if (curve == "P-384")
    return "secp384r1";
  if (curve == "P-521")
    return "secp521r1";
  return nullptr;
}

size_t CoordinateSize(const std::string& curve) {
  return curve == "P-256" ? 32 : curve == "P-384" ? 48 : 66;
}

// Runs once the handle object has been collected. Deleting the holder resets its `Global`, which
// V8 requires of such a callback, and drops this handle's share of the key.
void WeakKey(const v8::WeakCallbackInfo<Holder>& info) {
  delete info.GetParameter();
}

// A handle over `shared`, which other handles (of other threads too) may
// hold: keys are never changed once made.
v8::Local<v8::Value> NewHandle(v8::Isolate* isolate,
                               std::shared_ptr<Key> shared) {
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Object> object = v8::Object::New(isolate);
  auto* holder = new Holder;
  holder->key = std::move(shared);
  // The holder hangs on a private property of a plain object. If the property can't be set,
  // nothing would ever find or free the holder, so it is deleted here and the caller gets null.
  if (!object
           ->SetPrivate(context, KeyName(isolate),
                        v8::External::New(isolate, holder))
           .FromMaybe(false)) {
    delete holder;
    return v8::Null(isolate);
  }
  holder->handle.Reset(isolate, object);
  // Weakness is set after the property is in place. From here on the garbage collector decides
  // when the holder goes; a strong handle would keep the key alive for as long as the isolate.
  holder->handle.SetWeak(holder, &WeakKey, v8::WeakCallbackType::kParameter);
  return object;
}

// Moves the material into a shared key and wraps it in a handle. `Key` declares a destructor and
// so has no move constructor of its own; a plain copy would leave two owners of one `pkey`. Hence
// the members are moved one by one and the source's `pkey` is cleared, or it would be freed twice.
v8::Local<v8::Value> NewKey(v8::Isolate* isolate, Key&& key) {
  auto shared = std::make_shared<Key>();
  shared->secret = std::move(key.secret);
  shared->pkey = key.pkey;
  key.pkey = nullptr;
  return NewHandle(isolate, std::move(shared));
}

// Takes ownership of `pkey`, even when making the handle fails, because the `Key` built here frees
// it. A null `pkey` becomes a null result, so callers can pass on what OpenSSL returned without
// testing it.
v8::Local<v8::Value> NewKey(v8::Isolate* isolate, EVP_PKEY* pkey) {
  if (!pkey) {
    return v8::Null(isolate);
  }
  Key key;
  key.pkey = pkey;
  return NewKey(isolate, std::move(key));
}

// Finds the native key behind a handle, or null for other values. The pointer is borrowed: it is
// good while the handle lives, which the arguments of a running call ensure. To keep a key for
// longer, use `SharedCryptoKeyOf`.
Key* KeyOf(v8::Local<v8::Value> value) {
  if (!value->IsObject()) {
    return nullptr;
  }
  v8::Isolate* isolate = v8::Isolate::GetCurrent();
  v8::Local<v8::Value> held;
  if (!value.As<v8::Object>()
           ->GetPrivate(isolate->GetCurrentContext(), KeyName(isolate))
           .ToLocal(&held) ||
      !held->IsExternal()) {
    return nullptr;
  }
  return static_cast<Holder*>(held.As<v8::External>()->Value())->key.get();
}

// Opens most natives. It sets the return value to null first, so that each bare `return` further
// down means a refusal. The cast to void quiets the warning in functions that do not use
// `isolate`.
#define ARGS                                \
  v8::Isolate* isolate = info.GetIsolate(); \
  info.GetReturnValue().SetNull();          \
  (void)isolate

// digest(name, data)
void Digest(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ARGS;
  const EVP_MD* md = DigestNamed(TextOf(isolate, info[0]));
  Bytes data = BytesOf(info[1]);
  // Large enough for the longest digest OpenSSL has; `size` receives the real length, such as 32
  // for SHA-256.
  uint8_t out[EVP_MAX_MD_SIZE];
  unsigned size = 0;
  if (md && EVP_Digest(data.data(), data.size(), out, &size, md, nullptr)) {
    info.GetReturnValue().Set(Buffer(isolate, out, size));
  }
}

// secret(bytes), randomSecret(length)
void Secret(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ARGS;
  Key key;
  // The bytes are taken as they are. An empty input makes a key with an empty secret, not null;
  // checks of length belong to the caller.
  key.secret = BytesOf(info[0]);
  info.GetReturnValue().Set(NewKey(isolate, std::move(key)));
}

void RandomSecret(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ARGS;
  const int length = static_cast<int>(NumberOf(info[0]));
  Key key;
  key.secret.resize(length);
  // The length is in bytes. A length of 0, which a non-number argument also gives, leaves the
  // answer null. `RAND_bytes` reports success with exactly 1, and on failure the half-made key is
  // wiped by its destructor.
  if (length > 0 && RAND_bytes(key.secret.data(), length) == 1) {
    info.GetReturnValue().Set(NewKey(isolate, std::move(key)));
  }
}

// secretBytes(key)
void SecretBytes(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ARGS;
  if (Key* key = KeyOf(info[0])) {
    // Hands script a copy of the secret. A key that holds a `pkey` has an empty secret, so it
    // gives a buffer of length 0 and not null.
    info.GetReturnValue().Set(Buffer(isolate, key->secret));
  }
}

// hmac(hash, key, data)
void Hmac(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ARGS;
  const EVP_MD* md = DigestNamed(TextOf(isolate, info[0]));
  Key* key = KeyOf(info[1]);
  Bytes data = BytesOf(info[2]);
  uint8_t out[EVP_MAX_MD_SIZE];
  unsigned size = 0;
  // `hmac` only computes; to check a tag, the computed one is meant to go through `equal`, which
  // does not stop at the first difference.
  if (md && key &&
      HMAC(md, key->secret.data(), static_cast<int>(key->secret.size()),
           data.data(), data.size(), out, &size)) {
    info.GetReturnValue().Set(Buffer(isolate, out, size));
  }
}

// equal(a, b): in time that does not depend on where they differ.
void Equal(const v8::FunctionCallbackInfo<v8::Value>& info) {
  Bytes a = BytesOf(info[0]);
  Bytes b = BytesOf(info[1]);
  // The sizes are compared first because `CRYPTO_memcmp` reads the same count from both sides.
  // Only the lengths can end the comparison early. Two empty inputs are equal, and so are two
  // values that are not buffers.
  info.GetReturnValue().Set(a.size() == b.size() &&
                            CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0);
}

// Picks the AES cipher by mode and key size in bytes, or null for a size other than 16, 24 or 32.
// The last branch, ECB, is the bare block function from which `AesCounter` makes its keystream.
const EVP_CIPHER* AesCipher(const std::string& mode, size_t key_size) {
  const bool gcm = mode == "AES-GCM";
  const bool cbc = mode == "AES-CBC";
  switch (key_size) {
    case 16:
      return gcm   ? EVP_aes_128_gcm()
             : cbc ? EVP_aes_128_cbc()
                   : EVP_aes_128_ecb();
    case 24:
      return gcm   ? EVP_aes_192_gcm()
             : cbc ? EVP_aes_192_cbc()
                   : EVP_aes_192_ecb();
    case 32:
      return gcm   ? EVP_aes_256_gcm()
             : cbc ? EVP_aes_256_cbc()
                   : EVP_aes_256_ecb();
  }
  return nullptr;
}

// Counter mode with only the low `bits` of the block as the counter; null
// when the counter would come round to a value it had.
bool AesCounter(const Key& key,
                const Bytes& counter,
                int bits,
                const Bytes& data,
                Bytes* out) {
  // OpenSSL's own counter mode counts over the whole 128-bit block, whereas here the counter may
  // be narrower. So each counter block is encrypted by itself and the result is XORed with the
  // data. Encrypting and decrypting are the same operation.
  const EVP_CIPHER* cipher = AesCipher("AES-CTR", key.secret.size());
  CipherCtx ctx(EVP_CIPHER_CTX_new());
  if (!cipher || counter.size() != 16 || bits < 1 || bits > 128 ||
      !EVP_EncryptInit_ex(ctx.get(), cipher, nullptr, key.secret.data(),
                          nullptr)) {
    return false;
  }
  // The input is fed in whole 16-byte blocks and the cipher is not finalized, so padding has no
  // place here.
  EVP_CIPHER_CTX_set_padding(ctx.get(), 0);
  // Rounds up: 17 bytes take 2 blocks. Empty data takes none, and the function then succeeds with
  // empty output.
  const size_t blocks = (data.size() + 15) / 16;
  // A repeated counter block would repeat the keystream. With 8 bits there are 256 values, so 256
  // blocks pass and 257 are refused. From 64 bits up no buffer is long enough to wrap, and the
  // shift would be undefined, so the test is skipped.
  if (bits < 64 && blocks > (uint64_t{1} << bits)) {
    return false;
  }
  Bytes block = counter;
  out->resize(data.size());
  for (size_t i = 0; i < blocks; ++i) {
    uint8_t stream[32];
    int written = 0;
    if (!EVP_EncryptUpdate(ctx.get(), stream, &written, block.data(), 16) ||
        written != 16) {
      return false;
    }
    // The last block may be short; the rest of its keystream is dropped.
    for (size_t j = 0; j < 16 && i * 16 + j < data.size(); ++j) {
      (*out)[i * 16 + j] = data[i * 16 + j] ^ stream[j];
    }
    // The low `bits` count up, coming round within themselves.
    int carry = 1;
    // Adds 1 from the last byte backwards, masking the byte that the counter fills in part. With
    // `bits` 12 and a block ending in 5f ff, byte 15 goes to 00 with a carry. Byte 14 then has
    // width 4 and mask 0f: its low half goes from f to 0 and the upper 5 stays, giving 50 00. The
    // last carry is dropped.
    for (int bit = 0; bit < bits && carry; bit += 8) {
      const int byte = 15 - bit / 8;
      const int width = bits - bit >= 8 ? 8 : bits - bit;
      const int mask = (1 << width) - 1;
      int low = (block[byte] & mask) + carry;
      carry = low > mask ? 1 : 0;
      block[byte] = static_cast<uint8_t>((block[byte] & ~mask) | (low & mask));
    }
  }
  return true;
}

// aes(mode, encrypt, key, iv, data, additionalData, tagBits or counterBits)
void Aes(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ARGS;
  const std::string mode = TextOf(isolate, info[0]);
  const bool encrypt = info[1]->IsTrue();
  Key* key = KeyOf(info[2]);
  Bytes iv = BytesOf(info[3]);
  Bytes data = BytesOf(info[4]);
  Bytes aad = BytesOf(info[5]);
  const int extra = static_cast<int>(NumberOf(info[6]));
  if (!key) {
    return;
  }
  Bytes out;
  // Counter mode leaves here, as it needs neither the tag nor the padding handled below. Its `iv`
  // is the starting counter block and `extra` is the counter's width in bits.
  if (mode == "AES-CTR") {
    if (AesCounter(*key, iv, extra, data, &out)) {
      info.GetReturnValue().Set(Buffer(isolate, out));
    }
    return;
  }
  const EVP_CIPHER* cipher = AesCipher(mode, key->secret.size());
  CipherCtx ctx(EVP_CIPHER_CTX_new());
  const bool gcm = mode == "AES-GCM";
  // For GCM, `extra` is the tag's length in bits, so 128 gives 16 bytes. CBC has no tag, and 0
  // makes the tag arithmetic below do nothing.
  const size_t tag = gcm ? static_cast<size_t>(extra / 8) : 0;
  // CBC needs an IV of exactly one block, as OpenSSL reads 16 bytes without knowing the length.
  // GCM takes other lengths but not an empty one. Input to decrypt must at least hold its tag, or
  // the subtraction below would wrap around.
  if (!cipher || (!gcm && iv.size() != 16) || (gcm && iv.empty()) ||
      (!encrypt && data.size() < tag)) {
    return;
  }
  // This first call sets the cipher and direction alone. The IV length has to be set between
  // choosing the cipher and supplying the IV, so key and IV follow in a second call.
  if (!EVP_CipherInit_ex(ctx.get(), cipher, nullptr, nullptr, nullptr,
                         encrypt)) {
    return;
  }
  if (gcm && !EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN,
                                  static_cast<int>(iv.size()), nullptr)) {
    return;
  }
  if (!EVP_CipherInit_ex(ctx.get(), nullptr, nullptr, key->secret.data(),
                         iv.data(), encrypt)) {
    return;
  }
  size_t input = data.size();
  // The tag sits at the end of the input when decrypting. With 48 bytes and a 16-byte tag, 32 are
  // ciphertext and the tag starts at offset 32. OpenSSL must have the tag before the final step,
  // which compares it.
  if (gcm && !encrypt) {
    input -= tag;
    if (!EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG,
                             static_cast<int>(tag), data.data() + input)) {
      return;
    }
  }
  int written = 0;
  // A null output pointer tells OpenSSL that these bytes are authenticated but not encrypted. They
  // have to go in before the data.
  if (gcm && !aad.empty() &&
      !EVP_CipherUpdate(ctx.get(), nullptr, &written, aad.data(),
                        static_cast<int>(aad.size()))) {
    return;
  }
  // CBC padding can add up to a whole block: 16 bytes of input become 32. The extra room covers
  // that, and the vector is cut to the real size afterwards.
  out.resize(input + 32);
  int total = 0;
  if (!EVP_CipherUpdate(ctx.get(), out.data(), &written, data.data(),
                        static_cast<int>(input))) {
    return;
  }
  total = written;
  // The final step writes the last CBC block when encrypting, and checks the padding or the GCM
  // tag when decrypting. `out` may already hold plaintext that failed the check, so a failure must
  // return without handing it to script.
  if (!EVP_CipherFinal_ex(ctx.get(), out.data() + total, &written)) {
    return;
  }
  total += written;
  out.resize(total);
  // The tag exists only after the final step. It is appended to the ciphertext, which is the
  // layout the decrypting branch above expects. 16 bytes is the longest tag GCM has.
  if (gcm && encrypt) {
    uint8_t tag_bytes[16];
    if (!EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG,
                             static_cast<int>(tag), tag_bytes)) {
      return;
    }
    out.insert(out.end(), tag_bytes, tag_bytes + tag);
  }
  info.GetReturnValue().Set(Buffer(isolate, out));
}

// pbkdf2(key, salt, iterations, hash, bits)
void Pbkdf2(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ARGS;
  Key* key = KeyOf(info[0]);
  Bytes salt = BytesOf(info[1]);
  const double iterations = NumberOf(info[2]);
  const EVP_MD* md = DigestNamed(TextOf(isolate, info[3]));
  // The length arrives in bits and is rounded down to whole bytes: 256 gives 32.
  const size_t size = static_cast<size_t>(NumberOf(info[4])) / 8;
  Bytes out(size);
  // The range is tested on the double, before the cast to int, where a value too large would be
  // undefined. NaN fails both comparisons and is refused as well.
  if (key && md && iterations >= 1 && iterations <= 0x7fffffff &&
      PKCS5_PBKDF2_HMAC(reinterpret_cast<const char*>(key->secret.data()),
                        static_cast<int>(key->secret.size()), salt.data(),
                        static_cast<int>(salt.size()),
                        static_cast<int>(iterations), md,
                        static_cast<int>(size), out.data())) {
    info.GetReturnValue().Set(Buffer(isolate, out));
  }
}

// hkdf(key, salt, info, hash, bits)
void Hkdf(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ARGS;
  Key* key = KeyOf(info[0]);
  Bytes salt = BytesOf(info[1]);
  Bytes label = BytesOf(info[2]);
  const EVP_MD* md = DigestNamed(TextOf(isolate, info[3]));
  const size_t size = static_cast<size_t>(NumberOf(info[4])) / 8;
  if (!key || !md) {
    return;
  }
  PkeyCtx ctx(EVP_PKEY_CTX_new_id(EVP_PKEY_HKDF, nullptr));
  // HKDF yields at most 255 times the hash's length, which is 8160 bytes for SHA-256; OpenSSL
  // refuses to derive more and the answer stays null.
  Bytes out(size);
  size_t out_size = size;
  // An empty salt is a hash's length of zeros, as HKDF has it.
  Bytes zeros(EVP_MD_get_size(md), 0);
  const Bytes& used_salt = salt.empty() ? zeros : salt;
  // Hash, salt and key must be set before deriving. An empty key borrows the pointer of `zeros` so
  // that OpenSSL gets a non-null address, while its length stays 0. A result of another size than
  // asked counts as failure.
  if (ctx && EVP_PKEY_derive_init(ctx.get()) > 0 &&
      EVP_PKEY_CTX_set_hkdf_md(ctx.get(), md) > 0 &&
      EVP_PKEY_CTX_set1_hkdf_salt(ctx.get(), used_salt.data(),
                                  static_cast<int>(used_salt.size())) > 0 &&
      EVP_PKEY_CTX_set1_hkdf_key(
          ctx.get(), key->secret.empty() ? zeros.data() : key->secret.data(),
          static_cast<int>(key->secret.size())) > 0 &&
      EVP_PKEY_CTX_add1_hkdf_info(ctx.get(), label.data(),
                                  static_cast<int>(label.size())) > 0 &&
      EVP_PKEY_derive(ctx.get(), out.data(), &out_size) > 0 &&
      out_size == size) {
    info.GetReturnValue().Set(Buffer(isolate, out));
  }
}

// ---- Key pairs

// The public half of `pkey`, as a key of its own.
EVP_PKEY* PublicOf(EVP_PKEY* pkey) {
  // The key goes through its SubjectPublicKeyInfo encoding and back. That format has no place for
  // private numbers, so the result can't carry them. The caller owns the new key.
  unsigned char* der = nullptr;
  const int size = i2d_PUBKEY(pkey, &der);
  if (size <= 0) {
    return nullptr;
  }
  // `d2i_PUBKEY` moves the pointer it is given forward, so it gets a copy and `der` still points
  // at the block to free.
  const unsigned char* at = der;
  EVP_PKEY* pub = d2i_PUBKEY(nullptr, &at, size);
  OPENSSL_free(der);
  return pub;
}

// Splits a fresh key pair into a private and a public handle and returns them as an array in that
// order. It takes ownership of `pkey`. For a null `pkey` the return value stays the null its
// callers have already set.
void Pair(const v8::FunctionCallbackInfo<v8::Value>& info, EVP_PKEY* pkey) {
  v8::Isolate* isolate = info.GetIsolate();
  if (!pkey) {
    return;
  }
  EVP_PKEY* pub = PublicOf(pkey);
  if (!pub) {
    EVP_PKEY_free(pkey);
    return;
  }
  v8::Local<v8::Value> both[] = {NewKey(isolate, pkey), NewKey(isolate, pub)};
  info.GetReturnValue().Set(v8::Array::New(isolate, both, 2));
}

// ecGenerate(curve) -> [private, public]
void EcGenerate(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ARGS;
  const char* group = GroupNamed(TextOf(isolate, info[0]));
  if (group) {
    // A failed generation gives null, which `Pair` accepts.
    Pair(info, EVP_EC_gen(group));
  }
}

// rsaGenerate(bits, publicExponent) -> [private, public]
void RsaGenerate(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ARGS;
  const int bits = static_cast<int>(NumberOf(info[0]));
  Bytes exponent = BytesOf(info[1]);
  // The exponent comes as big-endian bytes: 01 00 01 is 65537, which has 17 bits and passes the
  // test below. The value 1 has one bit and fails, and empty bytes make 0, which is even and fails
  // too.
  Bignum e(
      BN_bin2bn(exponent.data(), static_cast<int>(exponent.size()), nullptr));
  PkeyCtx ctx(EVP_PKEY_CTX_new_id(EVP_PKEY_RSA, nullptr));
  EVP_PKEY* pkey = nullptr;
  // Small or even exponents are refused, as is a modulus too small to use.
  if (e && BN_is_odd(e.get()) && BN_num_bits(e.get()) >= 2 &&
      BN_num_bits(e.get()) <= 32 && bits >= 512 && bits <= 16384 &&
      bits % 8 == 0 && ctx && EVP_PKEY_keygen_init(ctx.get()) > 0 &&
      EVP_PKEY_CTX_set_rsa_keygen_bits(ctx.get(), bits) > 0 &&
      EVP_PKEY_CTX_set1_rsa_keygen_pubexp(ctx.get(), e.get()) > 0 &&
      EVP_PKEY_keygen(ctx.get(), &pkey) > 0) {
    Pair(info, pkey);
  }
}

// importDer("spki" | "pkcs8", bytes) -> key
void ImportDer(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ARGS;
  const std::string format = TextOf(isolate, info[0]);
  Bytes der = BytesOf(info[1]);
  // The parser moves `at` past what it has read, which is what the test for trailing bytes relies
  // on.
  const unsigned char* at = der.data();
  EVP_PKEY* pkey = nullptr;
  if (format == "spki") {
    pkey = d2i_PUBKEY(nullptr, &at, static_cast<long>(der.size()));
  } else {
    // PKCS#8 is read in two steps: the outer structure first, then the key inside it. The
    // structure is freed either way, as the key does not depend on it. Formats other than "spki"
    // end up in this branch.
    PKCS8_PRIV_KEY_INFO* p8 =
        d2i_PKCS8_PRIV_KEY_INFO(nullptr, &at, static_cast<long>(der.size()));
    if (p8) {
      pkey = EVP_PKCS82PKEY(p8);
      PKCS8_PRIV_KEY_INFO_free(p8);
    }
  }
  // The whole input is the key, nothing after it.
  if (pkey && at != der.data() + der.size()) {
    EVP_PKEY_free(pkey);
    pkey = nullptr;
  }
  // A null `pkey`, from a failed parse or from trailing bytes, turns into a null result in
  // `NewKey`.
  info.GetReturnValue().Set(NewKey(isolate, pkey));
}

// exportDer("spki" | "pkcs8", key) -> bytes
void ExportDer(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ARGS;
  const std::string format = TextOf(isolate, info[0]);
  Key* key = KeyOf(info[1]);
  if (!key || !key->pkey) {
    return;
  }
  unsigned char* der = nullptr;
  int size = 0;
  if (format == "spki") {
    size = i2d_PUBKEY(key->pkey, &der);
  } else if (PKCS8_PRIV_KEY_INFO* p8 = EVP_PKEY2PKCS8(key->pkey)) {
    size = i2d_PKCS8_PRIV_KEY_INFO(p8, &der);
    PKCS8_PRIV_KEY_INFO_free(p8);
  }
  if (size > 0) {
    info.GetReturnValue().Set(Buffer(isolate, der, size));
  }
  // The encoding may contain a private key, so it is wiped before it is freed. OpenSSL reports
  // errors as a negative size, which must not be taken for a length. A null `der` is fine here.
  OPENSSL_clear_free(der, size > 0 ? size : 0);
}

// keyInfo(key) -> [type "EC" | "RSA", curve or modulus bits, private,
// public exponent bytes]
void KeyInfo(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ARGS;
  Key* key = KeyOf(info[0]);
  if (!key || !key->pkey) {
    return;
  }
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Array> out = v8::Array::New(isolate, 4);
  // Fetched just to learn whether the key has a private part. OpenSSL allocates a copy of the
  // number, which is wiped and freed at the end.
  BIGNUM* priv = nullptr;
  const int id = EVP_PKEY_get_base_id(key->pkey);
  if (id == EVP_PKEY_EC) {
    char group[64] = {0};
    size_t length = 0;
    EVP_PKEY_get_utf8_string_param(key->pkey, OSSL_PKEY_PARAM_GROUP_NAME, group,
                                   sizeof(group), &length);
    const std::string name = group;
    // The reverse of the table in `GroupNamed`; keep the two in step.
    const char* curve = name == "prime256v1"  ? "P-256"
                        : name == "secp384r1" ? "P-384"
                        : name == "secp521r1" ? "P-521"
                                              : "";
    const bool is_private =
        EVP_PKEY_get_bn_param(key->pkey, OSSL_PKEY_PARAM_PRIV_KEY, &priv) == 1;
    out->Set(context, 0, v8::String::NewFromUtf8Literal(isolate, "EC")).Check();
    out->Set(context, 1,
             v8::String::NewFromUtf8(isolate, curve).ToLocalChecked())
        .Check();
    // Slot 3 is left unset for EC keys, as they have no public exponent.
    out->Set(context, 2, v8::Boolean::New(isolate, is_private)).Check();
  } else if (id == EVP_PKEY_RSA) {
    BIGNUM* e = nullptr;
    const bool is_private =
        EVP_PKEY_get_bn_param(key->pkey, OSSL_PKEY_PARAM_RSA_D, &priv) == 1;
    EVP_PKEY_get_bn_param(key->pkey, OSSL_PKEY_PARAM_RSA_E, &e);
    // Sized to the number without leading zeros, so 65537 gives the three bytes 01 00 01.
    Bytes exponent(e ? BN_num_bytes(e) : 0);
    if (e) {
      BN_bn2bin(e, exponent.data());
    }
    BN_free(e);
    out->Set(context, 0, v8::String::NewFromUtf8Literal(isolate, "RSA"))
        .Check();
    out->Set(context, 1, v8::Number::New(isolate, EVP_PKEY_get_bits(key->pkey)))
        .Check();
    out->Set(context, 2, v8::Boolean::New(isolate, is_private)).Check();
    out->Set(
           context, 3,
           v8::Uint8Array::New(Buffer(isolate, exponent).As<v8::ArrayBuffer>(),
                               0, exponent.size()))
        .Check();
  } else {
    // Nothing leaks on this path, since `priv` is still null for other key types.
    return;
  }
  BN_clear_free(priv);
  info.GetReturnValue().Set(out);
}

// fromParts(type, curve, names, values, private) -> key: a key from its
// named numbers (JWK members and raw points, as big-endian bytes).
void FromParts(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ARGS;
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  const std::string type = TextOf(isolate, info[0]);
  const std::string curve = TextOf(isolate, info[1]);
  if (!info[2]->IsArray() || !info[3]->IsArray()) {
    return;
  }
  auto names = info[2].As<v8::Array>();
  auto values = info[3].As<v8::Array>();
  const bool is_private = info[4]->IsTrue();
  ParamBuild build(OSSL_PARAM_BLD_new());
  // The builder keeps pointers to these numbers until the parameters are built, so they have to
  // outlive the loop. Growing the vector moves the smart pointers but not the numbers they point
  // to. Their deleter wipes them, as some may be private.
  std::vector<Bignum> numbers;
  Bytes point;
  for (uint32_t i = 0; i < names->Length(); ++i) {
    v8::Local<v8::Value> name_value;
    v8::Local<v8::Value> bytes_value;
    if (!names->Get(context, i).ToLocal(&name_value) ||
        !values->Get(context, i).ToLocal(&bytes_value)) {
      return;
    }
    const std::string name = TextOf(isolate, name_value);
    Bytes bytes = BytesOf(bytes_value);
    // The public point is an octet string to OpenSSL and not a number, so it is set aside and
    // pushed after the loop.
    if (name == OSSL_PKEY_PARAM_PUB_KEY) {
      point = std::move(bytes);
      continue;
    }
    numbers.emplace_back(
        BN_bin2bn(bytes.data(), static_cast<int>(bytes.size()), nullptr));
    if (!numbers.back() || !OSSL_PARAM_BLD_push_BN(build.get(), name.c_str(),
                                                   numbers.back().get())) {
      return;
    }
  }
  int id = EVP_PKEY_RSA;
  // An EC key needs its curve and point along with the numbers. Without a known curve the point
  // means nothing, so the call is refused.
  if (type == "EC") {
    const char* group = GroupNamed(curve);
    if (!group ||
        !OSSL_PARAM_BLD_push_utf8_string(
            build.get(), OSSL_PKEY_PARAM_GROUP_NAME, group, 0) ||
        !OSSL_PARAM_BLD_push_octet_string(build.get(), OSSL_PKEY_PARAM_PUB_KEY,
                                          point.data(), point.size())) {
      return;
    }
    id = EVP_PKEY_EC;
  }
  Params params(OSSL_PARAM_BLD_to_param(build.get()));
  PkeyCtx ctx(EVP_PKEY_CTX_new_id(id, nullptr));
  EVP_PKEY* pkey = nullptr;
  // The selection tells OpenSSL which parts to take: the whole pair, or the public half alone.
  if (!params || !ctx || EVP_PKEY_fromdata_init(ctx.get()) <= 0 ||
      EVP_PKEY_fromdata(ctx.get(), &pkey,
                        is_private ? EVP_PKEY_KEYPAIR : EVP_PKEY_PUBLIC_KEY,
                        params.get()) <= 0) {
    return;
  }
  // A point off the curve, or a private key that does not go with it, is
  // no key.
  PkeyCtx check(EVP_PKEY_CTX_new(pkey, nullptr));
  // The checks are for EC keys. The pairwise check is asked for just when there is a private part,
  // because a public key alone has nothing to be matched with.
  const bool sound =
      check && (id != EVP_PKEY_EC ||
                (EVP_PKEY_public_check(check.get()) == 1 &&
                 (!is_private || EVP_PKEY_pairwise_check(check.get()) == 1)));
  // No handle owns `pkey` yet, so it has to be freed by hand.
  if (!sound) {
    EVP_PKEY_free(pkey);
    return;
  }
  info.GetReturnValue().Set(NewKey(isolate, pkey));
}

// parts(key, names) -> the named numbers as big-endian bytes ("pub" is the
// uncompressed point; EC coordinates padded to the curve's size).
void Parts(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ARGS;
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  Key* key = KeyOf(info[0]);
  if (!key || !key->pkey || !info[1]->IsArray()) {
    return;
  }
  auto names = info[1].As<v8::Array>();
  // Rounds up to whole bytes: P-256 gives 32, and P-521 gives 66 because 521 bits do not fit in 65
  // bytes.
  const int bytes_of_coordinate = (EVP_PKEY_get_bits(key->pkey) + 7) / 8;
  const bool ec = EVP_PKEY_get_base_id(key->pkey) == EVP_PKEY_EC;
  v8::Local<v8::Array> out = v8::Array::New(isolate, names->Length());
  for (uint32_t i = 0; i < names->Length(); ++i) {
    v8::Local<v8::Value> name_value;
    if (!names->Get(context, i).ToLocal(&name_value)) {
      return;
    }
    const std::string name = TextOf(isolate, name_value);
    Bytes bytes;
    if (name == OSSL_PKEY_PARAM_PUB_KEY) {
      // The first call asks for the length and the second fills the buffer. An uncompressed P-256
      // point takes 65 bytes: a leading byte and two coordinates of 32.
      size_t size = 0;
      EVP_PKEY_get_octet_string_param(
          key->pkey, OSSL_PKEY_PARAM_ENCODED_PUBLIC_KEY, nullptr, 0, &size);
      bytes.resize(size);
      if (!size || !EVP_PKEY_get_octet_string_param(
                       key->pkey, OSSL_PKEY_PARAM_ENCODED_PUBLIC_KEY,
                       bytes.data(), size, &size)) {
        return;
      }
    } else {
      BIGNUM* number = nullptr;
      // Names are OpenSSL's parameter names. If the key lacks one of them, such as a private
      // number of a public key, the whole answer is null and not an array with gaps.
      if (EVP_PKEY_get_bn_param(key->pkey, name.c_str(), &number) != 1) {
        return;
      }
      // EC numbers have a fixed width, so a P-256 value that happens to need 31 bytes gets a
      // leading zero. RSA numbers take their shortest form.
      const int size = ec ? bytes_of_coordinate : BN_num_bytes(number);
      bytes.resize(size);
      BN_bn2binpad(number, bytes.data(), size);
      BN_clear_free(number);
    }
    out->Set(context, i, Buffer(isolate, bytes)).Check();
    // Script has its own copy by now, and this one may be a private number, so it is wiped.
    OPENSSL_cleanse(bytes.data(), bytes.size());
  }
  info.GetReturnValue().Set(out);
}

// sign(kind, hash, key, data, saltLength): kind "ECDSA" (r || s),
// "RSA-PSS" or "RSASSA-PKCS1-v1_5".
bool SetPadding(EVP_PKEY_CTX* ctx,
                const std::string& kind,
                int salt,
                const EVP_MD* md) {
  if (kind == "RSA-PSS") {
    // The padding mode goes first because OpenSSL accepts a salt length only in PSS mode. The salt
    // is counted in bytes. The mask function uses the same hash as the message, and since signing
    // and verifying share this function, their settings agree.
    return EVP_PKEY_CTX_set_rsa_padding(ctx, RSA_PKCS1_PSS_PADDING) > 0 &&
           EVP_PKEY_CTX_set_rsa_pss_saltlen(ctx, salt) > 0 &&
           EVP_PKEY_CTX_set_rsa_mgf1_md(ctx, md) > 0;
  }
  if (kind == "RSASSA-PKCS1-v1_5") {
    return EVP_PKEY_CTX_set_rsa_padding(ctx, RSA_PKCS1_PADDING) > 0;
  }
  // ECDSA has no padding to set.
  return true;
}

void Sign(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ARGS;
  const std::string kind = TextOf(isolate, info[0]);
  const EVP_MD* md = DigestNamed(TextOf(isolate, info[1]));
  Key* key = KeyOf(info[2]);
  Bytes data = BytesOf(info[3]);
  const int salt = static_cast<int>(NumberOf(info[4]));
  MdCtx ctx(EVP_MD_CTX_new());
  EVP_PKEY_CTX* pctx = nullptr;
  size_t size = 0;
  // `pctx` belongs to `ctx` and must not be freed separately. The call to `EVP_DigestSign` with a
  // null buffer just reports how much room a signature can need.
  if (!md || !key || !key->pkey ||
      EVP_DigestSignInit(ctx.get(), &pctx, md, nullptr, key->pkey) <= 0 ||
      !SetPadding(pctx, kind, salt, md) ||
      EVP_DigestSign(ctx.get(), nullptr, &size, data.data(), data.size()) <=
          0) {
    return;
  }
  Bytes signature(size);
  if (EVP_DigestSign(ctx.get(), signature.data(), &size, data.data(),
                     data.size()) <= 0) {
    return;
  }
  // The size reported earlier is an upper bound. An ECDSA signature is DER, whose length varies
  // with its numbers, so it is cut to what was written.
  signature.resize(size);
  if (kind == "ECDSA") {
    const unsigned char* at = signature.data();
    ECDSA_SIG* sig = d2i_ECDSA_SIG(nullptr, &at, static_cast<long>(size));
    if (!sig) {
      return;
    }
    // OpenSSL's DER signature is turned into r and s side by side, each padded to the curve's
    // size: 64 bytes for P-256, 132 for P-521. Without the padding, a number with a leading zero
    // byte would shift the halves and `Verify` would reject the length.
    const int n = (EVP_PKEY_get_bits(key->pkey) + 7) / 8;
    Bytes raw(2 * n);
    BN_bn2binpad(ECDSA_SIG_get0_r(sig), raw.data(), n);
    BN_bn2binpad(ECDSA_SIG_get0_s(sig), raw.data() + n, n);
    ECDSA_SIG_free(sig);
    signature = std::move(raw);
  }
  info.GetReturnValue().Set(Buffer(isolate, signature));
}

// verify(kind, hash, key, signature, data, saltLength) -> boolean
void Verify(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  // The answer here is a boolean, so this function does not use `ARGS`; early returns mean "not
  // verified".
  info.GetReturnValue().Set(false);
  const std::string kind = TextOf(isolate, info[0]);
  const EVP_MD* md = DigestNamed(TextOf(isolate, info[1]));
  Key* key = KeyOf(info[2]);
  Bytes signature = BytesOf(info[3]);
  Bytes data = BytesOf(info[4]);
  const int salt = static_cast<int>(NumberOf(info[5]));
  if (!md || !key || !key->pkey) {
    return;
  }
  if (kind == "ECDSA") {
    // r || s of the curve's size each; any other length does not verify.
    const size_t n = (EVP_PKEY_get_bits(key->pkey) + 7) / 8;
    if (signature.size() != 2 * n) {
      return;
    }
    ECDSA_SIG* sig = ECDSA_SIG_new();
    BIGNUM* r = BN_bin2bn(signature.data(), static_cast<int>(n), nullptr);
    BIGNUM* s = BN_bin2bn(signature.data() + n, static_cast<int>(n), nullptr);
    // On success `sig` takes over `r` and `s`, and freeing it frees them. On failure they are
    // still ours, so all three are freed; null ones are ignored.
    if (!sig || !r || !s || !ECDSA_SIG_set0(sig, r, s)) {
      BN_free(r);
      BN_free(s);
      ECDSA_SIG_free(sig);
      return;
    }
    unsigned char* der = nullptr;
    // OpenSSL verifies the DER form, so the raw halves are encoded back into it, undoing what
    // `Sign` did.
    const int size = i2d_ECDSA_SIG(sig, &der);
    ECDSA_SIG_free(sig);
    if (size <= 0) {
      return;
    }
    signature.assign(der, der + size);
    OPENSSL_free(der);
  }
  MdCtx ctx(EVP_MD_CTX_new());
  EVP_PKEY_CTX* pctx = nullptr;
  // `EVP_DigestVerify` returns 1 for a match, 0 for a mismatch and may return a negative number
  // for an error. Comparing with 1 keeps errors from passing as true.
  info.GetReturnValue().Set(
      EVP_DigestVerifyInit(ctx.get(), &pctx, md, nullptr, key->pkey) > 0 &&
      SetPadding(pctx, kind, salt, md) &&
      EVP_DigestVerify(ctx.get(), signature.data(), signature.size(),
                       data.data(), data.size()) == 1);
}

// ecdh(private, public) -> the shared secret's bytes
void Ecdh(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ARGS;
  Key* own = KeyOf(info[0]);
  Key* peer = KeyOf(info[1]);
  if (!own || !peer || !own->pkey || !peer->pkey) {
    return;
  }
  PkeyCtx ctx(EVP_PKEY_CTX_new(own->pkey, nullptr));
  size_t size = 0;
  // Setting the peer fails when the two keys are on different curves. The derive call with a null
  // buffer reports the size of the secret.
  if (!ctx || EVP_PKEY_derive_init(ctx.get()) <= 0 ||
      EVP_PKEY_derive_set_peer(ctx.get(), peer->pkey) <= 0 ||
      EVP_PKEY_derive(ctx.get(), nullptr, &size) <= 0) {
    return;
  }
  Bytes out(size);
  if (EVP_PKEY_derive(ctx.get(), out.data(), &size) > 0) {
    out.resize(size);
    info.GetReturnValue().Set(Buffer(isolate, out));
  }
  // The secret is wiped whether or not deriving worked; script already has its own copy.
  OPENSSL_cleanse(out.data(), out.size());
}

// oaep(encrypt, hash, key, data, label)
void Oaep(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ARGS;
  const bool encrypt = info[0]->IsTrue();
  const EVP_MD* md = DigestNamed(TextOf(isolate, info[1]));
  Key* key = KeyOf(info[2]);
  Bytes data = BytesOf(info[3]);
  Bytes label = BytesOf(info[4]);
  if (!md || !key || !key->pkey) {
    return;
  }
  PkeyCtx ctx(EVP_PKEY_CTX_new(key->pkey, nullptr));
  // The padding mode has to be set before the OAEP hash, which OpenSSL accepts only in that mode.
  // The same hash serves the label and the mask function, so both sides must name the same one.
  if (!ctx ||
      (encrypt ? EVP_PKEY_encrypt_init(ctx.get())
               : EVP_PKEY_decrypt_init(ctx.get())) <= 0 ||
      EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_OAEP_PADDING) <= 0 ||
      EVP_PKEY_CTX_set_rsa_oaep_md(ctx.get(), md) <= 0 ||
      EVP_PKEY_CTX_set_rsa_mgf1_md(ctx.get(), md) <= 0) {
    return;
  }
  if (!label.empty()) {
    // On success the context takes ownership of the label and frees it with OpenSSL's allocator,
    // so it can't be given the vector's memory. On failure the copy is still ours to free.
    void* copy = OPENSSL_memdup(label.data(), label.size());
    if (!copy || EVP_PKEY_CTX_set0_rsa_oaep_label(
                     ctx.get(), copy, static_cast<int>(label.size())) <= 0) {
      OPENSSL_free(copy);
      return;
    }
  }
  size_t size = 0;
  // One call for both directions, used twice: with a null buffer to learn the size, then to do the
  // work. A message too long for the key is refused: a 2048-bit key with SHA-256 takes at most 256
  // - 2 * 32 - 2 = 190 bytes.
  auto run = [&](unsigned char* out, size_t* out_size) {
    return encrypt ? EVP_PKEY_encrypt(ctx.get(), out, out_size, data.data(),
                                      data.size())
                   : EVP_PKEY_decrypt(ctx.get(), out, out_size, data.data(),
                                      data.size());
  };
  if (run(nullptr, &size) <= 0) {
    return;
  }
  Bytes out(size);
  if (run(out.data(), &size) > 0) {
    // When decrypting, the first size is just an upper bound, so the buffer is cut to the length
    // of the real message.
    out.resize(size);
    info.GetReturnValue().Set(Buffer(isolate, out));
  }
}

}  // namespace

// Gives a share of the key behind a handle, so the key can outlive that handle or be carried to
// another isolate. The type is erased to keep `Key` private to this file. Values that are not key
// handles give null.
std::shared_ptr<const void> SharedCryptoKeyOf(v8::Local<v8::Value> handle) {
  if (!KeyOf(handle)) {
    return nullptr;
  }
  v8::Isolate* isolate = v8::Isolate::GetCurrent();
  v8::Local<v8::Value> held;
  // `KeyOf` returns a bare pointer, so the holder is looked up again to copy its `shared_ptr`. The
  // cast below relies on `KeyOf` having found an external there.
  if (!handle.As<v8::Object>()
           ->GetPrivate(isolate->GetCurrentContext(), KeyName(isolate))
           .ToLocal(&held)) {
    return nullptr;
  }
  return static_cast<Holder*>(held.As<v8::External>()->Value())->key;
}

// Makes a new handle over a key obtained from `SharedCryptoKeyOf`. No material is copied. The cast
// is unchecked, so a pointer to something else must not be passed. Dropping the const merely
// matches the type `Holder` stores. The isolate needs a current context.
v8::Local<v8::Value> CryptoKeyHandleFor(v8::Isolate* isolate,
                                        std::shared_ptr<const void> shared) {
  if (!shared) {
    return v8::Null(isolate);
  }
  return NewHandle(isolate, std::const_pointer_cast<Key>(
                                std::static_pointer_cast<const Key>(shared)));
}

// Pairs each name with its native. Arguments are read by position and not counted: a missing one
// is undefined, which reads as an empty buffer, the number 0 or no key. Callers must keep to the
// order given above each function.
std::vector<NativeMethod> SubtleCryptoNatives() {
  return {
      {"hostObject", &NewHostObjectNative},
      {"registerHost", &RegisterHostNative},
      {"digest", &Digest},
      {"secret", &Secret},
      {"randomSecret", &RandomSecret},
      {"secretBytes", &SecretBytes},
      {"hmac", &Hmac},
      {"equal", &Equal},
      {"aes", &Aes},
      {"pbkdf2", &Pbkdf2},
      {"hkdf", &Hkdf},
      {"ecGenerate", &EcGenerate},
      {"rsaGenerate", &RsaGenerate},
      {"importDer", &ImportDer},
      {"exportDer", &ExportDer},
      {"keyInfo", &KeyInfo},
      {"fromParts", &FromParts},
      {"parts", &Parts},
      {"sign", &Sign},
      {"verify", &Verify},
      {"ecdh", &Ecdh},
      {"oaep", &Oaep},
  };
}

}  // namespace blink
