// Hangman at an online table: the server's views and events in, narration
// and the player's moves out, messages it cannot use logged and dropped one
// by one, and the screen that holds the table.

#include <gmock/gmock.h>

#include <algorithm>
#include <fstream>

#include "api/orv.h"
#include "frame/online_table.h"
#include "frame/menu_screen.h"
#include "games/hangman/online.h"
#include "net/net_fixture.h"
#include "net/online_client.h"
#include "table_fixture.h"

namespace orv::test {
namespace {

using nlohmann::json;
using Lines = std::vector<std::string>;
using ::testing::ElementsAre;

// Feeds server messages to a HangmanTable through an OnlineClient on a fake transport, and checks
// what is spoken, sent and stored. The fixture logs Ann in, seats her with Bo and clears what that
// left behind. A test then queues messages with receive() or view(), lets the table handle them
// with frame(), and reads said(), sent() or the table's fields; before frame() it would still find
// the old state. The last two tests push the screen from makeHangmanOnline instead and drive it
// with ctx.update().
class HangmanOnline : public HangmanTableTest {
 protected:
  HangmanOnline() {
    // Adds to the language file and keeps the lines it has. The stream is a temporary, closed at
    // the end of this statement, so the text is on disk when lang.load() reads it.
    std::ofstream(app / "Lang" / "en.txt", std::ios::app)
        << "hangman.joined = joined {n}/{of}\n"
           "hangman.watching = watching\n"
           "hangman.paused_by = paused by {name}\n"
           "hangman.resumed_by = resumed by {name}\n"
           "hangman.saved_by = saved by {name}\n"
           "hangman.stopped_by = stopped by {name}\n"
           "hangman.between_words = between words\n"
           "hangman.not_your_turn = not your turn\n"
           "hangman.no_word = no word\n"
           "hangman.letters_only = letters only\n"
           "hangman.word_refused_length = 4 to 14\n"
           "hangman.word_refused_unknown = {word} unknown\n"
           "hangman.choose_title = choose\n"
           "hangman.letter_title = letter\n"
           "hangman.word_title = word\n"
           "hangman.blank = blank\n"
           "hangman.name = Hangman\n"
           "platform.leaderboard_place = place {score} {best} {week} {all}\n";
    lang.load("en");
    ctx.online = &client;
    client.connect("en");
    transport.opened();
    // The messages follow the order of a real sitting: welcome, login, casino, table. The name
    // given at login is the one the table later takes as the player's own.
    transport.text(R"({"t":"welcome","server":"test"})");
    client.update(0.01);
    receive({{"t", "logged_in"}, {"name", "Ann"}, {"token", "tok"}});
    receive({{"t", "casino"}});
    receive({{"t", "table"}, {"id", 3}, {"game", "hangman"}, {"host", "Bo"}, {"players", {"Ann", "Bo"}}});
    net::Reply r;
    // Empties the replies and events of the login, so that a test's first update meets only its
    // own messages.
    while (client.nextReply(r)) {
    }
    net::CasinoEvent e;
    while (client.nextEvent(e)) {
    }
    // From here on sent() reports only what the table itself sends.
    transport.sent.clear();
    online.start(ctx, IGame::Mode::New);
    // Reading the spoken lines also clears them, so the tests begin in silence.
    said();
  }

