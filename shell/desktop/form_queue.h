#pragma once
// FormQueue: the forms the core asks for, shown one at a time in the order
// asked, each answered once. Every form goes through here: shown, answered
// by the sheet, cancelled by a lost connection or the window's end. A form
// that holds a secret stays over a lost connection: closed under the
// player's typing, the rest of a password would go to a page that echoes
// keys.

#include <QObject>

#include <deque>
#include <optional>

#include "core_calls.h"
#include "form_request.h"

namespace orv::desktop {

class PageTitle;

class FormQueue : public QObject {
  Q_OBJECT

 public:
  FormQueue(CoreCalls& calls, PageTitle& title, QObject* parent = nullptr)
      : QObject(parent), calls_(calls), title_(title) {}

  // The form on screen.
  std::optional<FormRequest> const& shown() const { return shown_; }
  bool open() const { return shown_.has_value(); }
  // The form on screen outlived the connection: its answer has nowhere to go.
  bool outlived() const { return outlived_; }
  // The core asked for a form (inside its call): on screen at once unless
  // another is; told to the views once the call is over.
  void ask(FormRequest form);
  // Answers the form on screen with the values of `answered` (a copy the
  // sheet edited, with the same token); nothing when that form is no longer
  // on screen.
  void finish(bool ok, FormRequest const& answered);
  // The connection ended: every form waiting, and the one on screen unless
  // it holds a secret, answered as cancelled. A form kept stays until the
  // player closes it, and then counts as cancelled whatever the answer:
  // the menu that asked is gone, and nothing typed goes anywhere (the
  // sheet says so at OK, and stays).
  void connectionEnded();
  // The same, inside the caller's counted call, untold (the window ends).
  void cancelAll(orv_handle* core);

 signals:
  void changed();

 private:
  void showNext();

  CoreCalls& calls_;
  PageTitle& title_;
  std::optional<FormRequest> shown_;
  std::deque<FormRequest> waiting_;
  bool outlived_ = false;  // the form on screen outlived the connection
};

// Whether a form holds a field whose text is never shown or heard.
bool holdsSecret(FormRequest const& form);

}  // namespace orv::desktop
