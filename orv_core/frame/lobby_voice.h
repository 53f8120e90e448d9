#pragma once
// The lobby's two speakers that an online game screen needs while it covers
// the lobby: the narration of casino news (joins, chat, invitations) and the
// text of an error reply. The lobby lives above the games, so the core's
// creator installs them once; until then casino news is dropped unspoken and
// an error reply is read as its code.

#include <string>

namespace orv {

struct Context;
namespace net {
struct CasinoEvent;
struct Reply;
}  // namespace net

using CasinoEventVoice = void (*)(Context& ctx, net::CasinoEvent const& event);
using ErrorTextVoice = std::string (*)(Context& ctx, net::Reply const& reply, bool signedIn);

// Either may be null. Any thread; takes effect for the next call.
void useLobbyVoice(CasinoEventVoice sayEvent, ErrorTextVoice errorText);

// Speaks one casino event with its sounds.
void sayCasinoEvent(Context& ctx, net::CasinoEvent const& event);
// The generic text of an error reply at a table.
std::string tableErrorText(Context& ctx, net::Reply const& reply);

}  // namespace orv
