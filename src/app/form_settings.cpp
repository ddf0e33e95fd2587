// The settings panel from the window's side: filled on opening, applied by "Ok".
#include "app/form.h"
#include "app/settings_panel.h"

#include <QLabel>

namespace tavelo {

void TFormMyTavelo::ConnectSettingsPanel() {
  connect(Image1, &QWidget::customContextMenuRequested, this, &TFormMyTavelo::Image1ContextPopup);
  connect(settingsPanel_, &SettingsPanel::okClicked, this, &TFormMyTavelo::BordOkClick);
}

void TFormMyTavelo::Image1ContextPopup() { settingsPanel_->show(); }

void TFormMyTavelo::BordOkClick() {
  settingsPanel_->hide();
  ApplyMixerChoice();
}

void TFormMyTavelo::BordCloseClick() { settingsPanel_->hide(); }

}  // namespace tavelo
