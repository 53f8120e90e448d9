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

  std::regex const wordStart = phrasePattern(s.phrase("hangman.word_start"));
  std::regex const won = phrasePattern(s.phrase("hangman.won"));
  std::regex const hanged = phrasePattern(s.phrase("hangman.hanged"));
  std::regex const good = phrasePattern(s.phrase("hangman.good") + " " + s.phrase("hangman.errors_left"));
  std::regex const bad = phrasePattern(s.phrase("hangman.bad") + " " + s.phrase("hangman.errors_left"));
  std::vector<std::regex> const ends{won, hanged};
  std::vector<std::regex> const answers{good, bad, won, hanged};
  auto const said = [&] { return saidSince(s, start); };

  // Enter from the start, twice a second, as an eager player asks for the
  // letter sheet: told to wait until the word is drawn, then the sheet.
  for (int i = 0; i < 30 && !s.window().root()->formSheet(); ++i) {
    s.press(Qt::Key_Return, keys::Return);
    s.pumpUntil([&] { return s.window().root()->formSheet() != nullptr; }, 0.5);
  }
  ASSERT_NE(s.window().root()->formSheet(), nullptr)
      << "Enter opened no letter sheet in 15 s; said: " << ::testing::PrintToString(said());
  EXPECT_TRUE(firstMatch(said(), {wordStart})) << "a sheet before the word; said: " << ::testing::PrintToString(said());

  // The letters in the order of their use in English words: every word ends
  // before they run out.
  std::string const letters = "esiarntolcdupmghbyfvkwzxqj";
  std::size_t guesses = 0;
  for (char letter : letters) {
    if (firstMatch(said(), ends)) break;
    std::size_t const before = historySize(s);
    if (!s.window().root()->formSheet()) s.press(Qt::Key_Return, keys::Return);
    ASSERT_TRUE(s.pumpUntil([&] { return s.window().root()->formSheet() != nullptr; }, 3))
        << "Enter opened no letter sheet; said: " << ::testing::PrintToString(said());
    typeLetterInSheet(*s.window().root()->formSheet(), letter);
    if (HasFatalFailure()) return;
    ++guesses;
    ASSERT_TRUE(s.pumpUntil(
        [&] {
          return firstMatch(saidSince(s, before), answers).has_value();
        },
        5))
        << "no answer to " << letter << "; said: " << ::testing::PrintToString(saidSince(s, before));
    EXPECT_EQ(s.window().root()->formSheet(), nullptr) << "the sheet stayed open after " << letter;
  }
  std::vector<std::string> const all = said();
  EXPECT_TRUE(firstMatch(all, ends))
      << "no result after " << guesses << " letters; said: " << ::testing::PrintToString(all);
  EXPECT_GE(guesses, 1u);
}

}  // namespace
}  // namespace orv::test
