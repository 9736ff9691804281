// The official server's address from a local web server.
#include "net/lookup.h"
#include "tests/net/net_fixture.h"

namespace quorvex {
namespace {

using nettest::Instance;
using nettest::PumpUntil;
using test::W;

// A web server of one answer: every request gets `status` and `body`.
struct TinyWebServer {
  QTcpServer server;
  QByteArray status = "200 OK";
  QByteArray body;
  QByteArray lastRequest;

  TinyWebServer() {
    nettest::EnsureApp();
    server.listen(QHostAddress::LocalHost, 0);
    QObject::connect(&server, &QTcpServer::newConnection, [this] {
      QTcpSocket* socket = server.nextPendingConnection();
      auto request = std::make_shared<QByteArray>();
      QObject::connect(socket, &QTcpSocket::readyRead, [this, socket, request] {
        *request += socket->readAll();
        if (!request->contains("\r\n\r\n")) return;
        lastRequest = *request;
        socket->write("HTTP/1.1 " + status + "\r\nContent-Length: " + QByteArray::number(body.size()) +
                      "\r\nConnection: close\r\n\r\n" + body);
        socket->disconnectFromHost();
      });
      QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    });
  }
  std::string Endpoint() const { return "127.0.0.1:" + std::to_string(server.serverPort()); }
};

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
  web.body = QByteArray("127.0.0.1:") + QByteArray::number(host->ServerPort());

  Instance guest(dir.Path(), dir.PathOf("map/room.mmc"), {}, "Guest");
  guest->SetMode(LobbyMode::Client);
  guest->SpeedButton1Click(web.Endpoint());
  EXPECT_TRUE(web.lastRequest.startsWith("GET /m/s/room.mmc.txt HTTP/1.1\r\n")) << web.lastRequest.toStdString();
  EXPECT_TRUE(web.lastRequest.contains("User-Agent: test_net")) << web.lastRequest.toStdString();
  EXPECT_EQ(guest->form.address, web.body.toStdString());
  ASSERT_TRUE(PumpUntil([&] { return guest->received.names[1] == "Guest"; }));
  EXPECT_TRUE(guest.view.errors.empty());
}

TEST_F(Lookup, NoAnswerShowsTheFileAsked) {
  TinyWebServer html;
  html.status = "404 Not Found";
  html.body = "<html><body>Not found</body></html>";
  QTcpServer closed;  // a port where nobody listens any more
  closed.listen(QHostAddress::LocalHost, 0);
  const std::string deadEndpoint = "127.0.0.1:" + std::to_string(closed.serverPort());
  closed.close();

  for (const std::string& endpoint : {html.Endpoint(), deadEndpoint}) {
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

TEST_F(Lookup, BodyIsTakenWhole) {
  TinyWebServer web;
  web.status = "404 Not Found";
  web.body = "10.0.0.5:4100\r\n";
  const FetchedText fetched = FetchText(LookupUrl(web.Endpoint(), "/x/caves.mmc"));
  EXPECT_TRUE(fetched.ok);
  EXPECT_EQ(fetched.text, web.body);
  EXPECT_EQ(AnswerAddress(fetched.text), "10.0.0.5:4100\r\n");  // the line end stays
  EXPECT_TRUE(web.lastRequest.startsWith("GET /m/s/caves.mmc.txt "));
  EXPECT_EQ(AnswerAddress("a<b"), "");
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
