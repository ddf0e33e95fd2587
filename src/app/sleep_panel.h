// The sleep panel (p_sleep): the minutes to wait, what follows the stop, and the Start/Stop button.
// While the timer runs the edit shows the minutes left and cannot be typed into.
#pragma once

#include "app/side_panel.h"

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace tavelo {

class SleepPanel : public SidePanel {
  Q_OBJECT
 public:
  static constexpr int kDefaultMinutes = 20;

  explicit SleepPanel(QWidget* parent);

  QLineEdit* minutesEdit() const { return minutes_; }
  QCheckBox* powerOffBox() const { return powerOff_; }   // cb_powerOff
  QCheckBox* shutdownBox() const { return shutdown_; }   // cb_shutdown
  QPushButton* startStopButton() const { return startStop_; }

  bool armed() const { return armed_; }
  int minutesLeft() const { return minutesLeft_; }
  // Armed: "Stop", the edit flat and read-only, showing minutes. Disarmed: "Start", the edit
  // editable again, still showing the minutes left.
  void showArmed(int minutes);
  void showDisarmed();
  void setMinutesLeft(int minutes);
  // Opens the panel at the given top (left 60), its window grown to windowHeight when lower.
  void open(int top, int windowHeight);
  // The edit selected for another try.
  void selectMinutes();

 signals:
  // btn_sleep: arm the sleep timer, or disarm it while it runs.
  void startStopClicked();

 private:
  QLineEdit* minutes_ = nullptr;  // ed_sleep
  QCheckBox* powerOff_ = nullptr;
  QCheckBox* shutdown_ = nullptr;
  QPushButton* startStop_ = nullptr;  // btn_sleep
  bool armed_ = false;
  int minutesLeft_ = kDefaultMinutes;
};

}  // namespace tavelo
