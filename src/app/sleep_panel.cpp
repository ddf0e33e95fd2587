/*
 * Builds the sleep panel's group box, with the minutes edit, the Power Off and Shutdown boxes and
 * the Start/Stop button, and switches the panel between its armed and disarmed looks. armed_ and
 * minutesLeft_ record what the panel shows; they change only through showArmed, showDisarmed and
 * setMinutesLeft, which the caller drives. The button's click only emits startStopClicked.
 */
#include "app/sleep_panel.h"
#include "app/form_builders.h"

#include <QGroupBox>

namespace tavelo {

using namespace form;

namespace {
constexpr int kPanelLeft = 60;
}

SleepPanel::SleepPanel(QWidget* parent) : SidePanel(parent, "p_sleep", QRect(60, 200, 288, 110)) {
  auto* group = place(new QGroupBox(QStringLiteral("Sleep mode settings"), this), "gb_sleep", QRect(4, 4, 250, 100));
  // The edit starts out showing kDefaultMinutes, which is 20.
  minutes_ = edit(group, "ed_sleep", QRect(8, 22, 50, 22), QString::number(kDefaultMinutes));
  caption(minutes_, QStringLiteral("Minutes"), QRect(64, 24, 60, 18));
  powerOff_ = checkBox(group, "cb_powerOff", QStringLiteral("Power Off"), QRect(8, 50, 110, 20), true);
  powerOff_->setEnabled(false);  // until the receiver's port is open
  shutdown_ = checkBox(group, "cb_shutdown", QStringLiteral("Shutdown PC"), QRect(124, 50, 118, 20));
  startStop_ = button(group, "btn_sleep", QStringLiteral("Start"), QRect(8, 74, 80, 22));
  connect(startStop_, &QPushButton::clicked, this, &SleepPanel::startStopClicked);
  closeOn(closeButton(this, "Button1", QRect(260, 4, 22, 20)));
}

void SleepPanel::showArmed(int minutes) {
  armed_ = true;
  startStop_->setText(QStringLiteral("Stop"));
  minutes_->setReadOnly(true);
  minutes_->setFrame(false);
  setMinutesLeft(minutes);
}

// The edit keeps its text, and minutesLeft_ keeps its value, so the user resumes from the minutes
// left.
void SleepPanel::showDisarmed() {
  armed_ = false;
  startStop_->setText(QStringLiteral("Start"));
  minutes_->setReadOnly(false);
  minutes_->setFrame(true);
}

// Keeps minutesLeft_ and the edit's text equal.
void SleepPanel::setMinutesLeft(int minutes) {
  minutesLeft_ = minutes;
  minutes_->setText(QString::number(minutes));
}

void SleepPanel::open(int top, int windowHeight) { showAt(QPoint(kPanelLeft, top), windowHeight); }

void SleepPanel::selectMinutes() {
  minutes_->setFocus();
  minutes_->selectAll();
}

}  // namespace tavelo
