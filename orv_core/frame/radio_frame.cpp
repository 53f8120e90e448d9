#include "frame/radio_frame.h"

#include <string>
#include <utility>

#include "base/lang.h"
#include "frame/context.h"
#include "net/online_client.h"
#include "speech/speech.h"
#include "streams/stream_history.h"
#include "streams/stream_player.h"

namespace orv {

namespace {

// Why a station failed, said with what the player can do about it.
char const* failureKey(std::string const& reason) {
  if (reason == "unsupported" || reason == "hls") return "platform.stream_unsupported";
  if (reason == "refused") return "platform.account_stream_refused";
  if (reason == "unreachable") return "platform.stream_unreachable";
  if (reason == "not_found") return "platform.stream_not_found";
  if (reason == "server_error") return "platform.stream_server_error";
  if (reason == "not_audio") return "platform.stream_not_audio";
  return "platform.stream_failed";
}

}  // namespace

void updateRadio(Context& ctx, double seconds) {
  StreamPlayer& player = *ctx.streams;
  // A stream shared by the table plays only at that table, and only while
  // the table still shares that address.
  if (ctx.tableStreamPlaying && player.running() &&
      (!ctx.online || !ctx.online->atTable || ctx.online->tableStream != player.url())) {
    player.stop();
    ctx.tableStreamPlaying = false;
  }
  if (ctx.shareBurstLeft > 0) {
    ctx.shareBurstLeft -= seconds;
    if (ctx.shareBurstLeft <= 0 && !ctx.heldShare.empty()) {
      std::string const url = std::exchange(ctx.heldShare, {});
      if (ctx.online && ctx.online->atTable && ctx.online->tableStream == url) {
        player.play(url, StreamPlayer::Listeners::Table);
        ctx.tableStreamPlaying = true;
      }
    }
  }

  player.update();

  StreamPlayer::Event event;
  while (player.nextEvent(event)) {
    switch (event.kind) {
      case StreamPlayer::Event::Playing:
        // A station is remembered only once it played.
        if (ctx.streamHistory) ctx.streamHistory->played(player.url(), event.text, ctx.tableStreamPlaying);
        ctx.speech->as(Speech::Owner::host()).say(ctx.lang->format("platform.stream_playing", {Arg("name", event.text)}));
        break;
      case StreamPlayer::Event::Failed:
        ctx.speech->as(Speech::Owner::host()).say(ctx.lang->get(failureKey(event.text)));
        break;
      case StreamPlayer::Event::Ended:
        ctx.speech->as(Speech::Owner::host()).say(ctx.lang->get("platform.stream_ended"));
        break;
    }
  }
}

}  // namespace orv
