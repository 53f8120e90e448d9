#include "frame/radio_frame.h"

#include "base/lang.h"
#include "frame/context.h"
#include "net/online_client.h"
#include "speech/speech.h"
#include "streams/stream_history.h"
#include "streams/stream_player.h"

namespace orv {

void updateRadio(Context& ctx) {
  StreamPlayer& player = *ctx.streams;
  // A stream shared by the table plays only at that table, and only while
  // the table still shares that address.
  if (ctx.tableStreamPlaying && player.running() &&
      (!ctx.online || !ctx.online->atTable || ctx.online->tableStream != player.url())) {
    player.stop();
    ctx.tableStreamPlaying = false;
  }

  player.update();

  StreamPlayer::Event event;
  while (player.nextEvent(event)) {
    switch (event.kind) {
      case StreamPlayer::Event::Playing:
        if (ctx.streamHistory) ctx.streamHistory->setName(player.url(), event.text);
        ctx.speech->as(Speech::Owner::host()).say(ctx.lang->format("platform.stream_playing", {Arg("name", event.text)}));
        break;
      case StreamPlayer::Event::Failed:
        ctx.speech->as(Speech::Owner::host()).say(ctx.lang->get(event.text == "unsupported" || event.text == "hls" ? "platform.stream_unsupported"
                                      : event.text == "refused"                          ? "platform.account_stream_refused"
                                                                                         : "platform.stream_failed"));
        break;
      case StreamPlayer::Event::Ended:
        ctx.speech->as(Speech::Owner::host()).say(ctx.lang->get("platform.stream_ended"));
        break;
    }
  }
}

}  // namespace orv
