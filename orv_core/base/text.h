#pragma once
// The small text operations the core needs in several places: trimming
// white space and lower-casing ASCII letters work on bytes, and UTF-8 passes
// through them untouched; a sentence's first letter is raised in UTF-8.

#include <string>
#include <string_view>

namespace orv {

// Without blanks, tabs, carriage returns and line feeds at either end.
std::string_view trimmed(std::string_view text);

// With A to Z lowered; every other byte as it stands.
std::string lowerAscii(std::string_view text);

// The text as a sentence begins: its first letter a capital (a to z and the
// small letters of Latin-1, à to þ, in UTF-8); anything else as it stands.
std::string sentenceStart(std::string_view text);

}  // namespace orv
