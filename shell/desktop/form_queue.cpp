#include "form_queue.h"

#include <algorithm>
#include <utility>

#include "page_title.h"

namespace orv::desktop {

void FormQueue::ask(FormRequest form) {
  waiting_.push_back(std::move(form));
  // From here on the tick leaves the core alone until the form is answered.
  showNext();
}

void FormQueue::showNext() {
  if (shown_ || waiting_.empty()) return;
  shown_ = std::move(waiting_.front());
  waiting_.pop_front();
}

void FormQueue::finish(bool ok, FormRequest const& answered) {
  if (!calls_.handle() || !shown_ || shown_->token != answered.token) return;
  if (calls_.busy()) {
    calls_.whenFree([this, ok, answered] { finish(ok, answered); });
    return;
  }
  FormRequest const done = std::move(*shown_);
  shown_.reset();
  if (std::exchange(outlived_, false)) ok = false;
  // The next form is on screen before the answer goes in, so that one the
  // answer brings waits behind those already asked for.
  showNext();
  {
    CoreCalls::In in(calls_);
    FormRequest answer = answered;
    answer.token = done.token;
    // A form cancelled has the core say where the player is (in its next
    // frame): the page's name, which a reader reads with the window's
    // title as the window takes the focus back from the sheet.
    if (!ok && !shown_) title_.readerReads(title_.page());
    submitForm(calls_.handle(), answer, ok);
  }
  emit changed();
}

void FormQueue::connectionEnded() {
  bool const keep = shown_ && holdsSecret(*shown_);
  if (keep) {
    outlived_ = true;
    if (waiting_.empty()) return;
  }
  if (!shown_ && waiting_.empty()) return;
  {
    CoreCalls::In in(calls_);
    if (keep) {
      for (FormRequest const& f : std::exchange(waiting_, {})) submitForm(calls_.handle(), f, false);
    } else {
      cancelAll(calls_.handle());
    }
  }
  emit changed();
}

bool holdsSecret(FormRequest const& form) {
  return std::any_of(form.fields.begin(), form.fields.end(),
                     [](FormRequest::Field const& f) { return f.kind == FormRequest::Kind::Password; });
}

void FormQueue::cancelAll(orv_handle* core) {
  outlived_ = false;
  if (shown_) submitForm(core, *std::exchange(shown_, std::nullopt), false);
  for (FormRequest const& f : std::exchange(waiting_, {})) submitForm(core, f, false);
}

}  // namespace orv::desktop
