#pragma once
// Whether a window shows whole on a screen: every text of its visible controls fits the room its
// control gives it (measured with the control's own font), no control reaches past the window's
// edges, and the window with its frame fits the screen's available area. Tests run it over every
// window, language and scale; it changes nothing.
#include <QSize>
#include <QString>
#include <vector>

class QWidget;

namespace rm::ui {

struct FitProblem {
  QString control;  // object name of the control ("" for the window itself)
  QString problem;  // what does not fit, with the sizes in pixels
};

std::vector<FitProblem> check_fit(const QWidget& window, const QSize& available_area);

// One line per problem, for a test's failure message.
QString describe(const std::vector<FitProblem>& problems);

}  // namespace rm::ui
