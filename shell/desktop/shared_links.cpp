#include "shared_links.h"

#include <atomic>
#include <mutex>

#include "net_host.h"
#include "radio_host.h"

namespace orv::desktop {

namespace {

std::atomic<bool> closing{false};
std::mutex netMutex;                    // guards sharedNet: a lookup or a swap only
std::shared_ptr<host::NetHost> sharedNet;

std::shared_ptr<host::NetHost> connection() {
  if (closing.load()) return nullptr;
  std::lock_guard lock(netMutex);
  return sharedNet;
}

// The radio slots, behind the closing flag.
orv_host radio() {
  orv_host table{};
  shell::addRadioCallbacks(table);
  return table;
}

orv_host const& radioSlots() {
  static orv_host const table = radio();
  return table;
}

}  // namespace

void addSharedCallbacks(orv_host& table) {
  table.net_connect = [](void*, int id, char const* url) {
    if (auto net = connection()) net->connect(id, url);
  };
  table.net_send_text = [](void*, char const* text) {
    if (auto net = connection()) net->sendText(text);
  };
  table.net_send_binary = [](void*, void const* data, int length) {
    if (!data || length < 1) return;
    if (auto net = connection()) net->sendBinary(data, length);
  };
  table.net_close = [](void*) {
    if (auto net = connection()) net->close();
  };
  // Once closed, the downloads end every new start at once, so that no
  // player waits for an answer.
  table.stream_start = radioSlots().stream_start;
  table.stream_start_public = radioSlots().stream_start_public;
  table.stream_cancel = radioSlots().stream_cancel;
  table.stream_resume = radioSlots().stream_resume;
  table.aac_create = [](void* c, int id) { return closing.load() ? 0 : radioSlots().aac_create(c, id); };
  table.aac_feed = [](void* c, int id, void const* data, int length) {
    return closing.load() ? 0 : radioSlots().aac_feed(c, id, data, length);
  };
  table.aac_destroy = [](void* c, int id) { radioSlots().aac_destroy(c, id); };
}

void shareConnection(std::shared_ptr<host::NetHost> net) {
  std::lock_guard lock(netMutex);
  sharedNet = std::move(net);
}

void closeSharedLinks() {
  closing.store(true);
  shell::stopRadioHost();
  std::shared_ptr<host::NetHost> last;
  {
    std::lock_guard lock(netMutex);
    last = std::move(sharedNet);
  }
  // `last` goes here, or with the sender that still holds it.
}

bool sharedLinksClosing() { return closing.load(); }

}  // namespace orv::desktop
