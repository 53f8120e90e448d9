/*
 * Hands a station's address to the core and, when the core answers 0, speaks a phrase chosen by
 * the address's scheme, so that a refusal is heard as well as returned.
 */
#include "stream_play.h"

#include <algorithm>
#include <cctype>
#include <string_view>

namespace orv::host {

namespace {

bool startsWithNoCase(std::string_view text, std::string_view prefix) {
  // The length is compared first: std::equal would otherwise read past the end of a text shorter
  // than the prefix.
  return text.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
           return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
         });
}

}  // namespace

char const* streamRefusalKey(std::string const& url) {
  return startsWithNoCase(url, "http://") || startsWithNoCase(url, "https://") ? "platform.account_stream_refused"
                                                                               : "platform.stream_bad_address";
}

bool playStream(orv_handle* core, std::string const& url, int forWhom) {
  if (!core || url.empty()) return false;
  if (orv_stream_play(core, url.c_str(), forWhom) != 0) return true;
  std::string const text = orv_phrase(core, streamRefusalKey(url));
  orv_say(core, text.c_str());
  return false;
}

}  // namespace orv::host
