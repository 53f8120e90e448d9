// The radio functions of the host interface: the remembered stations for the
// host's stream window, playing an address, and sharing one with the online
// table. Main thread, but for orv_public_address, which any thread calls.

#include <string>
#include <utility>

#include "api/api_instance.h"
#include "api/host_lists.h"
#include "base/lang.h"
#include "speech/speech.h"
#include "net/fold_name.h"
#include "net/online_client.h"
#include "net/public_address.h"
#include "net/public_host.h"
#include "streams/stream_helpers.h"
#include "streams/stream_history.h"
#include "streams/stream_player.h"

namespace {

// The remembered station at `index`; null for a bad index or without radio.
orv::StreamHistory::Entry const* remembered(orv_handle* h, int index) {
  if (!h || !h->streams || index < 0) return nullptr;
  return h->streamHistory.at(static_cast<std::size_t>(index));
}

}  // namespace

int orv_stream_history_count(orv_handle* h) {
  return h && h->streams ? static_cast<int>(h->streamHistory.size()) : 0;
}

char const* orv_stream_history_url(orv_handle* h, int index) {
  auto const* entry = remembered(h, index);
  return entry ? entry->first.c_str() : "";
}

char const* orv_stream_history_name(orv_handle* h, int index) {
  auto const* entry = remembered(h, index);
  return entry ? entry->second.c_str() : "";
}

void orv_stream_history_remove(orv_handle* h, int index) {
  if (!h || !h->streams || index < 0) return;
  orv::api::guarded("orv_stream_history_remove", [&] { h->streamHistory.remove(static_cast<std::size_t>(index)); });
}

int orv_public_address(void const* address, int length) {
  if (!address || (length != 4 && length != 16)) return 0;
  return orv::online::isPublicAddress({static_cast<std::uint8_t const*>(address), static_cast<std::size_t>(length)}) ? 1 : 0;
}

int orv_stream_can_share(orv_handle* h) {
  orv::net::OnlineClient const* client = h ? h->online.get() : nullptr;
  if (!client || !client->loggedIn || !client->atTable) return 0;
  // The host shares at the own table; an administrator at any.
  return orv::net::foldName(client->table.host) == orv::net::foldName(client->ownName) || client->admin ? 1 : 0;
}

int orv_stream_play(orv_handle* h, char const* url, int forTable) {
  if (!h || !url || !h->streams || !h->context || orv::api::saidGoodbye(*h)) return 0;
  return orv::api::guarded("orv_stream_play", 0, [&] {
    // Stored and played as given; an address without a host, with a space
    // inside or a line break anywhere never reaches the host's stream_start.
    std::string const address = orv::api::textOf(url);
    if (!orv::stream::playableAddress(address)) return 0;
    if (forTable != 0) {
      // Nobody at the table is sent to an address of the sharer's own network.
      if (orv_stream_can_share(h) == 0 || !orv::online::isPublicHost(address)) return 0;
      h->streamHistory.chosen = address;
      h->online->shareStream(address);
      return 1;
    }
    h->streamHistory.chosen = address;
    h->streams->play(address);
    h->context->tableStreamPlaying = false;
    // A station may take many seconds to answer: the player hears it is on its way.
    h->speech->as(orv::Speech::Owner::host()).say(h->lang.format("platform.stream_connecting", {orv::Arg("name", h->streams->station())}));
    return 1;
  });
}
