/*
 * Mirrors the pointer entering and leaving the label in a dynamic `hovered` property that a style
 * sheet can select on, and runs the stored callback on a left press.
 */
#include "app/common/credit_label.h"

#include <QMouseEvent>
#include <QStyle>

namespace orvanel {

CreditLabel::CreditLabel(const QString& text, std::function<void()> on_click, QWidget* parent)
    : QLabel(text, parent), on_click_(std::move(on_click)) {
  setObjectName(QStringLiteral("attribution_label"));
  setCursor(Qt::PointingHandCursor);
  setProperty("hovered", false);
}

void CreditLabel::set_hovered(bool hovered) {
  setProperty("hovered", hovered);
  // A changed property only takes effect in the style sheet after a re-polish.
  style()->unpolish(this);
  style()->polish(this);
}

void CreditLabel::enterEvent(QEnterEvent* event) {
  set_hovered(true);
  QLabel::enterEvent(event);
}

void CreditLabel::leaveEvent(QEvent* event) {
  set_hovered(false);
  QLabel::leaveEvent(event);
}

void CreditLabel::mousePressEvent(QMouseEvent* event) {
  // An empty callback is allowed: the press then just goes on to QLabel.
  if (event->button() == Qt::LeftButton && on_click_) on_click_();
  QLabel::mousePressEvent(event);
}

}  // namespace orvanel
