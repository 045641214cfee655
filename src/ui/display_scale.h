#pragma once
// Display scale: the DPI chosen from the monitors (96 = 100 %), and the toolkit's current scale
// applied to layout sizes, fonts and images.
#include <QSize>
#include <QString>
#include <vector>

namespace rm::ui {

struct ScreenRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

// The monitors in enumeration order are reduced to the primary screen followed by every monitor not
// starting at (0, 0); the widest (first on ties) gives k = min(width / 1280, height / 720) and
// DPI 77 (k < 1), 96 (< 1.25), 120 (< 1.5), 144 (< 2), 192 (< 3), else 288. Writes the log lines
// "m_MainScreen", "m_VirtualScreen", "screen size" and "DPI".
int choose_dpi(const ScreenRect& primary, const std::vector<ScreenRect>& monitors, const ScreenRect& virtual_screen);
// The largest DPI step (77, 96, 120, 144, 192, 288) not above dpi at which a window whose size at
// 96 DPI is base_width x base_height fits an area_width x area_height area; the smallest step when
// none does. An empty base or area leaves dpi as it is.
int fit_dpi(int dpi, int base_width, int base_height, int area_width, int area_height);
// choose_dpi() over the QGuiApplication screens (primary first), in the toolkit's own (logical)
// pixels: the desktop's scaling is applied by the toolkit already and is not counted twice. With a
// window size given (at 96 DPI), the DPI is then stepped down until that window fits the primary
// screen's available area.
int choose_dpi_from_screens(QSize window_at_96 = {});

// The scale percentage of a DPI (77 -> 80, 96 -> 100, 120 -> 125, 144 -> 150, 192 -> 200, 288 -> 300).
int dpi_to_percent(int dpi);
// A percentage (e.g. --scale 125) as DPI; values are clamped to 50..400 %.
int percent_to_dpi(int percent);

// The toolkit DPI (96 until set). set_dpi re-applies the scale to every live Window.
int dpi();
void set_dpi(int dpi);
double scale();          // dpi() / 96
int scaled(int pixels);  // pixels * scale(), rounded

// Every "Npx" length of a style sheet multiplied by factor (rounded; a non-zero length stays at
// least 1 px), so paddings, borders and handle sizes follow the display scale like the layouts.
QString scale_style_sheet(const QString& sheet, double factor);
// Applies the style sheet to the application at the current scale, and again at each set_dpi.
void set_application_style_sheet(const QString& sheet);

}  // namespace rm::ui
