// The three playback modes: switching between them, the layout of each, the window's size
// rule, and the notice that shows every new caption at the bottom right of the screen.
#include "app/equalizer_panel.h"
#include "app/event_hook.h"
#include "app/form.h"
#include "app/glyphs.h"
#include "app/settings_panel.h"
#include "app/tags.h"

#include "util/fields.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QTimer>
#include <QToolButton>

namespace tavelo {

namespace {

// In Net Radio the station buttons take the place of the position panel and the transport
// buttons; the radio panel follows below them.
constexpr int kPanelLeft = 2;
constexpr int kStationPanelTop = 104;
constexpr int kRadioPanelTop = 185;
// ResetModeDisplay shrinks the info panel back to this height on every mode switch, whatever
// height the mode before had given it.
constexpr int kInfoPanelHeight = 55;
constexpr int kNoticeFontPixels = 12;  // fits the notice's 16-pixel strip
constexpr int kNoticePadding = 4;

// True only for a press or a release of the left button; double clicks, moves and other buttons
// give false, so a hook built on this passes them on.
bool isLeftClick(QEvent* event) {
  const bool mouse = event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease;
  return mouse && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton;
}

// Only the vertical place changes; the widget keeps its x.
void moveTop(QWidget* widget, int top) { widget->move(widget->x(), top); }

}  // namespace

// The width is fixed by equal minimum and maximum, so only the height can change. Every resize of
// the form goes through FormCanResize, and a title change wakes a sleeping Timer2.
void TFormMyTavelo::ConnectModes() {
  connect(Timer2, &QTimer::timeout, this, &TFormMyTavelo::Timer2Timer);
  connect(this, &QWidget::windowTitleChanged, this, &TFormMyTavelo::WakeTimer2);
  setMinimumWidth(kWindowWidth);
  setMaximumWidth(kWindowWidth);
  p_SelButtons->move(kPanelLeft, kStationPanelTop);
  p_radio->move(kPanelLeft, kRadioPanelTop);
  Image1->setCursor(Qt::PointingHandCursor);
  AddClickHook(Image1, [this] { ButtonCdHdClick(Image1); });
  AddHook(this, this, [this](QObject*, QEvent* event) {
    if (event->type() == QEvent::Resize) FormCanResize(width(), height());
    return false;
  });
}

// The hook is a child of owner and goes with it; the watched object's events reach the handler,
// and the handler's result decides whether the event is taken.
void TFormMyTavelo::AddHook(QObject* watched, QObject* owner, std::function<bool(QObject*, QEvent*)> handler) {
  auto* hook = new EventHook(owner, std::move(handler));
  watched->installEventFilter(hook);
  hooks_ << hook;
}

// A left click on a control that is no button acts on release, like a button; the press is
// taken so the release comes to the control.
void TFormMyTavelo::AddClickHook(QWidget* control, std::function<void()> click) {
  // The hook is owned by the control it watches, so the click lives as long as the control.
  AddHook(control, control, [click = std::move(click)](QObject*, QEvent* event) {
    if (!isLeftClick(event)) return false;
    if (event->type() == QEvent::MouseButtonRelease) click();
    return true;
  });
}

// A sender equal to the form counts as the start-up switch. A refusal is shown and nothing else
// changes. Otherwise the old mode is left while CurrentMode still holds it, and ApplyModeLayout
// enters the new mode after the change. A nonzero tag on BLockUnlock asks for the locked layout.
void TFormMyTavelo::ButtonCdHdClick(QObject* sender) {
  ModeSwitchRequest request;
  request.stopped = Stopped;
  request.radioRecording =
      radioMode_->recordRunning() || filesMode_->conversionRunning() || cdMode_->ripRunning();
  request.fromStartup = sender == this;
  request.step = ModeStep;
  request.order = ModeOrder();
  const ModeSwitchDecision decision = decideModeSwitch(request);
  if (!decision.refusal.isEmpty()) {
    dialogs_.message(this, decision.refusal);
    return;
  }
  ResetModeDisplay();
  mode().leave();
  CurrentMode = int(decision.mode);
  ModeStep = decision.step;
  ApplyModeLayout(mode().layout(tagOf(BLockUnlock) != 0));
}

std::array<int, 3> TFormMyTavelo::ModeOrder() const {
  return settingsPanel_->modeOrder();
}

void TFormMyTavelo::ResetModeDisplay() {
  ButtonNext->setEnabled(false);
  ButtonPrev->setEnabled(false);
  Label1->setText(QStringLiteral("00   ") + FormatMinSec(0));
  Label9->setText(FormatMinSec(0));
  Label34->hide();
  p_info->resize(p_info->width(), kInfoPanelHeight);
}

void TFormMyTavelo::ApplyModeLayout(const ModeLayout& layout) {
  moveTop(settingsPanel_, layout.settingsPanelTop);
  // The tag is cleared whether or not the timer then runs, and mode().enter() comes after this
  // timer choice and before the panels, buttons, list and texts are applied.
  Timer1->setTag(0);
  if (layout.mainTimerRunning) Timer1->start();
  else Timer1->stop();
  mode().enter();
  ShowModePanels(layout);
  ApplyModeButtons(layout);
  ApplyModeList(layout);
  ApplyModeTexts(layout);
  moveTop(eqPanel_, layout.eqPanelTop);
}

// Optional fields left empty keep the control as it is, so one layout can leave the full-folder
// box, repeat box or current folder alone.
void TFormMyTavelo::ShowModePanels(const ModeLayout& layout) {
  p_SelButtons->setVisible(layout.stationsShown);
  p_radio->setVisible(layout.stationsShown);
  CBCDdrives->setVisible(layout.cdDrivesShown);
  sb_decode->setVisible(layout.decodeShown);
  chb_decodeAll->setVisible(layout.decodeShown);
  Panel2->setVisible(layout.positionPanelShown);
  moveTop(TrackBar1, layout.volumeBarTop);
  if (layout.fullDirShown) CheckBoxFullDir->setVisible(*layout.fullDirShown);
  if (layout.repeatLeft) ChBoxRep->move(*layout.repeatLeft, ChBoxRep->y());
  if (layout.programFolderCurrent) QDir::setCurrent(ProgramDir);
}

// Stop and pause are only ever disabled here; the layout has no way to enable them.
void TFormMyTavelo::ApplyModeButtons(const ModeLayout& layout) {
  if (layout.openHint) ButtonOpen->setToolTip(*layout.openHint);
  if (layout.openCaption) ButtonOpen->setText(*layout.openCaption);
  if (layout.lockHint) BLockUnlock->setToolTip(*layout.lockHint);
  if (layout.lockFace) {
    QFont face = BLockUnlock->font();
    face.setBold(layout.lockFaceBold);
    BLockUnlock->setFont(face);
    setGlyph(BLockUnlock, *layout.lockFace);
    BLockUnlock->show();
  }
  if (layout.playEnabled) ButtonPlay->setEnabled(*layout.playEnabled);
  if (layout.stopPauseDisabled) {
    ButtonStop->setEnabled(false);
    ButtonPause->setEnabled(false);
  }
}

// The mode's height is set first, so a list that needs more room wins.
void TFormMyTavelo::ApplyModeList(const ModeLayout& layout) {
  if (layout.clearList) ListBox1->clear();
  ListBox1->setVisible(layout.listShown);
  ListBox1->setAcceptDrops(layout.listAcceptsDrops);
  // The local height hides QWidget::height(), hence this->height() below. Example: FrameHeight 300
  // and heightAboveFrame 120 give 420; in Net Radio that is also the maximum, so the window cannot
  // grow, while other modes stay unbounded and FitWindowToList may enlarge them.
  const int height = FrameHeight + layout.heightAboveFrame;
  setMaximumHeight(CurrentMode == int(PlayMode::NetRadio) ? height : QWIDGETSIZE_MAX);
  resize(width(), height);
  if (layout.fitListToWindow) FitWindowToList();
  FormCanResize(width(), this->height());
}

void TFormMyTavelo::ApplyModeTexts(const ModeLayout& layout) {
  Label2->setText(layout.modeLabel);
  Label3->setText(layout.columnHeading);
  ShowModePicture();
  SetCaption(layout.caption);
}

// The list always takes the allowed list height. A window resize made here comes back through the
// resize hook from ConnectModes, so the rule is applied again to the size it produced.
void TFormMyTavelo::FormCanResize(int newWidth, int newHeight) {
  const WindowSize allowed = allowedWindowSize(newHeight, FrameHeight, PlayMode(CurrentMode));
  ListBox1->resize(ListBox1->width(), allowed.listHeight);
  if (allowed.width != newWidth || allowed.height != newHeight) resize(allowed.width, allowed.height);
}

void TFormMyTavelo::Timer2Timer() {
  // Most ticks see the caption of the tick before: one comparison, nothing read or built.
  if (const QString caption = windowTitle(); caption != Captions.lastSeen())
    Notice(*Captions.check(caption, radioMode_->recordRunning()));
  // The tag counts ticks since the last notice; Notice sets it to 0, so the notice is hidden on
  // the first tick past kNoticeTicks.
  const int ticks = Timer2->tag() + 1;
  Timer2->setTag(ticks);
  if (ticks > kNoticeTicks && NoticeWindow && NoticeWindow->isVisible()) NoticeWindow->hide();
  RemoteTimerDuties();
  // Only a running timer goes to sleep: one stopped on purpose stays stopped.
  if (Timer2->isActive() && !Timer2HasWork()) {
    Timer2->stop();
    Timer2Sleeping = true;
  }
}

// Work means a notice still on screen or an open remote port, whose duties run each tick.
bool TFormMyTavelo::Timer2HasWork() const { return (NoticeWindow && NoticeWindow->isVisible()) || RemotePortOpen(); }

// Only a timer that Timer2Timer put to sleep is restarted here.
void TFormMyTavelo::WakeTimer2() {
  if (!Timer2Sleeping || Closing) return;
  Timer2Sleeping = false;
  Timer2->start();
}

// The rectangle is worked out relative to the screen and then moved to its top-left, so it lands
// on the screen that shows the form. The height given runs from the screen's top to the work
// area's bottom; bottom() is inclusive, hence +1. Example: a screen at y 0 with the work area
// ending at row 1039 gives 1040. Resetting the tag restarts the time the notice stays up.
void TFormMyTavelo::Notice(const QString& text) {
  if (Closing) return;
  if (!NoticeWindow) NoticeWindow = CreateNoticeWindow();
  const QScreen* screen = this->screen();
  const QRect whole = screen->geometry();
  const QRect workArea = screen->availableGeometry();
  // Measured in the notice's own 12-pixel font, so the window fits the text.
  const int textWidth = NoticeWindow->fontMetrics().horizontalAdvance(text);
  const QRect place = noticeRect(textWidth, whole.width(), workArea.bottom() + 1 - whole.top());
  Timer2->setTag(0);
  NoticeWindow->setText(text);
  NoticeWindow->setGeometry(place.translated(whole.topLeft()));
  NoticeWindow->show();
  WakeTimer2();
  if (RemotePortOpen()) ShowOnDisplay(text);
}

// A hint-like window of its own: no frame, above other windows, never taking the focus.
QLabel* TFormMyTavelo::CreateNoticeWindow() {
  // The form is the parent, so the window goes with it.
  auto* notice = new QLabel(this, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                                      Qt::WindowDoesNotAcceptFocus);
  notice->setObjectName(QStringLiteral("NoticeWindow"));
  notice->setWindowTitle(QStringLiteral("Notice"));  // never shown; tells it from the main window
  // Showing it leaves the focus and active window where they were.
  notice->setAttribute(Qt::WA_ShowWithoutActivating);
  notice->setForegroundRole(QPalette::ToolTipText);
  notice->setBackgroundRole(QPalette::ToolTipBase);
  notice->setAutoFillBackground(true);
  notice->setContentsMargins(kNoticePadding, 0, 0, 0);
  QFont font = notice->font();
  font.setPixelSize(kNoticeFontPixels);
  notice->setFont(font);
  return notice;
}

}  // namespace tavelo
