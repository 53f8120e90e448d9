#include "api/file_saves.h"

#include <utility>

#include "api/api_instance.h"
#include "api/host_lists.h"
#include "base/log.h"

namespace orv::api {

void askSave(ApiInstance& h, std::function<int(std::string& savedName)> const& ask,
             std::function<void(bool saved, std::string const& savedName)> done) {
  if (h.pendingSave) {
    // The host shows one save dialog at a time.
    log::write("api: a save was asked while another waits for the host's answer: not saved");
    done(false, "");
    return;
  }
  // Pending before the call: a host may answer from inside it.
  std::uint64_t const id = newToken();
  h.pendingSave = PendingSave{id, std::move(done)};
  auto const ours = [&h, id] { return h.pendingSave && h.pendingSave->id == id; };
  std::string savedName;
  int result = 0;
  try {
    result = ask(savedName);
  } catch (...) {
    if (ours()) h.pendingSave.reset();
    throw;
  }
  if (result == ORV_SAVE_PENDING || !ours()) return;
  PendingSave save = std::move(*h.pendingSave);
  h.pendingSave.reset();
  save.done(result != 0, savedName);
}

}  // namespace orv::api

void orv_file_saved(orv_handle* h, int saved, char const* saved_name) {
  if (!h) return;
  orv::api::guarded("orv_file_saved", [&] {
    if (!h->pendingSave) return;
    // Out first: the answer may ask for another save at once.
    orv::api::PendingSave save = std::move(*h->pendingSave);
    h->pendingSave.reset();
    save.done(saved != 0, orv::api::textOf(saved_name));
  });
}
