/*
 * Finds the client certificates a TLS server's request can be answered with and hands out their
 * private keys. Each request rereads the user folder, putting its files through an ownership and
 * mode check, optional decryption and PKCS #12 parsing, then appends the entries held in memory
 * and filters them all by issuer. The identities returned share certificate and key by reference
 * and come back to the singleton store when the key is wanted. Answers are posted to the current
 * sequence, so callers need a default task runner. The members have no lock, so calls belong on
 * one thread.
 */
#include "platform/network/net/ssl/client_cert_store.h"

#include <dirent.h>
#include <fcntl.h>
#include <openssl/evp.h>
#include <openssl/pkcs12.h>
#include <openssl/x509.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <utility>

#include "platform/base/functional/bind.h"
#include "platform/base/location.h"
#include "platform/base/platform_journal.h"
#include "platform/base/task/sequenced_task_runner.h"
#include "platform/base/threading/thread_restrictions.h"
#include "platform/os_crypt/os_crypt.h"

namespace net {
namespace {

// Posts the answer instead of running it, so a caller of `AcquirePrivateKey` is not re-entered
// from inside its own call. The task owns the callback and a reference to the key, so the identity
// may be destroyed before it runs.
void PostKey(ClientCertIdentity::PrivateKeyCallback callback,
             scoped_refptr<SSLPrivateKey> key) {
  base::SequencedTaskRunner::GetCurrentDefault()->PostTask(
      FROM_HERE, base::BindOnce(std::move(callback), std::move(key)));
}

// Compares the issuer's name byte for byte in DER, the form in which a server lists its
// authorities. Only the direct issuer counts; an authority further up the chain does not match.
bool IssuedByOneOf(const X509Certificate& certificate,
                   const std::vector<std::string>& authorities) {
  if (authorities.empty()) {
    return true;
  }
  const X509Certificate::Bytes& der = certificate.cert_buffer();
  const unsigned char* cursor = der.data();
  X509* cert = d2i_X509(nullptr, &cursor, static_cast<long>(der.size()));
  if (!cert) {
    return false;
  }
  const unsigned char* name = nullptr;
  size_t length = 0;
  bool found = false;
  // `name` points into `cert`, so it is copied and compared before the certificate is freed.
  if (X509_NAME_get0_der(X509_get_issuer_name(cert), &name, &length) == 1) {
    const std::string issuer(reinterpret_cast<const char*>(name), length);
    for (const std::string& authority : authorities) {
      found = found || authority == issuer;
    }
  }
  X509_free(cert);
  return found;
}

constexpr size_t kMaxIdentityFileSize = 1 << 20;

// The bytes of `path` when it is a regular file of the user's own that no
// one else may read or write; a link is not followed.
bool ReadPrivateFile(const std::string& path, std::string* contents) {
  const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    return false;
  }
  struct stat info;
  // The checks run on the open descriptor, not the path, so the file checked is the file read even
  // if the name is replaced meanwhile. The mask 077 covers group and others: 0600 leaves 0 and
  // passes, 0640 leaves 040 and is refused.
  bool ok = fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
            info.st_uid == geteuid() && (info.st_mode & 077) == 0 &&
            static_cast<size_t>(info.st_size) <= kMaxIdentityFileSize;
  if (ok) {
    contents->resize(static_cast<size_t>(info.st_size));
    size_t done = 0;
    // `read` may return less than asked, so each pass continues from `done`. A return of 0 before
    // the full size means the file shrank, and counts as failure.
    while (ok && done < contents->size()) {
      const ssize_t got =
          read(fd, contents->data() + done, contents->size() - done);
      ok = got > 0;
      done += ok ? static_cast<size_t>(got) : 0;
    }
  }
  close(fd);
  return ok;
}

// The DER of base64 `text`, or empty.
std::string DecodeBase64(const std::string& text) {
  std::string compact;
  for (char c : text) {
    if (c != '\n' && c != '\r' && c != ' ') {
      compact.push_back(c);
    }
  }
  if (compact.empty() || compact.size() % 4 != 0) {
    return {};
  }
  // Every 4 characters decode to 3 bytes, and `EVP_DecodeBlock` counts padding as decoded zero
  // bytes. "QUI=" therefore gives 3, one "=" is found, and the result is cut to the 2 bytes "AB".
  std::string der(compact.size() / 4 * 3, '\0');
  const int length =
      EVP_DecodeBlock(reinterpret_cast<unsigned char*>(der.data()),
                      reinterpret_cast<const unsigned char*>(compact.data()),
                      static_cast<int>(compact.size()));
  if (length < 0) {
    return {};
  }
  size_t padding = 0;
  while (padding < 2 && compact[compact.size() - 1 - padding] == '=') {
    ++padding;
  }
  der.resize(static_cast<size_t>(length) - padding);
  return der;
}

PKCS12* ParsePkcs12(const std::string& der) {
  const unsigned char* cursor =
      reinterpret_cast<const unsigned char*>(der.data());
  return d2i_PKCS12(nullptr, &cursor, static_cast<long>(der.size()));
}

// The identity a PKCS #12 without a password holds, when its key is its
// certificate's; `der` is wiped.
bool IdentityFromPkcs12(std::string* der,
                        scoped_refptr<X509Certificate>* certificate,
                        scoped_refptr<SSLPrivateKey>* key) {
  PKCS12* bundle = ParsePkcs12(*der);
  // The parsed bundle has its own copy, so the bytes are wiped before the first return, whether or
  // not parsing worked.
  OPENSSL_cleanse(der->data(), der->size());
  if (!bundle) {
    return false;
  }
  EVP_PKEY* pkey = nullptr;
  X509* cert = nullptr;
  STACK_OF(X509)* chain = nullptr;
  // PKCS #12 derives different keys from an empty password and an absent one, so both are tried. A
  // bundle lacking a key or certificate, or whose pair does not match, is refused.
  bool ok = (PKCS12_parse(bundle, "", &pkey, &cert, &chain) == 1 ||
             PKCS12_parse(bundle, nullptr, &pkey, &cert, &chain) == 1) &&
            pkey && cert && X509_check_private_key(cert, pkey) == 1;
  PKCS12_free(bundle);
  if (ok) {
    auto to_der = [](X509* x) {
      unsigned char* bytes = nullptr;
      const int length = i2d_X509(x, &bytes);
      X509Certificate::Bytes out;
      if (length > 0) {
        out.assign(bytes, bytes + length);
        OPENSSL_free(bytes);
      }
      return out;
    };
    std::vector<X509Certificate::Bytes> intermediates;
    for (int i = 0; chain && i < sk_X509_num(chain); ++i) {
      intermediates.push_back(to_der(sk_X509_value(chain, i)));
    }
    *certificate = X509Certificate::CreateFromBuffer(to_der(cert),
                                                     std::move(intermediates));
    *key = SSLPrivateKey::CreateFromKey(pkey);
    ok = *certificate && *key;
  }
  // Runs on success too: the certificates were re-encoded and `CreateFromKey` does not take
  // `pkey`, so the results do not depend on these objects. The free functions accept null, which
  // covers a failed parse.
  EVP_PKEY_free(pkey);
  X509_free(cert);
  sk_X509_pop_free(chain, X509_free);
  return ok;
}

}  // namespace

