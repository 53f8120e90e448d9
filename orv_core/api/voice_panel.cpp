// The voice panel of the host interface: one line per person at the table
// with one adjustable parameter each, the commands on those lines and the
// microphone key; and the voice room kept in step with the table.

#include "api/voice_panel.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <regex>

#include "api/api_instance.h"
#include "api/host_lists.h"
#include "base/log.h"
#include "net/fold_name.h"

namespace orv::api {

namespace {

// The parameters of a line.
enum Param { Volume = 0, MicVolume = 1, Monitor = 2 };

// The pattern must match the whole name: "Bot 12" counts, "Bot" and "Bot 12a" do not. The regex is
// built once, on the first call.
bool isBot(std::string const& name) {
  static std::regex const bot("^Bot [0-9]+$");
  return std::regex_match(name, bot);
}

void say(ApiInstance& h, std::string const& text) {
  if (h.speech) h.speech->as(orv::Speech::Owner::host()).sayNow(text);
}

// Rounds to the nearest percent, so a factor stored as n / 100 reads back as n even where the
// float falls just short of it.
int percentOf(float factor) { return static_cast<int>(std::lround(factor * 100.0f)); }

// The order here is the order the cursor steps through. The list must not be empty, as selected
// divides by its size.
std::vector<Param> paramsOf(ApiInstance::VoicePerson const& p) {
  return p.isMe ? std::vector<Param>{MicVolume, Monitor} : std::vector<Param>{Volume};
}

// One cursor serves every line and is wrapped to the size of each line's list. With the cursor at
// 1 the player's own line gives Monitor, while another person's gives 1 % 1 = 0, Volume. The
// second modulo keeps a negative cursor in range: -1 with two parameters gives 1.
Param selected(ApiInstance const& h, ApiInstance::VoicePerson const& p) {
  auto const params = paramsOf(p);
  auto const n = static_cast<int>(params.size());
  return params[static_cast<std::size_t>(((h.voiceCursor % n) + n) % n)];
}

std::string percentText(ApiInstance const& h, float factor) {
  return h.lang.format("platform.voice_percent", {Arg("n", static_cast<long long>(percentOf(factor)))});
}

// Reads h.voice without a check: a VoicePerson comes from rebuild, which lists people only while
// there is voice chat.
std::string valueText(ApiInstance const& h, ApiInstance::VoicePerson const& p) {
  switch (selected(h, p)) {
    case Volume: return percentText(h, h.voice->volume(p.name));
    case MicVolume: return percentText(h, h.voice->micGain.load());
    case Monitor: return h.lang.get(h.voice->monitorOn.load() ? "platform.voice_yes" : "platform.voice_no");
  }
  return {};
}

std::string describe(ApiInstance const& h, ApiInstance::VoicePerson const& p) {
  std::string head = p.name;
  if (p.isMe) {
    head = h.lang.format("platform.voice_me",
                         {Arg("name", p.name), Arg("mic", h.lang.get(h.voice->micOpen.load() ? "platform.voice_mic_open"
                                                                                              : "platform.voice_mic_closed"))});
  } else if (h.voice->muted(p.name)) {
    head = h.lang.format("platform.voice_muted", {Arg("name", p.name)});
  }
  // Indexed by Param, so the phrases must stand in the order of its values.
  static char const* const names[] = {"platform.voice_param_volume", "platform.voice_param_mic_volume",
                                      "platform.voice_param_monitor"};
  return head + ", " + h.lang.get(names[selected(h, p)]) + ", " + valueText(h, p);
}

// Fills both lists afresh from the table. With people, line i describes person i; otherwise
// voicePeople stays empty and voiceLines holds a single line giving the reason. A pointer to a
// person taken before this call is no longer valid after it.
void rebuild(ApiInstance& h) {
  h.voicePeople.clear();
  h.voiceLines.clear();
  if (!h.voice || !signedIn(h)) {
    h.voiceLines.push_back(h.lang.get("platform.voice_not_connected"));
    return;
  }
  net::OnlineClient const& online = *h.online;
  if (online.atTable) {
    // Both sides are folded before they are compared, so the own line is found by the folded name
    // rather than the exact spelling.
    std::string const me = net::foldName(online.ownName);
    for (auto const* names : {&online.table.players, &online.table.spectators})
      for (std::string const& name : *names)
        if (!isBot(name)) h.voicePeople.push_back({name, net::foldName(name) == me});
  }
  if (h.voicePeople.empty()) {
    h.voiceLines.push_back(h.lang.get("platform.voice_no_table"));
    return;
  }
  for (auto const& p : h.voicePeople) h.voiceLines.push_back(describe(h, p));
}

// The common start of the commands on a line: the person, or null after
// saying the panel's first line for an index that names nobody.
ApiInstance::VoicePerson const* personAt(ApiInstance& h, int line) {
  // The index is looked up in the table as it is now, not as it was when the host last read the
  // lines. The pointer returned lives until the next rebuild.
  rebuild(h);
  if (auto const* person = at(h.voicePeople, line)) return person;
  if (!h.voiceLines.empty()) say(h, h.voiceLines.front());
  return nullptr;
}

void toggleMic(ApiInstance& h) {
  if (!h.voice || !signedIn(h)) {
    say(h, h.lang.get("platform.voice_not_connected"));
    return;
  }
  VoiceChat& voice = *h.voice;
  bool const was = voice.micOpen.load();
  // An open microphone may always be closed.
  if (!voice.inRoom.load() && !was) {
    say(h, h.lang.get("platform.voice_no_table"));
    return;
  }
  // The state is asked for before the change and the request can fail; only after success is the
  // new state said, so "was" true means the microphone has just closed.
  if (!voice.setMicOpen(!was)) {
    say(h, h.lang.get("platform.voice_no_mic"));
    return;
  }
  say(h, h.lang.get(was ? "platform.voice_mic_closed_said" : "platform.voice_mic_opened"));
  log::write(voice.describe());
}

void atLimit(ApiInstance& h, ApiInstance::VoicePerson const& p, int delta) {
  orv_edge_sound(&h);
  say(h, h.lang.get(delta > 0 ? "platform.voice_maximum" : "platform.voice_minimum") + ", " + valueText(h, p));
}

}  // namespace

void syncVoiceRoom(ApiInstance& h) {
  if (!h.voice || !h.online) return;
  // Runs on every call, ahead of the early return below for an unchanged room.
  h.voice->update();
  net::OnlineClient const& online = *h.online;
  bool const present = signedIn(h) && online.atTable;
  // The room's names against the last ones, compared in place every frame,
  // and kept in one text: a table of thousands of spectators is neither
  // copied every frame nor name by name when it changes.
  std::vector<std::string> const none;
  // Away from a table both lists read as empty, so leaving shows up as an ordinary change of the
  // key.
  std::vector<std::string> const& players = present ? online.table.players : none;
  std::vector<std::string> const& spectators = present ? online.table.spectators : none;
  constexpr std::uint32_t kLineStarts = 0xFFFFFFFF;  // between the people and the archery order
  // The one walk that compares, measures and writes the key. All three must see the same parts in
  // the same order, or the key would never match and the room would be made again every frame.
  auto const forEachPart = [&](auto&& name, auto&& mark) {
    for (auto const& n : players) name(n);
    for (auto const& n : spectators) name(n);
    mark(kLineStarts);
    for (auto const& n : online.archeryLine) name(n);
  };
  std::string const& key = h.roomKey;
  std::size_t at = 0;
  bool same = true;
  // Each name is kept as its four-byte length and then its bytes, so "ab", "c" differs from "a",
  // "bc". While same holds, at never passes the end of the key, and the subtraction cannot wrap.
  auto const sameMark = [&](std::uint32_t mark) {
    if (!same) return;
    std::uint32_t kept = 0;
    if (key.size() - at < sizeof kept) {
      same = false;
      return;
    }
    // Copied out byte by byte, as a mark after a name of odd length is not aligned for a direct
    // read.
    std::memcpy(&kept, key.data() + at, sizeof kept);
    at += sizeof kept;
    same = kept == mark;
  };
  forEachPart(
      [&](std::string const& n) {
        sameMark(static_cast<std::uint32_t>(n.size()));
        if (!same) return;
        same = key.size() - at >= n.size() && key.compare(at, n.size(), n) == 0;
        at += n.size();
      },
      sameMark);
  // The length check catches a key with parts left over, as when the last name of the archery
  // order is gone and all before it still match.
  if (same && at == key.size()) return;
  bool const hadRoom = !h.roomKey.empty();

  {
    // The block ends the life of the places before memory for the key is taken.
    std::vector<net::SeatPlace> places;
    if (present) places = online.seatPlaces();
    h.voice->setRoomFrom(places);
  }

  // The key is written after the room is made, into the memory its making
  // let go, and over the old key where that has room without holding twice
  // what it needs: a crowd's frame takes as few fresh pages as it can.
  std::size_t bytes = 0;
  forEachPart([&](std::string const& n) { bytes += sizeof(std::uint32_t) + n.size(); },
              [&](std::uint32_t) { bytes += sizeof(std::uint32_t); });
  // The same string that key refers to, so the old text cannot be compared from here on.
  std::string& next = h.roomKey;
  // With 18 bytes needed, a capacity of 100 is given up for a smaller one, since 18 is less than
  // 50; a capacity of 30 is kept and written over.
  if (bytes > next.capacity() || bytes < next.capacity() / 2) {
    std::string fresh;
    fresh.reserve(bytes);
    next.swap(fresh);
  } else {
    next.clear();
  }
  auto const putMark = [&](std::uint32_t mark) {
    next.append(reinterpret_cast<char const*>(&mark), sizeof mark);
  };
  forEachPart(
      [&](std::string const& n) {
        putMark(static_cast<std::uint32_t>(n.size()));
        next += n;
      },
      putMark);
  // The table was left with the microphone open.
  if (players.empty() && spectators.empty() && hadRoom && h.voice->micOpen.load()) h.voice->setMicOpen(false);
  log::write(h.voice->describe());
}

}  // namespace orv::api

