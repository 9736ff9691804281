#include "core/settings/password_protection.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <sodium.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/world/errors.h"
#include "core/world/text.h"

namespace quorvex {
namespace {

// Binds a sealed line to its use: a ciphertext made for anything else under
// the same key does not open as a password.
constexpr std::string_view kAssociatedData = "quorvex setup.dat password";
constexpr size_t kNonceBytes = crypto_aead_xchacha20poly1305_ietf_NPUBBYTES;
constexpr size_t kTagBytes = crypto_aead_xchacha20poly1305_ietf_ABYTES;
static_assert(crypto_aead_xchacha20poly1305_ietf_KEYBYTES == sizeof(PasswordKey::bytes));

void EnsureSodium() {
  if (sodium_init() < 0) Fail("Не удалось подготовить шифрование пароля.");
}

// A path for an error message (Windows-1251).
std::string PathText(const QString& path) { return Cp1251FromQString(QDir::toNativeSeparators(path)); }
std::string PathText(const std::string& path) { return PathText(QFile::decodeName(path.c_str())); }

const unsigned char* Bytes(std::string_view s) { return reinterpret_cast<const unsigned char*>(s.data()); }

// Reads exactly size bytes; false on a short file or an error.
bool ReadFully(int fd, unsigned char* out, size_t size) {
  size_t done = 0;
  while (done < size) {
    const ssize_t n = read(fd, out + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

bool WriteFully(int fd, const unsigned char* data, size_t size) {
  size_t done = 0;
  while (done < size) {
    const ssize_t n = write(fd, data + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// Makes the key's own folder private when this call creates it; a folder
// that is already there is left as its owner set it.
void MakeKeyFolder(const std::string& keyPath) {
  const QString folder = QFileInfo(QFile::decodeName(keyPath.c_str())).absolutePath();
  if (QFileInfo::exists(folder)) return;
  QDir().mkpath(QFileInfo(folder).absolutePath());
  const QByteArray native = QFile::encodeName(folder);
  if (mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
    Fail("Не удалось создать папку ключа пароля: ", PathText(folder));
}

}  // namespace

std::string DefaultPasswordKeyPath() {
  const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
  // No home folder: no key, rather than one in the root of the file system.
  if (config.isEmpty()) return {};
  return QFile::encodeName(config + QStringLiteral("/quorvex/password.key")).toStdString();
}

std::optional<PasswordKey> LoadPasswordKey(const std::string& keyPath) {
  const int fd = open(keyPath.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return std::nullopt;
  PasswordKey key;
  unsigned char extra = 0;
  const bool whole = ReadFully(fd, key.bytes.data(), key.bytes.size()) && !ReadFully(fd, &extra, 1);
  close(fd);
  if (!whole) {
    sodium_memzero(key.bytes.data(), key.bytes.size());
    return std::nullopt;
  }
  return key;
}

PasswordKey LoadOrCreatePasswordKey(const std::string& keyPath) {
  if (auto key = LoadPasswordKey(keyPath)) return *key;
  if (keyPath.empty()) Fail("Не найдена папка настроек пользователя для ключа пароля.");
  EnsureSodium();
  MakeKeyFolder(keyPath);

  PasswordKey key;
  crypto_aead_xchacha20poly1305_ietf_keygen(key.bytes.data());
  // mkstemp makes the file with mode 0600 before a byte of the key is in it.
  std::string temp = keyPath + ".XXXXXX";
  const int fd = mkstemp(temp.data());
  if (fd < 0) Fail("Не удалось создать файл ключа пароля: ", PathText(keyPath));
  const bool written = fchmod(fd, 0600) == 0 && WriteFully(fd, key.bytes.data(), key.bytes.size()) &&
                       fsync(fd) == 0;
  close(fd);
  if (!written) {
    unlink(temp.c_str());
    Fail("Не удалось записать файл ключа пароля: ", PathText(keyPath));
  }
  // link() refuses to replace a file: when another program made its key in
  // the meantime, that key wins and this one is dropped.
  if (link(temp.c_str(), keyPath.c_str()) == 0) {
    unlink(temp.c_str());
    return key;
  }
  if (errno == EEXIST) {
    if (auto theirs = LoadPasswordKey(keyPath)) {
      unlink(temp.c_str());
      return *theirs;
    }
  }
  // The file there is no usable key (cut short, or the file system has no
  // hard links): put the new key in its place.
  if (rename(temp.c_str(), keyPath.c_str()) != 0) {
    unlink(temp.c_str());
    Fail("Не удалось записать файл ключа пароля: ", PathText(keyPath));
  }
  return key;
}

bool IsSealedPassword(std::string_view line) { return line.starts_with(SealedPasswordPrefix); }

std::string SealPassword(const PasswordKey& key, std::string_view password) {
  EnsureSodium();
  std::vector<unsigned char> sealed(kNonceBytes + password.size() + kTagBytes);
  randombytes_buf(sealed.data(), kNonceBytes);
  unsigned long long cipherLength = 0;
  crypto_aead_xchacha20poly1305_ietf_encrypt(sealed.data() + kNonceBytes, &cipherLength, Bytes(password),
                                             password.size(), Bytes(kAssociatedData), kAssociatedData.size(),
                                             nullptr, sealed.data(), key.bytes.data());
  std::string text(sodium_base64_ENCODED_LEN(sealed.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(text.data(), text.size(), sealed.data(), sealed.size(), sodium_base64_VARIANT_ORIGINAL);
  text.resize(std::strlen(text.c_str()));
  return std::string(SealedPasswordPrefix) + text;
}

std::optional<std::string> OpenSealedPassword(const PasswordKey& key, std::string_view line) {
  if (!IsSealedPassword(line) || sodium_init() < 0) return std::nullopt;
  const std::string_view text = line.substr(SealedPasswordPrefix.size());
  if (text.empty()) return std::nullopt;
  std::vector<unsigned char> sealed(text.size());
  size_t sealedLength = 0;
  const char* end = nullptr;
  if (sodium_base642bin(sealed.data(), sealed.size(), text.data(), text.size(), nullptr, &sealedLength, &end,
                        sodium_base64_VARIANT_ORIGINAL) != 0 ||
      end != text.data() + text.size() || sealedLength < kNonceBytes + kTagBytes)
    return std::nullopt;
  std::vector<unsigned char> plain(sealedLength - kNonceBytes - kTagBytes + 1);
  unsigned long long plainLength = 0;
  if (crypto_aead_xchacha20poly1305_ietf_decrypt(plain.data(), &plainLength, nullptr, sealed.data() + kNonceBytes,
                                                 sealedLength - kNonceBytes, Bytes(kAssociatedData),
                                                 kAssociatedData.size(), sealed.data(), key.bytes.data()) != 0)
    return std::nullopt;
  std::string password(reinterpret_cast<const char*>(plain.data()), plainLength);
  sodium_memzero(plain.data(), plain.size());
  return password;
}

std::string OpenPasswordLine(const std::optional<PasswordKey>& key, std::string_view line) {
  if (!IsSealedPassword(line)) return std::string(line);
  if (!key) return {};
  return OpenSealedPassword(*key, line).value_or(std::string());
}

}  // namespace quorvex
