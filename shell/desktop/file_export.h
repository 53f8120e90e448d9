#pragma once
// Saving the files the core hands over (a text file such as the recovery
// key, the spoken-history page, an exported file): the player chooses the
// place in a save dialog, and the file is written there through QSaveFile,
// so that a file already there is replaced only once the new one is whole.
// Names from the core are cut to their last part, and prepared files go to a
// folder of this process's own, readable by its owner only.

#include <QString>

#include <functional>
#include <memory>
#include <string>

#include "window_services.h"

class QTemporaryDir;
class QWidget;

namespace orv::desktop {

class FileExport {
 public:
  // (title, suggested path, name filter) -> the chosen path, empty for a
  // cancel. The real one is a QFileDialog; tests give their own.
  using Chooser = std::function<QString(QString const& title, QString const& suggested, QString const& filter)>;

  // `title` gives the phrase of a dialog's title (the history's).
  FileExport(Chooser chooser, QString startFolder, std::function<std::string(char const*)> phrase,
             Chooser openChooser = {});
  ~FileExport();

  // A text file (a recovery key) under a suggested name, numbered when a
  // file of that name is there already; written readable by its owner only.
  // The outcome names the file the player chose. A cancel or a failed write
  // is silent.
  SaveOutcome saveTextFile(std::string const& name, std::string const& text);
  // The history page (it holds private messages): prepared in the private
  // folder, then exported, owner-only.
  SaveOutcome saveHistory(std::string const& name, std::string const& html);
  // A prepared file, offered under its own name.
  SaveOutcome exportFile(QString const& prepared, QString const& title, char const* failurePhrase,
                         bool ownerOnly = false);

  // The private folder (created on first use); empty when it cannot be made.
  QString privateFolder();
  // Where a file of this name is prepared in the private folder; empty
  // without one.
  QString preparedPath(std::string const& name);
  // A settings file to import, chosen in an open dialog starting in the
  // start folder; empty for a cancel.
  QString chooseSettingsFile();

  // The dialog the program uses: modal over the active window.
  static Chooser dialogChooser();
  // The same for opening a file.
  static Chooser openDialogChooser();

 private:
  Chooser chooser_;
  Chooser openChooser_;
  QString startFolder_;
  std::function<std::string(char const*)> phrase_;
  std::unique_ptr<QTemporaryDir> folder_;
};

// The last part of a name from outside: no folders, no "..", no control
// characters; "file" when nothing is left.
QString baseName(std::string const& name);

// Writes the bytes whole or not at all; the old file stays until then. With
// `ownerOnly` the file is readable by its owner only.
bool writeWhole(QString const& path, QByteArray const& bytes, bool ownerOnly = false);

// Runs a dialog over the active window (given to `ask`), and gives that
// window the keyboard back afterwards, on the control that had it.
QString askOverActiveWindow(std::function<QString(QWidget*)> const& ask);

// `folder`/`name`, or "<name> (2).<suffix>" and on when that is taken.
QString freeName(QString const& folder, QString const& name);

}  // namespace orv::desktop
