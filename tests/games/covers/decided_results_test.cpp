// A key that saves, leaves, starts the next turn or does nothing now (not
// the player's turn), pressed while a game still tells what was already
// decided: each of those lines is said to its end once, never lost to the
// key; on the way out, what was true only while the game went on (a turn's
// prompt) is not said again. Every
// game is played at its local table by random keys held for random times,
// with bots in the other seats, and the key is pressed at every moment the
// game has such lines waiting. A failing seed is printed; ORV_COVER_SEED=<n>
// runs that seed alone.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <map>
#include <ostream>
#include <memory>
#include <random>
#include <regex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/storage.h"
#include "frame/form_field.h"
#include "frame/game_registry.h"
#include "frame/input.h"
#include "frame/menu_screen.h"
#include "frame_fixture.h"
#include "games/action_names.h"
#include "games/archery/match_screen.h"
#include "games/game_list.h"
#include "local_tables.h"
#include "random_covers.h"

namespace orv::test {
namespace {

using Strings = std::vector<std::string>;

struct KeyCase {
  char const* name;
  char const* id;
  Action key;
  // The phrase the key's answer queues when it did what the row is about
  // (saved, refused for the turn); empty: `ready` tells it beforehand.
  char const* told = "";
  // The moment the key is about, judged before it is pressed.
  std::function<bool(Screen*)> ready;
  // Of the game's lines waiting, those that tell what was decided (the
  // others may go with the key, as no longer true); none: all of them.
  Strings resultKeys;
  // Bots at the table; none given: three to five (some tables need three).
  int bots = -1;
  // Leaving (the key is Back, then the pause menu's last item; or the
  // table key, then the stop question's Yes): the lines waiting that must
  // not be said after it.
  Strings staleKeys;
};

void PrintTo(KeyCase const& row, std::ostream* os) { *os << row.name; }

bool archeryReady(Screen* s) {
  auto* match = dynamic_cast<ArcheryOnline*>(s);
  return match && match->phase == ArcheryOnline::Phase::Ready;
}

class DecidedResults : public FrameTest, public testing::WithParamInterface<KeyCase> {
 protected:
  DecidedResults() : FrameTest(Resources::Build) {
    useGameList(&makeGameList);
    ctx.storage = &storage;
    // A sheet the game asks for (a bet, a letter) is answered at the next
    // step, as a player types.
    ctx.showForm = [this](std::string const&, std::vector<FormField> fields,
                          std::function<void(bool, std::vector<FormField>)> done) {
      form = [this, fields = std::move(fields), done = std::move(done)]() mutable {
        for (FormField& f : fields)
          if (f.kind == FormField::Text) f.value = rollOf(2) == 0 ? "e" : "20";
        done(true, std::move(fields));
      };
    };
    speech.watch = [this](Speech::Fate fate, Speech::Item const& item) { seen(fate, item); };
  }
  ~DecidedResults() override { speech.watch = nullptr; }

  int rollOf(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); }

  void frame(double dt) {
    reader.finishCurrent();
    ctx.update(dt);
  }

  Screen* open(GameInfo const& info, int bots) {
    storage.game(info.id)["bots"] = bots >= 0 ? bots : 3 + rollOf(3);
    return startAtTable(ctx, info, [this](double dt) { frame(dt); });
  }

  // A key pressed, held a random while (a bow drawn and let go), released.
  void play(Screen* game) {
    if (form) {
      std::exchange(form, nullptr)();
      return;
    }
    if (ctx.screens.back().get() != game) {
      // A question of the game's own: its first answer.
      if (auto* menu = dynamic_cast<MenuScreen*>(ctx.screens.back().get()); menu && !menu->items.empty())
        menu->choose(ctx, 0);
      return;
    }
    Action const key = kPlayKeys[rollOf(static_cast<int>(std::size(kPlayKeys)))];
    ctx.input(Input{key, true, false});
    for (int n = rollOf(5); n > 0; --n) frame(0.4);
    ctx.input(Input{key, false, false});
  }

