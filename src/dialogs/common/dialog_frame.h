#pragma once
// What every feature dialog shares: the answer buttons, the text of an edit as UTF-8 for the
// Qt-free parsers, and focusing an edit with its text selected.
#include <QString>
#include <functional>
#include <string>

#include "ui/notify_route.h"
#include "ui/window.h"

namespace rm::dialogs {

// The route of an answer button: a click on "confirm_btn" ends the modal loop with 1, on
// "cancel_btn" or "closebtn" with 0, on "third_btn" with 2. `then` runs after the loop's end.
ui::NotifyRoute answer_route(ui::Window& window, const char* button, std::function<void()> then = {});

std::string utf8(const QString& text);
QString from_utf8(const std::string& text);

// Gives the edit the keyboard focus and selects its whole text.
void focus_and_select(ui::Control edit);

}  // namespace rm::dialogs
