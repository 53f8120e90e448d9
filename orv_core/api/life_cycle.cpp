// The four life-cycle functions of the host interface.

#include <chrono>
#include <ctime>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "api/api_instance.h"
#include "api/context_host.h"
#include "api/display_model.h"
#include "api/host_output.h"
#include "api/radio_bridge.h"
#include "api/session_store.h"
#include "api/voice_panel.h"
#include "api/welcome_screen.h"
#include "frame/online_table.h"
#include "games/game_list.h"
#include "lobby/online_texts.h"
#include "lobby/say_event.h"
#include "base/data_file.h"
#include "base/data_file_writer.h"
#include "base/data_folder_lock.h"
#include "base/log.h"
#include "base/paths.h"
#include "base/own_files.h"

namespace {

using orv::api::guarded;

bool given(auto... callbacks) { return ((callbacks != nullptr) && ...); }

// A frame's step as the screens may take it: a host's clock that jumped back
// or a step that is no number moves nothing, and no step is longer than an
// hour (a host that slept), so that every clock stays a finite count.
constexpr double kLongestStep = 3600;
double frameStep(double seconds) {
  if (!(seconds > 0)) return 0;  // also not a number
  return seconds < kLongestStep ? seconds : kLongestStep;
}

// The debug log's first line: what a report of a fault needs to know first.
std::string logHeader(ApiInstance& h) {
  std::time_t const now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  char date[32] = "";
  std::tm local{};
  if (::localtime_r(&now, &local)) std::strftime(date, sizeof date, "%Y-%m-%d %H:%M:%S", &local);
  return std::string("api: Orvane ") + ORV_VERSION + ", " + date + ", data " + orv::paths::dataDir().string() +
         ", resources " + orv::paths::appDir().string() + ", language " + h.lang.code + ", sound: " +
         h.audio.outputsText();
}

// Without these folders every phrase is spoken as its key and no sound
// plays; one line says which folder the host pointed at wrongly.
void logMissingFolder() {
  std::error_code ec;
  if (!std::filesystem::is_directory(orv::paths::appDir(), ec)) {
    orv::log::write("api: the resource folder is missing: " + orv::paths::appDir().string());
  } else if (!std::filesystem::is_directory(orv::paths::langDir(), ec)) {
    orv::log::write("api: the language folder is missing: " + orv::paths::langDir().string());
  }
}

}  // namespace

orv_handle* orv_create(char const* appDir, char const* dataDir, char const* language, orv_host const* host) {
  orv::useGameList(&orv::makeGameList);
  // The online game screens speak the casino's news and error replies in
  // the lobby's words.
  orv::useLobbySpeakers({&orv::online::sayEvent, &orv::online::errorText});
  orv::paths::configure(appDir ? appDir : "", dataDir ? dataDir : "", language ? language : "en");
  // The program's files an older version made readable by others; a link to
  // a folder elsewhere is the player's choice and left as it is.
  if (std::error_code linkError; dataDir && *dataDir && !std::filesystem::is_symlink(dataDir, linkError))
    orv::tightenOwnFiles(dataDir);
  orv::log::open();
  orv::log::holdForHeader();  // until the language and the sound are known
  logMissingFolder();
  // What a save cut short by a kill left behind; no other thread writes yet.
  // Another program on the folder may be saving: only its holder clears it.
  if (orv::holdsDataFolder(orv::paths::dataDir())) {
    for (std::string const& name : orv::removeStaleTemporaries(orv::paths::dataDir()))
      orv::log::write("api: removed " + name + ", a temporary file left by an interrupted save");
  }

  auto* h = new ApiInstance;
  h->gate = std::make_unique<orv::api::HostGate>(host ? *host : orv_host{});
  h->host = h->gate->table();
  orv_host const& cb = h->host;

  // A failure while building leaves a handle whose missing parts every
  // function tolerates; the host still gets a handle, never NULL.
  guarded("orv_create", [&] {
    h->settings.load();
    h->storage.load();
    h->lang.variants = {"mac"};
    h->lang.load(h->settings.language.empty() ? orv::paths::systemLanguage() : h->settings.language);
    h->audio.start(std::vector<std::string>(h->settings.outputs.begin(), h->settings.outputs.end()));

    h->hostOutput = std::make_unique<orv::api::HostOutput>(cb);
    h->speech = std::make_unique<orv::Speech>(h->audio, *h->hostOutput);
    h->speech->others.othersDroppedText = [lang = &h->lang](std::size_t dropped) {
      return lang->format("platform.others_dropped", {orv::Arg("n", static_cast<long long>(dropped))});
    };
    h->speech->others.toMeDroppedText = [lang = &h->lang](std::size_t dropped) {
      return lang->format("platform.to_me_in_history", {orv::Arg("n", static_cast<long long>(dropped))});
    };
    h->speech->heldDroppedText = [lang = &h->lang](std::size_t dropped) {
      return lang->format("platform.held_in_history", {orv::Arg("n", static_cast<long long>(dropped))});
    };
    h->speech->others.crowdText = [lang = &h->lang](std::size_t came, std::size_t left) {
      char const* key = left == 0 ? "platform.crowd_came" : came == 0 ? "platform.crowd_left" : "platform.crowd_came_left";
      return lang->format(key, {orv::Arg("came", static_cast<long long>(came)), orv::Arg("left", static_cast<long long>(left))});
    };

    h->context = std::make_unique<orv::Context>();
    orv::Context& ctx = *h->context;
    ctx.audio = &h->audio;
    ctx.speech = h->speech.get();
    h->speech->stillTrue = [&ctx](orv::Speech::Owner owner) { return ctx.stillTrue(owner); };
    ctx.lang = &h->lang;
    ctx.settings = &h->settings;
    ctx.storage = &h->storage;
    orv::api::installHostFunctions(*h);

    orv::api::installRadio(*h);
    if (given(cb.net_connect, cb.net_send_text, cb.net_close)) {
      h->transport = std::make_unique<orv::api::HostTransport>(cb);
      h->online = std::make_unique<orv::net::OnlineClient>(*h->transport);
      h->online->frameClock = [] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
      };
      ctx.online = h->online.get();
      // After the audio engine started: streams made before never sound.
      h->voice = std::make_unique<orv::VoiceChat>(h->audio, *h->transport);
      orv::keepVoiceChoices(*h->voice, h->settings);
      if (given(cb.store_read, cb.store_write)) {
        h->online->loadSession = [h] { return orv::api::loadSession(*h); };
        h->online->storeSession = [h](std::string const& text) { return orv::api::storeSession(*h, text); };
      }
    }

    orv::api::applySettings(*h);
    // Said once, at the start, and the program runs on without a log.
    if (std::string const why = orv::log::refusal(); !why.empty()) {
      orv::log::write("api: debug.txt left aside (" + why + ")");
      h->speech->as(orv::Speech::Owner::program())
          .say(h->lang.format("platform.log_unavailable",
                              {orv::Arg("folder", orv::paths::dataDir().string()), orv::Arg("reason", why)}));
    }
  });
  orv::log::header(orv::api::guarded("orv_create", std::string("api: Orvane ") + ORV_VERSION,
                                     [&] { return logHeader(*h); }));

  orv::api::addLive(h);
  return h;
}

