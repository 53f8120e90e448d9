#include "api/api_aac_decoder.h"

#include <climits>

#include "api/api_instance.h"

namespace orv::api {
namespace {

// The decode in progress on this thread, and the format the host reported
// last on it.
thread_local std::vector<float>* aacSink = nullptr;
thread_local std::int32_t aacRate = 0;
thread_local std::int32_t aacChannels = 0;
// The feed in progress has handed over a piece: its format is the feed's.
thread_local bool aacTaken = false;

}  // namespace

ApiAacDecoder::ApiAacDecoder(orv_host const& host, std::uint32_t id)
    : host(host), id(id), created(host.aac_create && host.aac_create(host.context, static_cast<int>(id)) != 0) {}

ApiAacDecoder::~ApiAacDecoder() {
  if (created && host.aac_destroy) host.aac_destroy(host.context, static_cast<int>(id));
}

bool ApiAacDecoder::decode(void const* data, std::size_t length, std::vector<float>& pcm, int& rate,
                           int& channels) {
  if (!created || !host.aac_feed) return false;
  // The player reads in small pieces; a larger one would not fit the host's int.
  if (length > static_cast<std::size_t>(INT_MAX)) return false;
  aacSink = &pcm;
  aacTaken = false;
  int const result = host.aac_feed(host.context, static_cast<int>(id), data, static_cast<int>(length));
  aacSink = nullptr;
  rate = aacRate;
  channels = aacChannels;
  return result != 0;
}

}  // namespace orv::api

void orv_aac_output(orv_handle* h, int, float const* pcm, int frames, int rate, int channels) {
  using namespace orv::api;
  if (!h || !pcm || frames < 1 || channels < 1 || !aacSink) return;
  // The player converts a feed's samples in one format, so a piece in
  // another format than the feed's first (the stream switched within the
  // bytes fed) is dropped; the next feed starts in the new format.
  if (aacTaken && (rate != aacRate || channels != aacChannels)) return;
  guarded("orv_aac_output", [&] {
    aacSink->insert(aacSink->end(), pcm,
                    pcm + static_cast<std::size_t>(frames) * static_cast<std::size_t>(channels));
    aacRate = rate;
    aacChannels = channels;
    aacTaken = true;
  });
}
