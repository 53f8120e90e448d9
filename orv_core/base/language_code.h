#pragma once
// A language code names a file ("<code>.txt"), so only a plain code is
// accepted: two or three small ASCII letters ("fr", "deu"), nothing that
// could leave the language folder, name another file or a device.

#include <string_view>

namespace orv {

// True for two or three ASCII letters a to z.
bool isValidLanguageCode(std::string_view code);

}  // namespace orv
