/*
 * Builds a dialog with a column of entry buttons over a cancel button. setEntries rebuilds the
 * column, and each click hands its index to choose, which closes the dialog before running the
 * entry at that index in entries_.
 */
#include "button_menu.h"

#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

#include "enter_answers.h"

namespace orv::desktop {

ButtonMenu::ButtonMenu(QString const& title, QString const& cancel, QWidget* parent)
    : QDialog(parent), buttons_(new QVBoxLayout) {
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowModality(Qt::WindowModal);
  setWindowTitle(title);
  answerOnEnter(this);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(buttons_);
  auto* cancelButton = new QPushButton(cancel, this);
  cancelButton->setAutoDefault(false);
  layout->addWidget(cancelButton);
  connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

void ButtonMenu::setEntries(std::vector<Entry> entries) {
  // The focused entry keeps its place when the entries change under it.
  int focused = -1;
  for (std::size_t i = 0; i < shown_.size(); ++i)
    if (shown_[i]->hasFocus()) focused = static_cast<int>(i);
  for (QWidget* old : shown_) {
    buttons_->removeWidget(old);
    // The old button may still be delivering the click that led here, so it must outlive this
    // call.
    old->deleteLater();
  }
  shown_.clear();
  entries_ = std::move(entries);
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    // An & in a label is shown, not taken for a shortcut.
    QString label = QString::fromStdString(entries_[i].label);
    label.replace(QChar('&'), QStringLiteral("&&"));
    auto* button = new QPushButton(label, this);
    buttons_->addWidget(button);
    connect(button, &QPushButton::clicked, this, [this, i] { choose(static_cast<int>(i)); });
    shown_.push_back(button);
  }
  // Clamped to the new list: with the third entry focused (2) and two entries now, the second (1)
  // takes the focus; with none focused, -1 becomes 0, the first.
  if (!shown_.empty()) shown_[static_cast<std::size_t>(std::clamp(focused, 0, static_cast<int>(shown_.size()) - 1))]->setFocus();
}

std::vector<std::string> ButtonMenu::labels() const {
  std::vector<std::string> out;
  for (Entry const& e : entries_) out.push_back(e.label);
  return out;
}

void ButtonMenu::choose(int i) {
  if (i < 0 || i >= static_cast<int>(entries_.size())) return;
  // A copy, because the entry may call setEntries, which would destroy the stored function while
  // it runs.
  std::function<void()> const run = entries_[static_cast<std::size_t>(i)].run;
  accept();
  if (run) run();
}

}  // namespace orv::desktop
