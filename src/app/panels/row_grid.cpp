/*
 * Empties a host's grid layout and re-adds each row widget at the cell its index property maps to.
 */
#include "app/panels/row_grid.h"

#include <QGridLayout>
#include <QWidget>

#include "ui/layout_loader.h"

namespace rm::app {

void arrange_grid(QWidget* host, const std::function<std::pair<int, int>(int index)>& cell) {
  auto* grid = host ? qobject_cast<QGridLayout*>(host->layout()) : nullptr;
  // A missing host or one without a grid layout is left untouched.
  if (!grid) return;
  QList<QWidget*> rows;
  while (QLayoutItem* item = grid->takeAt(0)) {
    if (item->widget()) rows << item->widget();
    // Deleting the layout item leaves its widget alive for re-adding.
    delete item;
  }
  for (QWidget* row : rows) {
    const auto [r, c] = cell(row->property(ui::kIndexProperty).toInt());
    grid->addWidget(row, r, c);
  }
}

}  // namespace rm::app
