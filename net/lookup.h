// The official server's address: a web server (the lookup endpoint) keeps
// one small text file per campaign, "/m/s/" + campaign file name + ".txt",
// whose body is the address to connect to ("host" or "host:port").
//
// The endpoint is a setting kept in the file lookup.txt next to the program:
// its first line is the host name, optionally with ":port". Without the file,
// or with an empty first line, it is DefaultLookupEndpoint.
#pragma once

#include <QByteArray>
#include <QUrl>

#include <string>

namespace quorvex {

inline constexpr const char* DefaultLookupEndpoint = "localhost";
inline constexpr const char* LookupSettingFile = "lookup.txt";

// The endpoint setting of the game folder gameDir.
std::string LookupEndpoint(const std::string& gameDir);

// http://ENDPOINT/m/s/NAME.txt, NAME the campaign file's name without its
// folder (campaignPath in the file system encoding).
QUrl LookupUrl(const std::string& endpoint, const std::string& campaignPath);

struct FetchedText {
  bool ok = false;  // the request completed (whatever the status)
  QByteArray text;  // the body as received; empty on a failure
};

// One GET of url with the program's file name as agent and the system's
// proxy settings, waited for on a local event loop (at most timeoutMs).
// The body is taken whatever the status; any failure gives what had arrived.
FetchedText FetchText(const QUrl& url, int timeoutMs = 10000);

// The answer as the address box takes it: the whole body, untrimmed; a body
// holding '<' anywhere (an error page) is no answer (empty).
std::string AnswerAddress(const QByteArray& body);

}  // namespace quorvex
