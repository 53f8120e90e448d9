#pragma once
// The core handle behind the host interface: one heap object that owns
// everything the core builds for one host, from orv_create until the process
// ends (it is never destroyed). Main thread only, except where noted.

#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "api/file_saves.h"
#include "api/host_gate.h"
#include "api/host_transport.h"
#include "api/orv.h"
#include "api/pending_form.h"
#include "audio/audio_engine.h"
#include "base/lang.h"
#include "base/settings.h"
#include "base/storage.h"
#include "frame/context.h"
#include "frame/display.h"
#include "lobby/friends_texts.h"
#include "lobby/messages_texts.h"
#include "net/online_client.h"
#include "speech/speech.h"
#include "streams/stream_history.h"
#include "streams/stream_player.h"
#include "voice/voice_chat.h"

namespace orv::api {
class HostOutput;
}

struct ApiInstance {
  ApiInstance() = default;
  ApiInstance(ApiInstance const&) = delete;
  ApiInstance& operator=(ApiInstance const&) = delete;
  ~ApiInstance();

  // The host's table behind the gate that orv_goodbye closes, and the gated
  // table every part of the core calls (all NULL when orv_create got none).
  std::unique_ptr<orv::api::HostGate> gate;
  orv_host host{};
  orv::AudioEngine audio;
  std::unique_ptr<orv::api::HostOutput> hostOutput;
  std::unique_ptr<orv::Speech> speech;
  std::string historyHtml;  // the last page handed to the host
  orv::Lang lang;
  orv::Settings settings;
  orv::Storage storage;
  // The socket transport and the game server's client over it; both null
  // when the host gave no socket callbacks. The client goes first.
  std::unique_ptr<orv::api::HostTransport> transport;
  std::unique_ptr<orv::net::OnlineClient> online;
  // Voice chat over the same transport, made with it; it goes first.
  std::unique_ptr<orv::VoiceChat> voice;
  // The radio player, null when the host gave no download callbacks; the
  // remembered stations are loaded only when it exists.
  std::unique_ptr<orv::StreamPlayer> streams;
  orv::StreamHistory streamHistory;
  std::unique_ptr<orv::Context> context;
  // Over the game while the host's own prompt is open (orv_host_prompt_opened).
  orv::Speech::Cover hostPrompt;
  int hostPrompts = 0;  // the host's prompts open, nested

  orv::Display display;  // the model of the last frame that changed it
  std::vector<std::string> subtitles;
  std::uint64_t displayRevision = 0;

  std::vector<std::unique_ptr<orv::api::PendingForm>> pendingForms;  // in the order asked
  std::optional<orv::api::PendingSave> pendingSave;  // the one save the host has not answered

  // The voice panel as its last rebuild left it, the parameter cursor its
  // lines share, and the room last handed to voice chat (the names, then
  // the archery order, each after its length, in one text).
  struct VoicePerson {
    std::string name;
    bool isMe = false;
  };
  std::vector<VoicePerson> voicePeople;
  std::vector<std::string> voiceLines;
  int voiceCursor = 0;
  std::string roomKey;

  std::string text;  // the shared single-text buffer

  // Settings window lists, rebuilt by their count functions.
  std::vector<std::string> outputNames;
  std::vector<std::pair<std::string, std::string>> languages;  // (code, display name)
  std::string importRefusal;  // why the last import failed, to be said; "" after one that worked
  std::string exportRefusal;  // why the last export failed, to be said; "" after one that worked

  // Side-view lists, rebuilt by their count functions.
  std::vector<std::string> leaderboardLines;
  std::vector<orv::net::Contact> contacts;
  std::vector<std::string> contactLabels;
  std::vector<orv::messages::Line> messageLines;
  struct FriendLine {
    std::string name;  // the player the line is about; "" for a notice
    std::string text;
  };
  std::vector<FriendLine> friendLines;
  std::vector<orv::friends::Action> friendActions;
  std::vector<std::string> friendActionLabels;
};

namespace orv::api {

// Tokens handed to the host: unique for the life of the process, never
// addresses, so a late or repeated answer can never match a newer request.
std::uint64_t newToken();
void* tokenPointer(std::uint64_t token);
std::uint64_t tokenValue(void* pointer);

// The registry of live handles. orv_create adds each handle; nothing is ever
// removed. Host events from other threads run under its lock.
void addLive(ApiInstance* h);

namespace detail {
std::mutex& liveMutex();
bool isLive(ApiInstance* h);
}  // namespace detail

// Runs fn(*h) under the registry lock when h is a live handle; true when it ran.
template <typename Fn>
bool withLive(ApiInstance* h, Fn&& fn) {
  std::lock_guard lock(detail::liveMutex());
  if (!h || !detail::isLive(h)) return false;
  std::forward<Fn>(fn)(*h);
  return true;
}

// Goodbye was said: nothing is started any more (no station, no microphone).
inline bool saidGoodbye(ApiInstance const& h) { return h.gate && h.gate->closed(); }

// Signed in to the game server: an online client exists, is logged in and
// connected.
bool signedIn(ApiInstance const& h);

// Carries the settings into the phrase tables and the audio engine.
void applySettings(ApiInstance& h);

// Writes "api: <function> failed: <what>" (or " failed" alone).
void logFailure(char const* function, std::exception_ptr error) noexcept;

// Runs fn; an exception is logged and swallowed, so that errors never cross
// the host interface.
template <typename Fn>
void guarded(char const* function, Fn&& fn) noexcept {
  try {
    std::forward<Fn>(fn)();
  } catch (...) {
    logFailure(function, std::current_exception());
  }
}

// As above for functions with a result: `none` when fn failed.
template <typename T, typename Fn>
T guarded(char const* function, T none, Fn&& fn) noexcept {
  try {
    return std::forward<Fn>(fn)();
  } catch (...) {
    logFailure(function, std::current_exception());
    return none;
  }
}

// The handle's single-text buffer, filled with text.
char const* singleText(ApiInstance& h, std::string text);

}  // namespace orv::api
