#pragma once
// The form the core asked for, as a window-modal dialog over the main
// window (opened without a loop of its own): a field per entry (text,
// password, check box, choice), then Cancel and OK. OK and Cancel answer the
// core; any other way of closing it answers as cancelled, once.

#include <QDialog>

#include <vector>

#include "form_request.h"

namespace orv::desktop {

class GameCore;

class FormSheet : public QDialog {
  Q_OBJECT

 public:
  FormSheet(GameCore& core, FormRequest form, QWidget* parent);
  void* token() const { return form_.token; }

 private:
  void answer(bool ok);

  GameCore& core_;
  FormRequest form_;
  std::vector<QWidget*> editors_;  // one per field
  bool answered_ = false;
};

}  // namespace orv::desktop