  // Hands the text straight to the client, past the transport.
  void receive(json const& m) { client.receive(m.dump()); }
  // Updates the table directly, since online is not on the screen stack and ctx.update() would not
  // reach it.
  void frame() {
    online.update(ctx, 0.05);
    drain();
  }
  void key(Action a) { online.input(ctx, Input{a, true, false}); }
  // Takes the messages as well as returning them, so each call covers what went out since the last
  // one.
  std::vector<json> sent() {
    std::vector<json> out;
    for (auto const& s : transport.sent) out.push_back(json::parse(s));
    transport.sent.clear();
    return out;
  }
  // A view of word 2 of 10, "chat" with its "a" shown, two players.
  static json wordView(int you = 0, std::string phase = "playing", std::string chooser = "",
                       std::string toAct = "Ann") {
    return {{"settings", {{"words", 10}, {"mode", "table_turns"}}},
            {"word_number", 2},
            {"phase", phase},
            {"to_act", toAct},
            {"chooser", chooser},
            {"players", {{{"name", "Ann"}, {"points", 30}, {"won", 1}}, {{"name", "Bo"}, {"points", 12}, {"won", 0}}}},
            {"you", you},
            {"board", {{"word", "chat"}, {"shown", {false, false, true, false}}, {"tried", "a"}, {"allowed", 6}}}};
  }
  void view(json const& v) { receive({{"t", "hangman_view"}, {"view", v}}); }

