/*
 * Runs two shared save-list scenarios for hangman: making room and saving, and leaving a game
 * unsaved.
 */
#include "full_save_list.h"

namespace orv::test {
namespace {

TEST_F(FullSaveListTest, HangmanMakesRoomFromThePauseMenuAndThenSaves) { makeRoomAndSave("hangman", "hangman.ask_leave"); }

TEST_F(FullSaveListTest, HangmanLeftUnsavedIsAskedAsLostAndAddsNothing) { leaveUnsaved("hangman"); }

}  // namespace
}  // namespace orv::test
