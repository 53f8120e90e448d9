/*
 * Checks the scheme by hand, lets libcurl split the rest, and copies the parts out or records the
 * first problem met. Connecting, the option check and the log all go through the same parse, so
 * they agree on what is usable. The log form then reads the address a second time to rebuild it
 * from chosen parts.
 */
#include "web_socket_address.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <optional>

namespace orv::host {
namespace {

constexpr std::size_t kMaxHost = 253;  // the longest name DNS carries
constexpr char const* kCredentials = "it holds a user name or password, which the game server takes only when signing in";

struct UrlFree {
  void operator()(CURLU* u) const { curl_url_cleanup(u); }
};
using Url = std::unique_ptr<CURLU, UrlFree>;

// Copies libcurl's string and frees it; nullopt stands for a part that is absent as well as for
// one that cannot be read.
std::optional<std::string> part(CURLU* url, CURLUPart which, unsigned flags = 0) {
  char* text = nullptr;
  if (curl_url_get(url, which, &text, flags) != CURLUE_OK || !text) return std::nullopt;
  std::string out = text;
  curl_free(text);
  return out;
}

// The address read, or the reason it cannot be; `a.valid` is left false.
Url read(std::string const& url, WebSocketAddress& a) {
  if (url.empty()) {
    a.problem = "it is empty";
    return nullptr;
  }
  std::string scheme = url.substr(0, url.find("://"));
  std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](unsigned char c) { return std::tolower(c); });
  // Without "://" the whole text became the scheme, so a bare "ws" would pass the comparison; the
  // search for the separator catches it.
  if (url.find("://") == std::string::npos || (scheme != "ws" && scheme != "wss")) {
    a.problem = "it does not begin with ws:// or wss://";
    return nullptr;
  }
  Url parsed(curl_url());
  if (!parsed) {
    a.problem = "no memory to read it";
    return nullptr;
  }
  // The flag lets the parser accept ws and wss even where libcurl itself was built without support
  // for them.
  if (CURLUcode const rc = curl_url_set(parsed.get(), CURLUPART_URL, url.c_str(), CURLU_NON_SUPPORT_SCHEME);
      rc != CURLUE_OK) {
    a.problem = curl_url_strerror(rc);
    return nullptr;
  }
  a.secure = scheme == "wss";
  return parsed;
}

}  // namespace

WebSocketAddress parseWebSocketAddress(std::string const& url) {
  WebSocketAddress a;
  Url const parsed = read(url, a);
  if (!parsed) return a;
  CURLU* u = parsed.get();
  std::string host = part(u, CURLUPART_HOST).value_or("");
  // An IPv6 host comes in brackets: "[::1]" has 5 characters, and the 3 from index 1 give "::1".
  if (host.size() >= 2 && host.front() == '[') host = host.substr(1, host.size() - 2);
  if (host.empty()) {
    a.problem = "it names no host";
    return a;
  }
  if (host.size() > kMaxHost) {
    a.problem = "its host is longer than " + std::to_string(kMaxHost) + " characters";
    return a;
  }
  if (part(u, CURLUPART_ZONEID)) {
    a.problem = "its IPv6 host names a network interface";
    return a;
  }
  a.host = std::move(host);
  a.port = part(u, CURLUPART_PORT).value_or(a.secure ? "443" : "80");
  if (a.port == "0") {
    a.problem = "its port is 0";
    return a;
  }
  a.target = part(u, CURLUPART_PATH).value_or("/");
  if (a.target.empty()) a.target = "/";
  if (auto const query = part(u, CURLUPART_QUERY)) a.target += "?" + *query;
  // Checked last: the log shows such an address without them.
  if (part(u, CURLUPART_USER) || part(u, CURLUPART_PASSWORD)) {
    a.problem = kCredentials;
    return a;
  }
  a.valid = true;
  return a;
}

std::string serverOptionProblem(std::string const& url) {
  WebSocketAddress const a = parseWebSocketAddress(url);
  return a.valid ? std::string() : "the game server's address given with --server cannot be used: " + a.problem;
}

std::string addressForLog(std::string const& url) {
  if (url.empty()) return {};
  WebSocketAddress const checked = parseWebSocketAddress(url);
  // The credentials problem is set only after all other checks have passed, so such an address can
  // still be taken apart and shown without them.
  if (!checked.valid && checked.problem != kCredentials) return "(an address that cannot be used: " + checked.problem + ")";
  WebSocketAddress a;
  Url const parsed = read(url, a);
  CURLU* u = parsed.get();
  std::string out = (a.secure ? "wss://" : "ws://") + part(u, CURLUPART_HOST).value_or("");
  if (auto const port = part(u, CURLUPART_PORT)) out += ":" + *port;
  std::string const path = part(u, CURLUPART_PATH).value_or("");
  // A bare host keeps the look it was given: "ws://h:9" stays without "/".
  if (path != "/" || url.find('/', url.find("://") + 3) != std::string::npos) out += path;
  return out;
}

}  // namespace orv::host
