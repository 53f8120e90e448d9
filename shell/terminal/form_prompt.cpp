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

std::vector<std::string> splitLines(std::string const& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(text.substr(start, end - start));
  lines.push_back(text.substr(start));
  return lines;
}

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
  if (answer.empty() || answer.size() > 6 || !std::all_of(answer.begin(), answer.end(), ::isdigit))
    return std::nullopt;
  int const n = std::stoi(answer);
  if (n < 1 || static_cast<std::size_t>(n) > count) return std::nullopt;
  return n - 1;
}

}  // namespace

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

FormAnswer runForm(FormRequest const& form, FormIo const& io) {
  FormAnswer answer;
  if (!form.title.empty()) io.tell(form.title);
  if (!form.fields.empty() && !io.cancelHint.empty()) io.tell(io.cancelHint);
  for (FormField const& field : form.fields) {
    std::string text = field.text;
    int number = field.number;
    for (;;) {
      std::string prompt = field.label;
      if (field.kind == 0 && !text.empty()) prompt += " [" + text + "]";
      if (field.kind == 2) prompt += " (" + io.yes + "/" + io.no + ") [" + (number != 0 ? io.yes : io.no) + "]";
      if (field.kind == 3) {
        for (std::size_t i = 0; i < field.options.size(); ++i)
          io.tell(std::to_string(i + 1) + ". " + field.options[i]);
        prompt += " (1-" + std::to_string(field.options.size()) + ")";
        if (number >= 0 && static_cast<std::size_t>(number) < field.options.size())
          prompt += " [" + std::to_string(number + 1) + "]";
      }
      prompt += ": ";

      std::optional<std::string> line = io.ask(prompt, field.kind == 1);
      if (!line) return FormAnswer{};
      if (field.kind == 1 || (field.kind == 0 && !line->empty())) text = *line;
      if (line->empty() || field.kind <= 1) break;
      std::optional<int> chosen = field.kind == 2 ? yesNo(*line, io) : optionNumber(*line, field.options.size());
      if (chosen) {
        number = *chosen;
        break;
      }
      std::string const why = field.kind == 2 ? notYesNoText(io, *line)
                                              : notInRangeText(io, *line, 1, static_cast<int>(field.options.size()));
      if (!why.empty()) io.tell(why);
    }
    answer.texts.push_back(std::move(text));
    answer.numbers.push_back(number);
  }
  answer.ok = true;
  return answer;
}

}  // namespace orv::shell
