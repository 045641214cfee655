#pragma once
// Rows loaded into a grid container are appended one after the other; an area that shows its rows
// as a grid moves each row to its cell.
#include <functional>
#include <utility>

class QWidget;

namespace rm::app {

// Moves the rows of the grid container `host` to the cells (row, column) given by `cell(index)`.
void arrange_grid(QWidget* host, const std::function<std::pair<int, int>(int index)>& cell);

}  // namespace rm::app
