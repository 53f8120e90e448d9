#pragma once
// A stand-in for the core behind orv.h, for the desktop's tests: it keeps
// the callback table it was given, records every orv_ call in order, serves
// a display model and phrases the test sets, and notes any call made while
// another is still in progress (the core must never be re-entered).

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "api/orv.h"

namespace orv::test {

struct FormAnswer {
  void* token = nullptr;
  bool ok = false;
  bool arrays = false;  // texts and numbers were given
  std::vector<std::string> texts;
  std::vector<int> numbers;
};

struct FakeCore {
  orv_host host{};
  bool created = false;
  bool giveNoHandle = false;

  std::vector<std::string> calls;  // "orv_update", "orv_input 7 1 0", ...
  int depth = 0;
  std::vector<std::string> reentries;  // calls made inside another

  // Display model.
  std::uint64_t revision = 1;
  std::string title;
  std::vector<std::string> lines;
  int selected = -1;
  bool leaving = false;
  std::string status;
  std::vector<std::string> subtitles;
  orv_target target{};

  std::string topTitle;
  std::map<std::string, std::string> phrases;  // unknown keys give the key
  std::map<int, std::string> refusals;         // by view index
  int confirmQuit = 1;
  int maximize = 0;
  std::vector<double> updates;   // the seconds of each orv_update
  std::vector<double> speechUpdates;  // the seconds of each orv_update_speech
  std::vector<double> connectionUpdates;  // the seconds of each orv_update_connection
  bool connectionEnded = false;           // what orv_update_connection answers
  std::vector<std::string> said;  // orv_say
  std::vector<std::string> logged;
  std::vector<FormAnswer> answers;
  int formFields = 0;  // how many entries of an answer's arrays to read
  // Run inside orv_update / orv_input / orv_display_choose (to make callbacks).
  std::function<void()> duringUpdate;
  std::function<void(int action, int down)> duringInput;
  std::function<void(int line)> duringChoose;
  std::function<void()> duringFormDone;

  // Settings.
  std::vector<std::pair<std::string, std::string>> languages{{"en", "English"}, {"fr", "Français"}};
  std::string language;  // "" follows the system
  std::map<int, int> volumes;
  std::vector<std::string> outputs;
  std::string output;
  int borderSound = 0, vibration = 0, binaural = 0, binauralAvailable = 0;
  int privacyKnown = 0;
  std::vector<int> privacy{0, 1, 2, 3, 0};
  int exportResult = 1, importResult = 1;
  std::function<void(std::string const& path)> duringExport;
  std::function<void()> duringImport;

  // Radio stations.
  std::vector<std::pair<std::string, std::string>> stations;  // url, name
  int canShare = 0;
  int playResult = 1;

  // Side views.
  std::uint64_t messagesRevision = 0;
  int online = 0;
  std::vector<std::pair<std::string, std::string>> contacts;  // name, label
  std::map<std::string, std::vector<std::pair<int, std::string>>> conversations;  // level, text
  std::vector<std::string> sections{"Friends", "Requests", "Present", "Everybody"};
  std::map<int, std::vector<std::pair<std::string, std::string>>> friendLines;  // name, text
  std::map<std::string, std::vector<std::pair<int, std::string>>> friendActions;  // kind, label
  int actResult = 0;
  std::vector<std::pair<std::string, std::string>> games{{"archery", "Archery"}, {"poker", "Poker"}};
  std::vector<std::string> boardLines{"1. Ann, 30"};
  std::vector<std::string> voiceLines;
  std::string historyPage;
  int historyCount = 0;

  // Calls whose text starts with `prefix`.
  std::vector<std::string> callsOf(std::string const& prefix) const;
  void clearCalls() { calls.clear(); }
  void changeDisplay() { ++revision; }
};

// The one fake of this process, fresh for each test.
FakeCore& fakeCore();
void resetFakeCore();
orv_handle* fakeHandle();
extern std::string singleText;

}  // namespace orv::test
