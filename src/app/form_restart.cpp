// Restarting the player when the settings choose another mixer device: the engine cannot change
// its output device while it runs, so a new copy starts on the chosen one.
#include "app/form.h"
#include "app/settings_panel.h"

#include "util/delay.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QProcess>

namespace tavelo {

namespace {

constexpr int kRestartPauseMs = 1000;  // the sound server lets go of the old copy's stream

}  // namespace

// Devices are told apart by the sink's name: ids shift as sinks come and go, and two sinks may
// share a description. No selection (nothing chosen, or the device in use vanished) is no change.
std::optional<int> TFormMyTavelo::ChosenOtherMixer() const {
  const QString chosen = settingsPanel_->mixerList()->currentData().toString();
  if (chosen.isEmpty() || chosen == AudioMixer1->DeviceName()) return std::nullopt;
  for (int id = 0; id < AudioMixer1->DeviceCount(); ++id) {
    if (AudioMixer1->DeviceNameOf(id) == chosen) return id;
  }
  return std::nullopt;  // unplugged since the list was filled: there is nothing to restart onto
}

void TFormMyTavelo::ApplyMixerChoice() {
  const std::optional<int> id = ChosenOtherMixer();
  if (!id) return;
  Stored.mixerId = *id;
  Restart();
}

// Closing saves every file, the new device included, before the new copy reads them.
void TFormMyTavelo::Restart() {
  FormClose();
  DelayMs(kRestartPauseMs);
  const std::optional<QString> failure = StartNewCopy(QCoreApplication::applicationFilePath(), ProgramDir);
  if (failure) dialogs_.message(this, QStringLiteral("Tavelo could not be started again: %1").arg(*failure));
  QCoreApplication::quit();
}

std::optional<QString> TFormMyTavelo::StartDetachedCopy(const QString& program, const QString& folder) {
  QProcess process;
  process.setProgram(program);
  process.setWorkingDirectory(folder);
  if (process.startDetached()) return std::nullopt;
  return process.errorString();
}

}  // namespace tavelo
