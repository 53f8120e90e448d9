/*
 * Shows the contacts and the open conversation, and sends what is typed below them. The core's two
 * message signals run redraw, which copies the contacts, presents the list and the conversation,
 * and then lets sayWhenShown speak a sent line that has arrived. The player's choices go the other
 * way, through openSelected and submit to the core. Two flags guard this: redrawing_ stops a row
 * selected by redraw from opening a conversation, and opened_ keeps redraw from picking another
 * contact before the first show.
 */
#include "messages_view.h"

#include <QLabel>
#include <QScrollBar>
#include <QTextBoundaryFinder>
#include <QVBoxLayout>

#include <algorithm>

#include "accessibility.h"
#include "audio_list.h"
#include "game_core.h"

namespace orv::desktop {

namespace {

QString messagesText(std::string const& s) { return QString::fromStdString(s); }

// The player's own line, ending with this text (the core puts the sender's
// name before it).
bool ownLineOf(host::MessageLine const& line, std::string const& text) {
  // The size test comes first: without it the subtraction would wrap around and compare would
  // throw. For "Ann: hi" (7) and "hi" (2) it compares 2 characters from position 5.
  return line.level == 1 && line.text.size() >= text.size() &&
         line.text.compare(line.text.size() - text.size(), text.size(), text) == 0;
}

}  // namespace

int characterCount(QString const& text) {
  QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
  // toNextBoundary gives -1 past the end, which stops the loop: "ab" yields 1, 2, -1 and counts 2,
  // an empty text counts 0.
  int count = 0;
  while (finder.toNextBoundary() > 0) ++count;
  return count;
}

QString firstCharacters(QString const& text, int max) {
  QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
  int end = 0;
  for (int n = 0; n < max; ++n) {
    qsizetype const next = finder.toNextBoundary();
    if (next < 0) return text;
    // A boundary is an offset in UTF-16 units, not a count: an e with a combining accent and then
    // an x, cut to 1, gives end 2 and keeps the accent.
    end = static_cast<int>(next);
  }
  return text.left(end);
}

ConversationView::ConversationView(QWidget* parent) : QTextEdit(parent) {
  setReadOnly(true);
  // Comes after setReadOnly, which sets these flags itself, to mouse selection only; the keyboard
  // flag is what lets the caret move through the lines.
  setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
}

void ConversationView::present(std::vector<host::MessageLine> const& lines) {
  bool const sameTexts = lines.size() == lines_.size() &&
                         std::equal(lines.begin(), lines.end(), lines_.begin(), [](auto const& a, auto const& b) {
                           return a.level == b.level && a.text == b.text;
                         });
  // setHtml would lose the caret and selection of a player who is reading, so equal lines leave
  // the view alone. shownOnce_ lets the first call through even when both lists are empty.
  if (sameTexts && shownOnce_) return;
  // Worked out before lines_ is overwritten below. When only a line's text changed, the view is
  // drawn again without the jump to the end.
  bool const moreOrFewer = lines.size() != lines_.size() || !shownOnce_;
  shownOnce_ = true;
  lines_ = lines;
  // Other players write these lines: they are shown as text, never as markup.
  QString html;
  for (host::MessageLine const& line : lines_) {
    QString const escaped = messagesText(line.text).toHtmlEscaped();
    if (line.level == 1)
      html += QStringLiteral("<h1>") + escaped + QStringLiteral("</h1>");
    else if (line.level == 2)
      html += QStringLiteral("<h2>") + escaped + QStringLiteral("</h2>");
    else
      html += QStringLiteral("<p>") + escaped + QStringLiteral("</p>");
  }
  setHtml(html);
  if (moreOrFewer && !lines_.empty()) {
    moveCursor(QTextCursor::End);
    verticalScrollBar()->setValue(verticalScrollBar()->maximum());
  }
}

MessagesView::MessagesView(GameCore& core, QWidget* parent)
    : QWidget(parent),
      core_(core),
      contacts_(new AudioList(core, true, false, this)),
      conversation_(new ConversationView(this)),
      compose_(new QLineEdit(this)) {
  auto* layout = new QVBoxLayout(this);
  layout->setSpacing(12);
  installAccessibility();
  addViewHeading(this, QString::fromStdString(core_.viewName(PlatformView::Messages).value_or("")));
  contacts_->setMinimumHeight(120);
  layout->addWidget(contacts_);
  layout->addWidget(conversation_, 1);
  contacts_->setLabel(core_.phrase("platform.messages_contacts"));
  conversation_->setAccessibleName(messagesText(core_.phrase("platform.messages_conversation")));
  // A caption rather than a placeholder, which the field would also give
  // as its description: the name would be read twice.
  QString const write = messagesText(core_.phrase("platform.messages_write"));
  auto* caption = new QLabel(write, this);
  caption->setTextFormat(Qt::PlainText);
  caption->setBuddy(compose_);
  layout->addWidget(caption);
  layout->addWidget(compose_);
  compose_->setAccessibleName(write);
  connect(compose_, &QLineEdit::textChanged, this, &MessagesView::limit);
  connect(compose_, &QLineEdit::returnPressed, this, &MessagesView::submit);
  connect(contacts_, &AudioList::rowSelected, this, [this](int row) {
    selection_ = row;
    if (!redrawing_) openSelected();
  });
  connect(&core_, &GameCore::messagesRevisionChanged, this, &MessagesView::redraw);
  connect(&core_, &GameCore::messagesContactChanged, this, &MessagesView::redraw);
  redraw();
}

void MessagesView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (opened_) return;
  opened_ = true;
  // Back on the conversation that was open, else the first contact.
  std::optional<int> wanted;
  for (std::size_t i = 0; i < shown_.size() && core_.messagesContact(); ++i)
    if (shown_[i].name == *core_.messagesContact()) wanted = static_cast<int>(i);
  if (!wanted && !shown_.empty()) wanted = 0;
  // Set before redraw, which hands it to the list; a row selected there opens nothing, so
  // openSelected has to follow.
  selection_ = wanted;
  redraw();
  openSelected();
}

