#pragma once
// The settings sheet: language, quitting, the window, export and import of
// the settings, the defaults, the sound output and eight volumes, border
// sound, binaural sound and the five online privacy choices. It edits the
// draft GameCore holds and never the core itself: OK applies the draft,
// Cancel (also Escape, or closing it any other way) drops it. Modal to the
// main window, opened without a loop of its own.

#include <QDialog>

#include <array>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

namespace orv::host {
class SettingsDraft;
}  // namespace orv::host

namespace orv::desktop {

using host::SettingsDraft;
class GameCore;
class VolumeSlider;

class SettingsSheet : public QDialog {
  Q_OBJECT

 public:
  SettingsSheet(GameCore& core, QWidget* parent);

  QComboBox* language() const { return language_; }
  QComboBox* output() const { return output_; }
  VolumeSlider* volume(int i) const { return volumes_[static_cast<std::size_t>(i)]; }
  QCheckBox* binaural() const { return binaural_; }
  QComboBox* privacy(int i) const { return privacy_[static_cast<std::size_t>(i)]; }
  QPushButton* restoreButton() const { return restore_; }
  QPushButton* exportButton() const { return export_; }
  QPushButton* importButton() const { return import_; }

 private:
  // The controls show the draft (after a restore or an import).
  void present(SettingsDraft const& draft);
  SettingsDraft* draft() const;
  void answer(bool ok);

  GameCore& core_;
  QComboBox* language_;
  QCheckBox* confirmQuit_;
  QCheckBox* maximize_;
  QPushButton* export_;
  QPushButton* import_;
  QPushButton* restore_;
  QComboBox* output_;
  std::array<VolumeSlider*, 8> volumes_{};
  QCheckBox* borderSound_;
  QCheckBox* binaural_ = nullptr;
  std::array<QComboBox*, 5> privacy_{};
  QLabel* privacyOffline_ = nullptr;
  bool showing_ = false;  // the controls are being set from the draft
  bool answered_ = false;
};

}  // namespace orv::desktop
