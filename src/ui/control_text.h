#pragma once
// Language keys on controls: a text "${key}" is remembered with the control and shown translated;
// retranslate_tree() shows every remembered key again in the current language.
#include <QString>

class QWidget;

namespace rm::ui {

// Sets the shown text of a widget (label, button, edit, group box, combo's current item, window
// title of a window), remembering a "${key}" for later re-translation.
void set_widget_text(QWidget* widget, const QString& text);
QString widget_text(const QWidget* widget);
// Remembers the "${key}" texts a freshly loaded layout holds (texts, combo items, tool tips) and
// translates them.
void adopt_layout_texts(QWidget* root);
void retranslate_tree(QWidget* root);

}  // namespace rm::ui
