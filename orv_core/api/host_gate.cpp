#include "api/host_gate.h"

#include <type_traits>

namespace orv::api {
namespace {

// The gate and depth of the calls this thread is inside, so that a close
// from within a callback does not wait for itself.
thread_local HostGate* tInsideGate = nullptr;
thread_local int tInsideDepth = 0;

// One trampoline per slot: the gate rides as the context.
template <auto Slot>
struct Through;

template <typename R, typename... A, R (*orv_host::*Slot)(void*, A...)>
struct Through<Slot> {
  static R call(void* context, A... args) {
    auto& gate = *static_cast<HostGate*>(context);
    HostGate::Pass const pass(gate);
    if (!pass) {
      if constexpr (std::is_void_v<R>)
        return;
      else
        return R{};
    }
    return (gate.host().*Slot)(gate.host().context, args...);
  }
};

template <auto Slot>
void gate(orv_host& table, orv_host const& host) {
  if (host.*Slot) table.*Slot = &Through<Slot>::call;
}

}  // namespace

static_assert(sizeof(orv_host) == 27 * sizeof(void*), "a slot added to the table is gated below too");

orv_host HostGate::table() {
  orv_host t{};
  t.context = this;
  orv_host const& h = host_;
  gate<&orv_host::speak>(t, h);
  gate<&orv_host::stop_speech>(t, h);
  gate<&orv_host::show_caption>(t, h);
  gate<&orv_host::open_settings>(t, h);
  gate<&orv_host::quit>(t, h);
  gate<&orv_host::net_connect>(t, h);
  gate<&orv_host::net_send_text>(t, h);
  gate<&orv_host::net_close>(t, h);
  gate<&orv_host::show_form>(t, h);
  gate<&orv_host::copy_text>(t, h);
  gate<&orv_host::save_text_file>(t, h);
  gate<&orv_host::net_send_binary>(t, h);
  gate<&orv_host::store_read>(t, h);
  gate<&orv_host::store_write>(t, h);
  gate<&orv_host::show_line>(t, h);
  gate<&orv_host::stream_start>(t, h);
  gate<&orv_host::stream_cancel>(t, h);
  gate<&orv_host::open_stream_window>(t, h);
  gate<&orv_host::aac_create>(t, h);
  gate<&orv_host::aac_feed>(t, h);
  gate<&orv_host::aac_destroy>(t, h);
  gate<&orv_host::open_file>(t, h);
  gate<&orv_host::vibrate>(t, h);
  gate<&orv_host::save_history>(t, h);
  gate<&orv_host::stream_resume>(t, h);
  gate<&orv_host::stream_start_public>(t, h);
  return t;
}

void HostGate::close() {
  closed_.store(true);
  int const own = tInsideGate == this ? tInsideDepth : 0;
  for (int inside = inside_.load(); inside > own; inside = inside_.load()) inside_.wait(inside);
}

HostGate::Pass::Pass(HostGate& gate) : gate_(gate), outerGate_(tInsideGate), outerDepth_(tInsideDepth) {
  // Counted before the flag is read: a close that set the flag first sees
  // this call and waits for it, one that comes later finds it counted.
  gate_.inside_.fetch_add(1);
  open_ = !gate_.closed_.load();
  tInsideDepth = tInsideGate == &gate_ ? tInsideDepth + 1 : 1;
  tInsideGate = &gate_;
}

HostGate::Pass::~Pass() {
  tInsideGate = outerGate_;
  tInsideDepth = outerDepth_;
  gate_.inside_.fetch_sub(1);
  gate_.inside_.notify_all();
}

}  // namespace orv::api
