// A word of hangman played in the window: Enter opens the letter sheet (from
// the start, before the word is drawn, as an eager player presses it), a
// letter is typed in it and Enter answers it, until the word is found or
// the player is hanged.

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <regex>

#include "desktop_session.h"
#include "form_sheet.h"
#include "key_translation.h"
#include "play_steps.h"
#include "root_view.h"

namespace orv::test {
namespace {

namespace keys = desktop::keys;

// A phrase as a pattern: each of its {...} places stands for any text.
std::regex hangmanPattern(std::string const& phrase) {
  std::string out;
  for (std::size_t i = 0; i < phrase.size(); ++i) {
    if (phrase[i] == '{') {
      std::size_t const close = phrase.find('}', i);
      if (close != std::string::npos) {
        out += ".+";
        i = close;
        continue;
      }
    }
    if (std::string_view(R"(\^$.|?*+()[]{})").find(phrase[i]) != std::string_view::npos) out += '\\';
    out += phrase[i];
  }
  return std::regex(out);
}

bool hangmanHeard(std::vector<std::string> const& said, std::regex const& pattern) {
  for (std::string const& line : said)
    if (std::regex_match(line, pattern)) return true;
  return false;
}

// Types into the sheet's field as the keyboard does: the key with its text,
// then Enter, which answers the sheet with its default button.
void typeLetterInSheet(desktop::FormSheet& sheet, char letter) {
  QWidget* field = sheet.focusWidget();
  ASSERT_NE(qobject_cast<QLineEdit*>(field), nullptr) << "the sheet's field has no focus";
  int const qtKey = Qt::Key_A + (letter - 'a');
  QString const text(QChar::fromLatin1(letter));
  QKeyEvent press(QEvent::KeyPress, qtKey, Qt::NoModifier, static_cast<quint32>(keys::letter(letter)), 0, 0, text);
  QApplication::sendEvent(field, &press);
  QKeyEvent release(QEvent::KeyRelease, qtKey, Qt::NoModifier, static_cast<quint32>(keys::letter(letter)), 0, 0, text);
  QApplication::sendEvent(field, &release);
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, keys::Return, 0, 0, QStringLiteral("\r"));
  QApplication::sendEvent(field, &enter);
}

TEST(HangmanRound, PlaysAWordToItsResultInTheWindow) {
  DesktopSession s;
  toMainMenu(s);
  if (HasFatalFailure()) return;
  std::size_t const start = historySize(s);
  ASSERT_TRUE(startLocalTable(s, GameRoad{"hangman", "puzzle", "hangman.name", nullptr}, 0))
      << "at " << s.core().picture().title;

  std::regex const wordStart = hangmanPattern(s.phrase("hangman.word_start"));
  std::regex const won = hangmanPattern(s.phrase("hangman.won"));
  std::regex const hanged = hangmanPattern(s.phrase("hangman.hanged"));
  std::regex const good = hangmanPattern(s.phrase("hangman.good") + " " + s.phrase("hangman.errors_left"));
  std::regex const bad = hangmanPattern(s.phrase("hangman.bad") + " " + s.phrase("hangman.errors_left"));
  auto const said = [&] { return saidSince(s, start); };

  // Enter from the start, twice a second, as an eager player asks for the
  // letter sheet: told to wait until the word is drawn, then the sheet.
  for (int i = 0; i < 30 && !s.window().root()->formSheet(); ++i) {
    s.press(Qt::Key_Return, keys::Return);
    s.pumpUntil([&] { return s.window().root()->formSheet() != nullptr; }, 0.5);
  }
  ASSERT_NE(s.window().root()->formSheet(), nullptr)
      << "Enter opened no letter sheet in 15 s; said: " << ::testing::PrintToString(said());
  EXPECT_TRUE(hangmanHeard(said(), wordStart)) << "a sheet before the word; said: " << ::testing::PrintToString(said());

  // The letters in the order of their use in English words: every word ends
  // before they run out.
  std::string const letters = "esiarntolcdupmghbyfvkwzxqj";
  std::size_t guesses = 0;
  for (char letter : letters) {
    if (hangmanHeard(said(), won) || hangmanHeard(said(), hanged)) break;
    std::size_t const before = historySize(s);
    if (!s.window().root()->formSheet()) s.press(Qt::Key_Return, keys::Return);
    ASSERT_TRUE(s.pumpUntil([&] { return s.window().root()->formSheet() != nullptr; }, 3))
        << "Enter opened no letter sheet; said: " << ::testing::PrintToString(said());
    typeLetterInSheet(*s.window().root()->formSheet(), letter);
    if (HasFatalFailure()) return;
    ++guesses;
    ASSERT_TRUE(s.pumpUntil(
        [&] {
          std::vector<std::string> const now = saidSince(s, before);
          return hangmanHeard(now, good) || hangmanHeard(now, bad) || hangmanHeard(now, won) ||
                 hangmanHeard(now, hanged);
        },
        5))
        << "no answer to " << letter << "; said: " << ::testing::PrintToString(saidSince(s, before));
    EXPECT_EQ(s.window().root()->formSheet(), nullptr) << "the sheet stayed open after " << letter;
  }
  std::vector<std::string> const all = said();
  EXPECT_TRUE(hangmanHeard(all, won) || hangmanHeard(all, hanged))
      << "no result after " << guesses << " letters; said: " << ::testing::PrintToString(all);
  EXPECT_GE(guesses, 1u);
}

}  // namespace
}  // namespace orv::test
