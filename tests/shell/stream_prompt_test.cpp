/*
 * Checks how a typed answer becomes a choice of stream: a listed number gives that station's
 * address, other text is taken as an address, and blank or ended input cancels. A scripted asker
 * supplies the answer and records what is shown, in order, so that the wording of the list and
 * prompt is checked along with the result. The last test covers which phrase explains a refused
 * address.
 */
#include "stream_prompt.h"
#include "stream_play.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace orv::shell {
namespace {

struct StreamAsker {
  std::optional<std::string> answer;
  std::vector<std::string> shown;  // told lines and the prompt, marked "? "

  // The callbacks hold a pointer to this asker, so it must outlive the FormIo it hands out.
  FormIo io() {
    FormIo io;
    io.range = "{label}, {n} to {max}";
    io.tell = [this](std::string const& line) { shown.push_back(line); };
    io.ask = [this](std::string const& prompt, bool) {
      shown.push_back("? " + prompt);
      return answer;
    };
    return io;
  }
};

StreamPromptTexts const kTexts{"Internet radio", "Played before", "Address", "Address or number"};
// The second station has no name, so the list shows its address instead.
std::vector<RememberedStation> const kTwo{{"http://a.test/live", "Alpha FM"}, {"https://b.test/", ""}};

using Kind = StreamChoice::Kind;

TEST(StreamPrompt, ListsTheStationsPlayedBeforeAndTakesANumberOrAnAddress) {
  struct Case {
    std::optional<std::string> answer;
    Kind kind;
    std::string url;
    unsigned long number = 0;
  };
  // Spaces around an answer are dropped. With two stations, 0 and 3 are numbers out of range and
  // are handed back in number, while 1234567 is taken as an address although it is all digits. For
  // a valid number the field stays 0.
  for (Case const& c : {Case{"2", Kind::Address, "https://b.test/"}, Case{" 1 ", Kind::Address, "http://a.test/live"},
                        Case{"  http://c.test/x  ", Kind::Address, "http://c.test/x"},
                        Case{"3", Kind::NoSuchNumber, "", 3}, Case{"0", Kind::NoSuchNumber, "", 0},
                        Case{"1234567", Kind::Address, "1234567"}, Case{"", Kind::Cancelled, ""},
                        Case{"   ", Kind::Cancelled, ""}, Case{std::nullopt, Kind::Cancelled, ""}}) {
    SCOPED_TRACE(c.answer.value_or("(end of input)"));
    StreamAsker p;
    p.answer = c.answer;
    StreamChoice const choice = chooseStream(kTwo, kTexts, p.io());
    EXPECT_EQ(choice.kind, c.kind);
    EXPECT_EQ(choice.url, c.url);
    EXPECT_EQ(choice.number, c.number);
    EXPECT_EQ(p.shown, (std::vector<std::string>{"Internet radio", "Played before", "1. Alpha FM",
                                                 "2. https://b.test/", "? Address or number, 1 to 2: "}));
  }
}

// With nothing played before, no number is offered, and one typed all the
// same names no station.
TEST(StreamPrompt, WithoutStationsOnlyAnAddressIsAskedFor) {
  StreamAsker p;
  p.answer = "1";
  StreamChoice const choice = chooseStream({}, kTexts, p.io());
  EXPECT_EQ(choice.kind, Kind::NoSuchNumber);
  EXPECT_EQ(choice.number, 1u);
  EXPECT_EQ(p.shown, (std::vector<std::string>{"Internet radio", "? Address: "}));
}

TEST(StreamPrompt, ARefusalIsExplainedByWhatWasTyped) {
  // The scheme is matched without regard to case, and it must be whole: httpx does not pass for
  // http.
  for (char const* web : {"http://a.test/", "HTTPS://a.test/", "Http://x"})
    EXPECT_STREQ(host::streamRefusalKey(web), "platform.account_stream_refused") << web;
  for (char const* other : {"ftp://a.test/", "a.test", "3", "httpx://a", ""})
    EXPECT_STREQ(host::streamRefusalKey(other), "platform.stream_bad_address") << other;
}

}  // namespace
}  // namespace orv::shell
