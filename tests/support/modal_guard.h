#pragma once
// For the main() of a headless test program: a modal window, message box or file dialog that the
// test did not script fails the running test at once with what it showed, instead of waiting for a
// click that never comes (and holding the suite until CI's time limit).
#include <gtest/gtest.h>

#include "ui/unscripted_modal.h"

namespace rm::test {

inline void FailUnscriptedModals() {
  ui::set_unscripted_modal_guard([](const ui::UnscriptedModal& m) {
    ADD_FAILURE() << m.kind.toStdString() << " opened with no scripted answer: title \"" << m.title.toStdString()
                  << "\", text \"" << m.text.toStdString() << "\"";
  });
}

// Within its scope a real modal loop runs (for the test of the loop itself, which ends it by a timer).
class RealModalLoops {
 public:
  RealModalLoops() { ui::set_unscripted_modal_guard({}); }
  ~RealModalLoops() { FailUnscriptedModals(); }
  RealModalLoops(const RealModalLoops&) = delete;
  RealModalLoops& operator=(const RealModalLoops&) = delete;
};

}  // namespace rm::test
