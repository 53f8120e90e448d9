#include "api/forms.h"

#include <algorithm>
#include <cstdint>

#include "api/api_instance.h"
#include "api/host_lists.h"
#include "frame/context.h"
#include "frame/screen.h"
#include "lobby/account_rules.h"
#include "speech/speech.h"

namespace orv::api {
namespace {

int hostKind(std::int32_t kind) {
  switch (kind) {
    case FormField::Password:
    case FormField::CheckBox:
    case FormField::Choice:
      return kind;
    default:
      return FormField::Text;
  }
}

std::string joinLines(std::vector<std::string> const& options) {
  std::string out;
  for (std::size_t i = 0; i < options.size(); ++i) {
    if (i) out += '\n';
    out += options[i];
  }
  return out;
}

// Fills the fields from the host's answer, entry i for field i.
void fill(std::vector<FormField>& fields, char const* const* texts, int const* numbers) {
  for (std::size_t i = 0; i < fields.size(); ++i) {
    FormField& f = fields[i];
    switch (hostKind(f.kind)) {
      case FormField::CheckBox:
        f.checked = numbers[i] != 0;
        break;
      case FormField::Choice: {
        f.selected = numbers[i];
        bool const inside = f.selected >= 0 && static_cast<std::size_t>(f.selected) < f.choices.size();
        f.value = inside ? f.choices[static_cast<std::size_t>(f.selected)] : std::string();
        break;
      }
      default:
        // A byte that is no UTF-8 could never be sent on, and the form
        // would be lost.
        f.value = textOf(texts[i]);
    }
  }
}

}  // namespace

void askForm(ApiInstance& h, std::string const& title, std::vector<FormField> fields,
             std::function<void(bool, std::vector<FormField>)> done) {
  // The arrays own copies of the texts: a host that answers from inside
  // show_form consumes the record while it may still read them.
  std::vector<std::string> labels;
  std::vector<int> kinds;
  std::vector<std::string> values;
  std::vector<int> numbers;
  for (FormField const& f : fields) {
    int const kind = hostKind(f.kind);
    labels.push_back(f.label);
    kinds.push_back(kind);
    values.push_back(kind == FormField::Choice ? joinLines(f.choices) : f.value);
    numbers.push_back(kind == FormField::Choice     ? f.selected
                      : kind == FormField::CheckBox ? (f.checked ? 1 : 0)
                                                    : (f.focus ? 1 : 0));
  }
  std::vector<char const*> labelTexts;
  std::vector<char const*> valueTexts;
  for (std::size_t i = 0; i < labels.size(); ++i) {
    labelTexts.push_back(labels[i].c_str());
    valueTexts.push_back(values[i].c_str());
  }

  std::uint64_t const token = newToken();
  h.pendingForms.push_back(std::make_unique<PendingForm>(PendingForm{token, std::move(fields), std::move(done)}));
  h.host.show_form(h.host.context, title.c_str(), static_cast<int>(labels.size()), labelTexts.data(),
                   kinds.data(), valueTexts.data(), numbers.data(), tokenPointer(token));
}

}  // namespace orv::api

void orv_form_done(orv_handle* h, void* token, int ok, char const* const* texts, int const* numbers) {
  if (!h) return;
  orv::api::guarded("orv_form_done", [&] {
    std::uint64_t const wanted = orv::api::tokenValue(token);
    auto& forms = h->pendingForms;
    auto it = std::find_if(forms.begin(), forms.end(), [&](auto const& f) { return f->token == wanted; });
    if (it == forms.end()) return;
    // Out of the list first: the completion may ask for a new form at once.
    std::unique_ptr<orv::api::PendingForm> form = std::move(*it);
    forms.erase(it);
    if (ok == 0 || !texts || !numbers) {
      std::uint64_t const before = h->speech ? h->speech->textsQueued : 0;
      form->done(false, {});
      // A cancel its asker answers with silence: the player hears where they
      // are (in the game view; a side view's own list has the keys there).
      orv::Context* const ctx = h->context.get();
      if (h->speech && ctx && !ctx->sideView && h->speech->textsQueued == before && !ctx->screens.empty())
        if (orv::Screen* top = ctx->screens.back().get()) top->where(*ctx);
      return;
    }
    orv::api::fill(form->fields, texts, numbers);
    form->done(true, std::move(form->fields));
  });
}

char const* orv_form_check(orv_handle* h, void* token, int field, char const* const* texts, int* again) {
  if (!h || !texts || field < 0) return nullptr;
  return orv::api::guarded("orv_form_check", static_cast<char const*>(nullptr), [&]() -> char const* {
    std::uint64_t const wanted = orv::api::tokenValue(token);
    auto const& forms = h->pendingForms;
    auto it = std::find_if(forms.begin(), forms.end(), [&](auto const& f) { return f->token == wanted; });
    if (it == forms.end() || static_cast<std::size_t>(field) >= (*it)->fields.size()) return nullptr;
    std::vector<orv::FormField> answered((*it)->fields.begin(), (*it)->fields.begin() + field + 1);
    for (std::size_t i = 0; i < answered.size(); ++i)
      if (answered[i].kind == orv::FormField::Text || answered[i].kind == orv::FormField::Password)
        answered[i].value = orv::api::textOf(texts[i]);
    std::optional<orv::FieldRefusal> const refused =
        orv::refusedByRule(h->lang, answered, static_cast<std::size_t>(field));
    if (!refused) return nullptr;
    if (again) *again = static_cast<int>(refused->again);
    return orv::api::singleText(*h, refused->reason);
  });
}
