#pragma once
// A form the core asks for, put to the player as a row of line prompts: a
// text for each text field, yes or no for a check box, a number for a
// choice. An empty answer keeps what the field held; Escape cancels the form.
// Each answer is checked as it is given: one refused is told why and its
// field (or the one it must match) asked again, the answers before it kept.
// A prompt reads as it is said: "Name, now ann: ".

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace orv::shell {

struct FormField {
  std::string label;
  int kind = 0;  // 0 text, 1 password, 2 check box, 3 choice
  std::string text;
  std::vector<std::string> options;  // a choice's options
  int number = 0;                    // check state or chosen option
};

struct FormRequest {
  std::string title;
  std::vector<FormField> fields;
  void* token = nullptr;
};

struct FormAnswer {
  bool ok = false;
  std::vector<std::string> texts;  // one per field
  std::vector<int> numbers;        // one per field
};

// A copy of what the core's show_form passes; NULL arrays and entries count
// as empty texts, 0 and text fields.
FormRequest makeFormRequest(char const* title, int count, char const* const* labels, int const* kinds,
                            char const* const* values, int const* numbers, void* token);

struct FormIo {
  // Shows a prompt and reads one line (without echo when secret); nullopt
  // when the player cancelled.
  std::function<std::optional<std::string>(std::string const& prompt, bool secret)> ask;
  // Tells the player a line.
  std::function<void(std::string const&)> tell;
  // The player's words for yes and no.
  std::string yes;
  std::string no;
  // How to cancel, told once before a form's first prompt.
  std::string cancelHint;
  // Why an answer was not taken, told before the prompt comes again: the
  // phrases with their "{text}" (what was typed), "{yes}" and "{no}", or
  // "{n}" and "{max}" (the numbers allowed). Empty: nothing is told.
  std::string notYesNo;
  std::string notInRange;
  // How a prompt reads: "{label}" with "{value}" (what the field holds),
  // a check box's "{yes}" and "{no}", a choice's "{n}" to "{max}". Empty:
  // the label alone.
  std::string now;
  std::string yesOrNo;
  std::string range;
  // Checks the answer to field `field` (`texts` the text answers so far);
  // a refusal's reason and the field to ask again. None: all are taken.
  struct Refusal {
    std::string reason;
    std::size_t again = 0;
  };
  std::function<std::optional<Refusal>(std::size_t field, std::vector<std::string> const& texts)> check;
};

FormAnswer runForm(FormRequest const& form, FormIo const& io);

// A prompt as it is said: the label, the numbers allowed when `range` is
// given, what the field holds when `value` is not empty, then ": ".
std::string promptText(FormIo const& io, std::string const& label, std::optional<std::pair<int, int>> range,
                       std::string const& value);

// A yes/no question as it is said: the question without its question mark,
// then the two answers ("Restore the defaults, Yes or No: ").
std::string yesNoPrompt(FormIo const& io, std::string const& question);

// The reasons told for an answer that was not taken.
std::string notYesNoText(FormIo const& io, std::string const& typed);
std::string notInRangeText(FormIo const& io, std::string const& typed, int low, int high);

// The answer to a yes/no question: 1, 0, or nullopt when it is neither
// word (the first letter will do when the two words start differently).
std::optional<int> yesNo(std::string const& answer, FormIo const& io);

}  // namespace orv::shell
