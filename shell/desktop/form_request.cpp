/*
 * Copies the core's C arrays into a FormRequest that owns its strings, and later turns a filled-in
 * form back into parallel arrays for orv_form_done. The token passes through both steps untouched.
 * Only field order ties an answer to its question, so fields must not be reordered or dropped in
 * between.
 */
#include "form_request.h"

namespace orv::desktop {

namespace {

// Empty pieces are kept: "a\n\nb" gives "a", "" and "b", and an empty text gives one empty line,
// so a choice without a value still has one option.
std::vector<std::string> linesOf(std::string const& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(text.substr(start, end - start));
  lines.push_back(text.substr(start));
  return lines;
}

}  // namespace

FormRequest makeFormRequest(char const* title, int count, char const* const* labels, int const* kinds,
                            char const* const* values, int const* numbers, void* token) {
  FormRequest form;
  form.title = title ? title : "";
  form.token = token;
  for (int i = 0; i < count; ++i) {
    FormRequest::Field f;
    f.id = i;
    f.label = labels && labels[i] ? labels[i] : "";
    std::string const value = values && values[i] ? values[i] : "";
    int const number = numbers ? numbers[i] : 0;
    int const kind = kinds ? kinds[i] : 0;
    // A number outside 1 to 3 becomes a text field, so the cast never yields a value the enum
    // lacks.
    f.kind = kind >= 1 && kind <= 3 ? static_cast<FormRequest::Kind>(kind) : FormRequest::Kind::Text;
    if (f.kind == FormRequest::Kind::Choice)
      f.options = linesOf(value);
    else
      f.text = value;
    f.checked = number != 0;
    f.selected = number;
    form.fields.push_back(std::move(f));
  }
  return form;
}

void submitForm(orv_handle* core, FormRequest const& form, bool ok) {
  if (!ok) {
    orv_form_done(core, form.token, 0, nullptr, nullptr);
    return;
  }
  std::vector<char const*> texts;
  std::vector<int> numbers;
  for (FormRequest::Field const& f : form.fields) {
    // These pointers borrow the form's own strings, which must stay unchanged until orv_form_done
    // returns.
    texts.push_back(f.text.c_str());
    numbers.push_back(f.kind == FormRequest::Kind::Choice  ? f.selected
                      : f.kind == FormRequest::Kind::Check ? (f.checked ? 1 : 0)
                                                           : 0);
  }
  // A form without fields still answers with arrays: NULL would be a cancel.
  static char const* const noText = "";
  static int const noNumber = 0;
  orv_form_done(core, form.token, 1, texts.empty() ? &noText : texts.data(),
                numbers.empty() ? &noNumber : numbers.data());
}

}  // namespace orv::desktop
