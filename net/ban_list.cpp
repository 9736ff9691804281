#include "net/ban_list.h"

#include <QFile>
#include <QSaveFile>

#include <algorithm>

namespace quorvex {

QHostAddress PlainAddress(const QHostAddress& address) {
  bool mapped = false;
  const quint32 v4 = address.toIPv4Address(&mapped);
  return mapped ? QHostAddress(v4) : address;
}

std::optional<std::string> CanonicalBanEntry(std::string_view text) {
  const QString entry = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).trimmed();
  if (entry.isEmpty()) return std::nullopt;
  const qsizetype slash = entry.indexOf(QLatin1Char('/'));
  const QString addressText = slash < 0 ? entry : entry.left(slash);
  // IPv4 only as four decimal numbers: the old short forms ("10.1" for
  // 10.0.0.1) are too easily a typing error in a ban.
  if (!addressText.contains(QLatin1Char(':'))) {
    const QStringList parts = addressText.split(QLatin1Char('.'));
    if (parts.size() != 4) return std::nullopt;
    for (const QString& part : parts) {
      if (part.isEmpty() || part.size() > 3) return std::nullopt;
      for (const QChar c : part) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return std::nullopt;
      }
    }
  }
  QHostAddress address;
  // Host names are not addresses: a ban must not depend on what a name
  // server answers later.
  if (!address.setAddress(addressText)) return std::nullopt;
  if (!address.scopeId().isEmpty()) return std::nullopt;
  address = PlainAddress(address);
  const bool v4 = address.protocol() == QAbstractSocket::IPv4Protocol;
  if (slash < 0) return address.toString().toStdString();
  const QString prefixText = entry.mid(slash + 1);
  bool ok = false;
  const int prefix = prefixText.toInt(&ok);
  const int bits = v4 ? 32 : 128;
  if (!ok || prefixText.isEmpty() || !prefixText.front().isDigit() || prefix < 0 || prefix > bits) {
    return std::nullopt;
  }
  // The network's own address: 10.1.2.3/8 is 10.0.0.0/8.
  const QPair<QHostAddress, int> subnet =
      QHostAddress::parseSubnet(address.toString() + QLatin1Char('/') + QString::number(prefix));
  if (subnet.second < 0) return std::nullopt;
  if (prefix == bits) return address.toString().toStdString();
  return (subnet.first.toString() + QLatin1Char('/') + QString::number(prefix)).toStdString();
}

BanList::BanList(std::string path) : path_(std::move(path)) {}

std::vector<int> BanList::Load(bool* ok) {
  entries_.clear();
  std::vector<int> bad;
  if (ok != nullptr) *ok = true;
  if (path_.empty()) return bad;
  QFile file(QString::fromStdString(path_));
  if (!file.exists()) return bad;
  if (!file.open(QIODevice::ReadOnly)) {
    if (ok != nullptr) *ok = false;
    return bad;
  }
  int number = 0;
  while (!file.atEnd()) {
    number += 1;
    QByteArray line = file.readLine(4096);
    const qsizetype hash = line.indexOf('#');
    if (hash >= 0) line.truncate(hash);
    line = line.trimmed();
    if (line.isEmpty()) continue;
    const std::optional<std::string> entry = CanonicalBanEntry(line.toStdString());
    if (!entry) {
      bad.push_back(number);
    } else if (std::find(entries_.begin(), entries_.end(), *entry) == entries_.end()) {
      entries_.push_back(*entry);
    }
  }
  return bad;
}

bool BanList::Banned(const QHostAddress& address) const {
  const QHostAddress peer = PlainAddress(address);
  for (const std::string& entry : entries_) {
    const QString text = QString::fromStdString(entry);
    if (text.contains(QLatin1Char('/'))) {
      if (peer.isInSubnet(QHostAddress::parseSubnet(text))) return true;
    } else if (peer == QHostAddress(text)) {
      return true;
    }
  }
  return false;
}

BanList::Change BanList::Add(std::string_view text) {
  const std::optional<std::string> entry = CanonicalBanEntry(text);
  if (!entry) return Change::Invalid;
  if (std::find(entries_.begin(), entries_.end(), *entry) != entries_.end()) return Change::Unchanged;
  entries_.push_back(*entry);
  if (Save()) return Change::Done;
  entries_.pop_back();
  return Change::WriteFailed;
}

BanList::Change BanList::Remove(std::string_view text) {
  const std::optional<std::string> entry = CanonicalBanEntry(text);
  if (!entry) return Change::Invalid;
  const auto it = std::find(entries_.begin(), entries_.end(), *entry);
  if (it == entries_.end()) return Change::Unchanged;
  const std::vector<std::string> before = entries_;
  entries_.erase(it);
  if (Save()) return Change::Done;
  entries_ = before;
  return Change::WriteFailed;
}

bool BanList::Save() const {
  if (path_.empty()) return true;
  QSaveFile file(QString::fromStdString(path_));
  if (!file.open(QIODevice::WriteOnly)) return false;
  file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  QByteArray text = "# Addresses the server refuses, one a line (ADDRESS or ADDRESS/PREFIX).\n";
  for (const std::string& entry : entries_) text += QByteArray::fromStdString(entry) + '\n';
  file.write(text);
  return file.commit();
}

}  // namespace quorvex