  // The client is built from the transport, so the transport has to be declared first; it is then
  // also destroyed after the client.
  FakeTransport transport;
  net::OnlineClient client{transport};
  HangmanTable online{true};
};

TEST_F(HangmanOnline, TheFirstViewTellsWhereTheTableStandsAndLaterViewsAreSilent) {
  std::string const word = "blank, blank, A, blank. left 6";
  // Without "you" the player counts as watching, while a seat at word 0 says nothing. The chooser
  // "ann" is matched to Ann whatever the case, and she is not read the word she chose herself.
  struct Case {
    char const* what;
    json view;
    Lines said;
  } const cases[] = {
      {"seated before the first word", {{"word_number", 0}, {"you", 0}, {"players", {{{"name", "Ann"}}}}}, {}},
      {"watching before the first word", {{"word_number", 0}}, {"watching"}},
      {"guessing", wordView(), {"joined 2/10", word}},
      {"having chosen the word", wordView(0, "playing", "ann"), {"joined 2/10"}},
      {"while a word is chosen", wordView(0, "choosing", "Bo"), {"joined 2/10"}},
      {"watching a word", wordView(-1), {"joined 2/10", "watching"}},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.what);
    // Only the first view is spoken, so each case needs a table that has had none.
    HangmanTable fresh(true);
    fresh.start(ctx, IGame::Mode::New);
    said();
    fresh.receive(ctx, {{"t", "hangman_view"}, {"view", c.view}});
    EXPECT_EQ(said(), c.said);
    fresh.receive(ctx, {{"t", "hangman_view"}, {"view", wordView()}});
    EXPECT_THAT(said(), ElementsAre());
  }
}

TEST_F(HangmanOnline, AViewReplacesTheStateButNotThePlayersOwnFiguresWithoutASeat) {
  view(wordView());
  frame();
  EXPECT_EQ(online.myName, "Ann");
  EXPECT_EQ(online.game.points, 30);
  EXPECT_EQ(online.game.words_won, 1);
  // A seat of -1 is a watcher, and 2 lies past the end of a list with one player. In both cases
  // Cy's figures must not be taken for Ann's: her name, 30 points and 1 won word stay from the
  // view before.
  for (int you : {-1, 2}) {
    json v = wordView(you);
    v["players"] = {{{"name", "Cy"}, {"points", 99}, {"won", 9}}};
    view(v);
    frame();
    EXPECT_EQ(online.you, you);
    EXPECT_EQ(online.myName, "Ann");
    EXPECT_EQ(online.game.points, 30);
    EXPECT_EQ(online.game.words_won, 1);
  }
  // A view replaces the state and is not merged into it: without settings the defaults come back,
  // and without a board there is no word left to read.
  json bare = wordView();
  bare.erase("board");
  bare.erase("settings");
  view(bare);
  frame();
  EXPECT_EQ(online.game.settings.words, hangman::Settings{}.words) << "a setting left out is the default";
  said();
  key(ORV_ACTION_HANGMAN_WORD);
  EXPECT_THAT(said(), ElementsAre("no word"));
}

TEST_F(HangmanOnline, MessagesItCannotUseAreLoggedAndDroppedWhole) {
  view(wordView());
  frame();
  said();
  // The bad views put the player in seat 1, so a view applied in part would show as a change from
  // seat 0.
  json badPlayers = wordView(1);
  badPlayers["players"] = "Ann and Bo";
  json badBoard = wordView(1);
  badBoard["board"] = {{"word", 5}};
  json badSettings = wordView(1);
  badSettings["settings"] = {{"errors", "many"}};
  receive({{"t", "hangman_view"}});
  view(badPlayers);
  view(badBoard);
  view(badSettings);
  receive({{"t", "hangman_event"}, {"e", "good"}});
  // Put into the queue by hand, as a game message whose body is text and no object.
  client.gameEvents.push_back(net::GameEvent{.type = "hangman_event", .message = "text"});
  // A good message after the bad ones shows that the rest of the queue is still handled.
  receive({{"t", "hangman_saved"}, {"by", "Bo"}});
  frame();
  EXPECT_THAT(said(), ElementsAre("saved by Bo"));
  EXPECT_EQ(online.you, 0) << "the last good view stands";
  EXPECT_EQ(online.players.size(), 2u);
  EXPECT_THAT(logLines("hangman: "),
              ElementsAre("hangman: \"hangman_view\" without \"view\", dropped",
                          "hangman: \"hangman_view\" with \"players\" not a list, dropped",
                          "hangman: \"hangman_view\" with an unreadable board, dropped",
                          "hangman: \"hangman_view\" with unreadable settings, dropped",
                          "hangman: \"hangman_event\" without \"e\", dropped",
                          "hangman: a game message that is not an object is dropped"));
}

// The player's turn told while a cover is up waits there; it goes unsaid
// once the server told something that surely ends it (the turn passed, a
// newer turn, the player's guess decided), but not on a view alone, which
// may come late.
TEST_F(HangmanOnline, AHeldTurnIsNotSaidOnceItIsSurelyOver) {
  struct Case {
    char const* what;
    std::vector<json> after;
    bool said;
  };
  // Wraps an event as the server sends it, with the event itself under "e".
  auto const event = [](json e) { return json{{"t", "hangman_event"}, {"e", std::move(e)}}; };
  std::vector<Case> const cases{
      {"nothing ends it", {}, true},
      {"a view naming another", {{{"t", "hangman_view"}, {"view", wordView(0, "playing", "", "Bo")}}}, true},
      {"time up", {event({{"t", "turn_passed"}, {"player", "Ann"}, {"why", "time"}})}, false},
      {"a newer turn", {event({{"t", "turn"}, {"player", "Bo"}})}, false},
      {"the player's guess decided", {event({{"t", "bad"}, {"player", "Ann"}, {"letter", "z"}})}, false},
  };
  std::string const turn = ctx.lang->get("hangman.t_your_turn");
  for (Case const& c : cases) {
    SCOPED_TRACE(c.what);
    // The cases share one table, so each first puts back the view in which Ann is to act.
    view(wordView());
    frame();
    said();
    {
      // The cover lasts until the end of this block. Both frames run under it, so the later
      // messages are handled while the turn still waits, and the drain after the block shows
      // whether it is said.
      Speech::Cover const cover = ctx.speech->cover(online.owner());
      receive(event({{"t", "turn"}, {"player", "Ann"}}));
      for (json const& m : c.after) receive(m);
      frame();
      frame();
    }
    drain();
    auto const heard = said();
    // Counts the exact line, so a turn said twice fails too, while other lines may be heard beside
    // it.
    EXPECT_EQ(std::count(heard.begin(), heard.end(), turn), c.said ? 1 : 0) << ::testing::PrintToString(heard);
  }
}

TEST_F(HangmanOnline, TheTablesNewsAndItsEnd) {
  view(wordView());
  frame();
  said();
  receive({{"t", "hangman_paused"}, {"paused", true}, {"by", "Bo"}});
  // Without "paused" the message means that the game goes on.
  receive({{"t", "hangman_paused"}, {"by", "Bo"}});
  receive({{"t", "hangman_place"}, {"score", 42}, {"best", 50}, {"week", 3}, {"all", 17}});
  frame();
  EXPECT_THAT(said(), ElementsAre("paused by Bo", "resumed by Bo", "place 42 50 3 17"));

  // Bo's turn and the end are handled in the same update, and only the end is heard.
  receive({{"t", "hangman_event"}, {"e", {{"t", "turn"}, {"player", "Bo"}}}});
  receive({{"t", "hangman_end"}, {"stopped", true}, {"by", "Bo"}});
  // Updates without draining, so that finished() can be checked between two ticks: the first
  // speaks the last words, the second finishes the table.
  online.update(ctx, 0.05);
  EXPECT_FALSE(online.finished()) << "the last words first";
  EXPECT_THAT(said(), ElementsAre("stopped by Bo"));
  online.update(ctx, 0.05);
  EXPECT_TRUE(online.finished());
  key(ORV_ACTION_HANGMAN_LETTER);
  EXPECT_TRUE(forms.empty()) << "no key works any more";

  // An end with no reason and no name is silent, but still marks the table as over.
  HangmanTable quiet(true);
  quiet.receive(ctx, {{"t", "hangman_end"}});
  EXPECT_THAT(said(), ElementsAre());
  EXPECT_TRUE(quiet.over);
}

TEST_F(HangmanOnline, AGameEndFromTheServerNeverTouchesTheLocalScores) {
  view(wordView());
  frame();
  said();
  // With standings the event gives the table's result, one line for each player. The second form,
  // without them, gives a single player's own: 80 points over 5 words average 16.
  receive({{"t", "hangman_event"},
           {"e", {{"t", "game_end"}, {"words", 5}, {"standings", {{{"name", "Ann"}, {"points", 80}, {"won", 3}}}}}}});
  receive({{"t", "hangman_event"},
           {"e", {{"t", "game_end"}, {"won", 3}, {"words", 5}, {"points", 80}, {"average", 16}}}});
  frame();
  EXPECT_THAT(said(), ElementsAre("end online 5", "Ann 80 3", "end 3/5 80 average 16"));
  EXPECT_TRUE(storage.scores("hangman").empty());
}

TEST_F(HangmanOnline, MovesGoToTheServerAsTyped) {
  view(wordView());
  frame();
  key(ORV_ACTION_HANGMAN_LETTER);
  answer("É");
  key(ORV_ACTION_HANGMAN_GUESS);
  answer("chat");
  key(ORV_ACTION_HANGMAN_HINT);
  key(ORV_ACTION_SAVE);
  // A yes to the table's question sends the stop message; no key is involved.
  online.answer(ctx, true);
  EXPECT_THAT(sent(), ElementsAre(json({{"t", "hangman_act"}, {"move", "letter"}, {"text", "É"}}),
                                  json({{"t", "hangman_act"}, {"move", "word"}, {"text", "chat"}}),
                                  json({{"t", "hangman_act"}, {"move", "hint"}}), json({{"t", "save_game"}}),
                                  json({{"t", "hangman_stop"}})));
  EXPECT_EQ(online.game.board.tried, U"a") << "nothing changes until the server answers";

  // In turns, only the player named by the server moves; names fold.
  view(wordView(0, "playing", "", "Bo"));
  frame();
  said();
  key(ORV_ACTION_HANGMAN_LETTER);
  EXPECT_THAT(said(), ElementsAre("not your turn"));
  view(wordView(0, "playing", "", "aNN"));
  frame();
  // Earlier keys have already opened forms in this test, so only the growth by one counts.
  std::size_t const shown = forms.size();
  key(ORV_ACTION_HANGMAN_LETTER);
  EXPECT_EQ(forms.size(), shown + 1);

  // The form opened just above is still unanswered, so the letter "t" is a real move that finds no
  // client to carry it.
  ctx.online = nullptr;
  answer("t");
  key(ORV_ACTION_SAVE);
  EXPECT_THAT(sent(), ElementsAre()) << "without a client nothing is sent";
}

TEST_F(HangmanOnline, TheChooserSetsAWordOfFourToFourteenLetters) {
  // The chooser's name is matched without regard to case, as the player to act is.
  view(wordView(0, "choosing", "ANN"));
  frame();
  said();
  key(ORV_ACTION_HANGMAN_LETTER);
  ASSERT_EQ(forms.size(), 1u);
  EXPECT_EQ(forms.back().title, "choose");
  // A refused word brings back the form that the next case answers. "cat" has 3 letters and the
  // first long word 15, one beyond each limit, while 14 passes. "porte-clé" fits in length but
  // holds a hyphen. Empty text is refused for its letters and not its length, so the letters are
  // checked first. " Lune " passes, yet goes out with its blanks as typed.
  struct {
    char const* typed;
    char const* again;  // the reason the form comes back, or null when sent
  } const cases[] = {
      {"cat", "4 to 14 choose"},
      {"abcdefghijklmno", "4 to 14 choose"},
      {"porte-clé", "letters only choose"},
      {"", "letters only choose"},
      {"abcdefghijklmn", nullptr},
      {" Lune ", nullptr},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.typed);
    std::size_t const before = forms.size();
    answer(c.typed);
    if (c.again) {
      ASSERT_EQ(forms.size(), before + 1);
      EXPECT_EQ(forms.back().title, c.again);
      EXPECT_THAT(sent(), ElementsAre());
    } else {
      EXPECT_EQ(forms.size(), before);
      EXPECT_THAT(sent(), ElementsAre(json({{"t", "hangman_act"}, {"move", "choose"}, {"text", c.typed}})));
    }
  }
  // Once the word is chosen, the chooser has nothing to guess.
  view(wordView(0, "playing", "Ann", "Bo"));
  frame();
  said();
  key(ORV_ACTION_HANGMAN_LETTER);
  EXPECT_THAT(said(), ElementsAre("between words"));
}

