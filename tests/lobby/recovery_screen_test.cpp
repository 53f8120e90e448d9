/*
 * Checks the screen that hands a player the recovery key of an account. Opening it copies the key,
 * offers a text file to the host and says a notice that depends on what the host could do; its
 * lines then spell the key again or go on to the lobby. The host is played by the fixture:
 * `copied` and `saved` record what it was given, while `saveAnswer`, `savedAs` and `saveLater`
 * decide how it answers, so they must be set before open(). heard() empties what it returns, which
 * is why many tests call it once only to clear the opening.
 */
#include "lobby/recovery_screen.h"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <sstream>

#include "frame/casino_lobby.h"
#include "lobby/online_menu.h"
#include "lobby_fixture.h"

namespace orv::test {
namespace {

using Strings = std::vector<std::string>;

// Starts signed in as Ann, with a probe screen in the place of the connection screen. Tests that
// open the screen several times go back to that probe between rounds.
class RecoveryTest : public LobbyTest {
 protected:
  RecoveryTest() {
    ctx.push(probe("connection"));
    parent = top();
    signIn("Ann");
  }

  // Unlike most openings in these tests, the speech is left for the caller, since the notice said
  // here is often the thing checked.
  void open(std::string const& key) {
    ctx.push(makeRecoveryScreen(ctx, parent, key));
    screen = top();
  }

  // The file is read anew on each call, so the text is that of the moment; a missing file reads as
  // empty.
  std::string debugLog() const {
    std::ifstream in(data / "debug.txt");
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
  }

