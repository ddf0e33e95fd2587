// A side panel: a raised frame inside the window, hidden until its subject shows it, with a
// close button of its own. The left button drags it by its background within the window.
#pragma once

#include <QFrame>
#include <QPoint>
#include <optional>

class QAbstractButton;
class QMouseEvent;

namespace tavelo {

class SidePanel : public QFrame {
  Q_OBJECT
 public:
  SidePanel(QWidget* parent, const char* name, const QRect& geometry);

 signals:
  // The panel has hidden itself through its close button.
  void closed();

 protected:
  void closeOn(QAbstractButton* button);
  // What the close button does: hides the panel and says so.
  void closeByButton();
  // Shows the panel at place, in front, its window grown to windowHeight when lower.
  void showAt(const QPoint& place, int windowHeight);

  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  std::optional<QPoint> grip_;  // where the panel was taken, in its own coordinates
};

}  // namespace tavelo