TEST_F(HangmanOnline, AWordTheServerRefusesBringsTheChooseFormBackWithTheReason) {
  // The event names no player, so the table has to judge by its last view whether the refused word
  // was its own.
  auto refused = [](char const* why) {
    return json{{"t", "hangman_event"}, {"e", {{"t", "word_refused"}, {"why", why}, {"word", "Zorglub"}}}};
  };
  view(wordView(0, "choosing", "Ann"));
  frame();
  said();
  struct {
    char const* why;
    char const* title;
  } const cases[] = {{"unknown", "Zorglub unknown choose"}, {"length", "4 to 14 choose"}, {"letters", "letters only choose"}};
  for (auto const& c : cases) {
    SCOPED_TRACE(c.why);
    std::size_t const before = forms.size();
    // No key is pressed: the event alone opens the form, with the reason put before the usual
    // title.
    receive(refused(c.why));
    frame();
    ASSERT_EQ(forms.size(), before + 1);
    EXPECT_EQ(forms.back().title, c.title);
    EXPECT_THAT(said(), ElementsAre()) << "the reason is read with the form";
  }
  // The form that came back sends a word just as the first one does.
  answer("lune");
  EXPECT_THAT(sent(), ElementsAre(json({{"t", "hangman_act"}, {"move", "choose"}, {"text", "lune"}})));

  // Too late, or somebody else's word: no form.
  view(wordView(0, "playing", "Ann", "Bo"));
  frame();
  std::size_t const before = forms.size();
  receive(refused("unknown"));
  frame();
  EXPECT_EQ(forms.size(), before);
}