namespace {

using orv::api::guarded;

}  // namespace

// Rebuilds the lines, which orv_voice_line then reads without refreshing them: the host asks for
// the count first.
int orv_voice_line_count(orv_handle* h) {
  if (!h) return 0;
  return guarded("orv_voice_line_count", 0, [&] {
    orv::api::rebuild(*h);
    return static_cast<int>(h->voiceLines.size());
  });
}

char const* orv_voice_line(orv_handle* h, int i) { return h ? orv::api::textAt(h->voiceLines, i) : ""; }

void orv_voice_param(orv_handle* h, int line, int direction) {
  if (!h) return;
  guarded("orv_voice_param", [&] {
    auto const* p = orv::api::personAt(*h, line);
    if (!p) return;
    auto const n = static_cast<int>(orv::api::paramsOf(*p).size());
    // A line with one parameter leaves the cursor alone, so the choice on the own line survives a
    // visit to others. From 0, a step back gives (0 - 1 + 2) % 2 = 1; a direction of 0 counts as
    // forward.
    if (n >= 2) h->voiceCursor = ((h->voiceCursor % n) + (direction < 0 ? -1 : 1) + n) % n;
    orv::api::say(*h, orv::api::describe(*h, *p));
  });
}

void orv_voice_step(orv_handle* h, int line, int delta) {
  if (!h || orv::api::saidGoodbye(*h)) return;
  guarded("orv_voice_step", [&] {
    auto const* p = orv::api::personAt(*h, line);
    if (!p || delta == 0) return;
    orv::VoiceChat& voice = *h->voice;
    auto const param = orv::api::selected(*h, *p);
    // The monitor is a switch: any positive delta asks for on, any negative for off, and asking
    // for the state it has counts as a limit.
    if (param == orv::api::Monitor) {
      bool const wanted = delta > 0;
      if (wanted == voice.monitorOn.load()) {
        orv::api::atLimit(*h, *p, delta);
      } else if (!voice.setMonitor(wanted)) {
        orv::api::say(*h, h->lang.get("platform.voice_no_mic"));
      } else {
        orv::api::say(*h, orv::api::valueText(*h, *p));
      }
      return;
    }
    float const factor = param == orv::api::MicVolume ? voice.micGain.load() : voice.volume(p->name);
    int const now = orv::api::percentOf(factor);
    // Wide before the clamp: "all the way up" may come as INT_MAX.
    int const next = static_cast<int>(std::clamp<long long>(static_cast<long long>(now) + delta, 0, 200));
    // From 195 a delta of 10 stops at 200 and says the value; the next one changes nothing and
    // sounds the edge.
    if (next == now) {
      orv::api::atLimit(*h, *p, delta);
      return;
    }
    // The microphone's gain only: the stored setting is applied again with
    // the next settings.
    if (param == orv::api::MicVolume) {
      voice.micGain.store(static_cast<float>(next) / 100.0f, std::memory_order_release);
    } else {
      voice.setVolume(p->name, static_cast<float>(next) / 100.0f);
    }
    orv::api::say(*h, orv::api::valueText(*h, *p));
  });
}

