#pragma once
// Process-wide settings the toolkit relies on.

namespace rm::ui {

// Before the QApplication exists: the toolkit scales layouts itself by the chosen DPI, so Qt's own
// high-DPI scaling is switched off (it would scale a second time).
void prepare_application();
// After the QApplication exists: numbers are formatted and parsed in the C locale whatever the
// desktop's locale (a Russian desktop would otherwise write "3,5" into edits, logs and files).
void use_c_locale();
// The skin's style sheet (style.qss) on the whole application, scaled with the display scale. Tests
// that measure windows apply it too: its paddings and fonts decide what fits.
void apply_skin_style_sheet();

}  // namespace rm::ui
