#include "ui/screen_fit.h"

#include <QGuiApplication>
#include <QLayout>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <algorithm>

#include "ui/display_scale.h"
#include "ui/window.h"

namespace rm::ui {
namespace {

constexpr char kScrollPart[] = "rm_scroll_part";
constexpr char kNaturalSize[] = "rm_natural_size";
constexpr char kScrollName[] = "rm_fit_scroll";

QWidget* scroll_part_of(Window& window) {
  for (QWidget* w : window.findChildren<QWidget*>()) {
    if (w->property(kScrollPart).toBool()) return w;
  }
  return window.content();
}

// Puts the part into a frameless scroll area where the part was; the part keeps its size as the
// least the scroll area shows without scrolling.
QScrollArea* wrap_in_scroll_area(QWidget* part) {
  QWidget* parent = part->parentWidget();
  auto* scroll = new QScrollArea(parent);
  scroll->setObjectName(QLatin1String(kScrollName));
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  // Before the window was first shown its layouts have not run: the part's size hint, not its
  // size from the layout file, tells the room its shown rows take.
  const QSize natural = part->size().expandedTo(part->sizeHint());
  scroll->setProperty(kNaturalSize, natural);
  part->setMinimumSize(natural);
  if (QLayout* layout = parent ? parent->layout() : nullptr) {
    delete layout->replaceWidget(part, scroll);
  } else {
    scroll->setGeometry(part->geometry());
  }
  scroll->setWidget(part);
  scroll->show();
  return scroll;
}

}  // namespace

int window_dpi_for_area(int dpi, QSize window_at_96, QSize available) {
  // The window manager's frame must fit as well.
  const QSize area = available - kWindowFrame;
  return fit_dpi(dpi, window_at_96.width(), window_at_96.height(), area.width(), area.height());
}

void mark_scroll_part(QWidget* part) {
  if (part) part->setProperty(kScrollPart, true);
}

void fit_to_area(Window& window, const QRect& area) {
  const QVariant stored = window.property(kNaturalSize);
  const QSize natural = stored.isValid() ? stored.toSize() : window.size();
  window.setProperty(kNaturalSize, natural);
  const QSize room = area.size() - kWindowFrame;
  auto* scroll = window.findChild<QScrollArea*>(QLatin1String(kScrollName));
  bool vertical = natural.height() > room.height();
  bool horizontal = natural.width() > room.width();
  if (!vertical && !horizontal && !scroll) return;
  QWidget* part = scroll ? scroll->widget() : scroll_part_of(window);
  if (!part) return;
  if (!scroll) scroll = wrap_in_scroll_area(part);

  QSize size(std::min(natural.width(), room.width()), std::min(natural.height(), room.height()));
  // A scroll bar takes room across its direction; where that room is missing, the other
  // direction scrolls as well.
  const int bar = scroll->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, scroll);
  if (vertical && !horizontal) {
    if (size.width() + bar <= room.width()) size.rwidth() += bar;
    else horizontal = true;
  }
  if (horizontal && !vertical) {
    if (size.height() + bar <= room.height()) size.rheight() += bar;
    else vertical = true;
  }
  size = size.boundedTo(room.expandedTo(QSize(1, 1)));
  if (!vertical && !horizontal) size = natural;
  const QSize part_natural = scroll->property(kNaturalSize).toSize();
  scroll->setFixedSize((part_natural + (size - natural)).expandedTo(QSize(1, 1)));
  window.setFixedSize(size);
  if (QLayout* layout = window.layout()) layout->activate();
}

void place_in_area(Window& window, const QRect& area) {
  const QSize framed = window.size() + kWindowFrame;
  const QWidget* owner = window.parentWidget();
  const QPoint centre = owner ? owner->window()->frameGeometry().center() : area.center();
  QPoint top_left = centre - QPoint(framed.width() / 2, framed.height() / 2);
  top_left.setX(
      std::clamp(top_left.x(), area.left(), std::max(area.left(), area.left() + area.width() - framed.width())));
  top_left.setY(
      std::clamp(top_left.y(), area.top(), std::max(area.top(), area.top() + area.height() - framed.height())));
  window.move(top_left);
}

void fit_to_owner_screen(Window& window) {
  const QWidget* owner = window.parentWidget();
  const QScreen* screen = owner ? owner->window()->screen() : QGuiApplication::primaryScreen();
  if (!screen) return;
  const QRect area = screen->availableGeometry();
  fit_to_area(window, area);
  place_in_area(window, area);
}

}  // namespace rm::ui
