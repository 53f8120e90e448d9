/*
 * Connects the stream player to the host's callback table. Each factory call builds a new object
 * from the captured table and a fresh id. installRadio dereferences h.context, so the context must
 * exist before it runs.
 */
#include "api/radio_bridge.h"

#include <atomic>
#include <memory>

#include "api/api_aac_decoder.h"
#include "api/api_instance.h"
#include "api/api_stream_download.h"

namespace orv::api {

std::uint32_t nextHostObjectId() {
  // Atomic, so factories called on different threads still draw distinct ids.
  static std::atomic<std::uint32_t> next{1};
  return next.fetch_add(1);
}

StreamPlayer::DownloadFactory hostDownloads(orv_host const& host) {
  return [host](bool publicOnly) -> std::unique_ptr<StreamDownload> {
    return std::make_unique<ApiStreamDownload>(host, nextHostObjectId(), publicOnly);
  };
}

StreamPlayer::DecoderFactory hostAacDecoders(orv_host const& host) {
  return [host]() -> std::unique_ptr<StreamAudioDecoder> {
    return std::make_unique<ApiAacDecoder>(host, nextHostObjectId());
  };
}

void installRadio(ApiInstance& h) {
  orv_host const& host = h.host;
  if (!host.stream_start || !host.stream_cancel) return;
  h.streams = std::make_unique<StreamPlayer>(h.audio, hostDownloads(host),
                                             host.aac_create && host.aac_feed ? hostAacDecoders(host) : nullptr);
  h.streamHistory.load();
  Context& ctx = *h.context;
  ctx.streams = h.streams.get();
  ctx.streamHistory = &h.streamHistory;
  if (host.open_stream_window) {
    // The callback holds a bare pointer to the instance, so h must stay at its address for as long
    // as ctx can call it.
    ApiInstance* const self = &h;
    ctx.openStreamDialog = [self] { self->host.open_stream_window(self->host.context); };
  }
}

}  // namespace orv::api
