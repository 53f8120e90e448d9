/*
 * Builds the settings form over the draft that Sheets holds and carries values both ways. A change
 * to a control runs a small handler that writes that one field into the draft; present() goes the
 * other way and sets the controls from the draft, with showing_ raised so that the handlers keep
 * still. Buttons and closing alike end in answer(), which passes the outcome to closeSettings()
 * once. After that the draft is gone, so the handlers ask for it anew and test for null.
 */
#include "settings_sheet.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "accessibility.h"
#include "choice_voice.h"
#include "confirmation.h"
#include "enter_answers.h"
#include "game_core.h"
#include "host_speech_log.h"
#include "settings_draft.h"
#include "sheet_help.h"
#include "volume_slider.h"

namespace orv::desktop {

namespace {

using Volume = SettingsDraft::Volume;

// The position of a key is also the position in privacy_ and in the draft's privacy array:
// reordering the keys alone would show one choice and store another.
constexpr char const* kPrivacyKeys[5] = {"platform.privacy_messages", "platform.privacy_invites",
                                         "platform.privacy_joins", "platform.privacy_presence",
                                         "platform.privacy_tables"};
// The levels in the order of their values: 0 nobody, 1 everyone, 2 friends,
// 3 friends of friends.
constexpr char const* kLevelKeys[4] = {"platform.privacy_nobody", "platform.privacy_everyone",
                                       "platform.privacy_friends", "platform.privacy_friends_of_friends"};

}  // namespace

// A draft must already be open, as it is dereferenced below without a test. Each list is filled
// before its signal is connected: the first item added to an empty QComboBox becomes the current
// one, and a connected handler would write that 0 into the draft.
SettingsSheet::SettingsSheet(GameCore& core, QWidget* parent) : QDialog(parent), core_(core) {
  installAccessibility();
  setWindowModality(Qt::WindowModal);
  setAttribute(Qt::WA_DeleteOnClose);
  SheetHelp::setHelp(this, "platform.settings_sheet_help");
  auto phrase = [this](char const* key) { return QString::fromStdString(core_.phrase(key)); };
  setWindowTitle(phrase("platform.settings"));
  setMinimumWidth(680);
  answerOnEnter(this);

  SettingsDraft const& d = *draft();
  auto* layout = new QVBoxLayout(this);
  layout->setSpacing(16);
  HeadingLabel* title = addSheetHeading(layout, phrase("platform.settings"), this);
  host::logHostSpeech(core_.handle(), phrase("platform.settings").toStdString());
  QFont font = title->font();
  font.setPointSizeF(font.pointSizeF() * 1.3);
  title->setFont(font);

  // Has no parent yet; the scroll area takes ownership in setWidget().
  auto* page = new QWidget;
  auto* form = new QFormLayout(page);
  auto labelled = [&](QWidget* w, char const* key) {
    w->setAccessibleName(phrase(key));
    form->addRow(phrase(key), w);
  };

  language_ = new QComboBox(page);
  for (SettingsDraft::Language const& l : d.languages) language_->addItem(QString::fromStdString(l.name));
  labelled(language_, "platform.language");
  connect(language_, &QComboBox::currentIndexChanged, this, [this](int i) {
    if (!showing_ && draft() && i >= 0) draft()->language = i;
  });

  // The pointer to member lets one handler serve each plain on/off field of the draft.
  auto checkBox = [&](char const* key, bool SettingsDraft::*field) {
    auto* box = new QCheckBox(phrase(key), page);
    form->addRow(box);
    connect(box, &QCheckBox::toggled, this, [this, field](bool on) {
      if (!showing_ && draft()) draft()->*field = on;
    });
    return box;
  };
  confirmQuit_ = checkBox("platform.confirm_quit", &SettingsDraft::confirmQuit);
  maximize_ = checkBox("platform.maximize", &SettingsDraft::maximize);

  export_ = new QPushButton(phrase("platform.settings_export"), page);
  import_ = new QPushButton(phrase("platform.settings_import"), page);
  restore_ = new QPushButton(phrase("platform.restore_defaults"), page);
  for (QPushButton* b : {export_, import_, restore_}) {
    // A push button in a QDialog is auto-default: with the focus on it, it would take the default
    // from OK.
    b->setAutoDefault(false);
    form->addRow(b);
  }
  connect(export_, &QPushButton::clicked, this, [this] { core_.sheets().transferSettings(false); });
  connect(import_, &QPushButton::clicked, this, [this] { core_.sheets().transferSettings(true); });
  connect(restore_, &QPushButton::clicked, this, [this, phrase] {
    // The answer comes through a callback, so the draft is looked up again there. Only the draft
    // is reset, and present() must follow because the controls do not watch it.
    askYesNo(this, phrase("platform.restore_confirm"), phrase("platform.no"), phrase("platform.yes"), [this] {
      if (!draft()) return;
      draft()->restoreDefaults();
      present(*draft());
    });
  });

  auto* audio = new QGroupBox(phrase("platform.settings_audio"), page);
  auto* audioForm = new QFormLayout(audio);
  output_ = new QComboBox(audio);
  // Row 0 is the default output, so the device at index n of d.outputs sits in row n + 1, and the
  // draft stores the row: with two devices, choosing the second stores 2.
  output_->addItem(phrase("platform.default_output"));
  for (std::string const& name : d.outputs) output_->addItem(QString::fromStdString(name));
  output_->setAccessibleName(phrase("platform.output"));
  audioForm->addRow(phrase("platform.output"), output_);
  connect(output_, &QComboBox::currentIndexChanged, this, [this](int i) {
    if (!showing_ && draft() && i >= 0) draft()->output = i;
  });
  for (int v = 0; v < SettingsDraft::kVolumes; ++v) {
    auto* slider = new VolumeSlider(SettingsDraft::volumeMaximum(static_cast<Volume>(v)), audio);
    char const* const label = SettingsDraft::volumeLabel(static_cast<Volume>(v));
    slider->setAccessibleName(phrase(label));
    audioForm->addRow(phrase(label), slider);
    volumes_[static_cast<std::size_t>(v)] = slider;
    connect(slider, &QSlider::valueChanged, this, [this, v](int value) {
      if (!showing_ && draft()) draft()->volume(static_cast<Volume>(v)) = value;
    });
    // Speech does not hang on valueChanged, which setValue() in present() raises too: a restore or
    // an import would then read out the sliders it moved.
    connect(slider, &VolumeSlider::movedByKey, this,
            [this, slider] { core_.say(slider->valueText().toStdString()); });
    connect(slider, &VolumeSlider::pressedPastEnd, this,
            // Its end is its value: "Top" and "Bottom" would read upside down.
            [this, slider](bool last) { core_.sayAtEdge(last, slider->valueText().toStdString(), false); });
  }
  borderSound_ = new QCheckBox(phrase("platform.border_sound"), audio);
  audioForm->addRow(borderSound_);
  connect(borderSound_, &QCheckBox::toggled, this, [this](bool on) {
    if (!showing_ && draft()) draft()->borderSound = on;
  });
  // Where binaural sound is not available the pointer stays null, so present() and users of
  // binaural() must test it.
  if (d.binauralAvailable) {
    binaural_ = new QCheckBox(phrase("platform.binaural"), audio);
    audioForm->addRow(binaural_);
    connect(binaural_, &QCheckBox::toggled, this, [this](bool on) {
      if (!showing_ && draft()) draft()->binaural = on;
    });
  }
  form->addRow(audio);

  auto* privacy = new QGroupBox(phrase("platform.settings_privacy"), page);
  auto* privacyForm = new QFormLayout(privacy);
  for (int i = 0; i < 5; ++i) {
    auto* combo = new QComboBox(privacy);
    for (char const* level : kLevelKeys) combo->addItem(phrase(level));
    combo->setAccessibleName(phrase(kPrivacyKeys[i]));
    privacyForm->addRow(phrase(kPrivacyKeys[i]), combo);
    privacy_[static_cast<std::size_t>(i)] = combo;
    // The row is the level itself: "friends" chosen in the third box gives i = 2 and level = 2,
    // stored as (*privacy)[2] = 2. The optional is empty while signed out, hence the extra test.
    connect(combo, &QComboBox::currentIndexChanged, this, [this, i](int level) {
      if (!showing_ && draft() && draft()->privacy && level >= 0) (*draft()->privacy)[static_cast<std::size_t>(i)] = level;
    });
  }
  privacyOffline_ = new QLabel(phrase("platform.privacy_offline"), privacy);
  privacyOffline_->setWordWrap(true);
  // The section's only line while signed out: a stop of Tab, or it would
  // never be read.
  privacyOffline_->setFocusPolicy(Qt::TabFocus);
  privacyForm->addRow(privacyOffline_);
  form->addRow(privacy);

  auto* scroll = new QScrollArea(this);
  scroll->setWidget(page);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  // Tab goes from control to control: the unnamed area itself is no stop.
  scroll->setFocusPolicy(Qt::NoFocus);
  layout->addWidget(scroll, 1);

  auto* buttons = new QDialogButtonBox(this);
  buttons->addButton(phrase("platform.cancel"), QDialogButtonBox::RejectRole);
  QPushButton* ok = buttons->addButton(phrase("platform.ok"), QDialogButtonBox::AcceptRole);
  ok->setDefault(true);
  // QDialogButtonBox orders its buttons by the platform's custom, which may differ from the order
  // they were added in.
  tabInDrawnOrder(buttons);
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, [this] { answer(true); });
  connect(buttons, &QDialogButtonBox::rejected, this, [this] { answer(false); });
  // Escape, the window's close button, or the sheet taken away.
  connect(this, &QDialog::finished, this, [this] { answer(false); });
  // A restore or an import changed the draft under the controls.
  connect(&core_.sheets(), &Sheets::settingsChanged, this, [this] {
    // closeSettings() raises this signal too, after dropping the draft; the test makes that call
    // do nothing.
    if (draft()) present(*draft());
  });

