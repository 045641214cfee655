#include "ui/controls/s_button.h"

#include <QStyle>
#include <algorithm>

namespace rm::ui {

CSButtonUI::CSButtonUI(QWidget* parent) : QPushButton(parent) {
  setCheckable(true);
  setCursor(Qt::PointingHandCursor);
}

void CSButtonUI::setState(int state) { applyState(std::clamp(state, 0, state_count_ - 1)); }

void CSButtonUI::setStateCount(int count) {
  state_count_ = std::max(2, count);
  setState(state_);
}

void CSButtonUI::nextCheckState() { applyState((state_ + 1) % state_count_); }

void CSButtonUI::checkStateSet() {
  // setChecked() from outside (the toolkit's selected state) picks state 1 or 0.
  if (applying_) return;
  const bool checked = isChecked();
  if (checked != (state_ != 0)) applyState(checked ? 1 : 0);
}

void CSButtonUI::applyState(int state) {
  applying_ = true;
  setChecked(state != 0);
  applying_ = false;
  if (state == state_) return;
  state_ = state;
  // Property selectors of the style sheet are evaluated at polish time only.
  style()->unpolish(this);
  style()->polish(this);
  update();
  emit stateChanged(state_);
}

}  // namespace rm::ui
