/*
 * Builds the settings panel's four tabbed pages and moves values between their controls and plain
 * value structs (mode order, options, CDDB, IR RC and sound fonts) in both directions. The
 * constructor creates the General, Audio, CDDB and IR RC pages in that order, then the Ok and
 * close buttons, then the page-stepping shortcuts, which need pages_ to exist. The show and set
 * methods fill controls, and the matching getters read them back, so the caller shows values on
 * opening and collects them on "Ok". Check boxes, radio buttons and the command grid are passed on
 * as signals. The sound-font handlers take the dialogs from their caller.
 */
#include "app/settings_panel.h"
#include "app/form_builders.h"
#include "app/setting_text.h"
#include "files/sound_fonts.h"

#include "cd/cddb.h"

#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QRadioButton>
#include <QShortcut>
#include <QTabWidget>
#include <QTableWidget>
#include <algorithm>

namespace tavelo {

using namespace form;

namespace {

// Height in pixels of each row of the sound-font grid.
constexpr int kSoundFontRowHeight = 18;
// Both open places share this left edge; only the top and the window height depend on the mode.
constexpr int kOpenLeft = 20;

// Where the panel opens: below the radio panel in Net Radio, else below the display.
struct OpenPlace {
  int top;
  int windowHeight;  // above the window's frame
};
// In Net Radio the panel opens at y 140 and the window grows to at least frameHeight + 309; with a
// 30 px frame that is 339 px.
constexpr OpenPlace kNetRadioPlace{140, 309};
constexpr OpenPlace kOtherModesPlace{200, 382};
// Column 0 is set to 24 px and is never filled here; the paths live in column 1.
constexpr int kSoundFontPathColumn = 1;

// A box's index is the mode's position here, so mode-order value 0 is Audio Files, 1 is Audio CD
// and 2 is Net Radio.
const QStringList kModeNames{QStringLiteral("Audio Files"), QStringLiteral("Audio CD"), QStringLiteral("Net Radio")};

// Builds a table with the row headers hidden and whole-row selection, so currentRow() names the
// row the user picked.
QTableWidget* grid(QWidget* parent, const char* name, const QRect& geometry, int columns, int rows) {
  auto* created = place(new QTableWidget(rows, columns, parent), name, geometry);
  created->verticalHeader()->hide();
  created->setSelectionBehavior(QAbstractItemView::SelectRows);
  return created;
}

// An edit whose text goes into "Settings.ini".
QLineEdit* settingEdit(QWidget* parent, const char* name, const QRect& geometry) {
  QLineEdit* created = edit(parent, name, geometry);
  created->setValidator(new SettingTextValidator(created));
  return created;
}

// Created without a parent; addTab reparents the page to the tab widget, which then owns it.
QWidget* settingsPage(const char* name) {
  auto* page = new QWidget;
  page->setObjectName(QLatin1String(name));
  return page;
}

}  // namespace

// The tabs start at y 22, which leaves the top strip free for Ok and close at y 2. Both buttons
// take focus only by Tab, so a click on them leaves the focus where it was.
SettingsPanel::SettingsPanel(QWidget* parent) : SidePanel(parent, "p_settings", QRect(20, 200, 368, 176)) {
  pages_ = place(new QTabWidget(this), "pc_settings", QRect(4, 22, 360, 150));
  pages_->setAccessibleName(QStringLiteral("Settings pages"));
  pages_->addTab(createGeneralPage(), QStringLiteral("General"));
  pages_->addTab(createAudioPage(), QStringLiteral("Audio"));
  pages_->addTab(createCddbPage(), QStringLiteral("CDDB"));
  pages_->addTab(createRemotePage(), QStringLiteral("IR RC"));
  QPushButton* ok = button(this, "BordOk", QStringLiteral("Ok"), QRect(270, 2, 60, 20));
  ok->setDefault(true);
  ok->setFocusPolicy(Qt::TabFocus);
  connect(ok, &QPushButton::clicked, this, &SettingsPanel::okClicked);
  QPushButton* close = closeButton(this, "BordClose", QRect(336, 2, 26, 20));
  close->setAccessibleName(QStringLiteral("Close"));
  close->setFocusPolicy(Qt::TabFocus);
  closeOn(close);
  addPageKeys();
}

// Ctrl+Tab and Ctrl+PageDown step to the next page, with Shift or PageUp to the one before,
// whichever control has the focus (a drop-down list would take Ctrl+Tab as typed text).
void SettingsPanel::addPageKeys() {
  // Adding count before the modulo keeps a backward step positive: with 4 pages, index 0 and step
  // -1 gives (0 - 1 + 4) % 4 = 3, the last page.
  const auto stepPages = [this](int step) {
    pages_->setCurrentIndex((pages_->currentIndex() + step + pages_->count()) % pages_->count());
  };
  // Ctrl+Shift+Tab arrives as Key_Backtab with Shift held, so the backward sequence names Backtab
  // rather than Tab.
  const std::pair<QKeySequence, int> keys[] = {
      {QKeySequence(Qt::CTRL | Qt::Key_Tab), 1},
      {QKeySequence(Qt::CTRL | Qt::Key_PageDown), 1},
      {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab), -1},
      {QKeySequence(Qt::CTRL | Qt::Key_PageUp), -1},
  };
  for (const auto& [sequence, step] : keys) {
    auto* shortcut = new QShortcut(sequence, this);
    // The shortcuts fire only while the focus is inside this panel, so the same keys elsewhere in
    // the window are left alone.
    shortcut->setContext(Qt::WidgetWithChildrenShortcut);
    // Each shortcut's lambda captures its own step by value, so the four connections stay
    // independent after the loop ends.
    connect(shortcut, &QShortcut::activated, this, [stepPages, step] { stepPages(step); });
  }
}

