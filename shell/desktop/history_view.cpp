#include "history_view.h"

#include <QRegularExpression>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QKeyEvent>
#include <QShowEvent>
#include <QTimer>

#include <string_view>

#include "game_core.h"
#include "update_handler_stand_in.h"

namespace orv::desktop {

namespace {

void unreadCaret(QAccessibleEvent* event);
UpdateHandlerStandIn gUnreadCaret(unreadCaret);

// The caret moved to an entry the program says: not told to the reader.
void unreadCaret(QAccessibleEvent* event) {
  if (qobject_cast<HistoryView*>(event->object()) &&
      (event->type() == QAccessible::TextCaretMoved || event->type() == QAccessible::TextSelectionChanged))
    return;
  gUnreadCaret.forward(event);
}

QString joined(std::vector<std::string> const& entries, std::size_t from) {
  QString html;
  for (std::size_t i = from; i < entries.size(); ++i) html += QString::fromStdString(entries[i]);
  return html;
}

}  // namespace

std::vector<std::string> HistoryView::entries(std::string const& page) {
  // Each entry is one heading, <h1> to <h3>, up to the first closing one
  // (a line break inside belongs to it).
  auto tagAt = [&page](std::size_t at, bool closing) {
    std::string_view const open = closing ? "</h" : "<h";
    return page.compare(at, open.size(), open) == 0 && at + open.size() + 1 < page.size() &&
           page[at + open.size()] >= '1' && page[at + open.size()] <= '3' && page[at + open.size() + 1] == '>';
  };
  std::vector<std::string> out;
  std::size_t at = 0;
  while ((at = page.find("<h", at)) != std::string::npos) {
    if (!tagAt(at, false)) {
      ++at;
      continue;
    }
    std::size_t end = page.find("</h", at + 4);
    while (end != std::string::npos && !tagAt(end, true)) end = page.find("</h", end + 1);
    if (end == std::string::npos) break;
    out.push_back(page.substr(at, end + 5 - at));
    at = end + 5;
  }
  return out;
}

std::string HistoryView::styleOf(std::string const& page) {
  std::size_t const open = page.find("<style>");
  if (open == std::string::npos) return {};
  std::size_t const from = open + 7;
  std::size_t const close = page.find("</style>", from);
  return close == std::string::npos ? std::string() : page.substr(from, close - from);
}

HistoryView::HistoryView(GameCore& core, QWidget* parent) : QTextEdit(parent), core_(core) {
  // A read-only text field: the screen reader knows it as text and follows
  // the caret, which moves with the keys.
  setReadOnly(true);
  setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
  // Named as what it holds: the view's own name is the program's to say.
  setAccessibleName(QString::fromStdString(core_.phrase("platform.history_lines")));
  document()->setDocumentMargin(10);
  connect(&core_, &GameCore::historyCountChanged, this, [this] { sync(false); });
  connect(&core_.sheets(), &Sheets::settingsTitleChanged, this, [this] { sync(false); });
  connect(&core_, &GameCore::focusRequested, this, [this] {
    bottomWanted_ = true;
    sync(false);
  });
  sync(false);
}

void HistoryView::sync(bool force) {
  std::uint64_t const n = core_.historyCountNow();
  std::string const language = core_.sheets().settingsTitle();
  if (loaded_ && !force && n == shownCount_ && language == language_) {
    focusNewest();
    return;
  }
  std::string const page = core_.historyHtml();
  std::vector<std::string> const all = entries(page);
  if (!loaded_) {
    loaded_ = true;
    // The page's weights and indents: spoken lines are not bold.
    document()->setDefaultStyleSheet(QString::fromStdString(styleOf(page)));
    setHtml(joined(all, 0));
    shown_ = all.size();
  } else {
    std::uint64_t const d = n - shownCount_;
    if (language == language_ && n >= shownCount_ && d <= all.size()) {
      // Only what was said since: the page keeps its place and its caret.
      // A page read at its end follows what is added, as append() did.
      bool const atEnd = verticalScrollBar()->value() == verticalScrollBar()->maximum();
      for (std::size_t i = all.size() - static_cast<std::size_t>(d); i < all.size(); ++i) appendEntry(all[i]);
      if (atEnd) toBottom();
      shown_ += static_cast<std::size_t>(d);
    } else {
      setHtml(joined(all, 0));
      shown_ = all.size();
    }
  }
  if (language != language_) setAccessibleName(QString::fromStdString(core_.phrase("platform.history_lines")));
  shownCount_ = n;
  language_ = language;
  focusNewest();
}

void HistoryView::appendEntry(std::string const& entry) {
  // Read with the page's style on its own, then added as a block of exactly
  // that form: QTextEdit::append would start it with the block format where
  // the caret stands, and the newest line would lose its indent.
  QTextDocument parsed;
  parsed.setDefaultStyleSheet(document()->defaultStyleSheet());
  parsed.setHtml(QString::fromStdString(entry));
  QTextBlock const from = parsed.firstBlock();
  QTextCursor end(document());
  end.movePosition(QTextCursor::End);
  end.beginEditBlock();
  if (document()->isEmpty())
    end.setBlockFormat(from.blockFormat());
  else
    end.insertBlock(from.blockFormat(), from.charFormat());
  for (auto it = from.begin(); !it.atEnd(); ++it)
    if (QTextFragment const piece = it.fragment(); piece.isValid()) end.insertText(piece.text(), piece.charFormat());
  end.endEditBlock();
}

void HistoryView::showEvent(QShowEvent* event) {
  QTextEdit::showEvent(event);
  if (event->spontaneous()) return;  // the window came back, not the view
  bottomWanted_ = true;
  // Once shown: the focus is taken on the next turn, not during the switch.
  QTimer::singleShot(0, this, [this] { sync(false); });
}

void HistoryView::focusNewest() {
  if (!bottomWanted_ || !isVisible()) return;
  bottomWanted_ = false;
  if (document()->isEmpty()) return;
  setFocus(Qt::OtherFocusReason);
  QTextCursor last(document());
  last.movePosition(QTextCursor::End);
  last.movePosition(QTextCursor::StartOfBlock);
  // The view's name, said as it opened (again), is the program's line: the
  // newest the player has not just heard comes before it.
  while (opensTheView(last.block().text()) && last.block().previous().isValid())
    last.movePosition(QTextCursor::PreviousBlock);
  setTextCursor(last);
  ensureCursorVisible();
  toBottom();
  // Once the page is laid out again, down to its end (margin included).
  QTimer::singleShot(0, this, &HistoryView::toBottom);
}

bool HistoryView::opensTheView(QString const& entry) {
  // An entry is its text, a space and the time it was said ("12:34:56").
  static QRegularExpression const time(QStringLiteral("^ \\d\\d:\\d\\d:\\d\\d$"));
  QString const name = QString::fromStdString(core_.viewName(PlatformView::History).value_or(""));
  return !name.isEmpty() && entry.startsWith(name) && time.match(entry.mid(name.size())).hasMatch();
}

void HistoryView::keyPressEvent(QKeyEvent* event) {
  Qt::KeyboardModifiers const mods = event->modifiers() & ~Qt::KeypadModifier;
  // Ctrl+Home and Ctrl+End as Home and End: the entry, said whole (the
  // reader, told of the caret, would read a character of it).
  if ((mods == Qt::NoModifier || mods == Qt::ControlModifier) &&
      (event->key() == Qt::Key_Home || event->key() == Qt::Key_End)) {
    event->accept();
    toEntryAtEnd(event->key() == Qt::Key_End);
    return;
  }
  QTextEdit::keyPressEvent(event);
}

void HistoryView::toEntryAtEnd(bool last) {
  if (document()->isEmpty()) return;
  QTextBlock const entry = last ? document()->lastBlock() : document()->firstBlock();
  QString const text = entry.text().trimmed();
  if (textCursor().block() == entry) {
    core_.sayAtEdge(last, text.toStdString());
    return;
  }
  QTextCursor at(entry);
  bool const standIn = !gUnreadCaret.installed();
  if (standIn) gUnreadCaret.install();
  setTextCursor(at);
  ensureCursorVisible();
  if (standIn) gUnreadCaret.release();
  core_.say(text.toStdString());
}

void HistoryView::toBottom() { verticalScrollBar()->setValue(verticalScrollBar()->maximum()); }

}  // namespace orv::desktop
