#pragma once
// Files the host saves for the core (a recovery key, the spoken history):
// the host answers at once, or, when its dialog must not hold the core's
// call, later with orv_file_saved. One save pends at a time.

#include <cstdint>
#include <functional>
#include <string>

struct ApiInstance;

namespace orv::api {

// A save the host answered ORV_SAVE_PENDING to, or is still inside.
struct PendingSave {
  std::uint64_t id = 0;
  // (saved, the name the file got as the host told it; "" for none).
  std::function<void(bool saved, std::string const& savedName)> done;
};

// Runs `ask` (the host's callback: its result, and the name it reported at
// once, if any), and hands the answer to `done` once it is in: at once for
// a result other than ORV_SAVE_PENDING, else at orv_file_saved. While
// another save pends the host is not asked and `done` hears "not saved".
void askSave(ApiInstance& h, std::function<int(std::string& savedName)> const& ask,
             std::function<void(bool saved, std::string const& savedName)> done);

}  // namespace orv::api