void orv_start(orv_handle* h) {
  if (!h || !h->context) return;
  guarded("orv_start", [&] {
    orv::Context& ctx = *h->context;
    if (ctx.screens.empty()) ctx.push(orv::makeWelcome());
  });
}

void orv_store_answered(orv_handle* h, char const* name, int kept, char const* value) {
  if (!h || !h->online || !name || std::string(name) != "session") return;
  guarded("orv_store_answered", [&] { h->online->storeAnswered(kept != 0, value ? value : ""); });
}

void orv_goodbye(orv_handle* h) {
  if (!h) return;
  guarded("orv_goodbye", [&] {
    if (h->online) h->online->disconnect();
    // The station's thread, with its download and decoder, ends here: the
    // host hears its cancel now, not from a thread left running.
    if (h->streams) h->streams->stop();
    // Nothing goes on using the processor for a handle said goodbye to: the
    // microphone closes, and the mixing threads end with their cards.
    if (h->voice) {
      h->voice->setMonitor(false);
      h->voice->setMicOpen(false);
    }
    h->audio.stopCards();
  });
  // The process may end the moment this returns: every save is on disk
  // first, and any later one is written before its setter returns.
  orv::saveAtOnceFromNowOn();
  // Nothing reaches the host from now on, from any thread (voice's sender,
  // a late speech report), and no call is still inside it.
  h->gate->close();
}

void orv_input(orv_handle* h, int action, int down, int repeat) { orv_input_late(h, action, down, repeat, 0); }

void orv_input_late(orv_handle* h, int action, int down, int repeat, double seconds_ago) {
  if (!h || !h->context) return;
  // Ages beyond a second are no timing a host keeps: such an event is dated
  // as it comes.
  double const age = seconds_ago > 0 && seconds_ago <= 1 ? seconds_ago : 0;
  guarded("orv_input", [&] {
    struct Dated {
      double& age;
      ~Dated() { age = 0; }
    } const dated{h->context->inputAge = age};
    h->context->input(orv::Input{action, down != 0, repeat != 0});
  });
}

void orv_update(orv_handle* h, double seconds) {
  if (!h || !h->context) return;
  guarded("orv_update", [&] {
    h->context->update(frameStep(seconds));
    // A save happens on the writer's thread after the screen said it was
    // done (a table saved on leaving): a failure is told here, by the
    // program, so that no screen's entry or exit drops it. Where debug.txt
    // lacks it (none could be made, or the disk is full) the reason is said
    // itself.
    for (orv::FailedSave const& failed : orv::takeFailedSaves()) {
      if (!h->speech || failed.path.parent_path() != orv::paths::dataDir()) continue;
      orv::Arg const file("file", failed.path.filename().string());
      h->speech->as(orv::Speech::Owner::program())
          .say(failed.logged
                   ? h->lang.format("platform.save_failed", {file})
                   : h->lang.format("platform.save_failed_because", {file, orv::Arg("reason", failed.reason)}));
    }
    // A damaged data file, set aside before its first save replaced it: the
    // player learns that the defaults were used and where the copy is.
    for (std::filesystem::path const& file : orv::takeSetAsideFiles()) {
      if (!h->speech || file.parent_path() != orv::paths::dataDir()) continue;
      std::filesystem::path copy = file;
      copy += ".bad";
      h->speech->as(orv::Speech::Owner::program())
          .say(h->lang.format("platform.file_set_aside",
                              {orv::Arg("file", file.filename().string()), orv::Arg("copy", copy.string())}));
    }
    orv::api::syncVoiceRoom(*h);
    orv::api::refreshDisplay(*h);
  });
}

int orv_update_connection(orv_handle* h, double seconds) {
  if (!h || !h->online) return 0;
  return guarded("orv_update_connection", 0, [&] { return h->online->keepAlive(frameStep(seconds)) ? 1 : 0; });
}

void orv_update_speech(orv_handle* h, double seconds) {
  if (!h || !h->speech) return;
  guarded("orv_update_speech", [&] {
    h->speech->updateBetweenFrames(frameStep(seconds));
    // A sound the queue began is heard now, not at the next frame.
    h->audio.publish();
  });
}
