/*
 * Runs a form as a series of line prompts. makeFormRequest() turns C arrays into fields, and
 * runForm() asks them in order through the FormIo callbacks, building each prompt from the phrases
 * in FormIo and reading the answer by the field's kind: 0 is plain text, 1 secret text, 2 yes or
 * no, 3 a choice from a list. Choices are typed and shown from 1 but stored from 0. A refused
 * answer is explained and asked again, and a cancelled line drops the whole form.
 */
#include "form_prompt.h"

#include <algorithm>
#include <cctype>
#include <initializer_list>
#include <string_view>
#include <utility>

namespace orv::shell {

namespace {

std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

// Gives at least one line: an empty text yields one empty line, and a text that ends in a line
// break yields an empty last one.
std::vector<std::string> splitLines(std::string const& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(text.substr(start, end - start));
  lines.push_back(text.substr(start));
  return lines;
}

// The search resumes after the inserted value, so a value that contains its own placeholder is not
// filled again without end.
std::string filled(std::string text, std::initializer_list<std::pair<std::string_view, std::string>> values) {
  for (auto const& [name, value] : values)
    for (std::size_t at = 0; (at = text.find(name, at)) != std::string::npos; at += value.size())
      text.replace(at, name.size(), value);
  return text;
}

}  // namespace

std::string notYesNoText(FormIo const& io, std::string const& typed) {
  return filled(io.notYesNo, {{"{text}", typed}, {"{yes}", io.yes}, {"{no}", io.no}});
}

std::string notInRangeText(FormIo const& io, std::string const& typed, int low, int high) {
  return filled(io.notInRange, {{"{text}", typed}, {"{n}", std::to_string(low)}, {"{max}", std::to_string(high)}});
}

// Gives 1 for yes, 0 for no and nullopt for anything else. With "yes" and "no" as the words, "Y"
// is lowered to "y" and gives 1; a first letter that both words share decides nothing.
std::optional<int> yesNo(std::string const& answer, FormIo const& io) {
  std::string const a = lower(answer), yes = lower(io.yes), no = lower(io.no);
  if (a == yes || a == "1") return 1;
  if (a == no || a == "0") return 0;
  // The first letter will do when the two words start differently.
  if (a.size() == 1 && !yes.empty() && !no.empty() && yes[0] != no[0]) {
    if (a[0] == yes[0]) return 1;
    if (a[0] == no[0]) return 0;
  }
  return std::nullopt;
}

namespace {

std::optional<int> optionNumber(std::string const& answer, std::size_t count) {
  // At most six digits keeps std::stoi within int. With three options "3" gives 2, while "0" and
  // "4" give nullopt.
  if (answer.empty() || answer.size() > 6 || !std::all_of(answer.begin(), answer.end(), ::isdigit))
    return std::nullopt;
  int const n = std::stoi(answer);
  if (n < 1 || static_cast<std::size_t>(n) > count) return std::nullopt;
  return n - 1;
}

}  // namespace

// Each array may be null, as may single labels and values. An unknown kind becomes 0, plain text;
// for kind 3 the value holds the options, one to a line, and the number is the index of the
// current one.
FormRequest makeFormRequest(char const* title, int count, char const* const* labels, int const* kinds,
                            char const* const* values, int const* numbers, void* token) {
  FormRequest form;
  form.title = title ? title : "";
  form.token = token;
  for (int i = 0; i < count; ++i) {
    FormField f;
    f.label = labels && labels[i] ? labels[i] : "";
    std::string const value = values && values[i] ? values[i] : "";
    f.number = numbers ? numbers[i] : 0;
    int const kind = kinds ? kinds[i] : 0;
    f.kind = kind >= 1 && kind <= 3 ? kind : 0;
    if (f.kind == 3)
      f.options = splitLines(value);
    else
      f.text = value;
    form.fields.push_back(std::move(f));
  }
  return form;
}

namespace {

std::string labelled(std::string const& phrase, std::string const& label,
                     std::initializer_list<std::pair<std::string_view, std::string>> values) {
  // Without a phrase the label stands alone and the values are dropped.
  if (phrase.empty()) return label;
  std::string out = filled(phrase, values);
  // The label last: braces of its own stay as they are.
  if (std::size_t const at = out.find("{label}"); at != std::string::npos) out.replace(at, 7, label);
  return out;
}

// A secret field's current text is left out of its prompt, and a list number outside the options
// shows no current value.
std::string promptFor(FormField const& field, FormIo const& io, std::string const& text, int number) {
  if (field.kind == 2)
    return labelled(io.now, labelled(io.yesOrNo, field.label, {{"{yes}", io.yes}, {"{no}", io.no}}),
                    {{"{value}", number != 0 ? io.yes : io.no}}) +
           ": ";
  if (field.kind == 3) {
    bool const inside = number >= 0 && static_cast<std::size_t>(number) < field.options.size();
    return promptText(io, field.label, std::pair{1, static_cast<int>(field.options.size())},
                      inside ? std::to_string(number + 1) : std::string());
  }
  return promptText(io, field.label, std::nullopt, field.kind == 0 ? text : std::string());
}

}  // namespace

std::string promptText(FormIo const& io, std::string const& label, std::optional<std::pair<int, int>> range,
                       std::string const& value) {
  std::string prompt = label;
  if (range)
    prompt = labelled(io.range, prompt, {{"{n}", std::to_string(range->first)}, {"{max}", std::to_string(range->second)}});
  if (!value.empty()) prompt = labelled(io.now, prompt, {{"{value}", value}});
  return prompt + ": ";
}

std::string yesNoPrompt(FormIo const& io, std::string const& question) {
  std::string label = question;
  // "?", and the space some languages put before it.
  while (!label.empty() && (label.back() == '?' || label.back() == ' ')) label.pop_back();
  // The no-break space is two bytes in UTF-8, so the loop above, which looks at one byte, cannot
  // remove it.
  if (label.ends_with("\u00a0")) label.resize(label.size() - 2);
  return labelled(io.yesOrNo, label, {{"{yes}", io.yes}, {"{no}", io.no}}) + ": ";
}

FormAnswer runForm(FormRequest const& form, FormIo const& io) {
  if (!form.title.empty()) io.tell(form.title);
  if (!form.fields.empty() && !io.cancelHint.empty()) io.tell(io.cancelHint);
  FormAnswer answer;
  for (FormField const& field : form.fields) {
    answer.texts.push_back(field.text);
    answer.numbers.push_back(field.number);
  }
  // `i` moves on only once an answer is accepted; each `continue` asks again with the answers so
  // far kept.
  for (std::size_t i = 0; i < form.fields.size();) {
    FormField const& field = form.fields[i];
    std::string& text = answer.texts[i];
    int& number = answer.numbers[i];
    if (field.kind == 3)
      for (std::size_t o = 0; o < field.options.size(); ++o) io.tell(std::to_string(o + 1) + ". " + field.options[o]);
    std::optional<std::string> line = io.ask(promptFor(field, io, text, number), field.kind == 1);
    if (!line) return FormAnswer{};
    // An empty line keeps a plain field's current text but empties a secret one.
    if (field.kind == 1 || (field.kind == 0 && !line->empty())) text = *line;
    if (field.kind >= 2 && !line->empty()) {
      std::optional<int> chosen = field.kind == 2 ? yesNo(*line, io) : optionNumber(*line, field.options.size());
      if (!chosen) {
        std::string const why = field.kind == 2
                                    ? notYesNoText(io, *line)
                                    : notInRangeText(io, *line, 1, static_cast<int>(field.options.size()));
        if (!why.empty()) io.tell(why);
        continue;
      }
      number = *chosen;
    }
    if (field.kind <= 1 && io.check) {
      std::vector<std::string> const sofar(answer.texts.begin(), answer.texts.begin() + static_cast<std::ptrdiff_t>(i + 1));
      if (std::optional<FormIo::Refusal> refused = io.check(i, sofar)) {
        io.tell(refused->reason);
        // A check may send the player back to an earlier field, such as 0 from field 2, but never
        // ahead to one not yet asked.
        i = std::min(refused->again, i);
        continue;
      }
    }
    ++i;
  }
  answer.ok = true;
  return answer;
}

}  // namespace orv::shell
