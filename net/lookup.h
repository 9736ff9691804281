// The official server's address: a web server (the lookup endpoint) keeps
// one small text file per campaign, "/m/s/" + campaign file name + ".txt",
// whose body is the address to connect to ("host" or "host:port").
//
// The endpoint is a setting kept in the file lookup.txt next to the program:
// its first line is the host name, optionally with ":port". A first line
// "https://host[:port]" asks over HTTPS (the server's certificate checked
// against the system's authorities); a bare host, or "http://host[:port]",
// asks over plain HTTP. Without the file, or with an empty first line, it
// is DefaultLookupEndpoint.
//
// What the lookup trusts: the answer decides which server the player joins,
// and the hello sent there carries the player's password. So only a whole,
// successful answer (status 200, no redirect followed, at most
// MaxAnswerBytes) whose body is nothing but an address counts; anything else
// is no answer. Over plain HTTP whoever sits on the way can still answer
// with an address of their own; HTTPS is what keeps them out.
#pragma once

#include <QByteArray>
#include <QUrl>

#include <string>

namespace quorvex {

inline constexpr const char* DefaultLookupEndpoint = "localhost";
inline constexpr const char* LookupSettingFile = "lookup.txt";

// An answer longer than this is no address, whatever it holds.
inline constexpr int MaxAnswerBytes = 4096;

// The endpoint setting of the game folder gameDir.
std::string LookupEndpoint(const std::string& gameDir);

// SCHEME://HOST[:PORT]/m/s/NAME.txt: the scheme https when the endpoint
// begins with "https://", else http; NAME the campaign file's name without
// its folder (campaignPath in the file system encoding), percent-encoded so
// that no character of it can change the request's path or query.
QUrl LookupUrl(const std::string& endpoint, const std::string& campaignPath);

struct FetchedText {
  bool ok = false;  // a successful answer (status 200) arrived whole
  QByteArray text;  // its body; empty on anything else
};

// One GET of url with the program's file name as agent and the system's
// proxy settings, waited for on a local event loop (at most timeoutMs in
// all). Redirects are not followed; an HTTPS server's certificate must be
// valid for its host. Any other status than 200, a failure of the transfer
// or TLS, a body over MaxAnswerBytes or the time running out give ok false
// and no text.
FetchedText FetchText(const QUrl& url, int timeoutMs = 10000);

// The address in an answer as the address box takes it: a host name or a
// dotted IPv4 address, optionally ":port" with the port 1..65535, followed
// by nothing but spaces, tabs and line ends (dropped). Anything else (an
// error page, text around the address, an IPv6 address, which the address
// box cannot carry) is no answer: empty.
std::string AnswerAddress(const QByteArray& body);

}  // namespace quorvex
