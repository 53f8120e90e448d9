/*
 * Judges names and new passwords locally, before the server is asked. A whole form goes through
 * validAccountName and checkNewPassword, which speaks its refusal; a host asking field by field
 * uses refusedByRule, which returns the reason instead. Both ways must keep the same limits. The
 * rule that newPasswordField sets is what refusedByRule later reads.
 */
#include "lobby/account_rules.h"

#include "base/lang.h"
#include "base/utf8.h"
#include "speech/speech.h"

namespace orv {
namespace {

bool allowed(char32_t c) {
  if (c < 0x80) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == ' ' || c == '\'' ||
           c == '-' || c == '.' || c == '_';
  }
  // Shuts out the control characters and the no-break space above ASCII.
  if (c < 0xC0) return false;
  if (c == 0xD7 || c == 0xF7) return false;
  // This block holds zero-width and direction marks, which would make different names look alike.
  if (c >= 0x2000 && c <= 0x206F) return false;
  if (c == 0x3000 || c == 0xFEFF) return false;
  return !(c >= 0xFFF0 && c <= 0xFFFF);
}

}  // namespace

bool validAccountName(std::string const& name) {
  if (name.empty()) return false;
  // Starting as if after a space lets the double-space test refuse a leading one too; the final
  // test catches a trailing one.
  char32_t previous = ' ';
  std::size_t count = 0;
  for (std::size_t at = 0; at < name.size();) {
    utf8::Step const step = utf8::next(name, at);
    if (!step.valid || !allowed(step.value)) return false;
    if (step.value == ' ' && previous == ' ') return false;
    previous = step.value;
    // Counts code points, not bytes: "Zoë" is 4 bytes but counts as 3.
    ++count;
    at += step.length;
  }
  return previous != ' ' && count >= 3 && count <= 20;
}

bool checkNewPassword(Speech::Voice speech, Lang const& lang, std::string const& password, std::string const& confirm) {
  // Length is in bytes, so four two-byte letters are enough.
  if (password.size() < 8 || password.size() > 128) {
    speech.sayNow(lang.get("platform.account_password_invalid"));
    return false;
  }
  if (password != confirm) {
    speech.sayNow(lang.get("platform.account_password_mismatch"));
    return false;
  }
  return true;
}

std::optional<FieldRefusal> refusedByRule(Lang const& lang, std::vector<FormField> const& fields, std::size_t index) {
  if (index >= fields.size()) return std::nullopt;
  FormField const& f = fields[index];
  switch (f.rule) {
    case FormField::AccountName:
      if (!validAccountName(f.value)) return FieldRefusal{lang.get("platform.account_name_invalid"), index};
      break;
    case FormField::NewPassword:
      if (f.value.size() < 8 || f.value.size() > 128)
        return FieldRefusal{lang.get("platform.account_password_invalid"), index};
      break;
    // Searches backwards for the nearest new password. With the password at 1 and the confirmation
    // at 2, a mismatch sends the player back to 1; with no such field before it, the answer is
    // taken.
    case FormField::Confirmation:
      // Against the new password before it: a mismatch may be either's.
      for (std::size_t i = index; i-- > 0;)
        if (fields[i].rule == FormField::NewPassword) {
          if (fields[i].value != f.value) return FieldRefusal{lang.get("platform.account_password_mismatch"), i};
          break;
        }
      break;
    default:
      break;
  }
  return std::nullopt;
}

FormField newPasswordField(Lang const& lang, std::string const& key) {
  FormField field = formField(lang, key, FormField::Password);
  field.rule = FormField::NewPassword;
  field.label = lang.format("platform.field_password_rule", {Arg("name", field.label)});
  return field;
}

}  // namespace orv
