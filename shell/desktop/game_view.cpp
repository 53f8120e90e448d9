#include "game_view.h"

#include <QAccessible>
#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include "accessibility.h"
#include "audio_list.h"
#include "game_core.h"
#include "subtitles.h"
#include "target_view.h"

namespace orv::desktop {

namespace {

QColor const kBackground = QColor::fromRgbF(0.07f, 0.08f, 0.10f);
constexpr int kListWidth = 560;
// How long a page without a menu, come after one, waits at most for a word
// before it takes the focus from the menu's list; and a menu come after such
// a page, for its name.
constexpr int kPageStaysMs = 5000;

}  // namespace

GameView::GameView(GameCore& core, QWidget* parent)
    : QWidget(parent),
      core_(core),
      heading_(new HeadingLabel(this)),
      list_(new AudioList(core, true, false, this)),
      target_(new TargetView(this)),
      empty_(new QScrollArea(this)),
      subtitles_(new Subtitles(this)),
      line_(new QWidget(this)) {
  installAccessibility();
  // Drawn by the subtitles; here only for the screen reader.
  line_->setObjectName(QStringLiteral("line"));
  line_->setFocusPolicy(Qt::NoFocus);
  line_->setGeometry(0, 0, 1, 1);
  setFocusPolicy(Qt::StrongFocus);
  setAutoFillBackground(false);

  QFont font = heading_->font();
  font.setPixelSize(34);
  font.setBold(true);
  heading_->setFont(font);
  heading_->setAlignment(Qt::AlignHCenter);
  heading_->setWordWrap(true);
  heading_->setStyleSheet(QStringLiteral("color: white;"));
  heading_->setText(QStringLiteral("Orvane"));

  list_->setMaximumWidth(kListWidth);
  QFont listFont = list_->font();
  listFont.setPixelSize(20);
  list_->setFont(listFont);
  list_->setStyleSheet(QStringLiteral(
      "QListWidget { background: rgb(26, 29, 36); color: white; border: none; }"
      "QListWidget::item { padding: 4px; }"
      "QListWidget::item:selected { background: rgb(47, 111, 176); color: white; }"));
  list_->hide();
  target_->hide();
  static_cast<QScrollArea*>(empty_)->setFrameShape(QFrame::NoFrame);
  empty_->setStyleSheet(QStringLiteral("background: transparent;"));
  empty_->setFocusPolicy(Qt::NoFocus);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(24, 24, 24, 20);
  layout->setSpacing(20);
  layout->addWidget(heading_);
  auto* middle = new QHBoxLayout;
  middle->addWidget(list_);
  layout->addLayout(middle);
  layout->addWidget(target_, 1);
  layout->addWidget(empty_, 1);
  layout->addStretch(0);
  layout->addWidget(subtitles_);

  connect(&core_, &GameCore::pictureChanged, this, &GameView::refresh);
  connect(&core_, &GameCore::currentLineChanged, this, [this] {
    // The core speaks the line itself: it is told as a change, not read.
    QAccessibleEvent event(line_, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&event);
    followFocusPolicy();
    pageSpeaks();
  });
  connect(list_, &AudioList::rowSelected, this, [this](int row) { core_.focusLine(row); });
  pageStays_.setSingleShot(true);
  pageStays_.setInterval(kPageStaysMs);
  connect(&pageStays_, &QTimer::timeout, this, &GameView::pageStayed);
  nameAwaited_.setSingleShot(true);
  nameAwaited_.setInterval(kPageStaysMs);
  connect(&nameAwaited_, &QTimer::timeout, this, &GameView::menuNamed);
  connect(&core_, &GameCore::pageNamedLater, this, &GameView::menuNamed);
  connect(&core_, &GameCore::titleNamesPageChanged, this, &GameView::followName);
  connect(&core_, &GameCore::sheetClosedOntoPage, this, [this] {
    // A sheet closed before the window system gave it the keyboard: the
    // focus never left this element, and a reader that followed the keys
    // to the sheet meets it again as the page come back to.
    if (!hasFocus() || !window()->isActiveWindow()) return;
    renewElement();
    QAccessibleEvent event(this, QAccessible::Focus);
    QAccessible::updateAccessibility(&event);
  });
  refresh();
}

bool GameView::menuMode() const { return core_.picture().showsMenu(); }

QString GameView::plainLabel() const {
  // Never the product's name, which the window's title already gives: the
  // screen reader says the name whenever the game takes the focus.
  if (!core_.picture().title.empty()) return QString::fromStdString(core_.picture().title);
  return lineText();
}

QString GameView::lineText() const { return QString::fromStdString(core_.currentLine()); }

QString GameView::menuName() const { return QString::fromStdString(core_.picture().title); }

void GameView::refresh() {
  Picture const& p = core_.picture();
  heading_->setText(p.title.empty() ? QStringLiteral("Orvane") : QString::fromStdString(p.title));
  subtitles_->setLines(p.subtitles);
  bool const menu = p.showsMenu();
  if (p.target.shown) {
    target_->present(p.target, {core_.phraseN("platform.picture_round", p.target.round, p.target.rounds),
                                core_.phraseN("platform.picture_arrows", p.target.arrowsLeft, 0),
                                core_.phraseN("platform.picture_points", p.target.roundScore, p.target.required),
                                core_.phraseN("platform.picture_total", p.target.total, 0)});
  }
  if (menu) {
    // The list has no name of its own: the program says the title.
    std::optional<int> const selected = p.selected >= 0 ? std::optional<int>(p.selected) : std::nullopt;
    list_->present(p.lines, selected, anotherPage(p.title, p.lines, selected));
  }
  listTitle_ = menu ? p.title : std::string();
  bool const spoke = p.subtitles != subtitlesShown_;
  subtitlesShown_ = p.subtitles;
  // From a page the focus stopped at to a menu whose name the program says
  // after other words (the account's menu, the connection back, after the
  // session's end): its list takes the focus once the program has named it,
  // so that the reader's reading of the list comes after the name.
  if (menu && !wasMenu_ && hasFocus() && core_.pageNameAwaited()) {
    list_->holdFocus(true);
    nameAwaited_.start();
  } else if (!menu) {
    menuNamed();
  }
  followFocusPolicy();
  if (spoke) pageSpeaks();
  list_->setVisible(menu);
  target_->setVisible(p.target.shown);
  empty_->setVisible(!menu && !p.target.shown);
  if (menu != wasMenu_) {
    wasMenu_ = menu;
    if (!menu) takeFocusLater();
    QAccessibleEvent event(this, QAccessible::ObjectReorder);
    QAccessible::updateAccessibility(&event);
  }
}

bool GameView::anotherPage(std::string const& title, std::vector<std::string> const& lines,
                           std::optional<int> selected) const {
  // A menu coming back after a page without one is another page; so is one
  // whose player's row reads otherwise than the row they were on, under
  // another title (a submenu, a menu gone back to; not a table whose
  // title counts the seats taken) or at the same place (the row renamed):
  // each is read from the row the player is on.
  if (list_->isHidden()) return true;
  auto const& shown = list_->lines();
  std::optional<int> const was = list_->selection();
  if (!was || !selected || *was >= static_cast<int>(shown.size()) || *selected >= static_cast<int>(lines.size()))
    return false;
  bool const otherwise = shown[static_cast<std::size_t>(*was)] != lines[static_cast<std::size_t>(*selected)];
  return otherwise && (title != listTitle_ || was == selected);
}

void GameView::followFocusPolicy() {
  // Over a menu the list holds the focus: the view around it is no stop;
  // nor is a screen without a title, a passing status whose line the
  // program says ("Connecting…"): the focus stays where the player left
  // it, and the next screen takes it (a menu's row, or this view once it
  // has a title).
  bool const stop = isStop();
  // The page whose focus went to the window's title keeps it there; another
  // page is told by the program, and a menu's list takes the focus.
  if (stop && !yieldedTo_.empty() && core_.picture().title == yieldedTo_) return followName();
  yieldedTo_.clear();
  standsAt_.clear();
  if (!stop) {
    pageStays_.stop();
    setFocusPolicy(Qt::NoFocus);
  } else if (focusPolicy() == Qt::NoFocus && list_->hasFocus()) {
    // From a menu to a page without one, the focus waits for the page's
    // first word (or a while): a game left plays its goodbye on its own
    // page on the way to the menu below, and a focus passing through it
    // would have the reader read the game's name. The hidden list keeps
    // the focus meanwhile and moves nothing.
    if (!pageStays_.isActive()) pageStays_.start();
  } else {
    setFocusPolicy(Qt::StrongFocus);
    if (list_->hasFocus()) takeFocusLater();
  }
  followName();
}

void GameView::followName() {
  yieldToTitle();
  if (toldName() == told_) return;
  // A reader reads the new name of what has the focus aloud, and that name
  // is a title the program is saying (a menu's, when a question comes up in
  // the game): told once the focus has gone, to the menu's list.
  if (hasFocus())
    namePending_ = true;
  else
    tellName();
}

void GameView::pageSpeaks() {
  // A page that speaks is one the player is on.
  if (!pageStays_.isActive()) return;
  pageStays_.stop();
  pageStayed();
}

void GameView::pageStayed() {
  if (!isStop()) return;
  setFocusPolicy(Qt::StrongFocus);
  takeFocusLater();
}

void GameView::menuNamed() {
  nameAwaited_.stop();
  list_->holdFocus(false);
}

void GameView::yieldToTitle() {
  if (!isStop() || !core_.pageTitle().titleNamesPage() || !yieldedTo_.empty()) return;
  yieldedTo_ = core_.picture().title;
  pageStays_.stop();
  if (std::string const& status = core_.picture().status; !status.empty()) {
    // Never the page's name, which the title gives: the state it stands at,
    // which nothing says again.
    standsAt_ = QString::fromStdString(status);
    setFocusPolicy(Qt::StrongFocus);
    takeFocusLater();
    return;
  }
  setFocusPolicy(Qt::NoFocus);
  if (hasFocus()) clearFocus();
}

bool GameView::isStop() const {
  // A game on its way out is passed through, as a status is: the page
  // below takes the focus once it comes.
  Picture const& p = core_.picture();
  return !menuMode() && !p.title.empty() && !p.leaving;
}

QString GameView::toldName() const {
  if (menuMode()) return menuName();
  // The state it stands at now; while it stands at none (an attempt under
  // way, said by the program), the last.
  if (!standsAt_.isEmpty())
    return core_.picture().status.empty() ? standsAt_ : QString::fromStdString(core_.picture().status);
  return plainLabel();
}

void GameView::tellName() {
  namePending_ = false;
  QString const name = toldName();
  if (name == told_) return;
  told_ = name;
  QAccessibleEvent event(this, QAccessible::NameChanged);
  QAccessible::updateAccessibility(&event);
}

void GameView::renewElement() {
  if (QAccessibleInterface* element = QAccessible::queryAccessibleInterface(this))
    QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(element));
}

void GameView::focusInEvent(QFocusEvent* event) {
  // Before the focus is told (Qt tells it after this event): from a menu
  // over the page, a sheet or another window, whatever the reader kept up
  // with, the page is told as an element it has never read.
  renewElement();
  QWidget::focusInEvent(event);
}

void GameView::focusOutEvent(QFocusEvent* event) {
  QWidget::focusOutEvent(event);
  if (!namePending_) return;
  // After the control taking the focus has been told of it.
  QTimer::singleShot(0, this, [this] {
    if (namePending_ && !hasFocus()) tellName();
  });
}

void GameView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Back from a side view onto a page that came meanwhile (the connection
  // screen after a loss): the page takes the focus the side view had.
  if (!isStop()) return;
  yieldedTo_.clear();
  standsAt_.clear();
  pageStays_.stop();
  // A side view left at once, the reader still on this element.
  renewElement();
  setFocusPolicy(Qt::StrongFocus);
  takeFocusLater();
}

void GameView::takeFocusLater() {
  QTimer::singleShot(0, this, [this] {
    if (!menuMode() && isVisible() && focusPolicy() != Qt::NoFocus) setFocus(Qt::OtherFocusReason);
  });
}

void GameView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), kBackground);
}

}  // namespace orv::desktop
