#pragma once
// A GameCore started over the fake core, with a clock the test moves and
// services that record what the core asked for.

#include <gtest/gtest.h>

#include <QAccessible>

#include <memory>
#include <string>
#include <vector>

#include "fake_core.h"
#include "game_core.h"

namespace orv::test {

class DesktopTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Moves the clock and ticks once.
  void tick(double seconds = 0.01);
  // Runs the event loop's waiting work (deferred calls, timers due now).
  void settle();
  // Sets the fake's display model and lets GameCore read it.
  void showMenu(std::string title, std::vector<std::string> lines, int selected);
  // The core asks for a form during a frame (fields as show_form's), and
  // the window follows.
  void coreAsksForm(char const* title, int count, char const* const* labels, int const* kinds,
                    char const* const* values, int const* numbers, void* token);

  double now = 100;
  std::vector<std::string> spoken;
  std::vector<void*> spokenTokens;
  int stops = 0;
  bool promiseSpeech = true;
  std::vector<std::string> copied;
  std::vector<std::string> opened;  // files handed to the system's opener
  bool opens = true;                // whether it opens them
  int quits = 0;
  desktop::SaveOutcome saveOutcome{true, nullptr};
  std::function<void()> duringSave;  // runs inside the save service (a dialog's loop)
  std::unique_ptr<desktop::GameCore> core;
};

// The focus gains the screen reader is told of while it lives, each as
// (object, child; -1 for the object itself). Without a reader (offscreen)
// Qt tells nothing: `deliver` hands an event on as Qt does to a reader.
class ToldFocus {
 public:
  ToldFocus();
  ~ToldFocus();
  ToldFocus(ToldFocus const&) = delete;
  ToldFocus& operator=(ToldFocus const&) = delete;

  void deliver(QAccessibleEvent* event);
  std::vector<std::pair<QObject*, int>> gains;

 private:
  QAccessible::UpdateHandler previous_;
};

}  // namespace orv::test
