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

#include "core/world/text.h"
#include "net/session.h"

namespace quorvex {

std::string LookupEndpoint(const std::string& gameDir) {
  QFile file(QString::fromStdString(gameDir) + "/" + LookupSettingFile);
  if (file.open(QIODevice::ReadOnly)) {
    const QByteArray line = file.readLine().trimmed();
    if (!line.isEmpty()) return line.toStdString();
  }
  return DefaultLookupEndpoint;
}

QUrl LookupUrl(const std::string& endpoint, const std::string& campaignPath) {
  const QString name = QFileInfo(QString::fromStdString(campaignPath)).fileName();
  return QUrl(QStringLiteral("http://") + QString::fromStdString(endpoint) + QStringLiteral("/m/s/") + name +
              QStringLiteral(".txt"));
}

FetchedText FetchText(const QUrl& url, int timeoutMs) {
  FetchedText fetched;
  QNetworkAccessManager manager;
  const QList<QNetworkProxy> proxies = QNetworkProxyFactory::systemProxyForQuery(QNetworkProxyQuery(url));
  if (!proxies.isEmpty()) manager.setProxy(proxies.first());
  QNetworkRequest request(url);
  request.setHeader(QNetworkRequest::UserAgentHeader,
                    QFileInfo(QCoreApplication::applicationFilePath()).fileName());
  request.setTransferTimeout(timeoutMs);
  QNetworkReply* reply = manager.get(request);
  QEventLoop loop;
  QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
  loop.exec();
  fetched.text = reply->readAll();
  // An error status still brings its page; only a failure of the transfer
  // itself is a failure.
  const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
  fetched.ok = reply->error() == QNetworkReply::NoError || status.isValid();
  reply->deleteLater();
  return fetched;
}

std::string AnswerAddress(const QByteArray& body) {
  if (body.contains('<')) return {};
  return body.toStdString();
}

void Session::SpeedButton1Click(const std::string& endpoint) {
  if (form.mode != LobbyMode::Client) {
    view.ShowError(ErrorCaption(), Cp1251FromUtf8("Надо переключиться в режим клиента"));
    return;
  }
  StopWaitTimer();
  form.address.clear();
  view.LobbyChanged();
  view.SetLobbyCaption(Cp1251FromUtf8("Запрос адреса..."));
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
