/*
 * Hands the core a table of plain functions for stream downloads and AAC decoding, and forwards
 * each call to one of two objects shared by the whole process. startRadioHost makes both and wires
 * their reports back into the core. Until then the callbacks find a null pointer and do nothing or
 * return 0.
 */
#include "radio_host.h"

#include <atomic>
#include <cstdint>
#include <string>

#include "aac_decoder.h"
#include "radio_download.h"

namespace orv::shell {

namespace {

// Never destroyed; set once.
std::atomic<StreamDownloads*> downloads{nullptr};
// Set after `downloads`, so a call made in between can find downloads running and still be told
// that no decoder can be made.
std::atomic<AacDecoders*> decoders{nullptr};

// A null url becomes an empty text, because a std::string must not be built from a null pointer.
void streamStart(void*, int id, char const* url) {
  if (StreamDownloads* d = downloads.load()) d->start(id, url ? url : "");
}

void streamStartPublic(void*, int id, char const* url) {
  if (StreamDownloads* d = downloads.load()) d->start(id, url ? url : "", true);
}

void streamCancel(void*, int id) {
  if (StreamDownloads* d = downloads.load()) d->cancel(id);
}

void streamResume(void*, int id) {
  if (StreamDownloads* d = downloads.load()) d->resume(id);
}

// Returns 0 both when there are no decoders yet and when create turns the id down.
int aacCreate(void*, int id) {
  AacDecoders* d = decoders.load();
  return d && d->create(id) ? 1 : 0;
}

int aacFeed(void*, int id, void const* data, int length) {
  AacDecoders* d = decoders.load();
  return d && d->feed(id, data, length) ? 1 : 0;
}

void aacDestroy(void*, int id) {
  if (AacDecoders* d = decoders.load()) d->destroy(id);
}

}  // namespace

void addRadioCallbacks(orv_host& host) {
  host.stream_start = streamStart;
  host.stream_start_public = streamStartPublic;
  host.stream_cancel = streamCancel;
  host.stream_resume = streamResume;
  host.aac_create = aacCreate;
  host.aac_feed = aacFeed;
  host.aac_destroy = aacDestroy;
}

void startRadioHost(orv_handle* core) {
  // The pointer is never cleared, so a second call changes nothing, even after stopRadioHost.
  if (downloads.load()) return;
  downloads.store(new StreamDownloads(
      {
          [core](int id, int status, std::string const& type, std::string const& name, int metaint) {
            orv_stream_response(core, id, status, type.c_str(), name.c_str(), metaint);
          },
          [core](int id, void const* data, int length) { return orv_stream_data(core, id, data, length) != 0; },
          [core](int id) { orv_stream_end(core, id); },
          [core](int id) { orv_stream_refused(core, id); },
      },
      [](std::uint8_t const* address, int length, int) { return orv_public_address(address, length) != 0; }));
  // The report keeps the bare core pointer, so the core must outlive every report.
  decoders.store(new AacDecoders([core](int id, float const* pcm, int frames, int rate, int channels) {
    orv_aac_output(core, id, pcm, frames, rate, channels);
  }));
}

void stopRadioHost() {
  // Closed but not deleted: a callback that has already loaded the pointer still reaches a live
  // object.
  if (StreamDownloads* d = downloads.load()) d->close();
}

}  // namespace orv::shell
