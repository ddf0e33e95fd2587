// System-wide hot keys, the keyboard repeat rate and the window commands: "Always on Top" and
// the companion program docked under the window.
#include "app/form.h"
#include "app/settings_panel.h"

#include "platform/companion_program.h"
#include "platform/x11_dpms.h"
#include "platform/x11_hot_keys.h"

#include <QEvent>
#include <QTimer>
#include <QWindow>

namespace tavelo {

namespace {

enum HotKeyId {
  kVolumeUp = 1,
  kVolumeDown,
  kRestore,
  kMinimise,
  kPowerOff,
  kPowerOn,
  kMonitorStandby,
  kMonitorOn,
};
constexpr int kFirstRemoteKey = kPowerOff;
constexpr int kLastRemoteKey = kMonitorOn;
constexpr int kRemoteRepeatDivisor = 7;
constexpr int kStandbyDelayMs = 1000;
constexpr int kSettledMoveMs = 300;

}  // namespace

// Start-up: hot keys 1-4, the keyboard repeat as found, and the window commands that act at once.
void TFormMyTavelo::RegisterHotKeys() {
  HotKeys = new X11HotKeys(this);
  connect(HotKeys, &X11HotKeys::activated, this, &TFormMyTavelo::HotKeyPressed);
  for (int id = kVolumeUp; id <= kMinimise; ++id) HotKeys->add(id);
  KeyRepeat.capture();
  connect(settingsPanel_, &SettingsPanel::alwaysOnTopToggled, this, &TFormMyTavelo::cbox_ontopClick);
  cbox_ontopClick(settingsPanel_->options().alwaysOnTop);
  CompanionDockTimer = new QTimer(this);
  CompanionDockTimer->setSingleShot(true);
  CompanionDockTimer->setInterval(kSettledMoveMs);
  connect(CompanionDockTimer, &QTimer::timeout, this, &TFormMyTavelo::DockCompanion);
  DockCompanionAfterMoves();
}

void TFormMyTavelo::SetRemoteKeys(bool portOpen) {
  if (!HotKeys) return;
  if (portOpen) {
    KeyRepeat.slowDown(kRemoteRepeatDivisor);
    for (int id = kFirstRemoteKey; id <= kLastRemoteKey; ++id) HotKeys->add(id);
  } else {
    for (int id = kFirstRemoteKey; id <= kLastRemoteKey; ++id) HotKeys->remove(id);
    KeyRepeat.restore();
  }
}

void TFormMyTavelo::RestoreKeyboardRepeat() { KeyRepeat.restore(); }

void TFormMyTavelo::ReleaseHotKeys() {
  if (HotKeys) HotKeys->removeAll();
}

void TFormMyTavelo::HotKeyPressed(int id) {
  if (Closing) return;
  switch (id) {
    case kVolumeUp: RunKeyCommand({KeyTarget::VolumeUp, false}); break;
    case kVolumeDown: RunKeyCommand({KeyTarget::VolumeDown, false}); break;
    case kRestore: RestoreFromHotKey(); break;
    case kMinimise: showMinimized(); break;
    case kPowerOff: SetPowerState(false); break;
    case kPowerOn: SetPowerState(true); break;
    case kMonitorStandby: QTimer::singleShot(kStandbyDelayMs, this, [] { setMonitorPower(false); }); break;
    case kMonitorOn: setMonitorPower(true); break;
    default: break;
  }
}

// Minimised or hidden in the tray: shown again; then to the front either way.
void TFormMyTavelo::RestoreFromHotKey() {
  if (isMinimized() || !isVisible()) showNormal();
  raise();
  activateWindow();
}

// On the QWindow, not through QWidget::setWindowFlag, which would make a new X window.
void TFormMyTavelo::cbox_ontopClick(bool on) {
  const Qt::WindowFlags flags = windowFlags().setFlag(Qt::WindowStaysOnTopHint, on);
  overrideWindowFlags(flags);
  if (QWindow* window = windowHandle()) window->setFlags(flags);
}

void TFormMyTavelo::SearchWithTunaticClick() {
  if (!Companion) {
    Companion = new CompanionProgram(this);
    connect(Companion, &CompanionProgram::windowAppeared, this, &TFormMyTavelo::DockCompanion);
  }
  Companion->start(ProgramDir + QStringLiteral("Tunatic/Tunatic"));
}

bool TFormMyTavelo::CompanionRunning() const { return CompanionProgram::windowExists(); }

void TFormMyTavelo::EndCompanion() {
  if (Companion) Companion->end();
}

void TFormMyTavelo::DockCompanion() {
  if (!Companion || !Companion->running() || Closing) return;
  Companion->dockUnder(frameGeometry());
  activateWindow();
}

// The companion follows the window once a move has settled.
void TFormMyTavelo::DockCompanionAfterMoves() {
  AddHook(this, this, [this](QObject*, QEvent* event) {
    if (event->type() == QEvent::Move && Companion && Companion->running()) CompanionDockTimer->start();
    return false;
  });
}

}  // namespace tavelo
