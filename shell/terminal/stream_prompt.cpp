/*
 * Lists the remembered stations, asks for one line and sorts the answer into cancelled, an address
 * or a number without a station. It opens nothing itself; the caller acts on the returned choice.
 */
#include "stream_prompt.h"

#include <algorithm>
#include <cctype>
#include <string_view>

namespace orv::shell {

namespace {

// The casts matter, as isspace is undefined for negative char values, which UTF-8 bytes can be.
std::string trimmed(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  return std::string(text);
}

}  // namespace

StreamChoice chooseStream(std::vector<RememberedStation> const& remembered, StreamPromptTexts const& texts,
                          FormIo const& io) {
  io.tell(texts.title);
  std::string prompt = texts.address;
  std::optional<std::pair<int, int>> range;
  if (!remembered.empty()) {
    io.tell(texts.remembered);
    for (std::size_t i = 0; i < remembered.size(); ++i) {
      RememberedStation const& s = remembered[i];
      io.tell(std::to_string(i + 1) + ". " + (s.name.empty() ? s.url : s.name));
    }
    range = std::pair{1, static_cast<int>(remembered.size())};
    prompt = texts.addressOrNumber;
  }
  std::optional<std::string> const line = io.ask(promptText(io, prompt, range, {}), false);
  std::string const answer = line ? trimmed(*line) : std::string();
  if (answer.empty()) return {};
  // Six digits at most keep stoul within range; a longer run such as 1234567 is taken as an
  // address.
  bool const number = answer.size() <= 6 &&
                      std::all_of(answer.begin(), answer.end(), [](unsigned char c) { return std::isdigit(c); });
  if (!number) return {StreamChoice::Kind::Address, answer};
  std::size_t const n = std::stoul(answer);
  // Zero is ruled out first, or n - 1 would wrap round. With three stations, 3 gives the last and
  // 4 is reported back.
  if (n >= 1 && n <= remembered.size()) return {StreamChoice::Kind::Address, remembered[n - 1].url};
  return {StreamChoice::Kind::NoSuchNumber, {}, n};
}

}  // namespace orv::shell
