#include "file_export.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QWindow>

namespace orv::desktop {
namespace {

// A prepared history, key or settings export takes kilobytes; far more is
// no file the program prepared.
constexpr qint64 kMaxPreparedBytes = qint64{64} << 20;

}  // namespace

QString baseName(std::string const& name) {
  QString clean;
  for (QChar c : QString::fromStdString(name)) clean += c.category() == QChar::Other_Control ? QChar('_') : c;
  clean = clean.section(QChar('/'), -1).section(QChar('\\'), -1).trimmed();
  clean.replace(QStringLiteral(".."), QStringLiteral("_"));
  return clean.isEmpty() || clean == QStringLiteral(".") ? QStringLiteral("file") : clean;
}

bool writeWhole(QString const& path, QByteArray const& bytes, bool ownerOnly) {
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return false;
  // Set on the temporary before any byte is written; the rename keeps it.
  if (ownerOnly && !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
    file.cancelWriting();
    return false;
  }
  if (file.write(bytes) != bytes.size()) {
    file.cancelWriting();
    return false;
  }
  return file.commit();
}

FileExport::FileExport(Chooser chooser, QString startFolder, std::function<std::string(char const*)> phrase,
                       Chooser openChooser)
    : chooser_(std::move(chooser)),
      openChooser_(std::move(openChooser)),
      startFolder_(std::move(startFolder)),
      phrase_(std::move(phrase)) {}

FileExport::~FileExport() = default;

QString FileExport::privateFolder() {
  if (!folder_) {
    // QTemporaryDir makes its folder readable by its owner only.
    folder_ = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/orvane-XXXXXX"));
  }
  return folder_->isValid() ? folder_->path() : QString();
}

QString FileExport::preparedPath(std::string const& name) {
  QString const folder = privateFolder();
  return folder.isEmpty() ? QString() : folder + QChar('/') + baseName(name);
}

QString FileExport::chooseSettingsFile() {
  return openChooser_ ? openChooser_(QString(), startFolder_, QStringLiteral("*.json")) : QString();
}

QString freeName(QString const& folder, QString const& name) {
  QFileInfo const info(name);
  QString const suffix = info.suffix().isEmpty() ? QString() : QChar('.') + info.suffix();
  QString candidate = folder + QChar('/') + name;
  for (int n = 2; QFileInfo::exists(candidate) && n <= 999; ++n)
    candidate = folder + QChar('/') + info.completeBaseName() + QStringLiteral(" (%1)").arg(n) + suffix;
  return candidate;
}

SaveOutcome FileExport::saveTextFile(std::string const& name, std::string const& text) {
  // An earlier key of the same account name is never offered for replacing.
  QString const suggested = freeName(startFolder_, baseName(name));
  QString const chosen = chooser_ ? chooser_(QString(), suggested, QStringLiteral("*.txt")) : QString();
  if (chosen.isEmpty()) return {};
  if (!writeWhole(chosen, QByteArray::fromStdString(text), true)) return {};
  // The core names the file the player chose, whatever it suggested.
  return {true, nullptr, QFileInfo(chosen).fileName().toStdString(), chosen.toStdString()};
}

SaveOutcome FileExport::saveHistory(std::string const& name, std::string const& html) {
  QString const folder = privateFolder();
  QString const prepared = folder + QChar('/') + baseName(name);
  if (folder.isEmpty() || !writeWhole(prepared, QByteArray::fromStdString(html), true))
    return {false, "platform.history_not_saved"};
  QString const title = phrase_ ? QString::fromStdString(phrase_("platform.history_save")) : QString();
  return exportFile(prepared, title, "platform.history_not_saved", true);
}

SaveOutcome FileExport::exportFile(QString const& prepared, QString const& title, char const* failurePhrase,
                                   bool ownerOnly) {
  QFileInfo const info(prepared);
  QString const suffix = info.suffix();
  QString const filter = suffix.isEmpty() ? QString() : QStringLiteral("*.") + suffix;
  QString const chosen =
      chooser_ ? chooser_(title, startFolder_ + QChar('/') + info.fileName(), filter) : QString();
  if (chosen.isEmpty()) return {};
  // Copied only as a regular file of a sane size, as every file the
  // program reads: the private folder is the player's own, yet a pipe put
  // there would hold the window for good.
  QFileInfo const found(prepared);
  if (!found.isFile() || found.isSymLink() || found.size() > kMaxPreparedBytes) return {false, failurePhrase};
  QFile source(prepared);
  if (!source.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) return {false, failurePhrase};
  QByteArray const bytes = source.readAll();
  if (source.error() != QFileDevice::NoError || !writeWhole(chosen, bytes, ownerOnly))
    return {false, failurePhrase};
  return {true, nullptr, QFileInfo(chosen).fileName().toStdString(), chosen.toStdString()};
}

namespace {

void giveBack(QPointer<QWidget> const& under, QPointer<QWidget> const& focus) {
  if (!under || !under->isVisible()) return;
  under->raise();
  under->activateWindow();
  // The system may give the window the focus while the dialog's completion
  // list (a popup) is still open: Qt then ignores it, the application is left
  // without an active window and the keyboard nowhere, and no later event
  // mends it. The same when the focus stays on the dialog gone.
  QWindow const* const focused = QGuiApplication::focusWindow();
  if (QApplication::activeWindow() != under &&
      (!focused || focused == under->windowHandle() || !focused->isVisible()))
    QApplication::setActiveWindow(under);
  if (focus && focus->isVisible() && focus->window() == under) focus->setFocus(Qt::OtherFocusReason);
}

}  // namespace

QString askOverActiveWindow(std::function<QString(QWidget*)> const& ask) {
  QPointer<QWidget> const under = QApplication::activeWindow();
  QPointer<QWidget> const focus = under ? under->focusWidget() : nullptr;
  QString const chosen = ask(under);
  // The window under the dialog has the keyboard back, on the control the
  // player left (the window system may leave no window active, or activate
  // the main window behind a sheet), and again once the dialog's own
  // closing is done, if it was taken away meanwhile.
  giveBack(under, focus);
  if (under && QApplication::activeWindow() != under) {
    // Once: when the application is left without an active window before
    // this one has it back.
    auto* watch = new QObject(under);
    QObject::connect(qApp, &QGuiApplication::focusWindowChanged, watch, [under, focus, watch](QWindow* now) {
      if (!under || now != under->windowHandle()) {
        if (now) return;
        giveBack(under, focus);
      }
      watch->deleteLater();
    });
  }
  return chosen;
}

FileExport::Chooser FileExport::dialogChooser() {
  return [](QString const& title, QString const& suggested, QString const& filter) {
    return askOverActiveWindow(
        [&](QWidget* under) { return QFileDialog::getSaveFileName(under, title, suggested, filter); });
  };
}

FileExport::Chooser FileExport::openDialogChooser() {
  return [](QString const& title, QString const& folder, QString const& filter) {
    return askOverActiveWindow(
        [&](QWidget* under) { return QFileDialog::getOpenFileName(under, title, folder, filter); });
  };
}

}  // namespace orv::desktop
