#pragma once
// The frame's context for the hangman table, over resources of its own:
// phrases whose texts show their arguments and a word list of one word per
// level; game storage in its data folder, and a host form that the test
// answers.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "base/storage.h"
#include "frame/form_field.h"
#include "frame/input.h"
#include "frame_fixture.h"
#include "games/hangman/table.h"

namespace orv::test {

struct ShownForm {
  std::string title;
  std::vector<FormField> fields;
  std::function<void(bool, std::vector<FormField>)> done;
};

class HangmanTableTest : public FrameTest {
 protected:
  HangmanTableTest();

  // Runs speech and the table's frames for `seconds`, in 50 ms frames.
  void run(double seconds);
  // Runs until the table has a word open (or 60 s passed).
  void untilWordOpen();
  // The texts spoken since the last call.
  std::vector<std::string> said();
  void press(Action action, bool repeat = false);
  // Answers the last form shown with OK and `text`.
  void answer(std::string const& text);
  // Puts a word on the table's board, as a resumed game brings it back.
  void onWord(std::string const& word, int allowed = 6);
  nlohmann::json& stored() { return storage.game("hangman"); }

  Storage storage;
  std::vector<ShownForm> forms;
  HangmanTable table{false};

 private:
  std::size_t heard = 0;
};

}  // namespace orv::test
