/*
 * Runs the shared scenarios for a full save list on poker, leaving with and without saving.
 */
#include "full_save_list.h"

namespace orv::test {
namespace {

TEST_F(FullSaveListTest, PokerMakesRoomFromThePauseMenuAndThenSaves) { makeRoomAndSave("poker", "poker.ask_leave"); }

TEST_F(FullSaveListTest, PokerLeftUnsavedIsAskedAsLostAndAddsNothing) { leaveUnsaved("poker"); }

}  // namespace
}  // namespace orv::test
