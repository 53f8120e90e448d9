/*
 * Runs the common full-saved-list scenarios for President: one makes room and saves, the other
 * leaves unsaved.
 */
#include "full_save_list.h"

namespace orv::test {
namespace {

TEST_F(FullSaveListTest, PresidentMakesRoomFromThePauseMenuAndThenSaves) { makeRoomAndSave("president", "president.ask_leave"); }

TEST_F(FullSaveListTest, PresidentLeftUnsavedIsAskedAsLostAndAddsNothing) { leaveUnsaved("president"); }

}  // namespace
}  // namespace orv::test
