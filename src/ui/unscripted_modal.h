#pragma once
// Headless test programs answer every modal call through the test hooks (Window::set_modal_hook,
// MessageBox::set_next_answer, FileDialog::set_next_file, NameEntry::set_next_text). A modal call
// that no hook answers would wait for a user who never comes; with a guard installed it reports
// what opened to the guard instead and returns its cancel value at once. The program itself
// installs no guard, so its modal calls wait for the user.
#include <QString>
#include <functional>

namespace rm::ui {

struct UnscriptedModal {
  QString kind;   // "modal window" or "file dialog"
  QString title;  // translated
  QString text;   // the window's texts, or the file dialog's filter
};

using UnscriptedModalGuard = std::function<void(const UnscriptedModal&)>;

// An empty guard lets modal calls wait again.
void set_unscripted_modal_guard(UnscriptedModalGuard guard);
// True when a guard is installed and was told; the caller then returns its cancel value.
bool stop_unscripted_modal(const UnscriptedModal& what);

}  // namespace rm::ui