// Every opening returns to the General page, whichever page was shown when the panel was last
// closed.
void SettingsPanel::open(bool netRadio, int frameHeight) {
  const OpenPlace place = netRadio ? kNetRadioPlace : kOtherModesPlace;
  showAt(QPoint(kOpenLeft, place.top), frameHeight + place.windowHeight);
  pages_->setCurrentIndex(0);
}

// Enter applies and Escape closes, from whichever control has the focus.
void SettingsPanel::keyPressEvent(QKeyEvent* event) {
  // Only keys that the focused child did not consume reach this handler. Any key other than these
  // goes to SidePanel, and from there on up the parent chain.
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: emit okClicked(); break;
    case Qt::Key_Escape: closeByButton(); break;
    default: SidePanel::keyPressEvent(event);
  }
}

QWidget* SettingsPanel::createGeneralPage() {
  QWidget* page = settingsPage("ts_general");
  // The three boxes sit 28 px apart inside this group, each with its caption 60 px to its left.
  auto* order = place(new QGroupBox(QStringLiteral("Order"), page), "gb_order", QRect(4, 4, 170, 110));
  const auto orderBox = [order](const char* name, const QString& text, int top) {
    QComboBox* box = dropDown(order, name, QRect(60, top, 102, 22), kModeNames);
    caption(box, text, QRect(8, top + 2, 50, 18));
    return box;
  };
  // The boxes are stored in order, so orderBoxes_[0] is the first mode, matching the ModeOrder
  // positions used by modeOrder() and showModeOrder().
  orderBoxes_ = {orderBox("CBfirst", QStringLiteral("First"), 20), orderBox("CBsecond", QStringLiteral("Second"), 48),
                 orderBox("CBthird", QStringLiteral("Third"), 76)};
  // Until loaded settings are shown, the boxes display the default order.
  showModeOrder(kDefaultModeOrder);
  const auto option = [page](const char* name, const QString& text, int top) {
    return checkBox(page, name, text, QRect(186, top, 160, 20));
  };
  // The four options form one column at x 186, 24 px apart.
  sampleFloat_ = option("cbox_en32", QStringLiteral("Sample Float"), 8);
  highPriority_ = option("cbox_priority", QStringLiteral("Hight Priority"), 32);
  alwaysOnTop_ = option("cbox_ontop", QStringLiteral("Always on Top"), 56);
  minToTray_ = option("cbox_stray", QStringLiteral("Min to SysTray"), 80);
  // Sample Float has no signal: it is only read through options(). The other three also emit when
  // setOptions changes them.
  connect(highPriority_, &QCheckBox::toggled, this, &SettingsPanel::highPriorityToggled);
  connect(alwaysOnTop_, &QCheckBox::toggled, this, &SettingsPanel::alwaysOnTopToggled);
  connect(minToTray_, &QCheckBox::toggled, this, &SettingsPanel::minToTrayToggled);
  return page;
}

