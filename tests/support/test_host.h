#pragma once
// A host for end-to-end tests: it drives the core through the public header
// only, records every callback in order, and answers the core's requests the
// way a test asks it to.
//
// The core's handle is never destroyed and its folders and registries are
// process-wide. The tests of one suite run one after another in one process
// (a suite that forks after threads started runs alone; see
// cmake/test_processes_list.cmake), each with a TestHost of its own: a core
// an earlier test left running calls a line that outlives its host and
// drops the call. A test that says goodbye() holds the core to its promise:
// any call after it fails the test that is running.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "api/orv.h"
#include "support/temp_dir.h"

namespace orv::test {

// One callback the core made, with its arguments in the order of the
// callback's signature.
struct HostCall {
  std::string what;                // the slot name: "speak", "show_form", ...
  std::vector<std::string> texts;  // the string arguments
  std::vector<int> numbers;        // the int arguments (and arrays, flattened)
  void* token = nullptr;           // speak and show_form
  // show_form only: field i's label, kind and text (numbers holds its number).
  std::vector<std::string> labels;
  std::vector<int> kinds;
  std::vector<std::string> values;
};

// The display model as the host reads it.
struct DisplaySnapshot {
  std::uint64_t revision = 0;
  std::string title;
  std::vector<std::string> lines;
  int selected = -1;
  std::vector<std::string> subtitles;
  bool leaving = false;
};

// How the host answers speak.
enum class SpeechMode {
  Estimate,  // returns 0: the core paces by its own estimate (the desktop host)
  Later,     // returns 1; the test reports with finishSpeech()
  AtOnce,    // reports orv_speech_done from inside speak, then returns 1
};

struct TestHostOptions {
  SpeechMode speech = SpeechMode::Estimate;
  // Edits the callback table before orv_create (set slots to NULL).
  std::function<void(orv_host&)> edit;
  // Gives orv_create a NULL table instead of the recording one.
  bool nullTable = false;
  // Language passed to orv_create.
  std::string language = "en";
  // Files written into the resource and data folders before orv_create,
  // by path relative to the folder.
  std::map<std::string, std::string> resourceFiles;
  std::map<std::string, std::string> dataFiles;
  // Runs on the data folder after those are written, before orv_create (a
  // pipe or a link put where a file of the program is looked for).
  std::function<void(std::filesystem::path const& data)> prepareData;
  // Copy the project's language files into the resource folder.
  bool projectLanguages = true;
  // Folders linked into the resource folder before orv_create, by name
  // (the built sounds, for runs that hear the real files).
  std::map<std::string, std::filesystem::path> resourceLinks;
  // Each frame first waits until the transport read what was queued
  // before it, and takes the server's messages by their bytes alone, not
  // by the time they take, so that what a frame takes never depends on the
  // machine's speed; a benchmark turns it off to take what is ready within
  // the frame's time, as the program does.
  bool awaitReads = true;
};

class TestHost {
 public:
  struct Line;
  explicit TestHost(TestHostOptions options = {});
  ~TestHost();
  TestHost(TestHost const&) = delete;
  TestHost& operator=(TestHost const&) = delete;

  orv_handle* handle() const { return handle_; }
  std::filesystem::path const& resourceDir() const { return resources_.path(); }
  std::filesystem::path const& dataDir() const { return data_.path(); }
  std::string log() const;  // the core's debug log so far

  // Driving.
  void start() { orv_start(handle_); }
  // orv_goodbye; from its return on, every callback is a late call.
  void goodbye();
  // The slots the core called after goodbye(), in order.
  std::vector<std::string> lateCalls() const;
  void tick(double seconds = 0.01, int times = 1);
  // Ticks until `done` holds or `limit` seconds of core time passed; true
  // when it held.
  bool tickUntil(std::function<bool()> const& done, double limit = 30, double step = 0.05);
  // Ticks until `done` holds, also through a table's "Loading…", whose work
  // (decoding sounds, building lookup tables) takes real time however fast
  // the core's time runs here.
  bool tickThroughLoading(std::function<bool()> const& done);
  // Ticks until something spoken begins as the phrase of one of `keys`
  // does (the moment a game gives the player the turn, say).
  [[nodiscard]] bool tickUntilSaid(std::vector<char const*> const& keys, double limit = 30);
  void press(int action);  // press and release
  void down(int action, bool repeat = false);
  void up(int action);
  DisplaySnapshot display() const;
  // Chooses the displayed line that reads `line` as a desktop host does
  // (orv_display_choose), then ticks once; false when no line reads so.
  [[nodiscard]] bool choose(std::string const& line);
  // The same with the keys: to the first line, down to that one, activate.
  [[nodiscard]] bool chooseByKeys(std::string const& line);
  // From the main menu to a new local table of `game` (a phrase key) in
  // `category`, at `level` first if one is given, with that many bots
  // seated and the game started (a game without a table starts at once);
  // false when a step's line was not there.
  [[nodiscard]] bool startLocalTable(char const* category, char const* game, int bots, char const* level = nullptr);
  // The phrase of `key` in the core's language.
  std::string phrase(char const* key) const { return orv_phrase(handle_, key); }
  // The fixed start of a phrase, before its first placeholder.
  std::string opening(char const* key) const {
    std::string const text = phrase(key);
    return text.substr(0, text.find('{'));
  }

  // Recorded calls.
  std::vector<HostCall> calls() const;
  std::vector<HostCall> callsOf(std::string const& what) const;
  // The first text argument of each call of one slot, in order.
  std::vector<std::string> textsOf(std::string const& what) const;
  // Whether something spoken begins with `start`.
  bool saidStarting(std::string const& start) const;
  void clearCalls();

  // Speech completions promised and not yet reported (SpeechMode::Later).
  std::vector<void*> pendingSpeech() const;
  // Reports every promised completion.
  void finishSpeech();

  // Answers of the host. Each may be changed at any time.
  std::map<std::string, std::string> store;  // the secure store
  // Replaces store_read when set: (name, capacity) -> (result, bytes copied).
  std::function<std::pair<int, std::string>(std::string const&, int)> storeRead;
  int storeWriteResult = 1;
  int openFileResult = 1;
  int saveTextFileResult = 1;
  std::string savedTextFileAs;  // the name save_text_file reports; empty: none
  int saveHistoryResult = 1;
  // Runs inside show_form after the call is recorded.
  std::function<void(void*, HostCall const&)> onForm;
  // The socket callbacks, after they are recorded (a real connection for
  // the end-to-end tests; see support/server/server_link.h).
  std::function<void(int connection, std::string const& url)> onNetConnect;
  std::function<void(std::string const& text)> onNetSendText;
  std::function<void(std::string const& bytes)> onNetSendBinary;
  std::function<void()> onNetClose;
  // The radio's downloads, after they are recorded (a station served on
  // threads of the test's own).
  std::function<void(int id, std::string const& url)> onStreamStart;
  std::function<void(int id)> onStreamCancel;

 private:
  class Visit;
  void update(double seconds);
  void record(HostCall call);
  orv_host table();

  TestHostOptions options_;
  TempDir resources_;
  TempDir data_;
  orv_handle* handle_ = nullptr;
  mutable std::mutex mutex_;
  std::vector<HostCall> calls_;
  std::vector<void*> pendingSpeech_;
  Line* const line_;  // never freed: the core may call it after this is gone
};

}  // namespace orv::test
