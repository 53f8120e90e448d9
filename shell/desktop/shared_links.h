#pragma once
// What the core's own threads reach in the desktop: the game-server
// connection (for voice frames from the voice-chat sender thread) and the
// radio downloads and decoders (from the radio players' threads). These
// slots never touch the window or GameCore. At shutdown the closing flag
// goes up first; from then on they do nothing, and the connection is let go
// only once no sender holds it.

#include <memory>

#include "api/orv.h"

namespace orv::host {
class NetHost;
}

namespace orv::desktop {

// Fills the socket, radio and AAC slots. The socket slots reach the
// connection set with shareConnection.
void addSharedCallbacks(orv_host& table);

void shareConnection(std::shared_ptr<host::NetHost> net);

// Stops the off-thread slots and the radio downloads, and drops the shared
// connection (it closes when its last user lets it go).
void closeSharedLinks();

bool sharedLinksClosing();

}  // namespace orv::desktop
