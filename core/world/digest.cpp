/*
 * Computes MD5 digests of bytes in memory or of a file, and spells them as text. Both ways of
 * hashing end in FromBytes, which turns Qt's byte array into the fixed-size Digest.
 */
#include "core/world/digest.h"

#include <QCryptographicHash>
#include <QFile>

#include <algorithm>

namespace quorvex {

namespace {
Digest FromBytes(const QByteArray& raw) {
  Digest d{};
  // Copies at most 16 bytes; a shorter result would leave the remaining bytes zero.
  std::copy_n(raw.constBegin(), std::min<qsizetype>(raw.size(), 16), d.begin());
  return d;
}
}  // namespace

Digest Md5Of(std::string_view bytes) {
  return FromBytes(QCryptographicHash::hash(
      QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())),
      QCryptographicHash::Md5));
}

std::optional<Digest> Md5OfFile(const std::string& path) {
  QFile file(QString::fromStdString(path));
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  QCryptographicHash hash(QCryptographicHash::Md5);
  if (!hash.addData(&file)) return std::nullopt;
  return FromBytes(hash.result());
}

std::string DigestHex(const Digest& d) {
  static constexpr char Hex[] = "0123456789abcdef";
  std::string out;
  for (uint8_t b : d) {
    // High half first: 0xAF becomes "af", so a digest gives 32 characters.
    out.push_back(Hex[b >> 4]);
    out.push_back(Hex[b & 15]);
  }
  return out;
}

}  // namespace quorvex
