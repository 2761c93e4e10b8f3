/*
 * Holds the strings that the safe storage module shows to scripts, namely its names and error
 * messages, together with the version prefixes its decryption tests for. The static asserts pin
 * the length of the function names and messages, so an edit that changes a length fails the build
 * until the number beside it is changed too.
 */
#ifndef SRC_UI_SAFE_STORAGE_SAFE_STORAGE_NAMES_H_
#define SRC_UI_SAFE_STORAGE_SAFE_STORAGE_NAMES_H_

#include <string_view>

namespace vireo::safe_storage_names {

// The linked-binding name, which is also the module's name on
// require('vireo') in lower camel case.
inline constexpr char kModuleName[] = "safe_storage";
inline constexpr char kRequireName[] = "safeStorage";

// Module functions, in the order they are set.
inline constexpr char kDecryptString[] = "decryptString";
inline constexpr char kEncryptString[] = "encryptString";
inline constexpr char kIsEncryptionAvailable[] = "isEncryptionAvailable";
inline constexpr char kSetUsePlainTextEncryption[] =
    "setUsePlainTextEncryption";
// The string_view length stops at the terminating null, so "decryptString" counts 13 although its
// array holds 14 characters.
static_assert(std::string_view(kDecryptString).size() == 13);
static_assert(std::string_view(kEncryptString).size() == 13);
static_assert(std::string_view(kIsEncryptionAvailable).size() == 21);
static_assert(std::string_view(kSetUsePlainTextEncryption).size() == 25);

// Errors, in the order the checks run.
inline constexpr char kNotReady[] =
    "Safe storage cannot be used before app's ready";
// Raised only once the app is ready; before that, the same failed availability check reports
// kNotReady. The decryption message below follows the same rule.
inline constexpr char kEncryptionUnavailable[] =
    "Encryption is not available: the user's key could not be read or made, "
    "so no text can be encrypted.";
inline constexpr char kDecryptionUnavailable[] =
    "Decryption is not available: the user's key could not be read or made, "
    "so no data can be decrypted there.";
inline constexpr char kNotABuffer[] =
    "The data to decrypt must be a Buffer, a typed array or a view";
inline constexpr char kNoVersionPrefix[] =
    "The data does not start with an encryption version: it was not made by "
    "this module's encryption, or it has been damaged.";
inline constexpr char kDecryptionFailed[] =
    "Decryption failed: the data was damaged, or was encrypted under another "
    "key.";
// Shared by two failures: os_crypt refusing the text, and the ciphertext not fitting into a new
// Buffer.
inline constexpr char kEncryptionFailed[] =
    "Encryption failed: this text could not be encrypted into a new Buffer.";
static_assert(std::string_view(kNotReady).size() == 46);
static_assert(std::string_view(kEncryptionUnavailable).size() == 99);
static_assert(std::string_view(kDecryptionUnavailable).size() == 105);
static_assert(std::string_view(kNotABuffer).size() == 61);
static_assert(std::string_view(kNoVersionPrefix).size() == 120);
static_assert(std::string_view(kDecryptionFailed).size() == 76);
static_assert(std::string_view(kEncryptionFailed).size() == 70);

// The version prefixes decryption accepts.
inline constexpr std::string_view kVersion10 = "v10";
// Decryption compares just the first three bytes, case included: data starting "v11" or "v10" goes
// on to os_crypt, while "V10" or "v12" raises kNoVersionPrefix.
inline constexpr std::string_view kVersion11 = "v11";

}  // namespace vireo::safe_storage_names

#endif  // SRC_UI_SAFE_STORAGE_SAFE_STORAGE_NAMES_H_
