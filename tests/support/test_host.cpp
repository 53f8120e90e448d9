/*
 * Runs the core against a host whose callbacks record what they are asked and answer as the test
 * has set. The constructor lays out the resource and data folders, then creates the core with a
 * table of callbacks; the test sends input, advances frames and reads back the recorded calls or
 * the display. Callbacks may come on any thread, so the records are kept under one mutex, and each
 * callback first passes a Visit, which decides whether the host may still be used. Destroying the
 * host does not destroy the core, so that gate has to outlast the host.
 */
#include "support/test_host.h"
#include "api/orv.h"
#include "api/api_instance.h"
#include "support/build_paths.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <thread>
#include <utility>

#include <gtest/gtest.h>

namespace orv::test {
namespace {

// Callbacks may be handed a null text, which std::string cannot be built from; it is recorded as
// an empty one.
std::string text(char const* s) { return s ? s : ""; }

}  // namespace

// What the core's callbacks reach: it outlives its TestHost (it is never
// freed), so that a call after the host is gone finds no freed memory. The
// host leaves it in its destructor once no callback is inside it; after
// goodbye() every call is a late one, which fails the test that is running.
struct TestHost::Line {
  // Guards all the fields below; it is separate from the host's own mutex_, which covers the
  // recorded calls.
  std::mutex mutex;
  // Signalled when `inside` falls to 0, which the host's destructor waits for.
  std::condition_variable idle;
  // Null once the host's destructor has begun; a Visit that finds it null is turned away.
  TestHost* owner = nullptr;
  int inside = 0;  // callbacks running, on any thread
  bool saidGoodbye = false;
  // Keeps the notice about dropped calls to one per line, however many calls follow.
  bool droppedAny = false;
  std::vector<std::string> late;  // slots called after goodbye
};

namespace {

// Every line of the process, kept where the leak check sees them held.
TestHost::Line* newLine() {
  // A deque does not move its elements when one is added at the end, so the pointers given to
  // earlier hosts and their cores stay good.
  static auto* lines = new std::deque<TestHost::Line>;
  static std::mutex mutex;
  std::lock_guard lock(mutex);
  return &lines->emplace_back();
}

}  // namespace

// One callback's passage through the line: the host it may use, or none.
class TestHost::Visit {
 public:
  Visit(void* context, char const* slot) : line_(*static_cast<Line*>(context)) {
    std::lock_guard lock(line_.mutex);
    // Tested before the owner, so a call after goodbye counts as late even when the host has been
    // destroyed as well.
    if (line_.saidGoodbye) {
      line_.late.emplace_back(slot);
      std::fprintf(stderr, "TestHost: the core called %s after orv_goodbye had returned\n", slot);
      // A test failure can be added only while a test runs; outside one, the call is still printed
      // and listed in `late`.
      if (::testing::UnitTest::GetInstance()->current_test_info())
        ADD_FAILURE() << "the core called " << slot << " after orv_goodbye had returned";
      return;
    }
    if (!line_.owner) {
      if (!std::exchange(line_.droppedAny, true))
        std::fprintf(stderr, "TestHost: %s dropped, its host gone (the core was never told goodbye)\n", slot);
      return;
    }
    host_ = line_.owner;
    // Counted under the same lock that read the owner, so the destructor cannot slip between
    // finding the host and marking it as in use.
    ++line_.inside;
  }
  ~Visit() {
    // A visit that was turned away was not counted, so it must not count down either.
    if (!host_) return;
    std::lock_guard lock(line_.mutex);
    if (--line_.inside == 0) line_.idle.notify_all();
  }
  Visit(Visit const&) = delete;
  Visit& operator=(Visit const&) = delete;
  explicit operator bool() const { return host_ != nullptr; }
  // To be used only after the bool test has passed; a refused visit has no host to refer to.
  TestHost& operator*() const { return *host_; }

