// The official server's address from a local web server.
#include "net/lookup.h"
#include "tests/net/net_fixture.h"

#include <QFile>
#include <QPointer>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QTimer>

#include <cctype>
#include <memory>
#include <utility>

namespace quorvex {
namespace {

using nettest::Instance;
using nettest::PumpUntil;
using test::W;

// A web server of one answer: every request gets `status`, `headers` and
// `body`. With a TLS configuration it speaks HTTPS.
struct TinyWebServer {
  std::unique_ptr<QTcpServer> server;
  QByteArray status = "200 OK";
  QByteArray headers;  // extra header lines, each ending in CR LF
  QByteArray body;
  QByteArray lastRequest;
  int requests = 0;
  int notHttp = 0;  // connections that did not speak HTTP

  explicit TinyWebServer(const QSslConfiguration* tls = nullptr, const QHostAddress& at = QHostAddress::LocalHost) {
    nettest::EnsureApp();
    if (tls) {
      auto secure = std::make_unique<QSslServer>();
      secure->setSslConfiguration(*tls);
      server = std::move(secure);
    } else {
      server = std::make_unique<QTcpServer>();
    }
    server->listen(at, 0);
    QObject::connect(server.get(), &QTcpServer::pendingConnectionAvailable, [this] {
      QTcpSocket* socket = server->nextPendingConnection();
      auto request = std::make_shared<QByteArray>();
      QObject::connect(socket, &QTcpSocket::readyRead, [this, socket, request] {
        *request += socket->readAll();
        if (!request->isEmpty() && !std::isupper(static_cast<unsigned char>(request->at(0)))) {
          ++notHttp;  // a TLS hello, say: no request of this server's
          socket->abort();
          return;
        }
        if (!request->contains("\r\n\r\n")) return;
        lastRequest = *request;
        ++requests;
        socket->write("HTTP/1.1 " + status + "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n" +
                      headers + "Connection: close\r\n\r\n" + body);
        socket->disconnectFromHost();
      });
      QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    });
  }
  std::string Endpoint() const {
    return server->serverAddress().toString().toStdString() + ":" + std::to_string(server->serverPort());
  }
};

// What the lookup makes of one answer: the address, or empty for none.
std::string Answer(const std::string& endpoint, int timeoutMs = 10000) {
  return AnswerAddress(FetchText(LookupUrl(endpoint, "/x/caves.mmc"), timeoutMs).text);
}

class Lookup : public ::testing::Test {
 protected:
  void SetUp() override { dir.Write("map/room.mmc", nettest::OpenRoomCampaign()); }
  test::TempGameDir dir;
};

TEST_F(Lookup, AnswerWithPortConnectsThere) {
  Instance host(dir.Path(), dir.PathOf("map/room.mmc"), {}, "Host");
  host.Host();
  ASSERT_TRUE(PumpUntil([&] { return host->received.slot_count == 1; }));
  TinyWebServer web;
  web.body = QByteArray("127.0.0.1:") + QByteArray::number(host->ServerPort()) + "\r\n";

  Instance guest(dir.Path(), dir.PathOf("map/room.mmc"), {}, "Guest");
  guest->SetMode(LobbyMode::Client);
  guest->SpeedButton1Click(web.Endpoint());
  EXPECT_TRUE(web.lastRequest.startsWith("GET /m/s/room.mmc.txt HTTP/1.1\r\n")) << web.lastRequest.toStdString();
  EXPECT_TRUE(web.lastRequest.contains("User-Agent: test_net")) << web.lastRequest.toStdString();
  EXPECT_EQ(guest->form.address, web.body.trimmed().toStdString());  // the line end dropped
  ASSERT_TRUE(PumpUntil([&] { return guest->received.names[1] == "Guest"; }));
  EXPECT_TRUE(guest.view.errors.empty());
}

TEST_F(Lookup, NoAnswerShowsTheFileAsked) {
  TinyWebServer html;
  html.status = "404 Not Found";
  html.body = "<html><body>Not found</body></html>";
  TinyWebServer notFound;  // an error status whose body looks like an address
  notFound.status = "404 Not Found";
  notFound.body = "10.0.0.5:4100";
  QTcpServer closed;  // a port where nobody listens any more
  closed.listen(QHostAddress::LocalHost, 0);
  const std::string deadEndpoint = "127.0.0.1:" + std::to_string(closed.serverPort());
  closed.close();

  for (const std::string& endpoint : {html.Endpoint(), notFound.Endpoint(), deadEndpoint}) {
    Instance guest(dir.Path(), dir.PathOf("map/room.mmc"), {}, "Guest");
    guest->SetMode(LobbyMode::Client);
    guest->form.address = "old";
    guest->SpeedButton1Click(endpoint);
    ASSERT_EQ(guest.view.errors.size(), 1u) << endpoint;
    EXPECT_EQ(guest.view.errors[0].first, W("Ошибка"));
    EXPECT_EQ(guest.view.errors[0].second,
              W("Не удается найти адрес для указанной карты.\r\nБыл запрошен файл: http://") + endpoint +
                  "/m/s/room.mmc.txt");
    EXPECT_EQ(guest.view.lobbyCaption, W("Запрос адреса..."));
    EXPECT_TRUE(guest->form.address.empty());
    EXPECT_FALSE(guest->WaitTimerRunning());
  }
}

TEST_F(Lookup, OnlyInClientMode) {
  Instance guest(dir.Path(), dir.PathOf("map/room.mmc"), {}, "Guest");
  guest->SpeedButton1Click("127.0.0.1:1");
  ASSERT_EQ(guest.view.errors.size(), 1u);
  EXPECT_EQ(guest.view.errors[0].second, W("Надо переключиться в режим клиента"));
}

// Only a whole successful answer counts: an error page or a redirect may
// come from anyone on the way, and its body must not choose the server.
TEST_F(Lookup, OnlyASuccessfulAnswerCounts) {
  struct Case {
    QByteArray status, body;
    std::string address;
  };
  const Case cases[] = {
      {"200 OK", "10.0.0.5:4100", "10.0.0.5:4100"},
      {"200 OK", "servers.example:4001\r\n", "servers.example:4001"},
      {"404 Not Found", "10.0.0.5:4100\r\n", ""},
      {"500 Internal Server Error", "10.0.0.5:4100", ""},
      {"203 Non-Authoritative Information", "10.0.0.5:4100", ""},
      {"200 OK", "<html><body>10.0.0.5:4100</body></html>", ""},
      {"200 OK", "servers.example:99999", ""},
      {"200 OK", "", ""},
      {"200 OK", "10.0.0.5:4100" + QByteArray(MaxAnswerBytes, ' '), ""},
  };
  TinyWebServer web;
  for (const Case& c : cases) {
    web.status = c.status;
    web.body = c.body;
    const int before = web.requests;
    EXPECT_EQ(Answer(web.Endpoint()), c.address) << c.status.toStdString() << " " << c.body.left(60).toStdString();
    EXPECT_EQ(web.requests, before + 1);
  }
  EXPECT_TRUE(web.lastRequest.startsWith("GET /m/s/caves.mmc.txt HTTP/1.1\r\n")) << web.lastRequest.toStdString();
}

// A redirect is not followed: the server it names is never asked.
TEST_F(Lookup, RedirectIsNotFollowed) {
  TinyWebServer elsewhere;
  elsewhere.body = "10.6.6.6:4000";
  TinyWebServer web;
  web.status = "302 Found";
  web.headers = "Location: http://" + QByteArray::fromStdString(elsewhere.Endpoint()) + "/m/s/caves.mmc.txt\r\n";
  web.body = "10.0.0.5:4100";
  const FetchedText fetched = FetchText(LookupUrl(web.Endpoint(), "caves.mmc"));
  EXPECT_FALSE(fetched.ok);
  EXPECT_TRUE(fetched.text.isEmpty());
  EXPECT_EQ(web.requests, 1);
  nettest::PumpFor(100);
  EXPECT_EQ(elsewhere.requests, 0);
}

// A server that keeps sending a byte now and then does not hold the lookup
// past its time.
TEST_F(Lookup, SlowAnswerRunsOutOfTime) {
  QTcpServer slow;
  slow.listen(QHostAddress::LocalHost, 0);
  const QByteArray body = "10.0.0.5";
  QTimer drip;
  QList<QPointer<QTcpSocket>> sockets;
  int sent = 0;
  QObject::connect(&slow, &QTcpServer::pendingConnectionAvailable, [&] {
    sockets.push_back(slow.nextPendingConnection());
    sockets.back()->write("HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(body.size()) +
                          "\r\nConnection: close\r\n\r\n");
  });
  QObject::connect(&drip, &QTimer::timeout, [&] {
    if (sockets.isEmpty() || sent == body.size()) return;
    for (const auto& socket : sockets) {
      if (socket) socket->write(body.mid(sent, 1));
    }
    ++sent;
  });
  // The whole body takes 1.2 s; a byte comes well within each 500 ms.
  drip.start(150);
  EXPECT_EQ(Answer("127.0.0.1:" + std::to_string(slow.serverPort()), 500), "");
  EXPECT_LT(sent, body.size());
}

TEST_F(Lookup, AddressForms) {
  const std::string good[] = {
      "a", "servers.example", "game-1.servers.example:65535", "10.0.0.5:1", "0.0.0.0", "255.255.255.255:4001",
      "xn--80ak6aa92e.example", "host123", "host:04001",
  };
  for (const std::string& address : good) {
    EXPECT_EQ(AnswerAddress(QByteArray::fromStdString(address)), address) << address;
    EXPECT_EQ(AnswerAddress(QByteArray::fromStdString(address + " \t\r\n\r\n")), address) << address;
  }
  const std::string bad[] = {
      "", " ", " host", "host name", "host\nother", "host\r\n10.6.6.6", "host:0", "host:65536", "host:99999",
      "host:", "host:4001x", "host:+401", "host: 4001", "host:4001:5", "host:000004001", ":4001", "-host",
      "host-.example", "a..b", ".host", "host.", "host_name.example", "host/path", "user@host", "host?x", "1.2.3.999",
      "1.2.3", "1.2.3.4.5", "01.2.3.4", "2130706433", "::1", "[::1]:4001", "fe80::1", "10.0.0.5:4100<",
      "<html>", std::string(64, 'a') + ".example", std::string(250, 'a') + ".example", std::string("host\0x", 6),
  };
  for (const std::string& answer : bad) {
    EXPECT_EQ(AnswerAddress(QByteArray::fromStdString(answer)), "") << answer;
  }
  EXPECT_EQ(AnswerAddress(QByteArray::fromStdString(std::string(63, 'a') + ".example")), std::string(63, 'a') + ".example");
}

// The request's address from the endpoint setting: a scheme of its own
// (https for the first line "https://...") or plain http, and a campaign
// name that cannot leave the path.
TEST_F(Lookup, UrlFromTheSetting) {
  const std::pair<std::string, std::string> cases[] = {
      {"servers.example", "http://servers.example/m/s/caves.mmc.txt"},
      {"servers.example:8080", "http://servers.example:8080/m/s/caves.mmc.txt"},
      {"https://servers.example", "https://servers.example/m/s/caves.mmc.txt"},
      {"HTTPS://servers.example:8443/", "https://servers.example:8443/m/s/caves.mmc.txt"},
      {"http://servers.example:8080", "http://servers.example:8080/m/s/caves.mmc.txt"},
  };
  for (const auto& [line, url] : cases) {
    dir.Write("lookup.txt", line + "\r\n");
    EXPECT_EQ(LookupUrl(LookupEndpoint(dir.Path()), "/x/map/caves.mmc").toString().toStdString(), url) << line;
  }
  EXPECT_EQ(LookupUrl("servers.example", "map/a#b?c=d.mmc").toString(QUrl::FullyEncoded).toStdString(),
            "http://servers.example/m/s/a%23b%3Fc%3Dd.mmc.txt");
}

// Over HTTPS the server must show a certificate valid for its host that the
// system trusts; a server without one (or with plain HTTP) is no answer.
TEST_F(Lookup, HttpsAsksOnlyATrustedServer) {
  QFile certFile(QStringLiteral(QUORVEX_TEST_FIXTURES "/lookup/localhost.crt"));
  QFile keyFile(QStringLiteral(QUORVEX_TEST_FIXTURES "/lookup/localhost.key"));
  ASSERT_TRUE(certFile.open(QIODevice::ReadOnly) && keyFile.open(QIODevice::ReadOnly));
  const QSslCertificate certificate(&certFile, QSsl::Pem);
  const QSslKey key(&keyFile, QSsl::Ec, QSsl::Pem);
  ASSERT_FALSE(certificate.isNull());
  ASSERT_FALSE(key.isNull());
  QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
  tls.setLocalCertificate(certificate);
  tls.setPrivateKey(key);
  TinyWebServer secure(&tls);
  secure.body = "10.0.0.5:4100\r\n";
  // The same certificate on a loopback address it does not name.
  TinyWebServer otherHost(&tls, QHostAddress(QStringLiteral("127.0.0.2")));
  otherHost.body = secure.body;
  const std::string endpoint = "https://" + secure.Endpoint();

  EXPECT_EQ(Answer(endpoint), "");  // a certificate nobody vouches for
  EXPECT_EQ(secure.requests, 0);

  TinyWebServer plain;
  plain.body = "10.0.0.5:4100";
  EXPECT_EQ(Answer("https://" + plain.Endpoint()), "");
  EXPECT_EQ(plain.requests, 0);
  EXPECT_EQ(plain.notHttp, 1);  // it was asked over TLS, not in plain text

  const QSslConfiguration systemDefault = QSslConfiguration::defaultConfiguration();
  QSslConfiguration trusting = systemDefault;
  trusting.addCaCertificate(certificate);
  QSslConfiguration::setDefaultConfiguration(trusting);
  const std::string trusted = Answer(endpoint);
  const std::string wrongHost = Answer("https://" + otherHost.Endpoint());
  QSslConfiguration::setDefaultConfiguration(systemDefault);
  EXPECT_EQ(trusted, "10.0.0.5:4100");
  EXPECT_EQ(wrongHost, "");  // trusted, but not for that host
  EXPECT_EQ(secure.requests, 1);
  EXPECT_EQ(otherHost.requests, 0);
}

TEST_F(Lookup, EndpointSetting) {
  EXPECT_EQ(LookupEndpoint(dir.Path()), DefaultLookupEndpoint);
  dir.Write("lookup.txt", "servers.example:8080\r\nignored\r\n");
  EXPECT_EQ(LookupEndpoint(dir.Path()), "servers.example:8080");
  dir.Write("lookup.txt", "\r\n");
  EXPECT_EQ(LookupEndpoint(dir.Path()), DefaultLookupEndpoint);
}

}  // namespace
}  // namespace quorvex
