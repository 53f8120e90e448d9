#pragma once
// A language code names a file ("<code>.txt"), so only a short run of
// letters, digits, "_" and "-" is accepted: nothing that could leave the
// language folder or name another file.

#include <string_view>

namespace orv {

// True for 1 to 16 ASCII letters, digits, "_" or "-".
bool isValidLanguageCode(std::string_view code);

}  // namespace orv