 private:
  Line& line_;
  TestHost* host_ = nullptr;
};

TestHost::TestHost(TestHostOptions options) : options_(std::move(options)), line_(newLine()) {
  // The owner is set before orv_create, so that callbacks made during creation already find their
  // host.
  line_->owner = this;
  if (options_.projectLanguages) {
    std::error_code ec;
    std::filesystem::copy(std::filesystem::path(ORV_SOURCE_DIR) / "resources" / "Lang", resources_.path() / "Lang",
                          std::filesystem::copy_options::recursive, ec);
  }
  // Written after the project's languages, so a test can replace one of the copied files by giving
  // the same name.
  for (auto const& [name, content] : options_.resourceFiles) writeFile(resources_.path() / name, content);
  for (auto const& [name, target] : options_.resourceLinks) {
    std::error_code ec;
    std::filesystem::create_directory_symlink(target, resources_.path() / name, ec);
  }
  for (auto const& [name, content] : options_.dataFiles) writeFile(data_.path() / name, content);
  // Runs when the listed data files are in place but before the core exists, so it can still
  // change what the core finds at its start.
  if (options_.prepareData) options_.prepareData(data_.path());

  orv_host host = table();
  // The test may change or clear single slots here, before the core is given the table.
  if (options_.edit) options_.edit(host);
  handle_ = orv_create(resources_.path().c_str(), data_.path().c_str(), options_.language.c_str(),
                       options_.nullTable ? nullptr : &host);
}

// The handle outlives this object by design; nothing of the core is torn
// down, and its later calls find the line empty.
TestHost::~TestHost() {
  std::unique_lock lock(line_->mutex);
  // Clearing the owner first keeps new visits out, so the count can only fall while the wait lets
  // go of the lock. A callback must not destroy its own host: its visit would keep the count above
  // 0 and the wait would not end.
  line_->owner = nullptr;
  line_->idle.wait(lock, [&] { return line_->inside == 0; });
}

void TestHost::goodbye() {
  orv_goodbye(handle_);
  std::lock_guard lock(line_->mutex);
  // Set only after orv_goodbye has returned, so callbacks the core makes while saying goodbye are
  // still served as usual.
  line_->saidGoodbye = true;
}

std::vector<std::string> TestHost::lateCalls() const {
  std::lock_guard lock(line_->mutex);
  return line_->late;
}

std::string TestHost::log() const { return readFile(data_.path() / "debug.txt"); }

void TestHost::update(double seconds) {
  // The transport reads the server's messages on a thread of its own: a
  // message the host handed over before this frame is read by it, as a
  // test expects of what it sent.
  if (options_.awaitReads && handle_ && handle_->transport) {
    handle_->transport->awaitRead();
    if (handle_->online) handle_->online->frameClock = nullptr;
  }
  orv_update(handle_, seconds);
}

void TestHost::tick(double seconds, int times) {
  for (int i = 0; i < times; ++i) update(seconds);
}

bool TestHost::tickUntil(std::function<bool()> const& done, double limit, double step) {
  // The limit is in core time, not real time: a limit of 1 with a step of 0.25 makes five updates,
  // at 0, 0.25, 0.5, 0.75 and 1. The condition is tested before each update and once more after
  // the last, so one that already holds costs no frame.
  for (double t = 0; t <= limit; t += step) {
    if (done()) return true;
    update(step);
  }
  return done();
}

namespace {

// The index of the displayed line that reads `line`, or -1.
int lineIndex(DisplaySnapshot const& d, std::string const& line) {
  // When several lines read the same, the first one counts.
  auto const at = std::find(d.lines.begin(), d.lines.end(), line);
  return at == d.lines.end() ? -1 : static_cast<int>(at - d.lines.begin());
}

}  // namespace

bool TestHost::startLocalTable(char const* category, char const* game, int bots, char const* level) {
  if (!tickUntil([&] { return display().title == phrase("platform.main_menu"); })) return false;
  // Each choice ticks a frame, and the next line is then looked up on the new display; a line that
  // is not there ends the walk with false.
  for (char const* line : {"platform.games", "platform.table_create", category, game})
    if (!choose(phrase(line))) return false;
  if (level && !choose(phrase(level))) return false;
  // Without a start line there is no table to fill, so the walk is already done and `bots` is not
  // used.
  if (lineIndex(display(), phrase("platform.table_start")) < 0) return true;
  for (int i = 0; i < bots; ++i) press(ORV_ACTION_ADD_BOT);
  tick();
  return choose(phrase("platform.table_start"));
}

bool TestHost::tickThroughLoading(std::function<bool()> const& done) {
  // The deadline is real time, because loading may depend on work that core time does not speed
  // up. Each round runs about half a second of core time and then sleeps 10 ms, leaving other
  // threads room to get on.
  auto const until = std::chrono::steady_clock::now() + std::chrono::minutes(2);
  while (std::chrono::steady_clock::now() < until) {
    if (tickUntil(done, 0.5, 0.01)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return done();
}

bool TestHost::tickUntilSaid(std::vector<char const*> const& keys, double limit) {
  std::vector<std::string> openings;
  // The openings are worked out once, and any one of them is enough. Speech recorded before the
  // call counts too, so clearCalls is needed first when only new speech should match.
  for (char const* key : keys) openings.push_back(opening(key));
  return tickUntil(
      [&] { return std::any_of(openings.begin(), openings.end(), [&](std::string const& o) { return saidStarting(o); }); },
      limit);
}

void TestHost::press(int action) {
  // Both halves go in without a frame between them; the caller ticks when it needs the effect.
  orv_input(handle_, action, 1, 0);
  orv_input(handle_, action, 0, 0);
}

void TestHost::down(int action, bool repeat) { orv_input(handle_, action, 1, repeat ? 1 : 0); }

void TestHost::up(int action) { orv_input(handle_, action, 0, 0); }

// Gathers the display through the C interface as it is now. An index taken from it holds only
// until the display changes, which is why choose and chooseByKeys each take a new one.
DisplaySnapshot TestHost::display() const {
  DisplaySnapshot d;
  d.revision = orv_display_revision(handle_);
  d.title = orv_display_title(handle_);
  for (int i = 0, n = orv_display_line_count(handle_); i < n; ++i) d.lines.emplace_back(orv_display_line(handle_, i));
  d.selected = orv_display_selected(handle_);
  d.leaving = orv_display_leaving(handle_) != 0;
  for (int i = 0, n = orv_display_subtitle_count(handle_); i < n; ++i)
    d.subtitles.emplace_back(orv_display_subtitle(handle_, i));
  return d;
}

bool TestHost::choose(std::string const& line) {
  int const index = lineIndex(display(), line);
  if (index < 0) return false;
  orv_display_choose(handle_, index);
  // One frame lets the choice take effect before the caller looks at the display again.
  tick();
  return true;
}

bool TestHost::chooseByKeys(std::string const& line) {
  int const index = lineIndex(display(), line);
  if (index < 0) return false;
  // Starting from the first line makes the count independent of the present selection: index 3 is
  // FIRST, three times DOWN, then ACTIVATE. This relies on each DOWN moving by exactly one line.
  press(ORV_ACTION_FIRST);
  for (int i = 0; i < index; ++i) press(ORV_ACTION_DOWN);
  press(ORV_ACTION_ACTIVATE);
  tick();
  return true;
}

std::vector<HostCall> TestHost::calls() const {
  // Gives back a copy, so a test can walk through it while callbacks go on recording.
  std::lock_guard lock(mutex_);
  return calls_;
}

std::vector<HostCall> TestHost::callsOf(std::string const& what) const {
  std::lock_guard lock(mutex_);
  std::vector<HostCall> out;
  for (auto const& c : calls_)
    if (c.what == what) out.push_back(c);
  return out;
}

std::vector<std::string> TestHost::textsOf(std::string const& what) const {
  std::vector<std::string> out;
  // A call without texts still gives an entry, an empty one, so positions here match those in
  // callsOf.
  for (auto const& c : callsOf(what)) out.push_back(c.texts.empty() ? std::string() : c.texts.front());
  return out;
}

bool TestHost::saidStarting(std::string const& start) const {
  auto const said = textsOf("speak");
  return std::any_of(said.begin(), said.end(), [&](std::string const& s) { return s.starts_with(start); });
}

void TestHost::clearCalls() {
  std::lock_guard lock(mutex_);
  // Speech awaiting its end is kept, so finishSpeech can still complete lines whose calls were
  // cleared. Counts taken earlier with textsOf no longer fit the new list.
  calls_.clear();
}

std::vector<void*> TestHost::pendingSpeech() const {
  std::lock_guard lock(mutex_);
  return pendingSpeech_;
}

void TestHost::finishSpeech() {
  std::vector<void*> tokens;
  {
    std::lock_guard lock(mutex_);
    // The tokens are taken out under the lock and reported without it, since a report may make the
    // core speak again and the speak callback needs the same mutex. Speech added meanwhile waits
    // for the next finishSpeech.
    tokens.swap(pendingSpeech_);
  }
  for (void* token : tokens) orv_speech_done(handle_, token);
}

void TestHost::record(HostCall call) {
  // Takes the lock itself, so it must not be called with mutex_ held.
  std::lock_guard lock(mutex_);
  calls_.push_back(std::move(call));
}

// Fills the callbacks with lambdas that capture nothing, as plain C function pointers require; the
// host is reached through the context argument instead. Each one opens a Visit, records its call
// and only then runs the test's hook, if it has one, so a hook already finds the call in the
// records. Hooks run without mutex_ held but inside the Visit, which keeps the host alive until
// they return.
orv_host TestHost::table() {
  orv_host h{};
  // The core is given the line and not the host, because it may still call after the host has been
  // destroyed.
  h.context = line_;
  h.speak = [](void* c, char const* t, void* token) -> int {
    Visit const v(c, "speak");
    if (!v) return 0;
    TestHost& host = *v;
    host.record({"speak", {text(t)}, {}, token});
    // A return of 1 promises that orv_speech_done will be called with the token, and 0 says that
    // no end will be reported. Later keeps the token for finishSpeech, while AtOnce reports the
    // end before speak has even returned.
    switch (host.options_.speech) {
      case SpeechMode::Estimate:
        return 0;
      case SpeechMode::Later: {
        std::lock_guard lock(host.mutex_);
        host.pendingSpeech_.push_back(token);
        return 1;
      }
      case SpeechMode::AtOnce:
        orv_speech_done(host.handle_, token);
        return 1;
    }
    return 0;
  };
  h.stop_speech = [](void* c) {
    Visit const v(c, "stop_speech");
    if (!v) return;
    TestHost& host = *v;
    host.record({"stop_speech"});
  };
  h.show_caption = [](void* c, char const* t) {
    Visit const v(c, "show_caption");
    if (!v) return;
    TestHost& host = *v;
    host.record({"show_caption", {text(t)}});
  };
  h.open_settings = [](void* c) {
    Visit const v(c, "open_settings");
    if (!v) return;
    TestHost& host = *v;
    host.record({"open_settings"});
  };
  h.quit = [](void* c) {
    Visit const v(c, "quit");
    if (!v) return;
    TestHost& host = *v;
    host.record({"quit"});
  };
  h.net_connect = [](void* c, int connection, char const* url) {
    Visit const v(c, "net_connect");
    if (!v) return;
    TestHost& host = *v;
    host.record({"net_connect", {text(url)}, {connection}});
    if (host.onNetConnect) host.onNetConnect(connection, text(url));
  };
  h.net_send_text = [](void* c, char const* t) {
    Visit const v(c, "net_send_text");
    if (!v) return;
    TestHost& host = *v;
    host.record({"net_send_text", {text(t)}});
    if (host.onNetSendText) host.onNetSendText(text(t));
  };
  h.net_close = [](void* c) {
    Visit const v(c, "net_close");
    if (!v) return;
    TestHost& host = *v;
    host.record({"net_close"});
    if (host.onNetClose) host.onNetClose();
  };
  h.show_form = [](void* c, char const* title, int count, char const* const* labels, int const* kinds,
                   char const* const* values, int const* numbers, void* token) {
    Visit const v(c, "show_form");
    if (!v) return;
    TestHost& host = *v;
    HostCall call{"show_form", {text(title)}, {}, token};
    // The four arrays run in parallel with `count` entries each; they are copied here, so the
    // recorded form does not depend on the caller's memory.
    for (int i = 0; i < count; ++i) {
      call.labels.push_back(text(labels[i]));
      call.kinds.push_back(kinds[i]);
      call.values.push_back(text(values[i]));
      call.numbers.push_back(numbers[i]);
    }
    host.record(call);
    if (host.onForm) host.onForm(token, call);
  };
  h.copy_text = [](void* c, char const* t) {
    Visit const v(c, "copy_text");
    if (!v) return;
    TestHost& host = *v;
    host.record({"copy_text", {text(t)}});
  };
  h.save_text_file = [](void* c, char const* name, char const* t, char* savedName, int capacity) -> int {
    Visit const v(c, "save_text_file");
    if (!v) return 0;
    TestHost& host = *v;
    host.record({"save_text_file", {text(name), text(t)}, {capacity}});
    std::string const& as = host.savedTextFileAs;
    if (savedName && capacity > 0) std::memcpy(savedName, as.c_str(), std::min<std::size_t>(as.size() + 1, capacity));
    return host.saveTextFileResult;
  };
  h.net_send_binary = [](void* c, void const* data, int length) {
    Visit const v(c, "net_send_binary");
    if (!v) return;
    TestHost& host = *v;
    // A negative length gives an empty text here, while the recorded number keeps the length as it
    // came.
    std::string bytes(static_cast<char const*>(data), static_cast<std::size_t>(std::max(length, 0)));
    host.record({"net_send_binary", {bytes}, {length}});
    if (host.onNetSendBinary) host.onNetSendBinary(bytes);
  };
  h.store_read = [](void* c, char const* name, char* buffer, int capacity) -> int {
    Visit const v(c, "store_read");
    if (!v) return 0;
    TestHost& host = *v;
    host.record({"store_read", {text(name)}, {capacity}});
    if (host.storeRead) {
      // The test's own reader replaces the store: its bytes are cut to the capacity, but its
      // result is returned unchanged, so it may claim a length that differs from what was copied.
      auto [result, bytes] = host.storeRead(text(name), capacity);
      std::memcpy(buffer, bytes.data(), std::min<std::size_t>(bytes.size(), static_cast<std::size_t>(capacity)));
      return result;
    }
    auto it = host.store.find(text(name));
    if (it == host.store.end()) return 0;
    int const length = static_cast<int>(it->second.size());
    // A value that does not fit is not copied, yet its full length is returned: 10 bytes with a
    // capacity of 4 leave the buffer untouched and give 10. A missing name gives 0.
    if (length <= capacity) std::memcpy(buffer, it->second.data(), it->second.size());
    return length;
  };
  h.store_write = [](void* c, char const* name, char const* value) -> int {
    Visit const v(c, "store_write");
    if (!v) return 0;
    TestHost& host = *v;
    host.record({"store_write", {text(name), text(value)}});
    // A result of 0 plays a store that refuses the write: the call is recorded but the stored
    // value stays as it was.
    if (host.storeWriteResult == 0) return 0;
    // Writing an empty value removes the name, so a later read finds it missing.
    if (text(value).empty())
      host.store.erase(text(name));
    else
      host.store[text(name)] = text(value);
    return host.storeWriteResult;
  };
  h.show_line = [](void* c, char const* t) {
    Visit const v(c, "show_line");
    if (!v) return;
    TestHost& host = *v;
    host.record({"show_line", {text(t)}});
  };
  h.stream_start = [](void* c, int id, char const* url) {
    Visit const v(c, "stream_start");
    if (!v) return;
    TestHost& host = *v;
    host.record({"stream_start", {text(url)}, {id}});
    if (host.onStreamStart) host.onStreamStart(id, text(url));
  };
  // Only recorded: unlike stream_start, it has no hook through which a test could answer.
  h.stream_start_public = [](void* c, int id, char const* url) {
    Visit const v(c, "stream_start_public");
    if (!v) return;
    TestHost& host = *v;
    host.record({"stream_start_public", {text(url)}, {id}});
  };
  h.stream_cancel = [](void* c, int id) {
    Visit const v(c, "stream_cancel");
    if (!v) return;
    TestHost& host = *v;
    host.record({"stream_cancel", {}, {id}});
    if (host.onStreamCancel) host.onStreamCancel(id);
  };
  h.open_stream_window = [](void* c) {
    Visit const v(c, "open_stream_window");
    if (!v) return;
    TestHost& host = *v;
    host.record({"open_stream_window"});
  };
  h.aac_create = [](void* c, int id) -> int {
    Visit const v(c, "aac_create");
    if (!v) return 0;
    TestHost& host = *v;
    host.record({"aac_create", {}, {id}});
    return 0;
  };
  h.aac_feed = [](void* c, int id, void const*, int length) -> int {
    Visit const v(c, "aac_feed");
    if (!v) return 0;
    TestHost& host = *v;
    // Keeps the id and the length of the data but not the bytes themselves.
    host.record({"aac_feed", {}, {id, length}});
    return 0;
  };
  h.aac_destroy = [](void* c, int id) {
    Visit const v(c, "aac_destroy");
    if (!v) return;
    TestHost& host = *v;
    host.record({"aac_destroy", {}, {id}});
  };
  h.open_file = [](void* c, char const* path) -> int {
    Visit const v(c, "open_file");
    if (!v) return 0;
    TestHost& host = *v;
    host.record({"open_file", {text(path)}});
    return host.openFileResult;
  };
  h.vibrate = [](void* c, int haptic) {
    Visit const v(c, "vibrate");
    if (!v) return;
    TestHost& host = *v;
    host.record({"vibrate", {}, {haptic}});
  };
  h.save_history = [](void* c, char const* name, char const* html) -> int {
    Visit const v(c, "save_history");
    if (!v) return 0;
    TestHost& host = *v;
    host.record({"save_history", {text(name), text(html)}});
    return host.saveHistoryResult;
  };
  return h;
}

}  // namespace orv::test