  // The game's lines, in the order queued, and what became of each.
  struct Line {
    std::string text;
    int begun = 0;
    int said = 0;
    bool dropped = false;
  };
  void seen(Speech::Fate fate, Speech::Item const& item) {
    if (!item.owner.game()) return;
    if (fate == Speech::Fate::Queued) {
      lines.push_back({item.text});
      return;
    }
    auto const at = std::find_if(lines.begin(), lines.end(), [&item](Line const& l) {
      return l.text == item.text && !l.dropped && l.said == 0;
    });
    if (at == lines.end()) return;
    if (fate == Speech::Fate::Begun) ++at->begun;
    if (fate == Speech::Fate::Said) ++at->said;
    if (fate == Speech::Fate::Dropped) at->dropped = true;
  }

  // The texts `keys` stand for, whatever fills their blanks, said alone or
  // after a label ("Hand 1: ").
  std::vector<std::regex> patterns(Strings const& keys) const {
    std::vector<std::regex> out;
    for (std::string const& key : keys) {
      std::string const& raw = lang.english.at(key);
      std::string re = "(.*: )?";
      for (std::size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] != '{') {
          if (std::string_view(".^$|()[]*+?\\").find(raw[i]) != std::string_view::npos) re += '\\';
          re += raw[i];
          continue;
        }
        std::size_t const close = raw.find('}', i);
        std::string const blank = raw.substr(i + 1, close - i - 1);
        std::size_t const colon = blank.find(':');
        // A plural's forms, a count, or any name.
        re += colon != std::string::npos ? "(" + blank.substr(colon + 1) + ")" : blank == "n" ? "-?[0-9]+" : ".+";
        i = close;
      }
      out.emplace_back(re);
    }
    return out;
  }
  static bool matches(std::vector<std::regex> const& any, std::string const& text) {
    return std::any_of(any.begin(), any.end(), [&text](std::regex const& r) { return std::regex_match(text, r); });
  }

  Storage storage;
  ReportingReader reader{output};
  std::mt19937 rng;
  std::vector<Line> lines;
  std::function<void()> form;
};

