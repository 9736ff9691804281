/*
 * Asks a web server for the address of the current campaign's game server and goes on to connect
 * to it. The lobby's click handler drives the chain: it builds the URL from an endpoint and the
 * campaign path, fetches it while it waits, and reduces the body to a bare address. A failed fetch
 * yields an empty text and an unusable body an empty address, so one emptiness check at the end
 * covers both. Reading the endpoint setting is a separate step, whose result the caller hands to
 * the handler.
 */
#include "net/lookup.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <string_view>

#include "core/world/text.h"
#include "net/session.h"

namespace quorvex {

// Trimming removes the line end as well as blanks, so a first line of spaces counts as empty. A
// file that cannot be opened also gives the default.
std::string LookupEndpoint(const std::string& gameDir) {
  QFile file(QString::fromStdString(gameDir) + "/" + LookupSettingFile);
  if (file.open(QIODevice::ReadOnly)) {
    const QByteArray line = file.readLine().trimmed();
    if (!line.isEmpty()) return line.toStdString();
  }
  return DefaultLookupEndpoint;
}

QUrl LookupUrl(const std::string& endpoint, const std::string& campaignPath) {
  QString where = QString::fromStdString(endpoint);
  QString scheme = QStringLiteral("http");
  for (const QString& known : {QStringLiteral("https"), QStringLiteral("http")}) {
    if (where.startsWith(known + QStringLiteral("://"), Qt::CaseInsensitive)) {
      scheme = known;
      where = where.mid(known.size() + 3);
      break;
    }
  }
  while (where.endsWith(QLatin1Char('/'))) where.chop(1);
  // The suffix is added to the full file name, extension included: "maps/a b.dat" asks for
  // "a%20b.dat.txt".
  const QString name = QFileInfo(QString::fromStdString(campaignPath)).fileName() + QStringLiteral(".txt");
  return QUrl(scheme + QStringLiteral("://") + where + QStringLiteral("/m/s/") +
              QString::fromLatin1(QUrl::toPercentEncoding(name)));
}

FetchedText FetchText(const QUrl& url, int timeoutMs) {
  FetchedText fetched;
  QNetworkAccessManager manager;
  const QList<QNetworkProxy> proxies = QNetworkProxyFactory::systemProxyForQuery(QNetworkProxyQuery(url));
  if (!proxies.isEmpty()) manager.setProxy(proxies.first());
  QNetworkRequest request(url);
  request.setHeader(QNetworkRequest::UserAgentHeader,
                    QFileInfo(QCoreApplication::applicationFilePath()).fileName());
  // A redirect is an answer of its own, not 200, so no answer: following it
  // would let whoever answers first choose another server to ask.
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
  request.setTransferTimeout(timeoutMs);
  QNetworkReply* reply = manager.get(request);
  bool tooLong = false;
  QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [reply, &tooLong](qint64 received, qint64 total) {
    // The total is -1 while the length is unknown, so the received count has to be tested too. The
    // flag is set before abort(), which emits signals itself and could bring control back here.
    if (!tooLong && (received > MaxAnswerBytes || total > MaxAnswerBytes)) {
      tooLong = true;
      reply->abort();
    }
  });
  // The transfer timeout only counts time without progress; a server that
  // sends a byte now and then must not keep the window waiting either.
  QTimer deadline;
  deadline.setSingleShot(true);
  QObject::connect(&deadline, &QTimer::timeout, reply, &QNetworkReply::abort);
  // This loop handles the whole application's events, so other handlers can run before the
  // function returns.
  QEventLoop loop;
  QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
  deadline.start(timeoutMs);
  // A reply that has already finished will not emit finished again, and the loop would have
  // nothing to end it.
  if (!reply->isFinished()) loop.exec();
  const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
  fetched.ok = !tooLong && reply->error() == QNetworkReply::NoError && status.toInt() == 200;
  if (fetched.ok) fetched.text = reply->readAll();
  // Checks the real size once more, whatever the progress signals reported; the reset clears ok as
  // well.
  if (fetched.text.size() > MaxAnswerBytes) fetched = {};
  reply->deleteLater();
  return fetched;
}

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool AllDigits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), IsDigit);
}

