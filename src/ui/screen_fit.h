#pragma once
// Keeping windows on the screen: a window larger than the screen's available area scrolls (the
// part marked with mark_scroll_part(), else its whole content) rather than hiding its buttons past
// the screen's edge, and a window opens centred on its owner, kept inside the area.
#include <QRect>
#include <QSize>

class QWidget;

namespace rm::ui {

class Window;

// What the window manager adds around a window (title bar and borders), which the screen must hold
// as well. Not scaled: the window manager draws it at the desktop's own size.
inline constexpr QSize kWindowFrame{16, 40};

// The display scale (fit_dpi) at which a window that needs window_at_96 at 96 DPI fits, with its
// frame, into the available area of a screen: dpi, or a lower step when it does not fit.
int window_dpi_for_area(int dpi, QSize window_at_96, QSize available);

// The part of a window that scrolls when the window is too large for the screen (a dialog's list of
// rows), so the controls around it stay in view.
void mark_scroll_part(QWidget* part);

// Shrinks the window to the area (less the frame) when it is larger, scrolling its scroll part.
// Starts from the window's own size each time, so a window can be fitted to one screen after another.
void fit_to_area(Window& window, const QRect& area);

// Centres the window on its owner (on the area when it has none) and keeps it inside the area.
void place_in_area(Window& window, const QRect& area);

// Both, for the available area of the screen the owner is on (the primary screen without an owner).
void fit_to_owner_screen(Window& window);

}  // namespace rm::ui
