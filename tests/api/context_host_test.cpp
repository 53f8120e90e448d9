// The context's host functions and the session store over the host's
// callbacks.

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "api/api_instance.h"
#include "api/session_store.h"
#include "support/test_host.h"

namespace {

using orv::test::TestHost;

// The answers a save of a text file got, in order.
struct SaveAnswers {
  // The function returned points back at this object, so the object must stay in place and alive
  // until the host has answered.
  orv::Context::SavedAs record() {
    return [this](std::optional<std::string> const& saved) { answers.push_back(saved); };
  }
  // An empty list means no answer yet, while an entry of nullopt means the host answered that
  // nothing was saved.
  std::vector<std::optional<std::string>> answers;
};

// Saves through the context and gives the answer the host gave at once.
std::optional<std::string> saveAtOnce(orv::Context& ctx, std::string const& name, std::string const& text) {
  // The callback points at this local, so the helper fits only a save that is answered before
  // saveTextFile returns.
  SaveAnswers got;
  ctx.saveTextFile(name, text, got.record());
  // EXPECT is used since ASSERT needs a function that returns void; the next line therefore copes
  // with an empty list.
  EXPECT_EQ(got.answers.size(), 1u) << "answered at once";
  return got.answers.empty() ? std::nullopt : got.answers.front();
}

TEST(ContextHost, MissingCallbacksLeaveTheirFunctionsEmpty) {
  // Six callbacks are taken out of the host's table, and the context function for each comes out
  // empty. An empty function tests as false, which is how a caller can tell that the host lacks
  // the feature.
  TestHost host({.edit = [](orv_host& h) {
    h.quit = nullptr;
    h.open_file = nullptr;
    h.copy_text = nullptr;
    h.save_text_file = nullptr;
    h.save_history = nullptr;
    h.vibrate = nullptr;
  }});
  orv::Context& ctx = *host.handle()->context;
  EXPECT_FALSE(ctx.quit);
  EXPECT_FALSE(ctx.openFile);
  EXPECT_FALSE(ctx.copyText);
  EXPECT_FALSE(ctx.saveTextFile);
  EXPECT_FALSE(ctx.saveHistory);
  EXPECT_FALSE(ctx.vibrateHost);
  // The callbacks left in the table still give working functions, so one missing callback does not
  // empty the others.
  EXPECT_TRUE(ctx.openSettings);
  EXPECT_TRUE(ctx.settingsChanged);
  EXPECT_TRUE(ctx.showForm);
}

TEST(ContextHost, AdaptersPassArgumentsAndResults) {
  TestHost host;
  orv::Context& ctx = *host.handle()->context;
  ctx.openSettings();
  ctx.quit();
  ctx.copyText("copied");
  EXPECT_TRUE(ctx.openFile("/manual/en/orvane.html"));
  // A zero from the host turns into false. The call still reaches the host, which is why both
  // paths are in the list compared further down.
  host.openFileResult = 0;
  EXPECT_FALSE(ctx.openFile("/manual/en/changes.html"));
  EXPECT_EQ(saveAtOnce(ctx, "key.txt", "ABCD"), "key.txt") << "no name reported: the one suggested";
  host.savedTextFileAs = "key (2).txt";
  EXPECT_EQ(saveAtOnce(ctx, "key.txt", "ABCD"), "key (2).txt");
  // 5000 characters are more than the context offers room for, so the name has to come back cut.
  host.savedTextFileAs = std::string(5000, 'k');  // never terminated within the room given
  std::optional<std::string> const cut = saveAtOnce(ctx, "key.txt", "ABCD");
  // The number recorded with the call is the room offered, and index 2 is the third save. With
  // room for n characters the name keeps n - 1, as the last place is taken by the terminating
  // zero.
  EXPECT_EQ(cut->size(), host.callsOf("save_text_file").at(2).numbers.at(0) - 1u);
  // The long name is still set here, but a result of 0 wins over it and the answer is none.
  host.saveTextFileResult = 0;
  EXPECT_FALSE(saveAtOnce(ctx, "key.txt", "ABCD"));
  // Kinds go to the host as they are, with no mapping or range check: 99 arrives as 99.
  for (int kind : {1, 2, 5, 99}) ctx.vibrateHost(kind);

  EXPECT_EQ(host.callsOf("open_settings").size(), 1u);
  EXPECT_EQ(host.callsOf("quit").size(), 1u);
  EXPECT_EQ(host.textsOf("copy_text"), std::vector<std::string>{"copied"});
  EXPECT_EQ(host.textsOf("open_file"),
            (std::vector<std::string>{"/manual/en/orvane.html", "/manual/en/changes.html"}));
  EXPECT_EQ(host.callsOf("save_text_file").at(0).texts, (std::vector<std::string>{"key.txt", "ABCD"}));
  std::vector<int> kinds;
  for (auto const& c : host.callsOf("vibrate")) kinds.push_back(c.numbers.at(0));
  EXPECT_EQ(kinds, (std::vector<int>{1, 2, 5, 99}));
}

TEST(ContextHost, ASavedHistoryIsConfirmedAtOnce) {
  // The test brings its own phrase, so the text expected from the voice is fixed here and not by
  // the project's language files.
  TestHost host({.resourceFiles = {{"Lang/en.txt", "[platform]\nhistory_saved = History saved\n"}},
                 .projectLanguages = false});
  orv::Context& ctx = *host.handle()->context;
  // A long text is under way when the save is confirmed. One tick later the confirmation is
  // already the last text spoken, so it does not wait for the long one to end.
  ctx.topVoice().say("something long that is being said right now");
  host.tick();
  ctx.saveHistory("History.html", "<html></html>");
  host.tick();
  EXPECT_EQ(host.callsOf("save_history").at(0).texts, (std::vector<std::string>{"History.html", "<html></html>"}));
  EXPECT_EQ(host.textsOf("speak").back(), "History saved");

  host.saveHistoryResult = 0;
  // Without this the confirmation of the first save would still be in the list and the checks for
  // silence would fail.
  host.clearCalls();
  ctx.saveHistory("History.html", "<html></html>");
  host.tick(0.1, 50);
  EXPECT_TRUE(host.textsOf("speak").empty());
  // A save that failed must not cut off running speech either, not just say nothing.
  EXPECT_TRUE(host.callsOf("stop_speech").empty());
}

// A host that lets the player choose after the frame answers with
// orv_file_saved: the name chosen (or the suggestion, or none for a cancel)
// reaches the one save pending, once. A save asked meanwhile is not saved
// and the host is not asked; an answer with nothing pending is ignored.
TEST(ContextHost, ALateSaveIsAnsweredOnceWithTheNameChosen) {
  TestHost host;
  orv::Context& ctx = *host.handle()->context;
  host.saveTextFileResult = ORV_SAVE_PENDING;
  host.savedTextFileAs = "written at once.txt";  // not read when pending
  struct {
    int saved;
    char const* name;
    // What the asker should get; nullopt stands for a cancelled save.
    std::optional<std::string> answer;
  } const cases[] = {
      {1, "mine.txt", "mine.txt"},
      {1, "", "key.txt"},
      {1, nullptr, "key.txt"},
      {0, "mine.txt", std::nullopt},
  };
  // All four cases share one host. Each ends with its save answered, which frees the place for the
  // save of the next.
  for (auto const& c : cases) {
    SCOPED_TRACE(c.name ? c.name : "NULL");
    host.clearCalls();
    SaveAnswers got;
    ctx.saveTextFile("key.txt", "ABCD", got.record());
    EXPECT_TRUE(got.answers.empty()) << "not before the host answers";
    // The refused save gets its answer of none at once, so the helper's local record is not left
    // behind in a pending callback.
    EXPECT_FALSE(saveAtOnce(ctx, "other.txt", "EFGH")) << "one save at a time";
    // Text files and histories share the one pending place, so a waiting text file also holds back
    // a history.
    ctx.saveHistory("History.html", "<html></html>");
    EXPECT_EQ(host.callsOf("save_text_file").size(), 1u);
    EXPECT_TRUE(host.callsOf("save_history").empty());
    orv_file_saved(host.handle(), c.saved, c.name);
    // Nothing is pending any more; if this answer were taken, "again.txt" would be a second entry
    // in the list.
    orv_file_saved(host.handle(), 1, "again.txt");
    // Comparing with a list of one checks both the value and that there was only one answer.
    EXPECT_EQ(got.answers, std::vector<std::optional<std::string>>{c.answer});
  }

  // The history's "saved" waits for the answer, and is said once.
  TestHost other({.resourceFiles = {{"Lang/en.txt", "[platform]\nhistory_saved = History saved\n"}},
                  .projectLanguages = false});
  other.saveHistoryResult = ORV_SAVE_PENDING;
  other.handle()->context->saveHistory("History.html", "<html></html>");
  other.tick(0.1, 10);
  EXPECT_TRUE(other.textsOf("speak").empty());
  orv_file_saved(other.handle(), 1, "elsewhere.html");
  // The second answer finds nothing pending, so the confirmation is not said twice.
  orv_file_saved(other.handle(), 1, nullptr);
  other.tick(0.1, 10);
  EXPECT_EQ(other.textsOf("speak"), std::vector<std::string>{"History saved"});
  other.clearCalls();
  other.handle()->context->saveHistory("History.html", "<html></html>");
  orv_file_saved(other.handle(), 0, nullptr);
  other.tick(0.1, 10);
  EXPECT_TRUE(other.textsOf("speak").empty()) << "not saved: the host says why";

  // Pending at goodbye: the late answer calls the host no more.
  other.handle()->context->saveHistory("History.html", "<html></html>");
  // The save is still pending when the host says goodbye. The answer after it must neither speak
  // nor reach any other callback.
  other.goodbye();
  orv_file_saved(other.handle(), 1, nullptr);
  other.tick(0.1, 10);
  EXPECT_TRUE(other.lateCalls().empty()) << ::testing::PrintToString(other.lateCalls());
}

TEST(SessionStore, ShortValuesTakeOneRead) {
  TestHost host;
  ApiInstance& h = *host.handle();
  EXPECT_EQ(orv::api::loadSession(h), "");
  // 1024 is the room of the first read, so a value of exactly that length still fits and needs no
  // second read.
  for (std::size_t size : {1u, 1023u, 1024u}) {
    host.store["session"] = std::string(size, 's');
    host.clearCalls();
    EXPECT_EQ(orv::api::loadSession(h), std::string(size, 's'));
    auto const reads = host.callsOf("store_read");
    ASSERT_EQ(reads.size(), 1u) << size;
    EXPECT_EQ(reads[0].texts.at(0), "session");
    EXPECT_EQ(reads[0].numbers.at(0), 1024);
  }
}

TEST(SessionStore, LongValuesAreReadAgainWithTheExactLength) {
  TestHost host;
  ApiInstance& h = *host.handle();
  // 1025 is the smallest length that does not fit. The first read reports the full length and the
  // second asks for just that: for 3000 the reads offer 1024 and then 3000.
  for (std::size_t size : {1025u, 3000u}) {
    host.store["session"] = std::string(size, 'l');
    host.clearCalls();
    EXPECT_EQ(orv::api::loadSession(h), std::string(size, 'l'));
    auto const reads = host.callsOf("store_read");
    ASSERT_EQ(reads.size(), 2u);
    EXPECT_EQ(reads[0].numbers.at(0), 1024);
    EXPECT_EQ(reads[1].numbers.at(0), static_cast<int>(size));
  }
}

TEST(SessionStore, AValueThatChangesBetweenReadsReadsAsNone) {
  TestHost host;
  ApiInstance& h = *host.handle();
  // The second read has to report exactly the 3000 of the first. One more, zero and a negative
  // result are each taken as no session.
  for (int second : {3001, 0, -1}) {
    int calls = 0;
    host.storeRead = [&](std::string const&, int capacity) -> std::pair<int, std::string> {
      if (++calls == 1) return {3000, ""};
      // The buffer is filled with x, so a value wrongly accepted would show up as text instead of
      // the empty string.
      return {second, std::string(static_cast<std::size_t>(capacity), 'x')};
    };
    EXPECT_EQ(orv::api::loadSession(h), "") << second;
    // A mismatch ends the attempt; there is no third read.
    EXPECT_EQ(calls, 2);
  }
}

TEST(SessionStore, WritesGoToTheStore) {
  TestHost host;
  ApiInstance& h = *host.handle();
  EXPECT_TRUE(orv::api::storeSession(h, R"({"name":"ann","token":"t1"})"));
  EXPECT_EQ(host.store["session"], R"({"name":"ann","token":"t1"})");
  EXPECT_EQ(orv::api::loadSession(h), R"({"name":"ann","token":"t1"})");
  // Storing an empty text removes the entry, so afterwards the store has no "session" key at all,
  // not one with an empty value.
  EXPECT_TRUE(orv::api::storeSession(h, ""));
  EXPECT_EQ(host.store.count("session"), 0u);
  EXPECT_EQ(orv::api::loadSession(h), "");
}

TEST(SessionStore, ARefusedWriteAnswersFalseAndIsLoggedWithoutItsText) {
  TestHost host;
  ApiInstance& h = *host.handle();
  host.store["session"] = "old";
  // From here the store refuses both writing and erasing, and "old" stays in it.
  host.storeWriteResult = 0;
  std::string const secret = R"({"name":"ann","token":"secret-token-123"})";
  EXPECT_FALSE(orv::api::storeSession(h, secret));  // the client keeps its own file then
  EXPECT_EQ(orv::api::loadSession(h), "old") << "only what the store holds is read";
  EXPECT_FALSE(orv::api::storeSession(h, ""));
  // The token is searched for by itself, so a log line quoting only part of the session would be
  // caught too.
  EXPECT_EQ(host.log().find("secret-token-123"), std::string::npos);
  EXPECT_NE(host.log().find("api: the secure store did not keep the session"), std::string::npos);
  EXPECT_NE(host.log().find("api: the secure store did not erase the session"), std::string::npos);

  // A refusal is not remembered: the next write is tried again and can succeed.
  host.storeWriteResult = 1;
  EXPECT_TRUE(orv::api::storeSession(h, "new"));
  EXPECT_EQ(orv::api::loadSession(h), "new");
}

}  // namespace