QWidget* SettingsPanel::createAudioPage() {
  QWidget* page = settingsPage("ts_audio");
  // The mixer list is created empty here.
  mixers_ = dropDown(page, "cb_audioMixer", QRect(90, 4, 256, 22));
  caption(mixers_, QStringLiteral("Audio Mixer"), QRect(4, 6, 84, 18));
  // Two columns and no rows; the headers are hidden, column 0 is 24 px wide and the path column
  // stretches to the grid's edge.
  soundFonts_ = grid(page, "sg_SF2", QRect(4, 48, 342, 70), 2, 0);
  soundFonts_->horizontalHeader()->hide();
  soundFonts_->setColumnWidth(0, 24);
  soundFonts_->horizontalHeader()->setStretchLastSection(true);
  soundFonts_->verticalHeader()->setDefaultSectionSize(kSoundFontRowHeight);
  // Paths cannot be typed in: they change only through sg_SF2DblClick and sg_SF2ContextPopup. With
  // a custom context-menu policy, a right click emits customContextMenuRequested instead of
  // opening a built-in menu.
  soundFonts_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  soundFonts_->setContextMenuPolicy(Qt::CustomContextMenu);
  soundFonts_->setTabKeyNavigation(false);  // Tab leaves the grid; arrows move within it
  caption(soundFonts_, QStringLiteral("Sound Fonts"), QRect(4, 30, 120, 16));
  return page;
}

QWidget* SettingsPanel::createCddbPage() {
  QWidget* page = settingsPage("ts_cddb");
  useCddb_ = checkBox(page, "chb_useCDDB", QStringLiteral("Use CDDB"), QRect(4, 4, 88, 20));
  cddbServers_ = dropDown(page, "cb_CDDBserver", QRect(140, 4, 206, 22), cddbServerItems());
  caption(cddbServers_, QStringLiteral("Server"), QRect(94, 6, 44, 18));
  // The CDDB server answers only a hello that carries the user's real address.
  cddbEmail_ = settingEdit(page, "edt_cddbmail", QRect(50, 30, 296, 20));
  caption(cddbEmail_, QStringLiteral("E-mail"), QRect(4, 32, 44, 18));
  auto* proxy = place(new QGroupBox(QStringLiteral("Proxy Settings"), page), "gb_proxy", QRect(4, 54, 342, 68));
  // Each caption ends 2 px before its edit. Proxy at x 66 with width 58 gets its caption at x 8,
  // 56 px wide, 2 px lower than the edit.
  const auto proxyEdit = [proxy](const char* name, const QString& text, const QRect& geometry, int captionWidth) {
    QLineEdit* created = settingEdit(proxy, name, geometry);
    caption(created, text, QRect(geometry.left() - captionWidth, geometry.top() + 2, captionWidth - 2, 16));
    return created;
  };
  proxyHost_ = proxyEdit("edt_proxy", QStringLiteral("Proxy"), QRect(66, 18, 150, 20), 58);
  proxyPort_ = proxyEdit("edt_port", QStringLiteral("Port"), QRect(254, 18, 80, 20), 36);
  // This replaces the text validator that settingEdit installed on the port edit.
  proxyPort_->setValidator(new PortNumberValidator(proxyPort_));
  proxyUser_ = proxyEdit("edt_proxyuser", QStringLiteral("Username"), QRect(66, 42, 110, 20), 58);
  proxyPassword_ = proxyEdit("edt_proxypass", QStringLiteral("Password"), QRect(244, 42, 90, 20), 64);
  // Password echo hides only the display; proxyPassword_->text() still returns the plain text to
  // cddbPage().
  proxyPassword_->setEchoMode(QLineEdit::Password);
  return page;
}

