#pragma once
// The terminal's radio window: the stations played before, numbered, and a
// line prompt for the address of a station or the number of one of them.

#include <string>
#include <vector>

#include "form_prompt.h"
#include "side_lists.h"

namespace orv::shell {

using RememberedStation = host::RememberedStation;

struct StreamPromptTexts {
  std::string title;
  std::string remembered;       // the heading of the list
  std::string address;          // the prompt without stations to choose from
  std::string addressOrNumber;  // the prompt with them
};

struct StreamChoice {
  enum class Kind { Cancelled, Address, NoSuchNumber };
  Kind kind = Kind::Cancelled;
  std::string url;         // Address: a typed one (trimmed), or the chosen station's
  unsigned long number = 0;  // NoSuchNumber: what was typed
};

// Puts the window to the player. An empty answer, or the end of input,
// cancels it; a number is a station of the list.
StreamChoice chooseStream(std::vector<RememberedStation> const& remembered, StreamPromptTexts const& texts,
                          FormIo const& io);

}  // namespace orv::shell