void sayNews(Context& ctx, net::CasinoEvent const& e) { ctx.topVoice().say("news from " + e.who); }
// Makes the lobby's wording recognisable: the code word_taken becomes "error word_taken", which
// hangman's own lines cannot be mistaken for.
std::string errorWords(Context&, net::Reply const& r, bool) { return "error " + r.code; }

TEST_F(HangmanOnline, TheScreenSpeaksErrorsAndLeavesTheTurnTimerAlone) {
  useLobbySpeakers({sayNews, errorWords});
  auto lobby = std::make_unique<MenuScreen>([] { return "casino"; }, std::vector<MenuItem>{}, 0);
  // The pointer is taken before the move, which leaves lobby empty.
  Screen* const parent = lobby.get();
  ctx.push(std::move(lobby));
  // A table menu lies between the lobby and the game, so the test can tell which of the two the
  // player returns to.
  ctx.push(std::make_unique<MenuScreen>([] { return "table"; }, std::vector<MenuItem>{}, 0));
  ctx.push(makeHangmanOnline(ctx, parent));
  Screen* const screen = ctx.screens.back().get();
  EXPECT_EQ(screen->title(ctx), "Hangman");
  EXPECT_EQ(screen->manualPage, "hangman");
  view(wordView());
  ctx.update(0.05);
  said();
  // A turn timer set running here must still run after the screen has gone.
  ctx.deadline.start(30, {});
  receive({{"t", "account_error"}, {"code", "not_your_turn"}});
  receive({{"t", "account_error"}, {"code", "word_taken"}});
  ctx.update(0.05);
  EXPECT_THAT(said(), ElementsAre("error word_taken")) << "the second cuts the first";
  receive({{"t", "account_error"}, {"code", "not_your_turn"}});
  ctx.update(0.05);
  EXPECT_THAT(said(), ElementsAre("not your turn")) << "hangman's own words";

  // A lost connection leads back to the lobby, past the table menu.
  transport.closed("gone");
  ctx.update(0.05);
  EXPECT_EQ(ctx.screens.back().get(), parent);
  EXPECT_TRUE(ctx.deadline.running);
  // The speakers are not kept in ctx, so they are reset by hand for the tests that follow.
  useLobbySpeakers({});
  // ctx comes from the base fixture and outlives the client, so the screens are removed while the
  // client still exists.
  ctx.screens.clear();
}

