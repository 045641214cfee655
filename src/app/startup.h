#pragma once
// Process-wide start-up services: number formatting, marker files and the log's first lines.

namespace rm::app {

// Numbers are written and parsed in the C locale whatever the desktop's locale, so edits, logs
// and files always use "3.5" (a Russian or German desktop would otherwise give "3,5").
void use_c_locale_for_numbers();

// Marker files in the current directory; only their presence counts.
inline constexpr const char* kSaveLogMarker = "savelog.ini";
inline constexpr const char* kDebugMarker = "debug.ini";
inline constexpr const char* kNoForceUpdateMarker = "noForceUpdate.ini";

// Opens "save.log" when "savelog.ini" is present and writes the start lines (console confirmation,
// model name, model code, program version, built-in firmware version). Returns whether logging is on.
bool open_log_and_write_start_lines();

}  // namespace rm::app