void orv_voice_mute(orv_handle* h, int line) {
  if (!h || orv::api::saidGoodbye(*h)) return;
  guarded("orv_voice_mute", [&] {
    auto const* p = orv::api::personAt(*h, line);
    if (!p || p->isMe) {
      // An index that names nobody works as the microphone key, after personAt has said the first
      // line.
      if (!p) {
        orv::api::toggleMic(*h);
        return;
      }
      orv::VoiceChat& voice = *h->voice;
      bool const was = voice.micOpen.load();
      // No test for a room as in toggleMic: the own line exists only while the player is at a
      // table.
      if (!voice.setMicOpen(!was)) {
        orv::api::say(*h, h->lang.get("platform.voice_no_mic"));
      } else {
        orv::api::say(*h, h->lang.get(was ? "platform.voice_mic_closed_said" : "platform.voice_mic_opened"));
      }
      return;
    }
    bool const mute = !h->voice->muted(p->name);
    h->voice->setMuted(p->name, mute);
    orv::api::say(*h, h->lang.format(mute ? "platform.voice_mute_on" : "platform.voice_mute_off",
                                     {orv::Arg("name", p->name)}));
  });
}

void orv_voice_unmute_all(orv_handle* h) {
  if (!h) return;
  guarded("orv_voice_unmute_all", [&] {
    orv::api::rebuild(*h);
    // Reaches only people now at the table. Without voice chat the list is empty, so h->voice is
    // not touched.
    for (auto const& p : h->voicePeople)
      if (!p.isMe && h->voice->muted(p.name)) h->voice->setMuted(p.name, false);
    orv::api::say(*h, h->lang.get("platform.voice_all_back"));
  });
}

void orv_voice_enter(orv_handle* h, int line) {
  if (!h) return;
  guarded("orv_voice_enter", [&] {
    auto const* p = orv::api::personAt(*h, line);
    if (!p) return;
    // Only Monitor is switched here; on any other parameter the line is just said again. The
    // switch comes before describe, which then reads the new state.
    if (orv::api::selected(*h, *p) == orv::api::Monitor && !h->voice->setMonitor(!h->voice->monitorOn.load())) {
      orv::api::say(*h, h->lang.get("platform.voice_no_mic"));
      return;
    }
    orv::api::say(*h, orv::api::describe(*h, *p));
  });
}

void orv_voice_toggle_mic(orv_handle* h) {
  if (!h || orv::api::saidGoodbye(*h)) return;
  guarded("orv_voice_toggle_mic", [&] { orv::api::toggleMic(*h); });
}
