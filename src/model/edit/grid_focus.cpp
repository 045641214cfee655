/*
 * Moves focus one cell in reading order, wrapping at both ends.
 */
#include "model/edit/grid_focus.h"

namespace rm {

GridCell GridFocusStep(GridCell at, int columns, int rows, bool forward) {
  if (columns <= 0 || rows <= 0) return at;
  const int count = columns * rows;
  const int position = at.row * columns + at.column;
  // Adding count before the second modulo makes position 0 step back to count - 1.
  const int next = ((position + (forward ? 1 : -1)) % count + count) % count;
  return {next % columns, next / columns};
}

}  // namespace rm