void MessagesView::redraw() {
  std::vector<host::MessageContact> contacts = core_.contacts();
  // Compared before the move below takes the contents of contacts. Sizes go first, since
  // std::equal reads as many items of shown_ as contacts has.
  bool const changed = contacts.size() != shown_.size() ||
                       !std::equal(contacts.begin(), contacts.end(), shown_.begin(), [](auto const& a, auto const& b) {
                         return a.name == b.name && a.label == b.label;
                       });
  shown_ = std::move(contacts);
  std::vector<std::string> labels;
  for (host::MessageContact const& c : shown_) labels.push_back(c.label);
  // Contacts that change under an open conversation are handled below.
  redrawing_ = true;
  contacts_->present(labels, selection_);
  redrawing_ = false;
  selection_ = contacts_->selection();

  auto const& open = core_.messagesContact();
  if (changed && open && opened_) {
    bool listed = false;
    for (host::MessageContact const& c : shown_) listed = listed || c.name == *open;
    if (!listed) {
      // The contact left: the first one instead.
      selection_ = shown_.empty() ? std::nullopt : std::optional<int>(0);
      redrawing_ = true;
      contacts_->present(labels, selection_);
      redrawing_ = false;
      // With redrawing_ set, present could not open the new row, so it is opened here; drawing its
      // conversation is left to the redraw tied to messagesContactChanged.
      openSelected();
      return;
    }
  }
  bool const showing = open.has_value();
  conversation_->setVisible(showing);
  compose_->setVisible(showing);
  if (showing) conversation_->present(core_.messages(*open));
  sayWhenShown();
}

int MessagesView::ownLinesEnding(std::string const& text) const {
  int count = 0;
  for (host::MessageLine const& line : conversation_->lines()) count += ownLineOf(line, text) ? 1 : 0;
  return count;
}

// Waits for one more matching line than there was at sending: with 2 own lines already ending in
// "ok", sentBefore_ is 2 and nothing is said until the count is 3. Clearing sent_ then keeps later
// redraws from saying it again.
void MessagesView::sayWhenShown() {
  // The player hears the line go out as the others read it: nobody else
  // says one's own line, and the field it was typed in is empty now.
  if (!sent_ || ownLinesEnding(*sent_) <= sentBefore_) return;
  auto const& lines = conversation_->lines();
  auto const line = std::find_if(lines.rbegin(), lines.rend(), [this](auto const& l) { return ownLineOf(l, *sent_); });
  if (line != lines.rend()) core_.say(line->text);
  sent_.reset();
}

void MessagesView::openSelected() {
  if (!selection_ || *selection_ < 0 || *selection_ >= static_cast<int>(shown_.size())) return;
  core_.openConversation(shown_[static_cast<std::size_t>(*selection_)].name);
}

void MessagesView::limit() {
  QString const now = compose_->text();
  if (characterCount(now) <= kMaxLength) return;
  // setText would emit textChanged and run limit a second time.
  QSignalBlocker const quiet(compose_);
  compose_->setText(firstCharacters(now, kMaxLength));
}

void MessagesView::submit() {
  QString const typed = compose_->text().trimmed();
  if (typed.isEmpty() || !core_.messagesContact()) return;
  if (core_.online()) {
    sent_ = typed.toStdString();
    // Counted before sending, so that the new line, however soon it shows, is not taken for one
    // already there.
    sentBefore_ = ownLinesEnding(*sent_);
    core_.sendMessage(*core_.messagesContact(), *sent_);
    compose_->clear();
  } else {
    core_.say(core_.phrase("platform.messages_offline"));
  }
}

}  // namespace orv::desktop
