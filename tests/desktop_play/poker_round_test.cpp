// One hand of Texas hold'em played in the window against three bots, with
// the table's keys: the first decision a raise typed into the amount sheet,
// every later one a check or a call, to the spoken news of who takes the pot.

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iostream>
#include <regex>

#include "desktop_session.h"
#include "form_sheet.h"
#include "key_translation.h"
#include "play_steps.h"
#include "root_view.h"

namespace orv::test {
namespace {
// Named, since the program's files are compiled together in batches.
namespace poker_round {

namespace keys = desktop::keys;

std::vector<std::regex> patterns(DesktopSession& s, std::initializer_list<char const*> keys) {
  std::vector<std::regex> out;
  for (char const* key : keys) out.push_back(phrasePattern(s.phrase(key), std::regex::icase));
  return out;
}

// Types into the sheet's field as the keyboard does, then Enter, which
// takes the sheet's default button.
void typeAndEnter(QWidget* field, std::string const& text) {
  for (char ch : text) {
    QString const t(QChar::fromLatin1(ch));
    int const key = ch >= '0' && ch <= '9' ? Qt::Key_0 + (ch - '0') : 0;
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, t);
    QCoreApplication::sendEvent(field, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, t);
    QCoreApplication::sendEvent(field, &release);
  }
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  QCoreApplication::sendEvent(field, &enter);
  QKeyEvent up(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier);
  QCoreApplication::sendEvent(field, &up);
}

// The smallest amount the sheet's title offers ("From 100 to 5000."): the
// next to last number in it.
std::string smallestOffered(std::string const& title) {
  std::vector<std::string> numbers;
  std::regex const number(R"(\d+)");
  for (auto it = std::sregex_iterator(title.begin(), title.end(), number); it != std::sregex_iterator(); ++it)
    numbers.push_back(it->str());
  return numbers.size() >= 2 ? numbers[numbers.size() - 2] : std::string();
}

TEST(PokerRound, PlaysAHandToWhoTakesThePotInTheWindow) {
  DesktopSession s;
  toMainMenu(s);
  if (HasFatalFailure()) return;
  std::size_t const start = historySize(s);
  ASSERT_TRUE(startLocalTable(s, GameRoad{"poker", "casino", "poker.name", nullptr}, 3))
      << "at " << s.core().picture().title;

  auto const myTurn = patterns(s, {"poker.your_turn_check", "poker.your_turn_call"});
  auto const results = patterns(s, {"poker.you_pot_win", "poker.pot_win", "poker.pot_split", "poker.you_win", "poker.win"});
  auto const raised = patterns(s, {"poker.you_raise", "poker.you_bet", "poker.you_allin"});
  auto const called = patterns(s, {"poker.you_check", "poker.you_call", "poker.you_allin"});
  // Every line, where gtest's printing would stop at 32.
  auto const said = [&] {
    std::string out;
    for (std::string const& l : saidSince(s, start)) out += "\n  " + l;
    return out;
  };
  auto const matches = [](std::string const& line, std::vector<std::regex> const& lines) {
    return std::any_of(lines.begin(), lines.end(), [&](std::regex const& p) { return std::regex_match(line, p); });
  };

  // Lines are taken in the order said: a turn of the player's is answered
  // with keys, a result ends the hand. A hand that ends before the player
  // decided anything (all fold to the big blind) is followed by the next.
  // A hand takes up to a minute or two of core time.
  double play = 600;
  std::size_t taken = 0;
  int raises = 0, calls = 0, resultsHeard = 0, decisionsThisHand = 0;
  std::string result;
  while (result.empty()) {
    ASSERT_LT(raises + calls, 20) << "the hand does not end; said: " << said();
    std::string line;
    ASSERT_TRUE(pumpWithin(
        s,
        [&] {
          std::vector<std::string> const all = saidSince(s, start);
          for (; taken < all.size(); ++taken)
            if (matches(all[taken], myTurn) || matches(all[taken], results)) {
              line = all[taken++];
              return true;
            }
          return false;
        },
        play))
        << "neither a turn nor a result; said: " << said();
    if (matches(line, results)) {
      ++resultsHeard;
      if (decisionsThisHand > 0 || resultsHeard >= 3) result = line;
      decisionsThisHand = 0;
      continue;
    }

    ++decisionsThisHand;
    std::size_t const before = saidSince(s, start).size();
    auto const answered = [&](std::vector<std::regex> const& lines, std::string const& with = {}) {
      double moment = 3;
      return pumpWithin(
          s,
          [&] {
            std::vector<std::string> const all = saidSince(s, start);
            return std::any_of(all.begin() + static_cast<std::ptrdiff_t>(before), all.end(),
                               [&](std::string const& l) {
                                 return matches(l, lines) && l.find(with) != std::string::npos;
                               });
          },
          moment);
    };
    bool typed = false;
    if (raises == 0) {
      // R opens the amount sheet; the smallest amount offered is typed.
      s.press(Qt::Key_R, keys::letter('r'));
      if (s.pumpUntil([&] { return s.window().root()->formSheet() != nullptr; }, 1)) {
        desktop::FormSheet* sheet = s.window().root()->formSheet();
        std::string const amount = smallestOffered(sheet->windowTitle().toStdString());
        ASSERT_FALSE(amount.empty()) << sheet->windowTitle().toStdString();
        QWidget* field = sheet->focusWidget();
        if (!qobject_cast<QLineEdit*>(field)) field = sheet->findChild<QLineEdit*>();
        ASSERT_NE(field, nullptr);
        typeAndEnter(field, amount);
        ASSERT_TRUE(s.pumpUntil([&] { return s.window().root()->formSheet() == nullptr; }, 1)) << "the sheet stays";
        // The whole stack typed is asked about first (yes or no).
        std::string const yes = s.phrase("platform.yes");
        auto const& lines = s.core().picture().lines;
        if (std::find(lines.begin(), lines.end(), yes) != lines.end()) {
          ASSERT_TRUE(s.choose(yes));
        }
        ASSERT_TRUE(answered(raised, amount)) << "no raise to " << amount << " heard; said: " << said();
        ++raises;
        typed = true;
      }
    }
    if (!typed) {
      // C checks or calls.
      s.press(Qt::Key_C, keys::letter('c'));
      ASSERT_TRUE(answered(called)) << "no check or call heard; said: " << said();
      ++calls;
    }
  }
  EXPECT_GE(raises + calls, 1) << "no hand with a decision of the player's; said: " << said();
  EXPECT_EQ(raises, 1) << "no raise through the sheet; said: " << said();
  std::cout << "poker: " << 600 - play << " s; " << raises << " raise, " << calls << " checks or calls; result: " << result
            << "\n";
}

}  // namespace poker_round
}  // namespace
}  // namespace orv::test