QWidget* SettingsPanel::createRemotePage() {
  QWidget* page = settingsPage("ts_irrc");
  useIr_ = checkBox(page, "cb_useIRRC", QStringLiteral("Use IR RC"), QRect(4, 4, 90, 20));
  ports_ = dropDown(page, "cbox_comPort", QRect(130, 4, 90, 22));
  caption(ports_, QStringLiteral("port"), QRect(100, 6, 28, 18));
  // rb_tavelo starts checked. Both radios share a parent, so Qt keeps exactly one checked.
  // Connecting clicked rather than toggled means only a user's click emits remoteSetChosen.
  QRadioButton* playerSet = place(new QRadioButton(QStringLiteral("Tavelo"), page), "rb_tavelo", QRect(228, 4, 60, 20));
  playerSet->setChecked(true);
  mplayerSet_ = place(new QRadioButton(QStringLiteral("Mplayer"), page), "rb_mplayer", QRect(288, 4, 62, 20));
  connect(playerSet, &QRadioButton::clicked, this, &SettingsPanel::remoteSetChosen);
  connect(mplayerSet_, &QRadioButton::clicked, this, &SettingsPanel::remoteSetChosen);
  // A fixed grid of 30 rows with Command, Status and Rep. columns; the last column stretches.
  remoteCommands_ = grid(page, "sg_rcComm", QRect(4, 30, 342, 90), 3, 30);
  remoteCommands_->setHorizontalHeaderLabels({QStringLiteral("Command"), QStringLiteral("Status"), QStringLiteral("Rep.")});
  remoteCommands_->horizontalHeader()->setStretchLastSection(true);
  remoteCommands_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Single selection combined with whole-row selection means at most one command row is ever
  // selected.
  remoteCommands_->setSelectionMode(QAbstractItemView::SingleSelection);
  remoteCommands_->setTabKeyNavigation(false);
  remoteCommands_->setAccessibleName(QStringLiteral("IR commands"));
  // The row and column of the double-clicked cell are dropped, because remoteGridDoubleClicked
  // takes no arguments.
  connect(remoteCommands_, &QTableWidget::cellDoubleClicked, this, &SettingsPanel::remoteGridDoubleClicked);
  return page;
}

// Each box's current index becomes one position of the order. Nothing here prevents two boxes from
// naming the same mode.
ModeOrder SettingsPanel::modeOrder() const {
  ModeOrder order{};
  for (std::size_t box = 0; box < order.size(); ++box) order[box] = orderBoxes_[box]->currentIndex();
  return order;
}

void SettingsPanel::showModeOrder(const ModeOrder& order) {
  for (std::size_t box = 0; box < order.size(); ++box) orderBoxes_[box]->setCurrentIndex(order[box]);
}

// Surrounding spaces are trimmed on reading; setCddbEmail shows the address unchanged.
QString SettingsPanel::cddbEmail() const { return cddbEmail_->text().trimmed(); }
void SettingsPanel::setCddbEmail(const QString& email) { cddbEmail_->setText(email); }

bool SettingsPanel::mplayerSetShown() const { return mplayerSet_->isChecked(); }

void SettingsPanel::showCddbPage(const CddbPageValues& values) {
  useCddb_->setChecked(values.useCddb);
  // An index that names no listed server falls back to the first one: server 5 with three servers
  // listed selects index 0, and so does -1.
  const bool listed = values.server >= 0 && values.server < cddbServers_->count();
  cddbServers_->setCurrentIndex(listed ? values.server : 0);
  proxyHost_->setText(values.proxyHost);
  proxyPort_->setText(values.proxyPort);
  proxyUser_->setText(values.proxyUser);
  proxyPassword_->setText(values.proxyPassword);
}

CddbPageValues SettingsPanel::cddbPage() const {
  // std::max turns -1 (an empty server list) into 0. The braces follow CddbPageValues' field
  // order: flag, server, host, port, user, password.
  return {useCddb_->isChecked(), std::max(0, cddbServers_->currentIndex()), proxyHost_->text(),
          proxyPort_->text(),    proxyUser_->text(),                        proxyPassword_->text()};
}

void SettingsPanel::showRemotePage(bool useIr, const QStringList& ports, const QString& storedPort) {
  useIr_->setChecked(useIr);
  // The list is rebuilt on every call. A stored port that is not found is appended at the end so
  // that findText can select it: ports {ttyS0} with stored ttyUSB0 gives ttyS0, ttyUSB0 with index
  // 1 selected. An empty stored port is not added.
  ports_->clear();
  ports_->addItems(ports);
  if (!storedPort.isEmpty() && !ports.contains(storedPort)) ports_->addItem(storedPort);
  ports_->setCurrentIndex(ports_->findText(storedPort, Qt::MatchExactly));
}

