#pragma once
// A form the core asked for with show_form, and the one answer it gets.

#include <string>
#include <vector>

#include "api/orv.h"

namespace orv::desktop {

struct FormRequest {
  enum class Kind { Text = 0, Password = 1, Check = 2, Choice = 3 };

  struct Field {
    int id = 0;  // its place in the form
    std::string label;
    Kind kind = Kind::Text;
    std::string text;  // a text or password field's value; empty for a choice
    // A check box's state; on a text or password field, the core's mark of
    // the field to change first (a refused form asked again).
    bool checked = false;
    std::vector<std::string> options;  // a choice's options
    int selected = 0;                  // a choice's option
  };

  std::string title;
  std::vector<Field> fields;
  void* token = nullptr;  // the core's, given back unchanged
};

// A copy of what show_form passes: NULL arrays and entries count as empty
// texts, 0 and text fields; a choice's options are its value's lines.
FormRequest makeFormRequest(char const* title, int count, char const* const* labels, int const* kinds,
                            char const* const* values, int const* numbers, void* token);

// Answers the core: cancelled, or confirmed with one text and one number per
// field in order (a choice's option, a check box's 1 or 0, else 0).
void submitForm(orv_handle* core, FormRequest const& form, bool ok);

}  // namespace orv::desktop