// A dotted IPv4 address: four numbers 0..255 without leading zeros (which
// some resolvers read as octal).
bool IsIpv4(std::string_view text) {
  int parts = 0;
  while (true) {
    const size_t dot = text.find('.');
    const std::string_view part = text.substr(0, dot);
    // The order matters: std::stoi sees only one to three digits, so it cannot throw. "0" passes,
    // "01" does not.
    if (!AllDigits(part) || part.size() > 3 || (part.size() > 1 && part[0] == '0') || std::stoi(std::string(part)) > 255) {
      return false;
    }
    ++parts;
    if (dot == std::string_view::npos) break;
    text.remove_prefix(dot + 1);
  }
  return parts == 4;
}

// A host name of letters, digits and hyphens in dot-separated labels of 1..63
// characters, none beginning or ending with a hyphen; one whose last label is
// a number must be a dotted IPv4 address ("2130706433" or "1.2.3.999" is no
// host).
bool IsHost(std::string_view text) {
  if (text.empty() || text.size() > 253) return false;
  std::string_view last;
  for (std::string_view rest = text;;) {
    const size_t dot = rest.find('.');
    const std::string_view label = rest.substr(0, dot);
    if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-') return false;
    for (const char c : label) {
      if (!IsDigit(c) && !(c >= 'a' && c <= 'z') && !(c >= 'A' && c <= 'Z') && c != '-') return false;
    }
    last = label;
    if (dot == std::string_view::npos) break;
    rest.remove_prefix(dot + 1);
  }
  return !AllDigits(last) || IsIpv4(text);
}

bool IsPort(std::string_view text) {
  // The length limit comes before the conversion and keeps the number within int.
  if (!AllDigits(text) || text.size() > 5) return false;
  const int port = std::stoi(std::string(text));
  return port >= 1 && port <= 65535;
}

}  // namespace

std::string AnswerAddress(const QByteArray& body) {
  std::string_view text(body.constData(), static_cast<size_t>(body.size()));
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' || text.back() == '\n')) {
    text.remove_suffix(1);
  }
  // Without a colon, substr takes the whole text as the host. With "host:80:1" the port part is
  // "80:1", which is refused.
  const size_t colon = text.find(':');
  if (!IsHost(text.substr(0, colon))) return {};
  if (colon != std::string_view::npos && !IsPort(text.substr(colon + 1))) return {};
  return std::string(text);
}

void Session::SpeedButton1Click(const std::string& endpoint) {
  if (form.mode != LobbyMode::Client) {
    view.ShowError(ErrorCaption(), Cp1251FromUtf8("Надо переключиться в режим клиента"));
    return;
  }
  // The wait timer's handler sets the lobby caption too and would overwrite the one shown during
  // the request.
  StopWaitTimer();
  form.address.clear();
  view.LobbyChanged();
  view.SetLobbyCaption(Cp1251FromUtf8("Запрос адреса..."));
  // Lets the window show the cleared address and the new caption before the fetch begins.
  QCoreApplication::processEvents();
  const QUrl url = LookupUrl(endpoint, game.CampaignPath);
  const std::string address = AnswerAddress(FetchText(url).text);
  if (address.empty()) {
    view.ShowError(ErrorCaption(),
                   Cp1251FromUtf8("Не удается найти адрес для указанной карты.\r\nБыл запрошен файл: ") +
                       Cp1251FromQString(url.toString()));
    return;
  }
  form.address = address;
  view.LobbyChanged();
  WaitProcessingEvents(50);
  StartWaitTimer();
  DoConnectClick();
}

}  // namespace quorvex