// One answer's copy of a stored identity; its key acquisition goes through
// the store, so held keys stay held.
class ClientCertStore::StoredIdentity : public ClientCertIdentity {
 public:
  StoredIdentity(scoped_refptr<X509Certificate> certificate,
                 scoped_refptr<SSLPrivateKey> key)
      : ClientCertIdentity(std::move(certificate)), key_(std::move(key)) {}

  void AcquirePrivateKey(PrivateKeyCallback callback) override {
    ClientCertStore::GetInstance()->AcquireKey(key_, std::move(callback));
  }

 private:
  const scoped_refptr<SSLPrivateKey> key_;
};

// static
ClientCertStore* ClientCertStore::GetInstance() {
  static base::NoDestructor<ClientCertStore> instance;
  return instance.get();
}

ClientCertStore::ClientCertStore() = default;
ClientCertStore::~ClientCertStore() = default;

void ClientCertStore::SetUserFolder(const base::FilePath& folder,
                                    bool keys_encrypted) {
  user_folder_ = folder;
  user_keys_encrypted_ = keys_encrypted;
}

std::vector<ClientCertStore::Entry> ClientCertStore::ReadUserFolder() const {
  std::vector<Entry> entries;
  if (user_folder_.empty()) {
    return entries;
  }
  // A few small files; the request waits for them anyway.
  base::ScopedAllowBlocking allow_blocking;
  std::vector<std::string> names;
  if (DIR* dir = opendir(user_folder_.value().c_str())) {
    while (const dirent* entry = readdir(dir)) {
      const std::string name = entry->d_name;
      if (name.size() > 4 && name.compare(name.size() - 4, 4, ".p12") == 0) {
        names.push_back(name);
      }
    }
    closedir(dir);
  }
  // `readdir` promises no order; sorting makes the order of offered identities repeatable.
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    std::string contents;
    std::string der;
    // A file that fails here or below is logged by name and skipped, so it does not hide the ones
    // after it.
    if (!ReadPrivateFile(user_folder_.value() + "/" + name, &contents)) {
      base::PlatformJournal::Record("client-cert: refused " + name);
      continue;
    }
    // Raw contents reach the parser only when keys are not encrypted; otherwise it sees only what
    // decryption yields.
    if (!user_keys_encrypted_) {
      der = std::move(contents);
    } else if (os_crypt::DecryptString(contents, &der)) {
      // A trial parse tells DER from base64: bytes that read as PKCS #12 are kept as they are,
      // anything else is decoded as base64. If that fails too, `der` is empty and the file is
      // reported as unreadable below.
      if (PKCS12* bundle = ParsePkcs12(der)) {
        PKCS12_free(bundle);
      } else {
        std::string text = std::move(der);
        der = DecodeBase64(text);
        OPENSSL_cleanse(text.data(), text.size());
      }
    }
    Entry entry;
    if (!IdentityFromPkcs12(&der, &entry.certificate, &entry.key)) {
      base::PlatformJournal::Record("client-cert: unreadable " + name);
      continue;
    }
    entries.push_back(std::move(entry));
  }
  return entries;
}

