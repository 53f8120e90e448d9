#pragma once
// The voice room kept in step with the table, after every frame.

struct ApiInstance;

namespace orv::api {

// Hands voice chat the people at the player's table with their seats when
// they (or the archery order) changed since the last call; closes the
// microphone when the table has just been left; frees the voices that left.
void syncVoiceRoom(ApiInstance& h);

}  // namespace orv::api
