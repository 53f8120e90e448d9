#include "stream_prompt.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace orv::shell {
namespace {

struct Player {
  std::optional<std::string> answer;
  std::vector<std::string> shown;  // told lines and the prompt, marked "? "

  FormIo io() {
    FormIo io;
    io.tell = [this](std::string const& line) { shown.push_back(line); };
    io.ask = [this](std::string const& prompt, bool) {
      shown.push_back("? " + prompt);
      return answer;
    };
    return io;
  }
};

StreamPromptTexts const kTexts{"Internet radio", "Played before", "Address"};
std::vector<RememberedStation> const kTwo{{"http://a.test/live", "Alpha FM"}, {"https://b.test/", ""}};

TEST(StreamPrompt, ListsTheStationsPlayedBeforeAndTakesANumberOrAnAddress) {
  struct Case {
    std::optional<std::string> answer;
    std::string chosen;
  };
  for (Case const& c : {Case{"2", "https://b.test/"}, Case{" 1 ", "http://a.test/live"},
                        Case{"  http://c.test/x  ", "http://c.test/x"}, Case{"3", "3"}, Case{"0", "0"},
                        Case{"", ""}, Case{"   ", ""}, Case{std::nullopt, ""}}) {
    Player p;
    p.answer = c.answer;
    EXPECT_EQ(chooseStream(kTwo, kTexts, p.io()), c.chosen) << c.answer.value_or("(cancelled)");
    EXPECT_EQ(p.shown, (std::vector<std::string>{"Internet radio", "Played before", "1. Alpha FM",
                                                 "2. https://b.test/", "? Address (1-2): "}));
  }
}

TEST(StreamPrompt, WithoutStationsOnlyAnAddressIsAskedFor) {
  Player p;
  p.answer = "1";
  EXPECT_EQ(chooseStream({}, kTexts, p.io()), "1");
  EXPECT_EQ(p.shown, (std::vector<std::string>{"Internet radio", "? Address: "}));
}

TEST(StreamPrompt, ARefusalIsExplainedByWhatWasTyped) {
  for (char const* web : {"http://a.test/", "HTTPS://a.test/", "Http://x"})
    EXPECT_STREQ(refusalKey(web), "platform.account_stream_refused") << web;
  for (char const* other : {"ftp://a.test/", "a.test", "3", "httpx://a", ""})
    EXPECT_STREQ(refusalKey(other), "platform.stream_bad_address") << other;
}

}  // namespace
}  // namespace orv::shell