void ClientCertStore::GetClientCerts(
    const std::vector<std::string>& cert_authorities,
    ClientCertListCallback callback) {
  ClientCertIdentityList identities;
  // User folder entries come first, and the filter keeps the order.
  std::vector<Entry> entries = ReadUserFolder();
  entries.insert(entries.end(), entries_.begin(), entries_.end());
  for (const Entry& entry : entries) {
    if (IssuedByOneOf(*entry.certificate, cert_authorities)) {
      identities.push_back(
          std::make_unique<StoredIdentity>(entry.certificate, entry.key));
    }
  }
  base::SequencedTaskRunner::GetCurrentDefault()->PostTask(
      FROM_HERE, base::BindOnce(std::move(callback), std::move(identities)));
}

void ClientCertStore::AcquireKey(
    scoped_refptr<SSLPrivateKey> key,
    ClientCertIdentity::PrivateKeyCallback callback) {
  // Counted before the hold check, so a held acquisition is included at once, not when it is
  // released.
  ++key_acquisitions_;
  base::PlatformJournal::Record("client-cert: key acquired");
  if (hold_keys_) {
    held_keys_.push_back({std::move(key), std::move(callback)});
    return;
  }
  PostKey(std::move(callback), std::move(key));
}

#if defined(VIREO_TESTING)
bool ClientCertStore::AddIdentityForTesting(std::string_view certificate_pem,
                                            std::string_view key_pem) {
  X509Certificate::CertificateList list =
      X509Certificate::CreateCertificateListFromBytes(
          certificate_pem, X509Certificate::FORMAT_PEM_CERT_SEQUENCE);
  scoped_refptr<SSLPrivateKey> key = SSLPrivateKey::CreateFromPem(key_pem);
  if (list.empty() || !key) {
    return false;
  }
  // The leaf's key must be the one given: a mismatched pair could never
  // finish a handshake.
  const X509Certificate::Bytes& der = list.front()->cert_buffer();
  const unsigned char* cursor = der.data();
  X509* cert = d2i_X509(nullptr, &cursor, static_cast<long>(der.size()));
  const unsigned char* key_cursor = key->pkcs8_der().data();
  EVP_PKEY* pkey = d2i_AutoPrivateKey(
      nullptr, &key_cursor, static_cast<long>(key->pkcs8_der().size()));
  const bool matches = cert && pkey && X509_check_private_key(cert, pkey) == 1;
  X509_free(cert);
  EVP_PKEY_free(pkey);
  if (!matches) {
    return false;
  }
  // Entry 0 is the leaf, so a list of three gives two intermediates. `der` still refers into
  // `list`, which must stay alive until the entry is built.
  std::vector<X509Certificate::Bytes> intermediates;
  for (size_t i = 1; i < list.size(); ++i) {
    intermediates.push_back(list[i]->cert_buffer());
  }
  entries_.push_back(
      {X509Certificate::CreateFromBuffer(der, std::move(intermediates)),
       std::move(key)});
  return true;
}

void ClientCertStore::ClearForTesting() {
  user_folder_.clear();
  user_keys_encrypted_ = false;
  entries_.clear();
  hold_keys_ = false;
  // Waiting callbacks are destroyed without being run.
  held_keys_.clear();
  key_acquisitions_ = 0;
}

// Switching this off does not answer acquisitions already waiting; they stay until released.
void ClientCertStore::SetHoldKeysForTesting(bool hold) {
  hold_keys_ = hold;
}

// Leaves `hold_keys_` as it is, so later acquisitions still wait while holding is on. Moving from
// the entries does not remove them from `held`, so its size is still the number answered.
size_t ClientCertStore::ReleaseHeldKeysForTesting() {
  std::vector<HeldKey> held = std::move(held_keys_);
  held_keys_.clear();
  for (HeldKey& entry : held) {
    PostKey(std::move(entry.callback), std::move(entry.key));
  }
  return held.size();
}
#endif

}  // namespace net
