/*
 * Builds a form field from a phrase key, so callers need not look up the label.
 */
#include "frame/form_field.h"

#include "base/lang.h"

namespace orv {

FormField formField(Lang const& lang, std::string const& key, std::int32_t kind, std::string value) {
  FormField f;
  f.label = lang.get(key);
  f.kind = kind;
  f.value = std::move(value);
  f.checked = kind == FormField::CheckBox;
  return f;
}

}  // namespace orv
