// The settings panel from the window's side: filled from the window's state on opening, applied
// by "Ok", its order edits put back by the close button.
#include "app/form.h"
#include "app/settings_panel.h"

#include <QLabel>

namespace tavelo {

namespace {

const QString kInvalidOrder = QStringLiteral("Ivalid choice.");

}  // namespace

void TFormMyTavelo::ConnectSettingsPanel() {
  connect(Image1, &QWidget::customContextMenuRequested, this, &TFormMyTavelo::Image1ContextPopup);
  connect(settingsPanel_, &SettingsPanel::okClicked, this, &TFormMyTavelo::BordOkClick);
  connect(settingsPanel_, &SettingsPanel::closed, this, &TFormMyTavelo::BordCloseClick);
}

// The panel is hidden while it is filled, so it never shows half of the old state.
void TFormMyTavelo::Image1ContextPopup() {
  settingsPanel_->hide();
  settingsPanel_->showCddbPage({Stored.useCddb, Stored.cddbServer, Stored.proxyHost, Stored.proxyPort,
                                Stored.proxyUser, Stored.proxyPassword});
  settingsPanel_->showSoundFonts(Stored.soundFonts);
  settingsPanel_->showRemotePage(Stored.useIr, GetSerialPortNames(), Stored.irPort);
  FillRemoteGrid();
  settingsPanel_->setOrderInForce(settingsPanel_->modeOrder());
  settingsPanel_->open(CurrentMode == int(PlayMode::NetRadio), FrameHeight);
  FillMixerList();
}

// The current mode and the mode step stay: the next mode switch goes on from the step in force
// in the new order.
void TFormMyTavelo::BordOkClick() {
  const tavelo::ModeOrder order = settingsPanel_->modeOrder();
  if (!isValidModeOrder(order)) {
    dialogs_.message(this, kInvalidOrder);
    return;
  }
  const CddbPageValues cddb = settingsPanel_->cddbPage();
  Stored.proxyHost = cddb.proxyHost;
  Stored.proxyPort = cddb.proxyPort;
  Stored.proxyUser = cddb.proxyUser;
  Stored.proxyPassword = cddb.proxyPassword;
  Stored.useCddb = cddb.useCddb;
  Stored.cddbServer = cddb.server;
  settingsPanel_->hide();
  settingsPanel_->setOrderInForce(order);
  Stored.soundFonts = settingsPanel_->soundFontList();
  const RemotePageValues remote = settingsPanel_->remotePage();
  Stored.useIr = remote.useIr;
  Stored.irPort = remote.port;
  ApplyRemoteSettings();
  filesMode_->LoadSoundFonts(true);
  ApplyMixerChoice();
}

// Nothing else is undone: the General page's check boxes have acted already, the other pages
// are filled again at the next opening, and learned codes stay in the command list.
void TFormMyTavelo::BordCloseClick() {
  settingsPanel_->hide();
  settingsPanel_->showModeOrder(settingsPanel_->orderInForce());
}

}  // namespace tavelo