  // Finds only boxes already beneath the sheet, so it must come after the page went into the
  // scroll area.
  for (QComboBox* choice : findChildren<QComboBox*>()) sayChoiceChanges(choice, core_);

  present(d);
  resize(720, 640);
  language_->setFocus();
}

// Not to be kept across calls: closeSettings() destroys the draft.
SettingsDraft* SettingsSheet::draft() const { return core_.sheets().settings(); }

void SettingsSheet::present(SettingsDraft const& d) {
  showing_ = true;
  language_->setCurrentIndex(d.languages.empty() ? -1 : d.language);
  confirmQuit_->setChecked(d.confirmQuit);
  maximize_->setChecked(d.maximize);
  // A row outside the list shows the default output while the draft keeps its number: with three
  // rows, a stored 3 shows row 0 and stays 3 until the player chooses.
  output_->setCurrentIndex(d.output >= 0 && d.output < output_->count() ? d.output : 0);
  for (int v = 0; v < SettingsDraft::kVolumes; ++v)
    volumes_[static_cast<std::size_t>(v)]->setValue(static_cast<int>(d.volume(static_cast<Volume>(v))));
  borderSound_->setChecked(d.borderSound);
  if (binaural_) binaural_->setChecked(d.binaural);
  for (int i = 0; i < 5; ++i) {
    QComboBox* combo = privacy_[static_cast<std::size_t>(i)];
    combo->setVisible(d.privacy.has_value());
    // The form layout holds the label as a widget of its own, so hiding the box alone would leave
    // its text standing.
    if (auto* label = qobject_cast<QFormLayout*>(combo->parentWidget()->layout())->labelForField(combo))
      label->setVisible(d.privacy.has_value());
    combo->setCurrentIndex(d.privacy ? (*d.privacy)[static_cast<std::size_t>(i)] : 0);
  }
  privacyOffline_->setVisible(!d.privacy.has_value());
  showing_ = false;
}

// The flag goes up before close(), because closing emits finished, which calls here again with
// false. After OK that second call returns at once instead of counting as a cancel.
void SettingsSheet::answer(bool ok) {
  if (answered_) return;
  answered_ = true;
  core_.sheets().closeSettings(ok);
  if (isVisible()) close();
}

}  // namespace orv::desktop
