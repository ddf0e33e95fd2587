// The tray icon and its menu, dropped files, the web search and the hand-over from a second copy.
#include "app/form.h"
#include "app/settings_panel.h"
#include "app/tags.h"

#include "engine/engine.h"
#include "util/web_search.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDesktopServices>
#include <QDropEvent>
#include <QFrame>
#include <QFutureWatcher>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>
#include <functional>
#include <utility>

namespace tavelo {

namespace {

constexpr int kInfoPanelHeight = 55;
constexpr int kInfoPanelOpenHeight = 82;

QStringList localFiles(const QMimeData* data) {
  QStringList files;
  if (data == nullptr) return files;
  for (const QUrl& url : data->urls())
    if (url.isLocalFile()) files << url.toLocalFile();
  return files;
}

// Runs a function of context once the watched widget has hidden, from the event loop.
class HideWatch : public QObject {
 public:
  HideWatch(QWidget* watched, QObject* context, std::function<void()> hidden)
      : QObject(watched), context_(context), hidden_(std::move(hidden)) {}
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::Hide) return false;
    watched->removeEventFilter(this);
    QTimer::singleShot(0, context_, hidden_);
    deleteLater();
    return false;
  }

 private:
  QObject* context_;
  std::function<void()> hidden_;
};

}  // namespace

void TFormMyTavelo::ConnectTray() {
  connect(TrayIcon1, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
    if (reason == QSystemTrayIcon::Trigger) TrayIcon1Click();
  });
  const auto item = [this](const char* name, void (TFormMyTavelo::*handler)()) {
    connect(PUM1->findChild<QAction*>(QLatin1String(name)), &QAction::triggered, this, handler);
  };
  item("Pause", &TFormMyTavelo::PauseClick);
  item("Play", &TFormMyTavelo::PlayClick);
  item("Stop", &TFormMyTavelo::StopClick);
  item("SearchCaptioninGoogle", &TFormMyTavelo::SearchCaptioninGoogleClick);
  item("CopyToClipboard", &TFormMyTavelo::CopyToClipboardClick);
  item("SearchWithTunatic", &TFormMyTavelo::SearchWithTunaticClick);
  item("RestoreTavelo", &TFormMyTavelo::TrayIcon1Click);
  item("HelpApp", &TFormMyTavelo::OpenHelp);

  connect(PUM1, &QMenu::aboutToShow, this, &TFormMyTavelo::PUM1Popup);

  // Free areas of the window offer the tray's menu; controls with a menu of their own keep it.
  setContextMenuPolicy(Qt::CustomContextMenu);
  connect(this, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& position) { PUM1->popup(mapToGlobal(position)); });
  connect(settingsPanel_->findChild<QCheckBox*>(QStringLiteral("cbox_stray")), &QCheckBox::clicked, this,
          [this](bool on) {
            if (on && !QSystemTrayIcon::isSystemTrayAvailable())
              dialogs_.message(this, QStringLiteral("Cannot create shell notification icon"));
          });
  AddHook(this, this, [this](QObject*, QEvent* event) {
    if (event->type() == QEvent::WindowStateChange && isMinimized() && TrayHoldsWindow())
      QTimer::singleShot(0, this, &TFormMyTavelo::MinimizeToTray);
    return false;
  });
  // A drag reaches the list itself or its viewport, whichever takes drops.
  for (QWidget* list : {static_cast<QWidget*>(ListBox1), ListBox1->viewport()})
    AddHook(list, this, [this](QObject*, QEvent* event) { return ListDropEvent(event); });
  AddClickHook(Label33, [this] { Label33Click(); });
}

// ---- Tray ----

void TFormMyTavelo::PUM1Popup() {
  PUM1->findChild<QAction*>(QStringLiteral("SearchWithTunatic"))->setEnabled(!CompanionRunning());
}

void TFormMyTavelo::cbox_strayClick(bool on) {
  TrayIcon1->setVisible(on);
  if (!on && HiddenInTray) TrayIcon1Click();  // never a hidden window without an icon
}

bool TFormMyTavelo::TrayHoldsWindow() const {
  return TrayIcon1->isVisible() && QSystemTrayIcon::isSystemTrayAvailable();
}

// Called once the window manager has minimised the window: hiding it takes it off the taskbar.
void TFormMyTavelo::MinimizeToTray() {
  if (!isMinimized() || !TrayHoldsWindow() || Closing) return;
  HiddenInTray = true;
  hide();
}

