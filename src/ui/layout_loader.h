#pragma once
// Loads Qt Designer layouts from the skin with the custom classes of WidgetFactory, and fills the
// index into the names of a row layout's controls.
#include <QString>

class QWidget;

namespace rm::ui {

// Dynamic properties the toolkit keeps on controls.
inline constexpr char kIndexProperty[] = "rm_index";      // int: row index
inline constexpr char kPatternProperty[] = "rm_pattern";  // QString: name with "%d"
inline constexpr char kUserDataProperty[] = "userData";   // QString: user data (settable in a .ui)

// The layout's root widget created as a child of `parent` (not yet shown), or nullptr with *error set.
QWidget* load_layout_file(const QString& layout, QWidget* parent, QString* error);

// Replaces "%d" in the names of `root` and all its descendants with `index`; every renamed control
// (and the root) keeps its pattern and gets the index as row index and user data.
void fill_row_index(QWidget* root, int index);

}  // namespace rm::ui