TEST_F(HangmanOnline, OnTheWayOutTheTableSaysNothingMore) {
  auto lobby = std::make_unique<MenuScreen>([] { return "casino"; }, std::vector<MenuItem>{}, 0);
  Screen* const parent = lobby.get();
  ctx.push(std::move(lobby));
  ctx.push(std::make_unique<MenuScreen>([] { return "table"; }, std::vector<MenuItem>{}, 0));
  Screen* const tableMenu = ctx.screens.back().get();
  ctx.push(makeHangmanOnline(ctx, parent));
  view(wordView());
  ctx.update(0.05);
  drain();
  said();
  // Back asks first; the choice on the next line is what leaves.
  ctx.input(Input{actions::Back, true, false});
  ctx.screens.back()->choose(ctx, 1);  // leave: the player is neither host nor administrator
  drain();
  EXPECT_THAT(said(), ElementsAre()) << "the word is not told again on the way out";
  EXPECT_THAT(sent(), ElementsAre(json({{"t", "leave_table"}})));
  // An event that arrives between the request to leave and the server's answer must stay unspoken.
  receive({{"t", "hangman_event"}, {"e", {{"t", "turn"}, {"player", "Bo"}}}});
  ctx.update(0.05);
  drain();
  EXPECT_THAT(said(), ElementsAre());
  // The answer takes the game's screen away and uncovers the table menu, not the lobby as a lost
  // connection does.
  receive({{"t", "table_left"}});
  ctx.update(0.05);
  EXPECT_EQ(ctx.screens.back().get(), tableMenu);
  ctx.screens.clear();
}

}  // namespace
}  // namespace orv::test
