#pragma once
// Loads Qt Designer layouts from the skin with the custom classes of WidgetFactory, and fills the
// index into the names of a row layout's controls.
#include <QString>

class QWidget;

namespace rm::ui {

// Dynamic properties the toolkit keeps on controls.
inline constexpr char kIndexProperty[] = "rm_index";         // int: row index
inline constexpr char kSecondIndexProperty[] = "rm_index2";  // int: second index of a cell ("%d_%d")
inline constexpr char kPatternProperty[] = "rm_pattern";     // QString: name with "%d"
inline constexpr char kUserDataProperty[] = "userData";      // QString: user data (settable in a .ui)

// The layout's root widget created as a child of `parent` (not yet shown), or nullptr with *error set.
QWidget* load_layout_file(const QString& layout, QWidget* parent, QString* error);

// Replaces "%d" in the names of `root` and all its descendants with `index`; every renamed control
// (and the root) keeps its pattern and gets the index as row index and user data.
void fill_row_index(QWidget* root, int index);
// For a cell of a two-index grid: in every name the first "%d" becomes `first` and the second
// "%d" becomes `second` (a name with one "%d" gets `first`). Renamed controls keep their pattern,
// carry `first` as row index and user data and `second` as second index.
void fill_cell_index(QWidget* root, int first, int second);

}  // namespace rm::ui
