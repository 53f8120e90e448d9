// The spoken history as a page for the host's history view.

#include "api/api_instance.h"

char const* orv_history_html(orv_handle* h) {
  if (!h || !h->speech) return "";
  return orv::api::guarded("orv_history_html", "", [&] {
    h->historyHtml = h->speech->history.html(h->lang, "");
    return h->historyHtml.c_str();
  });
}

int orv_history_count(orv_handle* h) {
  if (!h || !h->speech) return 0;
  return static_cast<int>(h->speech->history.count);
}
