/*
 * Watches the window system's keys and calls asked_ when one is a command for a running screen
 * reader. The filter only looks: it returns false for every event, so each key goes on its way. It
 * keeps modifierHeld_ from the modifier's press and release, and readerCommand weighs that
 * together with the keypad keys, which depend on the layout in Orca's settings file. While
 * setReaderRuns has said that no reader runs, no key counts as a command.
 */
#include "reader_commands.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QStandardPaths>
#include <QWindow>

#include <utility>

#include "desktop_application.h"

namespace orv::desktop {
namespace {

// Orca's layout as its settings name it (1 desktop, 2 laptop), read again
// when the file changes; desktop when there is none.
bool desktopLayout() {
  static QString const file =
      QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)).filePath("orca/user-settings.conf");
  static QDateTime readAt;
  static bool desktop = true;
  QFileInfo const info(file);
  QDateTime const changed = info.exists() ? info.lastModified() : QDateTime();
  // Without a file both times are invalid and so equal, and desktop stays true with nothing
  // opened; a file removed later differs from readAt and brings desktop back.
  if (changed == readAt) return desktop;
  readAt = changed;
  desktop = true;
  QFile settings(file);
  if (!settings.open(QIODevice::ReadOnly)) return desktop;
  QJsonObject const all = QJsonDocument::fromJson(settings.readAll()).object();
  QJsonValue layout = all.value("general").toObject().value("keyboardLayout");
  // The array's second item serves as the key under "profiles" below; at(1) on a shorter array
  // gives an undefined value, hence an empty string and the default profile.
  QString const profile = all.value("general").toObject().value("startingProfile").toArray().at(1).toString();
  QJsonValue const own =
      all.value("profiles").toObject().value(profile.isEmpty() ? QStringLiteral("default") : profile).toObject().value(
          "keyboardLayout");
  if (!own.isUndefined()) layout = own;
  // A missing or non-numeric value counts as 1, the desktop layout.
  desktop = layout.toInt(1) != 2;
  return desktop;
}

bool readersKeypadKey(QKeyEvent const* key) {
  if (!(key->modifiers() & Qt::KeypadModifier)) return false;
  // With Num Lock on the digits type digits.
  if (key->key() >= Qt::Key_0 && key->key() <= Qt::Key_9) return false;
  if (key->key() == Qt::Key_Period || key->key() == Qt::Key_Comma) return false;
  return desktopLayout();
}

}  // namespace

namespace {
bool gReaderRuns = true;
}  // namespace

void setReaderRuns(bool runs) {
  if (runs == gReaderRuns) return;
  // Set before the signal, so that a slot asking readerRuns() gets the new answer.
  gReaderRuns = runs;
  emit ReaderPresence::instance().changed(runs);
}

bool readerRuns() { return gReaderRuns; }

ReaderPresence& ReaderPresence::instance() {
  static ReaderPresence presence;
  return presence;
}

bool readerModifier(int qtKey) { return qtKey == Qt::Key_Insert || qtKey == Qt::Key_CapsLock; }

bool readerCommand(QKeyEvent const* key, bool modifierHeld) {
  return readerRuns() && (readerModifier(key->key()) || modifierHeld || readersKeypadKey(key));
}

ReaderCommands::ReaderCommands(std::function<void()> asked, QObject* parent)
    : QObject(parent), asked_(std::move(asked)) {
  DesktopApplication::addFrontFilter(this);
  connect(&ReaderPresence::instance(), &ReaderPresence::changed, this, [this] { modifierHeld_ = false; });
}

bool ReaderCommands::eventFilter(QObject* target, QEvent* event) {
  if (event->type() == QEvent::WindowDeactivate) modifierHeld_ = false;  // let go in another window
  if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease) return false;
  // The window system's key, on its way to the bus: never one the bus gives
  // back, nor one handed to a widget.
  if (!event->spontaneous() || !qobject_cast<QWindow*>(target)) return false;
  auto const* key = static_cast<QKeyEvent const*>(event);
  bool const press = event->type() == QEvent::KeyPress;
  // readerCommand would take the modifier itself for a command, so it is dealt with first:
  // pressing it alone does not run asked_.
  if (readerModifier(key->key())) {
    modifierHeld_ = press;
    return false;
  }
  if (press && readerCommand(key, modifierHeld_)) asked_();
  return false;
}

}  // namespace orv::desktop
