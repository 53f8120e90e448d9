#pragma once
// The checks made before an account request is sent: the rule of account
// names (at registration) and of new passwords (registration, recovery and
// the password change).

#include <optional>
#include <string>
#include <vector>

#include "frame/form_field.h"
#include "speech/speech.h"

namespace orv {

struct Lang;

// 3 to 20 code points of valid UTF-8: ASCII letters, digits and the signs
// space ' - . _, and from U+00C0 up everything but the multiplication and
// division signs, the general punctuation block, the ideographic space,
// U+FEFF and U+FFF0..U+FFFF; no space at either end or twice in a row.
bool validAccountName(std::string const& name);

// 8 to 128 bytes, equal to the confirmation; when not, the reason has been
// spoken at once.
bool checkNewPassword(Speech::Voice speech, Lang const& lang, std::string const& password, std::string const& confirm);

// A field's answer refused by its rule, for a host that asks field by
// field: the reason, and the field to ask again (a confirmation that does
// not match asks for the password again). `fields` holds the answers up to
// `index`; nothing when taken.
struct FieldRefusal {
  std::string reason;
  std::size_t again = 0;
};
std::optional<FieldRefusal> refusedByRule(Lang const& lang, std::vector<FormField> const& fields, std::size_t index);

// The field of a new password (labelled with the phrase of `key`), its rule
// told with its name, so that the player meets the rule before a refusal.
FormField newPasswordField(Lang const& lang, std::string const& key);

}  // namespace orv