TEST_P(DecidedResults, TheKeySaysWhatWasDecidedOnce) {
  KeyCase const row = GetParam();
  GameInfo const* const info = findGame(row.id);
  ASSERT_NE(info, nullptr) << row.id;
  std::vector<std::regex> const results = patterns(row.resultKeys);
  std::vector<std::regex> const staleLines = patterns(row.staleKeys);
  std::string const told = *row.told ? lang.get(row.told) : std::string();
  int moments = 0;
  // Under the sanitizers a few seeds, and more while the row's moment has
  // not come: it comes in some seeds only.
  auto const [first, last] = coverSeeds(1, ORV_SANITIZED ? 3 : 40);
  int const most = std::getenv("ORV_COVER_SEED") ? last : first + 39;
  for (int seed = first; seed <= last || (moments == 0 && seed <= most); ++seed) {
    SCOPED_TRACE(seedTrace(seed));
    rng.seed(static_cast<std::uint32_t>(seed));
    reader.reset();
    lines.clear();
    storage.games = nlohmann::json::object();
    Screen* const game = open(*info, row.bots);
    ASSERT_NE(game, nullptr) << "the game opened";
    for (int step = 0; step < 400 && ctx.game() == game; ++step) {
      // The decided lines waiting now: the game's, a result the row names
      // (an arrow's is the answer to its release), else any but an answer
      // to a key (what the player asked goes with the next key) or a line
      // that goes unsaid once no longer true.
      std::map<std::string, int> waiting;
      auto decided = [&](Speech::Item const& item) {
        if (item.kind != Speech::Item::Kind::Text || !item.owner.game() || item.fresh) return false;
        if (results.empty()) return !item.answer();
        return matches(results, item.text);
      };
      if (decided(speech.beingSaid())) ++waiting[speech.beingSaid().text];
      for (Speech::Item const& item : speech.queued())
        if (decided(item)) ++waiting[item.text];
      bool const onTop = ctx.screens.back().get() == game;
      // (Leaving ends the game: it is tried at the first such moment.)
      bool const tried = row.key == actions::Back || rollOf(3) == 0;
      if (waiting.empty() || !onTop || (row.ready && !row.ready(game)) || !tried) {
        play(game);
        frame(0.05 * (1 + rollOf(8)));
        continue;
      }
      auto heard = [&](std::string const& text) {
        int said = 0;
        for (Line const& l : lines)
          if (l.text == text) said += l.said;
        return said;
      };
      auto begun = [&](std::string const& text) {
        int times = 0;
        for (Line const& l : lines)
          if (l.text == text) times += l.begun;
        return times;
      };
      std::map<std::string, int> before;
      std::map<std::string, int> begunBefore;
      for (auto const& [text, n] : waiting) {
        before[text] = heard(text);
        begunBefore[text] = begun(text);
      }
      std::map<std::string, int> stale;
      auto note = [&](Speech::Item const& item) {
        if (item.owner.game() && !waiting.contains(item.text) && matches(staleLines, item.text))
          stale[item.text] = heard(item.text);
      };
      note(speech.beingSaid());
      for (Speech::Item const& item : speech.queued()) note(item);
      std::size_t const mark = lines.size();
      // Leaving: the pause menu's last item, or on odd seeds the stop
      // question's Yes.
      bool const asked = row.key == actions::Back && seed % 2 == 1;
      Action const key = asked ? actions::TableKey : row.key;
      ctx.input(Input{key, true, false});
      ctx.input(Input{key, false, false});
      if (row.key == actions::Back) {
        auto* menu = dynamic_cast<MenuScreen*>(ctx.screens.back().get());
        ASSERT_NE(menu, nullptr) << (asked ? "the stop question opened" : "the pause menu opened");
        menu->choose(ctx, asked ? 0 : static_cast<int>(menu->items.size()) - 1);
      }
      // A referee's answer comes with the next frame (nothing is heard to
      // its end in this one).
      ctx.update(0);
      bool const applies =
          told.empty() || std::any_of(lines.begin() + static_cast<std::ptrdiff_t>(mark), lines.end(),
                                      [&told](Line const& l) { return l.text == told; });
      if (!applies) continue;
      ++moments;
      // Said, however the game goes on meanwhile.
      auto done = [&] {
        return std::all_of(waiting.begin(), waiting.end(),
                           [&](auto const& w) { return heard(w.first) - before[w.first] >= w.second; });
      };
      for (int i = 0; i < 400 && !done() && !(ctx.game() != game && speech.idle()); ++i) frame(0.25);
      for (auto const& [text, n] : waiting) {
        EXPECT_EQ(heard(text) - before[text], n) << "said to its end once after the key: " << text;
        EXPECT_LE(begun(text) - begunBefore[text], 2 * n) << "begun again more than once: " << text;
      }
      for (auto const& [text, n] : stale) EXPECT_EQ(heard(text), n) << "said again on the way out: " << text;
      if (HasFailure()) break;
    }
    form = nullptr;
    ctx.popTo(nullptr);
    ctx.update(0);
    if (HasFailure()) break;
  }
  // The rows' moments came: the key was tried where it matters.
  EXPECT_GT(moments, 0);
}

Strings const kArcheryResults{"archery.miss_1",   "archery.miss_2",      "archery.miss_3",      "archery.ten_1",
                              "archery.ten_2",    "archery.ten_3",       "archery.ten_4",       "archery.shot_points",
                              "archery.online_points", "archery.online_miss", "archery.online_round_score",
                              "archery.round_won_1", "archery.round_won_2", "archery.round_won_3",
                              "archery.round_won_4", "archery.round_won_5", "archery.round_won_6"};

