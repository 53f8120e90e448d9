#pragma once
// Forms: the core asks, the host shows a sheet and answers once, later, with
// orv_form_done. Asking never waits; several forms may be pending at once
// and be answered in any order.

#include <functional>
#include <string>
#include <vector>

#include "frame/form_field.h"

struct ApiInstance;

namespace orv::api {

// Queues the form and hands it to the host's show_form (which must be set).
void askForm(ApiInstance& h, std::string const& title, std::vector<FormField> fields,
             std::function<void(bool, std::vector<FormField>)> done);

}  // namespace orv::api
