#include "log.h"

#include <atomic>
#include <chrono>
#include <cstdarg>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <cwchar>
#include <mutex>
#include <string>
#include <vector>

namespace rm {
namespace {

struct LogState {
  std::mutex mutex;
  std::FILE* file = nullptr;
  int calls_since_flush = 0;
  std::filesystem::path path;
  size_t bytes = 0;
  size_t cap = kLogCapBytes;
};

LogState& state() {
  static LogState s;
  return s;
}

std::atomic<bool> g_enabled{false};
std::atomic<bool> g_timestamp{true};

void append_utf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

std::string timestamp_prefix() {
  using namespace std::chrono;
  const auto now = system_clock::now();
  const std::time_t secs = system_clock::to_time_t(now);
  const int ms = static_cast<int>(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000);
  std::tm local{};
  localtime_r(&secs, &local);
  char buf[32];
  std::snprintf(buf, sizeof buf, "[%02d:%02d:%02d.%03d] ", local.tm_hour, local.tm_min, local.tm_sec, ms);
  return buf;
}

// Moves the full log aside as "save.log.1" and begins a new one. Called with the mutex held. When
// the rename fails the file is begun anew in place, so the cap holds either way.
void rotate(LogState& s) {
  std::fclose(s.file);
  std::filesystem::path old = s.path;
  old += ".1";
  std::error_code ec;
  std::filesystem::rename(s.path, old, ec);
  s.file = std::fopen(s.path.string().c_str(), "wb");
  s.bytes = 0;
  s.calls_since_flush = 0;
  g_enabled = s.file != nullptr;
}

void write_line(const std::string& text) {
  LogState& s = state();
  std::lock_guard lock(s.mutex);
  if (!s.file) return;
  std::string line = g_timestamp.load() ? timestamp_prefix() + text : text;
  std::fwrite(line.data(), 1, line.size(), s.file);
  std::fwrite(line.data(), 1, line.size(), stderr);
  s.bytes += line.size();
  if (s.bytes >= s.cap) {
    rotate(s);
    return;
  }
  if (++s.calls_since_flush > 10) {
    std::fflush(s.file);
    s.calls_since_flush = 0;
  }
}

}  // namespace

// wchar_t is UTF-16 on Windows and UTF-32 elsewhere; both are turned into UTF-8.
std::string wide_to_utf8(const wchar_t* text, size_t len) {
  std::string out;
  out.reserve(len);
  for (size_t i = 0; i < len; ++i) {
    char32_t cp = static_cast<char32_t>(text[i]);
    if constexpr (sizeof(wchar_t) == 2) {
      if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < len) {
        char32_t low = static_cast<char32_t>(text[i + 1]);
        if (low >= 0xDC00 && low < 0xE000) {
          cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
          ++i;
        }
      }
    }
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp < 0xE000)) cp = 0xFFFD;
    append_utf8(out, cp);
  }
  return out;
}

bool log_open(const std::filesystem::path& dir, size_t cap_bytes) {
  std::error_code ec;
  if (!std::filesystem::exists(dir / "savelog.ini", ec)) return false;
  LogState& s = state();
  std::lock_guard lock(s.mutex);
  if (s.file) std::fclose(s.file);
  const std::filesystem::path path = dir / "save.log";
  s.file = std::fopen(path.string().c_str(), "wb");
  s.calls_since_flush = 0;
  s.path = path;
  s.bytes = 0;
  s.cap = cap_bytes;
  g_enabled = s.file != nullptr;
  // The user asked for a log by placing the marker: a log that cannot be written is said, not hidden.
  if (!s.file) {
    std::fprintf(stderr, "rm2260-control: savelog.ini is present, but %s cannot be written (%s); nothing is logged\n",
                 path.string().c_str(), std::strerror(errno));
  }
  return g_enabled;
}

void log_close() {
  LogState& s = state();
  std::lock_guard lock(s.mutex);
  g_enabled = false;
  if (s.file) std::fclose(s.file);
  s.file = nullptr;
}

bool log_enabled() { return g_enabled.load(); }
void log_set_timestamp(bool on) { g_timestamp = on; }
bool log_timestamp() { return g_timestamp.load(); }

void logf(const char* fmt, ...) {
  if (!g_enabled.load()) return;
  va_list args;
  va_start(args, fmt);
  va_list copy;
  va_copy(copy, args);
  const int n = std::vsnprintf(nullptr, 0, fmt, copy);
  va_end(copy);
  std::string text;
  if (n > 0) {
    text.resize(static_cast<size_t>(n) + 1);
    std::vsnprintf(text.data(), text.size(), fmt, args);
    text.resize(static_cast<size_t>(n));
  }
  va_end(args);
  write_line(text);
}

void wlogf(const wchar_t* fmt, ...) {
  if (!g_enabled.load()) return;
  std::vector<wchar_t> buf(512);
  for (;;) {
    va_list args;
    va_start(args, fmt);
    errno = 0;
    const int n = std::vswprintf(buf.data(), buf.size(), fmt, args);
    const int error = errno;
    va_end(args);
    if (n >= 0) {
      write_line(wide_to_utf8(buf.data(), static_cast<size_t>(n)));
      return;
    }
    // vswprintf reports -1 both for a too small buffer and for an encoding error (a narrow argument
    // the current locale cannot convert). A bigger buffer cannot cure the latter, so the line is
    // written unformatted at once; growing stops at 1 MiB.
    if (error == EILSEQ || buf.size() >= (1u << 20)) {
      const size_t fmt_len = std::wcslen(fmt);
      std::string line = wide_to_utf8(fmt, fmt_len);
      if (line.empty() || line.back() != '\n') line += '\n';
      write_line(line);
      return;
    }
    buf.resize(buf.size() * 4);
  }
}

bool marker_file_exists(const char* name) {
  std::error_code ec;
  return std::filesystem::exists(std::filesystem::current_path(ec) / name, ec);
}

}  // namespace rm
