#pragma once
// One field of a form the host shows: the only way the core asks the player
// for typed input (names, passwords, messages, amounts). A plain value that
// owns its strings.

#include <cstdint>
#include <string>
#include <vector>

namespace orv {

struct Lang;

struct FormField {
  enum Kind : std::int32_t { Text = 0, Password = 1, CheckBox = 2, Choice = 3 };

  std::string label;  // already in the player's language
  std::int32_t kind = Text;
  // A text or password field's text; after a confirmed answer, the text of
  // a choice field's chosen option.
  std::string value;
  bool checked = false;  // a check box's state
  std::vector<std::string> choices;  // a choice field's options, in order
  std::int32_t selected = 0;         // a choice field's chosen option
  // A text or password field the player is to change first: the host puts
  // the focus there (a refused form asked again).
  bool focus = false;
  // What a host that asks field by field checks as this field is answered,
  // so that a mistake is refused where it was made.
  enum Rule : std::int32_t { Free = 0, AccountName = 1, NewPassword = 2, Confirmation = 3 };
  std::int32_t rule = Free;
};

// A field labelled with the phrase of `key`; a check box starts checked.
// Choice fields fill their choices and selection themselves.
FormField formField(Lang const& lang, std::string const& key, std::int32_t kind, std::string value = {});

}  // namespace orv
