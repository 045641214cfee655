#pragma once
// Keyboard focus moving through a grid of edits in reading order (Left/Right in an edit): past the
// last column to the first column of the next row, before the first column to the last column of
// the previous row, rows wrapping around.
namespace rm {

struct GridCell {
  int column = 0;
  int row = 0;  // position among the grid's rows, 0 ... rows - 1
  bool operator==(const GridCell&) const = default;
};

// The next (forward) or previous cell; the cell itself when the grid is empty.
GridCell GridFocusStep(GridCell at, int columns, int rows, bool forward);

}  // namespace rm
