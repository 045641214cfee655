#pragma once
// "SButton": a state button. A push button that steps through a fixed number of states (two by
// default: off and on), one state per click; the state is exposed to the style sheet as the
// property "state", so each state can have its own look (rm--ui--CSButtonUI[state="1"] { ... }). The checked
// flag mirrors "state is not 0", so the toolkit's selected state and "selectchanged" work as for
// any checkable button.
#include <QPushButton>

namespace rm::ui {

class CSButtonUI : public QPushButton {
  Q_OBJECT
  Q_PROPERTY(int state READ state WRITE setState NOTIFY stateChanged)
  Q_PROPERTY(int stateCount READ stateCount WRITE setStateCount)

 public:
  explicit CSButtonUI(QWidget* parent = nullptr);

  int state() const { return state_; }
  // Clamped to 0 ... stateCount - 1.
  void setState(int state);
  int stateCount() const { return state_count_; }
  // At least 2; the current state is clamped into the new range.
  void setStateCount(int count);

 signals:
  void stateChanged(int state);

 protected:
  // A click advances to the next state, wrapping to 0 after the last.
  void nextCheckState() override;
  void checkStateSet() override;

 private:
  void applyState(int state);

  int state_ = 0;
  int state_count_ = 2;
  bool applying_ = false;
};

}  // namespace rm::ui
