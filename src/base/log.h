#pragma once
// Process-wide log. Active only when "savelog.ini" exists in the current directory at start-up:
// then "save.log" is created anew there and every line also goes to standard error.
// The file is UTF-8 for narrow and wide texts alike. It is capped: once it reaches the cap it is
// renamed "save.log.1" (replacing an older one) and a new "save.log" is begun, so a long session
// keeps at most twice the cap on disk and the newest lines are always in "save.log".
#include <cstddef>
#include <filesystem>
#include <string>

namespace rm {

// Looks for "savelog.ini" in dir and, when present, opens dir/"save.log". Returns whether logging is on.
// When the marker is there but the file cannot be written, says so on standard error.
inline constexpr size_t kLogCapBytes = size_t{20} * 1024 * 1024;
bool log_open(const std::filesystem::path& dir = std::filesystem::current_path(), size_t cap_bytes = kLogCapBytes);
// Closes the log file; later log calls do nothing until log_open succeeds again.
void log_close();
bool log_enabled();

// While off, lines are written without the "[hh:mm:ss.mmm] " prefix, so one logical line
// can be assembled from several calls (hex dumps).
void log_set_timestamp(bool on);
bool log_timestamp();

// printf-style narrow entry.
void logf(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// printf-style wide entry; the formatted text is converted to UTF-8.
void wlogf(const wchar_t* fmt, ...);

// UTF-8 form of a wide text (UTF-16 or UTF-32 code units, as wchar_t is); bad code units become U+FFFD.
std::string wide_to_utf8(const wchar_t* text, size_t length);

// True when the named marker file exists in the current directory.
bool marker_file_exists(const char* name);

}  // namespace rm
