/*
 * Implements the behaviour shared by side panels: a frame set up by form::makePanel that a bound
 * button hides, emitting closed(); showAt, which moves the panel and only ever enlarges the parent
 * window; and left-button dragging. A press records grip_, moves reposition the panel only while
 * grip_ is set, and a release clears it.
 */
#include "app/side_panel.h"
#include "app/form_builders.h"

#include <QAbstractButton>
#include <QMouseEvent>

#include <algorithm>

namespace tavelo {

SidePanel::SidePanel(QWidget* parent, const char* name, const QRect& geometry) : QFrame(parent) {
  form::makePanel(this, name, geometry);
}

void SidePanel::closeOn(QAbstractButton* button) {
  connect(button, &QAbstractButton::clicked, this, &SidePanel::closeByButton);
}

void SidePanel::closeByButton() {
  hide();
  emit closed();
}

void SidePanel::showAt(const QPoint& place, int windowHeight) {
  move(place);
  QWidget* window = parentWidget();
  // The window only grows: if it is already at least windowHeight tall, it keeps its size.
  if (window->height() < windowHeight) window->resize(window->width(), windowHeight);
  show();
  raise();
}

void SidePanel::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QFrame::mousePressEvent(event);
  grip_ = event->position().toPoint();
  raise();
}

void SidePanel::mouseMoveEvent(QMouseEvent* event) {
  if (!grip_) return QFrame::mouseMoveEvent(event);
  const QWidget* window = parentWidget();
  // The top-left corner follows the cursor minus the grip. std::max(0, …) keeps the clamp range
  // valid when the panel is larger than the window: in a 300 px window a 368 px panel stays at x
  // 0.
  const QPoint wanted = mapToParent(event->position().toPoint()) - *grip_;
  move(std::clamp(wanted.x(), 0, std::max(0, window->width() - width())),
       std::clamp(wanted.y(), 0, std::max(0, window->height() - height())));
}

void SidePanel::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) grip_.reset();
  QFrame::mouseReleaseEvent(event);
}

}  // namespace tavelo
