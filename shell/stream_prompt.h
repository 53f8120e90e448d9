#pragma once
// The terminal's radio window: the stations played before, numbered, and a
// line prompt for the address of a station or the number of one of them.

#include <string>
#include <vector>

#include "form_prompt.h"

namespace orv::shell {

struct RememberedStation {
  std::string url;
  std::string name;  // may be empty
};

struct StreamPromptTexts {
  std::string title;
  std::string remembered;  // the heading of the list
  std::string address;     // the prompt
};

// The address the player chose: a typed one (trimmed), or that of the
// station whose number was typed; "" when the player chose nothing.
std::string chooseStream(std::vector<RememberedStation> const& remembered, StreamPromptTexts const& texts,
                         FormIo const& io);

// The phrase key that explains a refused address: a web address that may not
// be played here, or one that is no web address at all.
char const* refusalKey(std::string const& url);

}  // namespace orv::shell