Strings const kBlackjackResults{"blackjack.dealer_reveals", "blackjack.dealer_draws",   "blackjack.dealer_bust",
                                "blackjack.insurance_paid", "blackjack.even_money_paid", "blackjack.win_blackjack",
                                "blackjack.win",            "blackjack.push",            "blackjack.lose_bust",
                                "blackjack.lose_blackjack", "blackjack.lose",            "blackjack.online_wins",
                                "blackjack.online_pushes",  "blackjack.online_loses"};

Strings const kHangmanResults{"hangman.won",      "hangman.won_by",          "hangman.hanged",
                              "hangman.game_end", "hangman.word_points",     "hangman.race_lost",
                              "hangman.time_up",  "hangman.progress_won",    "hangman.progress_hanged"};

Strings const kPresidentResults{"president.you_play",      "president.plays",          "president.you_pass",
                                "president.passes",        "president.revolution",     "president.revolution_off",
                                "president.you_win_trick", "president.wins_trick",     "president.you_out",
                                "president.out",           "president.round_end",      "president.result"};

Strings const kPokerResults{"poker.you_fold",  "poker.you_check", "poker.you_call",     "poker.you_bet",
                            "poker.you_raise", "poker.you_allin", "poker.act_fold",     "poker.act_check",
                            "poker.act_call",  "poker.act_bet",   "poker.act_raise",    "poker.act_allin",
                            "poker.you_show",  "poker.show",      "poker.you_muck",     "poker.muck",
                            "poker.you_pot_win", "poker.pot_win", "poker.pot_split",    "poker.you_returned",
                            "poker.returned",  "poker.you_win",   "poker.win",          "poker.you_out",
                            "poker.out",       "poker.you_winner", "poker.winner",
                            "poker.street_flop", "poker.street_turn", "poker.street_river"};

INSTANTIATE_TEST_SUITE_P(
    Games, DecidedResults,
    testing::Values(KeyCase{"ArcheryNextArrow", "archery", actions::Activate, "", archeryReady, kArcheryResults, 0},
                    KeyCase{"ArcherySave", "archery", actions::Save, "archery.local_saved", nullptr, kArcheryResults},
                    KeyCase{"BlackjackSave", "blackjack", actions::Save, "blackjack.local_saved"},
                    KeyCase{"PokerSave", "poker", actions::Save, "poker.local_saved"},
                    KeyCase{"PokerNotYourTurn", "poker", poker::keys::CheckCall, "poker.not_your_turn"},
                    KeyCase{"PresidentSave", "president", actions::Save, "president.local_saved"},
                    KeyCase{"PresidentNotYourTurn", "president", president::keys::Lay, "president.not_your_turn"},
                    KeyCase{"HangmanSave", "hangman", actions::Save, "hangman.local_saved"},
                    KeyCase{"ArcheryLeave", "archery", actions::Back, "", nullptr, kArcheryResults, 0,
                            {"archery.online_your_arrow", "archery.you_need_1", "archery.you_need_2"}},
                    KeyCase{"BlackjackLeave", "blackjack", actions::Back, "", nullptr, kBlackjackResults, -1,
                            {"blackjack.online_round"}},
                    KeyCase{"HangmanLeave", "hangman", actions::Back, "", nullptr, kHangmanResults, -1,
                            {"hangman.t_your_turn", "hangman.t_turn"}},
                    KeyCase{"PresidentLeave", "president", actions::Back, "", nullptr, kPresidentResults, -1,
                            {"president.your_turn_open", "president.your_turn_beat", "president.t_turn"}},
                    KeyCase{"PokerLeave", "poker", actions::Back, "", nullptr, kPokerResults, -1,
                            {"poker.your_turn_check", "poker.your_turn_call", "poker.t_turn"}}),
    [](testing::TestParamInfo<KeyCase> const& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace orv::test