  // The bottom of the stack, where a player without a connection ends up.
  Screen* parent = nullptr;
  // The recovery screen opened last, compared with top() to tell that it stayed.
  Screen* screen = nullptr;
};

// The key goes out in two shapes, both in groups of four: joined by hyphens for the clipboard and
// the file, and letter by letter with a comma between groups for speech.
TEST_F(RecoveryTest, KeyCopiedSavedAnnouncedAndSpelled) {
  open("ABCDEFGHIJKLMNOP");
  std::string const grouped = "ABCD-EFGH-IJKL-MNOP";
  std::string const spelled = "A B C D, E F G H, I J K L, M N O P";
  EXPECT_EQ(copied, Strings{grouped});
  ASSERT_EQ(saved.size(), 1u);
  std::string const file = phrase("platform.recovery_file", {Arg("name", "Ann")});
  EXPECT_EQ(saved[0].name, file);
  EXPECT_EQ(saved[0].text, phrase("platform.recovery_file_account", {Arg("name", "Ann")}) + "\n" +
                               phrase("platform.recovery_file_key", {Arg("key", grouped)}) + "\n\n" +
                               phrase("platform.recovery_keep") + "\n");
  // The end shared by the spoken notice and its entry in the history; only the part with the key
  // differs between them.
  std::string const tail = " " + phrase("platform.recovery_saved", {Arg("file", file)}) + " " +
                           phrase("platform.recovery_keep");
  EXPECT_EQ(heard(), (Strings{phrase("platform.account_created", {Arg("key", spelled)}) + tail,
                              phrase("platform.recovery_repeat")}));

  // Repeat interrupts and stays; nothing of the key reaches the log or the history.
  top()->choose(ctx, 0);
  EXPECT_EQ(heard(), Strings{spelled});
  EXPECT_EQ(top(), screen);
  for (auto const& entry : speech.history.entries) {
    EXPECT_EQ(entry.text.find("A B C D"), std::string::npos) << entry.text;
  }
  // Stops the test before back() is called on an empty history.
  ASSERT_FALSE(speech.history.entries.empty());
  // The history keeps the notice, but with a phrase standing where the key was spoken.
  EXPECT_EQ(speech.history.entries.back().text,
            phrase("platform.account_created", {Arg("key", phrase("platform.recovery_key_left_out"))}) + tail);
  // Both shapes are looked for, as either would give the key away in the log.
  EXPECT_EQ(debugLog().find("A B C D"), std::string::npos);
  EXPECT_EQ(debugLog().find(grouped), std::string::npos);
}

// The file named is the one the host wrote: numbered beside an older key,
// or chosen by the player in a dialog.
TEST_F(RecoveryTest, WhatTheHostOffersDecidesTheStatus) {
  // The word "saved" in a case is a marker, turned below into the phrase with the file's name. An
  // empty `savedAs` means the host kept the suggested name; otherwise the notice names the host's
  // own choice. A file saved outranks the clipboard, and with neither the status is empty.
  std::string const suggested = phrase("platform.recovery_file", {Arg("name", "Ann")});
  struct {
    bool clipboard;
    bool files;
    bool saves;
    std::string savedAs;
    std::string status;
  } const cases[] = {
      {true, true, true, "", "saved"},
      {true, true, true, "Orvane recovery key Ann (2).txt", "saved"},
      {false, true, true, "my key.txt", "saved"},
      {true, true, false, "", phrase("platform.recovery_copied")},
      {false, true, false, "", ""},
      {true, false, false, "", phrase("platform.recovery_copied")},
      {false, false, false, "", ""},
  };
  // The fixture's callbacks are kept, because a case without one sets it to null and a later case
  // needs it back.
  auto copy = ctx.copyText;
  auto save = ctx.saveTextFile;
  for (auto const& c : cases) {
    SCOPED_TRACE(std::to_string(c.clipboard) + std::to_string(c.files) + std::to_string(c.saves) + c.savedAs);
    ctx.copyText = c.clipboard ? copy : nullptr;
    ctx.saveTextFile = c.files ? save : nullptr;
    saveAnswer = c.saves;
    savedAs = c.savedAs;
    copied.clear();
    saved.clear();
    open("ABCDE");
    if (c.files) {
      // The host is offered the suggested name whatever name it ends up using.
      EXPECT_EQ(saved.at(0).name, suggested);
    }
    std::string const status =
        c.status == "saved"
            ? phrase("platform.recovery_saved", {Arg("file", c.savedAs.empty() ? suggested : c.savedAs)})
            : c.status;
    EXPECT_EQ(heard().at(0), phrase("platform.account_created", {Arg("key", "A B C D, E")}) + " " + status + " " +
                                 phrase("platform.recovery_keep"));
    // Five letters show the short last group: "ABCD-E" when copied, "A B C D, E" when spoken.
    EXPECT_EQ(copied, c.clipboard ? Strings{"ABCD-E"} : Strings{});
    ctx.popTo(parent);
    frame();
  }
}

// A host whose dialog must not hold the frame answers once the player has
// chosen: until then the screen says only what the dialog is for, before it
// opens; then the notice, naming the file the player chose (or the
// clipboard, for a cancel), is said once with the line after it. A second
// answer, or one for a screen gone, says nothing. A host that saves at once
// opens no dialog: nothing is said of one (the other tests).
TEST_F(RecoveryTest, ALateAnswerNamesTheFileChosenOnce) {
  struct {
    std::optional<std::string> answer;
    std::string status;
  } const cases[] = {
      {"my key.txt", phrase("platform.recovery_saved", {Arg("file", "my key.txt")})},
      {std::nullopt, phrase("platform.recovery_copied")},
  };
  // The fixture now holds back the answer; the test gives it by calling `done` on the saved entry.
  saveLater = true;
  for (auto const& c : cases) {
    SCOPED_TRACE(c.status);
    saved.clear();
    open("ABCDE");
    for (int i = 0; i < 5; ++i) frame();
    EXPECT_EQ(heard(), Strings{phrase("platform.recovery_choose_file")})
        << "what the dialog is for, and nothing of the key before the host told where it went";
    ASSERT_EQ(saved.size(), 1u);
    saved[0].done(c.answer);
    frame();
    EXPECT_EQ(heard(), (Strings{phrase("platform.account_created", {Arg("key", "A B C D, E")}) + " " + c.status +
                                    " " + phrase("platform.recovery_keep"),
                                phrase("platform.recovery_repeat")}));
    // The notice is already out, so this other name must change nothing.
    saved[0].done(std::optional<std::string>("other.txt"));
    for (int i = 0; i < 5; ++i) frame();
    EXPECT_EQ(heard(), Strings{}) << "said once";
    EXPECT_EQ(top(), screen);
    ctx.popTo(parent);
    frame();
  }

  open("ABCDE");
  ctx.popTo(parent);
  frame();
  heard();
  // The entry of the last case is still in the list, so the new one is at the back. Its callback
  // outlives the screen and must not reach for it.
  saved.back().done(std::optional<std::string>("late.txt"));
  frame();
  EXPECT_EQ(heard(), Strings{}) << "the screen is gone";
}

TEST_F(RecoveryTest, AnEmptyKeyStillOpensTheScreen) {
  open("");
  EXPECT_EQ(copied, Strings{""});
  EXPECT_EQ(top(), screen);
}

// Way 0 chooses the continue line, way 1 presses Back.
TEST_F(RecoveryTest, ContinueAndBackLeadToTheLobbyInItsPlace) {
  for (int way : {0, 1}) {
    open("KEY1");
    heard();
    if (way == 0) {
      top()->choose(ctx, 1);
    } else {
      press(actions::Back);
    }
    FoundLobby const lobby = topCasinoMenu(ctx);
    EXPECT_EQ(lobby.menu, top());
    EXPECT_EQ(lobby.parent, parent);
    // The probe and the lobby: the recovery screen was replaced, not covered, so Back from the
    // lobby cannot show the key again.
    EXPECT_EQ(ctx.screens.size(), 2u);
    ctx.popTo(parent);
    frame();
  }
}

// Losing the connection takes other online screens down, but this one may be the player's last
// sight of the key. It stays and still spells it until the player leaves.
TEST_F(RecoveryTest, TheKeyOutlivesALostConnection) {
  open("KEY1");
  heard();
  client.end(net::Status::Lost, "test");
  frame();
  frame();
  EXPECT_EQ(top(), screen);
  EXPECT_EQ(heard(), Strings{lang.get("platform.online_lost")}) << "the loss is said as it comes, once";
  top()->choose(ctx, 0);
  EXPECT_EQ(heard(), Strings{"K E Y 1"});
  top()->choose(ctx, 1);  // no connection: back to the connection screen
  EXPECT_EQ(top(), parent);
  EXPECT_FALSE(topCasinoMenu(ctx));
}

// Slashes, backslashes and control characters, NUL and DEL among them, become underscores, and so
// does a dot in front. Thus "../etc/passwd" gives "_._etc_passwd": its second dot stays. Bytes of
// UTF-8 letters pass unchanged. The name with a NUL is built with its length, as the literal alone
// would end there.
TEST_F(RecoveryTest, TheFileNameTakesNoPathOrControlCharactersFromTheServer) {
  struct {
    std::string account;
    std::string safe;
  } const cases[] = {
      {"Ann", "Ann"},
      {"../etc/passwd", "_._etc_passwd"},
      {"a\\b", "a_b"},
      {std::string("a\0b", 3), "a_b"},
      {"a\nb\x7f", "a_b_"},
      {".hidden", "_hidden"},
      {"\xC3\x89mile", "\xC3\x89mile"},
  };
  for (auto const& c : cases)
    EXPECT_EQ(recoveryFileName(ctx, c.account), phrase("platform.recovery_file", {Arg("name", c.safe)})) << c.account;
}

}  // namespace
}  // namespace orv::test