void TFormMyTavelo::TrayIcon1Click() {
  HiddenInTray = false;
  showNormal();
  raise();
  activateWindow();
}

// ---- PUM1 ----

// Pause with nothing started would leave a paused state without a stream, and the next Play
// silent under its caption.
bool TFormMyTavelo::ModeStreamStarted() {
  const DWORD stream = mode().stream();
  return stream != 0 && BASS_ChannelIsActive(stream) != BASS_ACTIVE_STOPPED;
}

void TFormMyTavelo::PauseClick() {
  if (!ModeStreamStarted()) return;
  if (CurrentMode == int(PlayMode::NetRadio)) radioMode_->BnetRadioPauseClick();
  else ButtonPauseClick();
}

void TFormMyTavelo::PlayClick() {
  if (CurrentMode != int(PlayMode::NetRadio)) ButtonPlayClick();
  else if (radioMode_->paused()) radioMode_->BnetRadioPauseClick();
  else SelectStationByNumber();
}

void TFormMyTavelo::StopClick() {
  if (CurrentMode == int(PlayMode::NetRadio)) radioMode_->BNetRadioStopClick();
  else ButtonStopClick();
}

void TFormMyTavelo::SearchCaptioninGoogleClick() { WebSearch(windowTitle()); }

void TFormMyTavelo::CopyToClipboardClick() { QGuiApplication::clipboard()->setText(windowTitle()); }

void TFormMyTavelo::WebSearch(const QString& text) { QDesktopServices::openUrl(QUrl(webSearchAddress(text))); }

// ---- Info line ----

void TFormMyTavelo::Label33Click() {
  if (mode().stream() != 0 && Timer1->isActive()) {
    Label34->setText(QStringLiteral("Please Wait!"));
    mode().restartBitRate();
  } else {
    Label34->setText(CurrentMode == int(PlayMode::NetRadio) ? QStringLiteral("Radio Not Started.")
                                                            : QStringLiteral("Track Not Started."));
  }
  const bool show = Label34->isHidden();
  Label34->setVisible(show);
  if (show) p_info->raise();
  p_info->resize(p_info->width(), show ? kInfoPanelOpenHeight : kInfoPanelHeight);
}

// ---- Dropped files ----

// Local files and folders only, and only while the list takes drops (Audio Files mode).
bool TFormMyTavelo::ListDropEvent(QEvent* event) {
  const QEvent::Type type = event->type();
  if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop) return false;
  auto* drop = static_cast<QDropEvent*>(event);
  const QStringList files = localFiles(drop->mimeData());
  if (CurrentMode != int(PlayMode::AudioFiles) || files.isEmpty()) {
    drop->ignore();
    return true;
  }
  drop->setDropAction(Qt::CopyAction);
  drop->accept();
  if (type == QEvent::Drop) ListBox1DropFiles(files);
  return true;
}

// A dropped folder may hold a symlink loop or 100,000 files: it is read on a worker thread, and
// only the newest drop is played, if the list still takes drops then.
void TFormMyTavelo::ListBox1DropFiles(const QStringList& dropped) {
  const int request = ++latestDrop_;
  auto* watcher = new QFutureWatcher<QStringList>(this);
  connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, request] {
    watcher->deleteLater();
    --dropScans_;
    if (request == latestDrop_ && CurrentMode == int(PlayMode::AudioFiles) && !Closing)
      OpenDroppedFiles(watcher->result());
  });
  ++dropScans_;
  watcher->setFuture(QtConcurrent::run(
      [dropped, extensions = Playable()] { return droppedFilePaths(dropped, extensions); }));
}

void TFormMyTavelo::OpenDroppedFiles(const QStringList& paths) {
  if (paths.isEmpty()) return;
  setTag(ButtonOpen, 2);
  filesMode_->openDroppedFiles(paths);
  setTag(ButtonOpen, 0);
}

// ---- Hand-over ----

// A modal dialog runs its own event loop inside some handler: the file waits until the dialog
// has gone rather than changing the list under it. Only the newest file waits.
void TFormMyTavelo::HandOverAfterModal(const QString& path, QWidget* modal) {
  const bool alreadyWaiting = pendingHandOver_.has_value();
  pendingHandOver_ = path;
  if (alreadyWaiting) return;
  modal->installEventFilter(new HideWatch(modal, this, [this] {
    const std::optional<QString> waiting = std::exchange(pendingHandOver_, std::nullopt);
    if (waiting) HandOverReceived(*waiting);
  }));
}

}  // namespace tavelo
