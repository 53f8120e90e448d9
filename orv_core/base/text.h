#pragma once
// The two small text operations the core needs in several places, on bytes:
// trimming white space and lower-casing ASCII letters. UTF-8 passes through
// untouched, as neither looks at bytes above 0x7F.

#include <string>
#include <string_view>

namespace orv {

// Without blanks, tabs, carriage returns and line feeds at either end.
std::string_view trimmed(std::string_view text);

// With A to Z lowered; every other byte as it stands.
std::string lowerAscii(std::string_view text);

}  // namespace orv
