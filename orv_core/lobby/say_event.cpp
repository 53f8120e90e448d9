#include "lobby/say_event.h"

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <string>

#include "audio/audio_engine.h"
#include "base/lang.h"
#include "base/paths.h"
#include "frame/context.h"
#include "lobby/heard_text.h"
#include "lobby/online_texts.h"
#include "net/fold_name.h"
#include "net/online_client.h"
#include "net/public_host.h"
#include "speech/speech.h"
#include "streams/stream_player.h"

namespace orv::online {
namespace {

enum Kind : std::uint32_t {
  Joined = 0, Left, Said, Told, Warned, Muted, ReportReceived, TableJoined, TableParted, TableSaid,
  Invited, InviteSent, FriendRequested, FriendAccepted, FriendRequestSent, FriendAdded, FriendRefused,
  FriendCancelled, FriendRemoved, RequestsWaiting, Renamed, RenamedSelf, TableAway, TableBack,
  TableCreated, TablePrivacy, TableSpectator, TableBanned, TableHost, TableStream, TableClosedAway, KindCount
};

void play(Context& ctx, char const* sound, float pitch = 1.0f) {
  ctx.audio->playOnce(paths::sound(sound), Bus::Notifications, 0.0f, 1.0f, pitch, 1.0f, 0.0);
}

bool isFriend(Context const& ctx, std::string const& name) {
  return ctx.online && ctx.online->friendInfo(name) != nullptr;
}

// A share this soon after the last one belongs to the same burst.
constexpr double kShareBurstSeconds = 5.0;

// The table's station: started only from a public host, and played for the
// table, so that neither a playlist nor a connection of its downloads leads
// into the player's own network; a burst of shares is announced once and
// only its last station is played. Its end is said to everyone, whatever
// was playing; the player stops only the very station the table started.
void tableStream(Context& ctx, net::CasinoEvent const& e) {
  if (!ctx.streams) return;
  Lang const& lang = *ctx.lang;
  if (e.number != 0) {
    ctx.heldShare.clear();
    if (ctx.tableStreamPlaying && ctx.streams->url() == e.text) {
      ctx.streams->stop();
      ctx.tableStreamPlaying = false;
    }
    // A station never announced (none, or one refused) has no end to tell.
    if (isPublicHost(e.text))
      ctx.topVoice().say(lang.format("platform.table_stream_stopped", {Arg("name", heardName(lang, e.who))}));
    return;
  }
  if (!isPublicHost(e.text)) return;
  bool const inBurst = ctx.shareBurstLeft > 0;
  ctx.shareBurstLeft = kShareBurstSeconds;
  if (inBurst) {
    ctx.heldShare = e.text;
    return;
  }
  char const* key = e.mine ? "platform.table_stream_me" : "platform.table_stream";
  ctx.topVoice().say(lang.format(key, {Arg("name", heardName(lang, e.who))}));
  ctx.streams->play(e.text, StreamPlayer::Listeners::Table);
  ctx.tableStreamPlaying = true;
}

// The events that play a sound (or none) and say one phrase of the name,
// and of the game where `game` is set.
struct Simple {
  Kind kind;
  char const* sound;
  float pitch;
  char const* key;
  bool game = false;
};

constexpr Simple kSimple[] = {
    {TableParted, "Casino/leave", 1.0f, "platform.table_parted"},
    {Invited, "Casino/message", 1.0f, "platform.invited", true},
    {InviteSent, nullptr, 1.0f, "platform.invite_sent"},
    {FriendRequested, "Casino/message", 1.3f, "platform.friend_requested"},
    {FriendAccepted, "Casino/join", 1.3f, "platform.friend_accepted"},
    {FriendRequestSent, nullptr, 1.0f, "platform.friend_request_sent"},
    {FriendAdded, nullptr, 1.0f, "platform.friend_added"},
    {FriendRefused, nullptr, 1.0f, "platform.friend_refused"},
    {FriendCancelled, nullptr, 1.0f, "platform.friend_cancelled"},
    {FriendRemoved, nullptr, 1.0f, "platform.friend_removed"},
    {RenamedSelf, nullptr, 1.0f, "platform.renamed_self"},
    {TableBack, "Casino/join", 1.0f, "platform.table_back"},
    {TableCreated, "Casino/join", 1.0f, "platform.table_created", true},
    {TableBanned, "Casino/leave", 1.0f, "platform.table_banned_me"},
};

// What other players do, as against answers to the player's own doings:
// lines of these may never hold the voice (Voice::sayOthers).
constexpr Kind kOthers[] = {Joined,      Left,        Said,           TableSaid,      Told,
                            TableJoined, TableParted, Invited,        FriendRequested, FriendAccepted,
                            Renamed,     TableAway,   TableBack,      TableCreated,   TablePrivacy,
                            TableSpectator, TableHost, ReportReceived};

bool byOthers(net::CasinoEvent const& e) {
  return !e.mine && std::find(std::begin(kOthers), std::end(kOthers), e.kind) != std::end(kOthers);
}

// Another player's line that is addressed to the player: an invitation, a
// friend's request, or words that name the player. No bound of others'
// lines drops these.
bool toMe(Context const& ctx, net::CasinoEvent const& e) {
  if (e.kind == Invited || e.kind == FriendRequested || e.kind == Told) return true;
  if ((e.kind != Said && e.kind != TableSaid) || !ctx.online) return false;
  std::string const me = net::foldName(ctx.online->ownName);
  return !me.empty() && net::foldName(e.text).find(me) != std::string::npos;
}

// What happens at the table the player sits at (people and bots sitting
// down, leaving, watching, the table's host and privacy) is the table's own
// line, said as its game's are: never summed with the casino's crowd, never
// dropped into a count of others' lines.
bool ofOwnTable(Context const& ctx, net::CasinoEvent const& e) {
  bool const tableLine = e.kind == TableJoined || e.kind == TableParted || e.kind == TableAway || e.kind == TableBack ||
                         e.kind == TablePrivacy || e.kind == TableSpectator || e.kind == TableHost;
  return tableLine && ctx.online && ctx.online->atTable;
}

// News of the table the player sits at is no longer said once the player
// has left it (what waits of it, or the line being said); other news is
// said wherever the player is.
std::function<bool()> whileAtTheTable(Context& ctx, net::CasinoEvent const& e) {
  bool const ofTheTable = e.kind == TableSaid || e.kind == TableJoined || e.kind == TableParted ||
                          e.kind == TableAway || e.kind == TableBack || e.kind == TablePrivacy ||
                          e.kind == TableSpectator || e.kind == TableHost;
  if (!ofTheTable || !ctx.online || !ctx.online->atTable) return {};
  Context* const c = &ctx;
  return [c, id = ctx.online->table.id] { return c->online && c->online->atTable && c->online->table.id == id; };
}

}  // namespace

void sayEvent(Context& ctx, net::CasinoEvent const& e) {
  if (e.kind >= KindCount) return;
  Lang const& lang = *ctx.lang;
  Speech::Voice const speech = ctx.topVoice();
  // The table's answer to the player's own request is said as a key's is.
  Speech::Answer const own(*ctx.speech, speech.owner(), e.answersRequest);
  bool const others = byOthers(e) && !ofOwnTable(ctx, e);
  bool const mine = toMe(ctx, e);
  std::function<bool()> const fresh = whileAtTheTable(ctx, e);
  auto say = [&](std::string const& key, std::initializer_list<Arg> args) {
    std::string const text = lang.format(key, args);
    if (others) {
      // Other people's news is nobody's screen's nor game's: no cover
      // keeps it with a game's lines, and no answer waits behind it.
      ctx.speech->as(Speech::Owner::host()).sayOthers(text, mine, fresh);
    } else if (fresh) {
      speech.sayWhile(text, fresh);
    } else {
      speech.say(text);
    }
  };
  // Names and lines as the server sent them may be of any length: what is
  // said of them is bounded.
  std::string const who = heardName(lang, e.who);
  Arg const name("name", who);

  for (Simple const& simple : kSimple) {
    if (simple.kind != e.kind) continue;
    if (simple.sound) play(ctx, simple.sound, simple.pitch);
    if (simple.game) return say(simple.key, {name, Arg("game", gameName(lang, e.text))});
    return say(simple.key, {name});
  }

  switch (e.kind) {
    case Joined:
    case Left: {
      bool const pal = isFriend(ctx, e.who);
      play(ctx, e.kind == Joined ? "Casino/join" : "Casino/leave", pal ? 1.3f : 1.0f);
      char const* key = e.kind == Joined ? (pal ? "platform.friend_joined" : "platform.casino_joined")
                                         : (pal ? "platform.friend_left" : "platform.casino_left");
      // A friend is named; the rest of a crowd may be summed.
      if (pal || !others) return say(key, {name});
      return ctx.speech->as(Speech::Owner::host()).sayComing(lang.format(key, {name}), e.kind == Joined);
    }
    case Said:
    case TableSaid:
      play(ctx, "Casino/message");
      if (e.mine) return;
      // Another player's words are the host's: no screen's or game's stop
      // or answer drops them.
      return ctx.speech->as(Speech::Owner::host())
          .sayTheirs(lang.format(e.kind == Said ? "platform.chat_line" : "platform.chat_table",
                                 {name, Arg("text", heardLine(lang, e.text))}),
                     false, mine, fresh);
    case Told: {
      play(ctx, "Casino/message");
      // The server's echo of the player's own line: it went.
      if (e.mine) return say("platform.private_sent", {Arg("name", heardName(lang, e.other))});
      // Like a recovery key, its text never reaches the debug log; the
      // player's own history keeps it.
      std::string const line = lang.format("platform.chat_private", {name, Arg("text", heardLine(lang, e.text))});
      return ctx.speech->as(Speech::Owner::host()).sayTheirs(line, true, true);
    }
    case Warned:
      return speech.sayNow(lang.format("platform.casino_warned", {name, Arg("text", heardLine(lang, e.text))}));
    case Muted:
      return speech.sayNow(e.number < 1 ? lang.get("platform.casino_unmuted")
                                        : lang.format("platform.casino_muted", {Arg("n", static_cast<long long>(e.number))}));
    case ReportReceived:
      return say("platform.casino_report_received",
                 {Arg("from", who), Arg("name", heardName(lang, e.other)),
                  Arg("text", e.text.empty() ? lang.get("platform.no_reason") : heardLine(lang, e.text))});
    case TableJoined: {
      play(ctx, "Casino/join");
      std::string const shown = e.flag ? lang.format("platform.player_admin", {name}) : who;
      return say(e.number != 0 ? "platform.table_joined_spectator" : "platform.table_joined", {Arg("name", shown)});
    }
    case RequestsWaiting:
      play(ctx, "Casino/message", 1.3f);
      return say("platform.friend_requests_waiting", {Arg("n", static_cast<long long>(e.number))});
    case Renamed:
      return say("platform.renamed", {Arg("old", heardName(lang, e.other)), name});
    case TableAway:
      play(ctx, "Casino/leave");
      return say("platform.table_away", {name, Arg("n", static_cast<long long>(e.number))});
    case TablePrivacy:
      return say(e.number != 0 ? "platform.table_now_private" : "platform.table_now_public", {});
    case TableSpectator: {
      char const* key = e.number != 0 ? (e.mine ? "platform.spectator_me" : "platform.spectator_other")
                        : e.flag      ? (e.mine ? "platform.spectator_next_me" : "platform.spectator_next_other")
                                      : (e.mine ? "platform.player_me" : "platform.player_other");
      return say(key, {name});
    }
    case TableHost:
      if (e.mine) return speech.say(lang.get("platform.host_now_me"));
      return say("platform.host_now", {name});
    case TableStream:
      return tableStream(ctx, e);
    case TableClosedAway:
      return speech.say(lang.get("platform.table_closed_away"));
    default:
      return;
  }
}

}  // namespace orv::online
