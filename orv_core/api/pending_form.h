#pragma once
// A form the host has been asked to show and has not answered yet.

#include <cstdint>
#include <functional>
#include <vector>

#include "frame/form_field.h"

namespace orv::api {

struct PendingForm {
  std::uint64_t token = 0;  // what the host answers with
  std::vector<FormField> fields;  // as asked, in order
  std::function<void(bool ok, std::vector<FormField> fields)> done;  // always set
};

}  // namespace orv::api
