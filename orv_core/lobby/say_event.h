#pragma once
// The one place where the casino's notices become audible: a short sound on
// the notifications bus and a sentence, for every screen that drains the
// client's event queue. It also starts and stops the radio station that the
// table shares, only from a public host.

namespace orv {
struct Context;
namespace net {
struct CasinoEvent;
}
}  // namespace orv

namespace orv::online {

void sayEvent(Context& ctx, net::CasinoEvent const& event);

}  // namespace orv::online
