/*
 * Fills the stream sheet's draft from the core's remembered stations and works out which address
 * the sheet would play.
 */
#include "stream_draft.h"

#include "side_lists.h"

namespace orv::desktop {

StreamDraft StreamDraft::read(orv_handle* core) {
  StreamDraft draft;
  draft.canShare = orv_stream_can_share(core) != 0;
  draft.load(core);
  if (!draft.remembered.empty()) draft.selection = 0;
  return draft;
}

void StreamDraft::load(orv_handle* core) {
  remembered.clear();
  int id = 0;
  for (host::RememberedStation& s : host::rememberedStations(core)) {
    // The label is made before the address is moved out, because it may copy it.
    std::string label = s.name.empty() ? s.url : s.name;
    remembered.push_back({id++, std::move(s.url), std::move(label)});
  }
}

std::string StreamDraft::chosenUrl() const {
  static constexpr char const* kSpace = " \t\n\r\f\v";
  std::size_t const first = address.find_first_not_of(kSpace);
  // For " ab " first is 1 and the last kept character is 2, so 2 characters remain.
  if (first != std::string::npos) return address.substr(first, address.find_last_not_of(kSpace) - first + 1);
  if (selection && *selection >= 0 && *selection < static_cast<int>(remembered.size()))
    return remembered[static_cast<std::size_t>(*selection)].url;
  return {};
}

}  // namespace orv::desktop
