/*
 * Puts a yes-or-no message box over a window and returns at once; the box's finished signal later
 * brings the answer to the functions given.
 */
#include "confirmation.h"

#include <QMessageBox>
#include <QPushButton>

#include "enter_answers.h"

namespace orv::desktop {

QMessageBox* askYesNo(QWidget* parent, QString const& question, QString const& no, QString const& yes,
                      std::function<void()> onYes, std::function<void()> closed) {
  auto* box = new QMessageBox(QMessageBox::Question, question, question, QMessageBox::NoButton, parent);
  box->setAttribute(Qt::WA_DeleteOnClose);
  // Questions name players and stations: text, never markup.
  box->setTextFormat(Qt::PlainText);
  box->setWindowModality(Qt::WindowModal);
  answerOnEnter(box);
  QPushButton* noButton = box->addButton(no, QMessageBox::NoRole);
  QPushButton* yesButton = box->addButton(yes, QMessageBox::YesRole);
  box->setDefaultButton(noButton);
  box->setEscapeButton(noButton);
  QObject::connect(box, &QDialog::finished, box,
                   [box, yesButton, onYes = std::move(onYes), closed = std::move(closed)] {
                     // The clicked button decides: No, Escape and closing the window all leave
                     // this false. onYes runs before closed.
                     bool const said = box->clickedButton() == yesButton;
                     if (said && onYes) onYes();
                     if (closed) closed();
                   });
  box->open();
  noButton->setFocus();
  // The box deletes itself once closed, so the pointer must not be used after that.
  return box;
}

}  // namespace orv::desktop
