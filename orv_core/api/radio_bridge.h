#pragma once
// The radio player over the host: the factories of host downloads and host
// AAC decoders, and the building of the player in orv_create.

#include <cstdint>

#include "api/orv.h"
#include "streams/stream_player.h"

struct ApiInstance;

namespace orv::api {

// The id of the next download or decoder: one sequence for both, from 1,
// never reused in the process.
std::uint32_t nextHostObjectId();

// Each factory and each object it makes keeps its own copy of the table.
StreamPlayer::DownloadFactory hostDownloads(orv_host const& host);
StreamPlayer::DecoderFactory hostAacDecoders(orv_host const& host);

// With both download callbacks: the radio player (decoding AAC through the
// host only when it also gave aac_create and aac_feed), the remembered
// stations loaded, the context pointed at both, and the stream window when
// the host has one. Without them nothing: the radio is off.
void installRadio(ApiInstance& h);

}  // namespace orv::api
