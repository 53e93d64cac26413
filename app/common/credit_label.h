#pragma once

#include <QLabel>
#include <functional>

namespace orvanel {

// The one-line credit of the strip at the top: dark blue under the pointer,
// and a left click runs `on_click` (which opens the makers' web page).
class CreditLabel : public QLabel {
 public:
  CreditLabel(const QString& text, std::function<void()> on_click, QWidget* parent = nullptr);

 protected:
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  void set_hovered(bool hovered);
  std::function<void()> on_click_;
};

}  // namespace orvanel