// With nothing selected, currentText() is empty, so an empty port is returned.
RemotePageValues SettingsPanel::remotePage() const { return {useIr_->isChecked(), ports_->currentText()}; }

GeneralOptions SettingsPanel::options() const {
  return {sampleFloat_->isChecked(), highPriority_->isChecked(), alwaysOnTop_->isChecked(), minToTray_->isChecked()};
}

// setChecked emits toggled only when a box's state actually changes, so only the options that
// differ reach the connected handlers.
void SettingsPanel::setOptions(const GeneralOptions& options) {
  sampleFloat_->setChecked(options.sampleFloat);
  highPriority_->setChecked(options.highPriority);
  alwaysOnTop_->setChecked(options.alwaysOnTop);
  minToTray_->setChecked(options.minToTray);
}

void SettingsPanel::showSoundFonts(const QString& list) {
  // Indexes rows 0 to kSoundFontRows - 1, so it relies on soundFontRows returning at least that
  // many entries.
  const QStringList rows = soundFontRows(list);
  for (int row = 0; row < kSoundFontRows; ++row) setSoundFont(row, rows[row]);
}

QString SettingsPanel::soundFontList() const {
  QStringList rows;
  // A row without an item reads as an empty string, so every row keeps its position in the list
  // that is built.
  for (int row = 0; row < kSoundFontRows; ++row) {
    const QTableWidgetItem* cell = soundFonts_->item(row, kSoundFontPathColumn);
    rows << (cell ? cell->text() : QString());
  }
  return tavelo::soundFontList(rows);
}

// Copies the shared dialog settings, sets this dialog's name, folder, filter and title, runs it
// for a single file, and then restores the copy. value(0) yields an empty string when nothing was
// chosen.
void SettingsPanel::sg_SF2DblClick(Dialogs& dialogs, FileDialogSettings& openDialog, const QString& programDir) {
  const int row = soundFonts_->currentRow();
  if (row < 0) return;
  const FileDialogSettings remembered = openDialog;
  const QTableWidgetItem* cell = soundFonts_->item(row, kSoundFontPathColumn);
  openDialog.fileName = cell ? cell->text() : QString();
  // programDir ends with '/', so this is the SF2 folder inside the program folder.
  openDialog.initialDir = programDir + QStringLiteral("SF2");
  openDialog.filter = QStringLiteral("Soundfonts (sf2/sf2pack)|*.sf2;*.sf2pack|Soundfonts (sf3)|*.sf3");
  openDialog.title = QStringLiteral("Open Sound Font File");
  openDialog.multiSelect = false;
  const QString chosen = dialogs.openFiles(this, openDialog).value(0);
  // Restored before any return, so the playlist's next dialog sees its own settings again, whether
  // or not a file was chosen.
  openDialog = remembered;
  if (chosen.isEmpty()) return;
  // A path refused by storableInSetting leaves the row unchanged and shows kSettingCaretRefusal.
  if (!storableInSetting(chosen)) {
    dialogs.message(this, kSettingCaretRefusal);
    return;
  }
  setSoundFont(row, chosen);
}

void SettingsPanel::sg_SF2ContextPopup(const QPoint& position, Dialogs& dialogs) {
  // rowAt returns -1 when the click is below the last row.
  const int row = soundFonts_->rowAt(position.y());
  if (row < 0) return;  // below the last row
  // The row is selected first, so the user can see which font the delete question is about.
  soundFonts_->selectRow(row);
  const QTableWidgetItem* cell = soundFonts_->item(row, kSoundFontPathColumn);
  // After a Yes, the row holds an empty path; the row itself stays, so later rows keep their
  // positions.
  if (dialogs.confirm(this, soundFontDeleteQuestion(cell ? cell->text() : QString()))) setSoundFont(row, {});
}

// setItem replaces the cell's item and QTableWidget deletes the old one.
void SettingsPanel::setSoundFont(int row, const QString& path) {
  soundFonts_->setItem(row, kSoundFontPathColumn, new QTableWidgetItem(path));
}

}  // namespace tavelo
