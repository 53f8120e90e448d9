#pragma once
// The messages view: the player's contacts (the casino chat, the table's
// chat, the conversations and the players present), the conversation with
// the selected one, and a field to write into it. Moving through the
// contacts opens each conversation; Return in the field sends the text
// (at most 500 user-perceived characters). Built afresh each time the view
// is shown; the open conversation stays for the run.

#include <QLineEdit>
#include <QTextEdit>
#include <QWidget>

#include <optional>
#include <vector>

#include "side_lists.h"

namespace orv::desktop {

class AudioList;
class GameCore;

// The lines of a conversation, read-only and selectable: the player's own
// lines as headings of level 1, the others' of level 2, the view's notices
// as plain text. It shows its last line whenever their number changes. A
// read-only text field, as the history page is: the screen reader reads it
// as text with a caret (a text browser reads as a static label).
class ConversationView : public QTextEdit {
  Q_OBJECT

 public:
  explicit ConversationView(QWidget* parent = nullptr);
  void present(std::vector<host::MessageLine> const& lines);
  std::vector<host::MessageLine> const& lines() const { return lines_; }

 private:
  std::vector<host::MessageLine> lines_;
  bool shownOnce_ = false;
};

class MessagesView : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kMaxLength = 500;

  explicit MessagesView(GameCore& core, QWidget* parent = nullptr);

  AudioList* contacts() const { return contacts_; }
  ConversationView* conversation() const { return conversation_; }
  QLineEdit* compose() const { return compose_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void redraw();
  void openSelected();
  void limit();
  void submit();
  // The player's own lines in the open conversation that end with `text`.
  int ownLinesEnding(std::string const& text) const;
  // Says the line just sent once the conversation shows it.
  void sayWhenShown();

  GameCore& core_;
  AudioList* contacts_;
  ConversationView* conversation_;
  QLineEdit* compose_;
  std::optional<int> selection_;
  std::vector<host::MessageContact> shown_;
  bool opened_ = false;
  bool redrawing_ = false;
  // The text sent last and how many of the player's lines ended with it
  // then, until the server's copy shows in the conversation.
  std::optional<std::string> sent_;
  int sentBefore_ = 0;
};

// The first `max` user-perceived characters of a text (a letter with its
// accents, an emoji with its joiners count as one).
QString firstCharacters(QString const& text, int max);
int characterCount(QString const& text);

}  // namespace orv::desktop
