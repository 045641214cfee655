/*
 * Holds the process-wide DPI and turns it into a scale factor for fonts, style sheets and windows.
 * choose_dpi and fit_dpi pick a DPI from monitor sizes and a window's base size, and
 * choose_dpi_from_screens feeds them the Qt screens. The two percent tables convert between DPI
 * and scale percentages. set_dpi stores the value, rescales the application font and the stored
 * unscaled style sheet, then calls apply_scale on every live Window.
 */
#include "ui/display_scale.h"

#include <QApplication>
#include <QRegularExpression>
#include <QScreen>
#include <algorithm>
#include <cmath>

#include "base/log.h"
#include "ui/screen_fit.h"
#include "ui/window.h"

namespace rm::ui {
namespace {

// Every scale function reads this; 96 means 100 %.
int current_dpi = 96;
// Kept unscaled, so each set_dpi scales from the original lengths instead of compounding earlier
// scaling.
QString application_style_sheet;

// Widgets whose style sheet rule sets any font property take their font from the application
// font rather than from their parent, so the application font follows the scale as well.
void scale_application_font() {
  // Captured once, on the first call and before any scaled font is set, so later calls scale the
  // original size. A point size is converted at 96/72: 9 pt gives 12 px, which becomes 15 px at
  // 120 DPI.
  static const int base_pixels = [] {
    const QFont font = QApplication::font();
    return font.pixelSize() > 0 ? font.pixelSize() : int(std::lround(font.pointSizeF() * 96.0 / 72.0));
  }();
  QFont font = QApplication::font();
  font.setPixelSize(std::max(1, int(std::lround(base_pixels * current_dpi / 96.0))));
  QApplication::setFont(font);
}

struct DpiStep {
  double below;  // k below this value ...
  int dpi;       // ... gives this DPI
};
// Checked in order; the first step whose bound is above k wins, and a k of 3 or more falls through
// to kLargestDpi.
constexpr DpiStep kDpiSteps[] = {{1.0, 77}, {1.25, 96}, {1.5, 120}, {2.0, 144}, {3.0, 192}};
constexpr int kLargestDpi = 288;

struct DpiPercent {
  int dpi;
  int percent;
};
constexpr DpiPercent kDpiPercents[] = {{77, 80}, {96, 100}, {120, 125}, {144, 150}, {192, 200}, {288, 300}};

}  // namespace

int choose_dpi(const ScreenRect& primary, const std::vector<ScreenRect>& monitors, const ScreenRect& virtual_screen) {
  // The primary is treated as placed at the origin; other monitors at the origin are not added a
  // second time.
  std::vector<ScreenRect> candidates{ScreenRect{0, 0, primary.width, primary.height}};
  for (const ScreenRect& m : monitors) {
    if (m.x != 0 || m.y != 0) candidates.push_back(m);
  }
  logf("m_MainScreen (%d,%d,%d,%d)\n", 0, 0, primary.width, primary.height);
  logf("m_VirtualScreen (%d,%d,%d,%d)\n", virtual_screen.x, virtual_screen.y, virtual_screen.width,
       virtual_screen.height);

  const ScreenRect* widest = &candidates.front();
  for (const ScreenRect& c : candidates) {
    // Only a strictly wider candidate replaces the current one, so a tie keeps the earlier
    // candidate and the primary wins ties.
    if (c.width > widest->width) widest = &c;
  }
  logf("screen size %d x %d\n", widest->width, widest->height);

  // For example, 1920x1080 gives k = 1.5, which is not below 1.5 but is below 2, so 144 DPI;
  // 2560x1440 gives k = 2 and 192 DPI.
  const double k = std::min(widest->width / 1280.0, widest->height / 720.0);
  int dpi = kLargestDpi;
  for (const DpiStep& step : kDpiSteps) {
    if (k < step.below) {
      dpi = step.dpi;
      break;
    }
  }
  logf("DPI %d\n", dpi);
  return dpi;
}

int fit_dpi(int dpi, int base_width, int base_height, int area_width, int area_height) {
  if (base_width <= 0 || base_height <= 0 || area_width <= 0 || area_height <= 0) return dpi;
  auto fits = [&](int d) {
    return std::lround(base_width * d / 96.0) <= area_width && std::lround(base_height * d / 96.0) <= area_height;
  };
  if (fits(dpi)) return dpi;
  // Starts at the smallest step, so a window that fits no step still gets 77. The loop keeps the
  // last fitting step below dpi, the largest one since the table ascends. A 1280x720 base at 144
  // DPI needs 1920x1080; in a 1920x1040 area that fails, and 120 DPI (1600x900) is chosen.
  int chosen = kDpiPercents[0].dpi;
  for (const DpiPercent& p : kDpiPercents) {
    if (p.dpi < dpi && fits(p.dpi)) chosen = p.dpi;
  }
  logf("DPI %d does not fit %d x %d, DPI %d\n", dpi, area_width, area_height, chosen);
  return chosen;
}

int choose_dpi_from_screens(QSize window_at_96) {
  // Logical pixels: the toolkit scales by the desktop's factor itself, so the choice is made on the
  // screen as the toolkit lays it out, and the two factors multiply once.
  auto logical = [](const QRect& g) { return ScreenRect{g.x(), g.y(), g.width(), g.height()}; };
  const QScreen* primary = QGuiApplication::primaryScreen();
  // Without a primary screen the default 96 is returned.
  if (!primary) return 96;
  std::vector<ScreenRect> monitors;
  for (const QScreen* screen : QGuiApplication::screens()) monitors.push_back(logical(screen->geometry()));
  const int dpi = choose_dpi(logical(primary->geometry()), monitors, logical(primary->virtualGeometry()));
  return window_dpi_for_area(dpi, window_at_96, primary->availableGeometry().size());
}

int dpi_to_percent(int dpi) {
  for (const DpiPercent& p : kDpiPercents) {
    if (p.dpi == dpi) return p.percent;
  }
  // A DPI not in the table is converted proportionally, so 106 gives 110.
  return int(std::lround(dpi * 100.0 / 96.0));
}

int percent_to_dpi(int percent) {
  percent = std::clamp(percent, 50, 400);
  for (const DpiPercent& p : kDpiPercents) {
    if (p.percent == percent) return p.dpi;
  }
  // A percentage not in the table is converted proportionally, so 110 gives lround(105.6) = 106.
  return int(std::lround(percent * 96.0 / 100.0));
}

int dpi() { return current_dpi; }

void set_dpi(int value) {
  // Clamped to between half and four times 96. An unchanged value returns early, so windows are
  // not re-applied.
  value = std::clamp(value, 48, 384);
  if (value == current_dpi) return;
  current_dpi = value;
  // The font and style sheet are touched only when an application object exists; the windows are
  // rescaled either way.
  if (qApp) {
    scale_application_font();
    if (!application_style_sheet.isEmpty()) qApp->setStyleSheet(scale_style_sheet(application_style_sheet, scale()));
  }
  for (Window* window : Window::live_windows()) window->apply_scale();
}

double scale() { return current_dpi / 96.0; }

int scaled(int pixels) { return int(std::lround(pixels * scale())); }

QString scale_style_sheet(const QString& sheet, double factor) {
  static const QRegularExpression length(QStringLiteral("(\\d+(?:\\.\\d+)?)px"));
  QString out;
  out.reserve(sheet.size());
  qsizetype done = 0;
  for (auto it = length.globalMatch(sheet); it.hasNext();) {
    const QRegularExpressionMatch m = it.next();
    const double value = m.captured(1).toDouble();
    long pixels = std::lround(value * factor);
    // A positive length that rounds to zero is kept at 1 px, as 0.4px at scale 1 shows, while 0px
    // stays 0; 3px at 1.25 becomes 4px.
    if (value > 0 && pixels < 1) pixels = 1;
    // Text between matches is copied unchanged, so only the number before each px is rewritten.
    out += QStringView(sheet).mid(done, m.capturedStart() - done);
    out += QString::number(pixels) + QStringLiteral("px");
    done = m.capturedEnd();
  }
  out += QStringView(sheet).mid(done);
  return out;
}

void set_application_style_sheet(const QString& sheet) {
  application_style_sheet = sheet;
  if (qApp) qApp->setStyleSheet(scale_style_sheet(sheet, scale()));
}

}  // namespace rm::ui
