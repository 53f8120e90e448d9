/*
 * Turns a device's name into hexadecimal text, high digit first: "Az" gives "417a".
 */
#include "audio/device_backend.h"

namespace orv::audio {

std::string deviceIdText(std::string const& name) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  text.reserve(name.size() * 2);
  // Unsigned, since a negative char would index before kDigits.
  for (unsigned char byte : name) {
    text += kDigits[byte >> 4];
    text += kDigits[byte & 0x0f];
  }
  return text;
}

}  // namespace orv::audio
