#pragma once
// What every feature dialog shares: the answer buttons, the text of an edit as UTF-8 for the
// Qt-free parsers, and focusing an edit with its text selected.
#include <QString>
#include <string>

#include "ui/window.h"

namespace rm::dialogs {

// "confirm_btn" ends the modal loop with 1, "cancel_btn" and "closebtn" with 0, "third_btn" with 2.
// True when the click was one of them.
bool end_on_answer_button(ui::Window& window, const ui::Notification& n);

std::string utf8(const QString& text);
QString from_utf8(const std::string& text);

// Gives the edit the keyboard focus and selects its whole text.
void focus_and_select(ui::Control edit);

}  // namespace rm::dialogs
