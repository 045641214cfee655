/*
 * Converts the debug window's DSP memory word between typed text and a 32-bit value, remembers it
 * in the config store and hands reads and writes to the link. Parsing follows C-style prefixes,
 * formatting always gives eight hex digits, and stored numbers are masked to their low 32 bits.
 */
#include "model/edit/memory_word.h"

#include <cstdio>

#include "base/config_store.h"
#include "base/log.h"
#include "link/device_link.h"
#include "model/units/number_text.h"

namespace rm {
namespace {

int DigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  // 99 is above every base, so any other character, including a sign or a space inside the digits,
  // fails the check against the base.
  return 99;
}

}  // namespace

std::optional<uint32_t> ParseMemoryWord(std::string_view text) {
  std::string_view t = TrimSpaces(text);
  if (t.empty()) return std::nullopt;
  int base = 10;
  // "0x" alone leaves nothing to parse and is refused below. A lone "0" is too short for a prefix
  // and reads as decimal 0. "08" is octal, and its '8' is refused.
  if (t.size() >= 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X')) {
    base = 16;
    t.remove_prefix(2);
  } else if (t.size() >= 2 && t[0] == '0') {
    base = 8;
    t.remove_prefix(1);
  }
  if (t.empty()) return std::nullopt;
  uint64_t value = 0;
  for (char c : t) {
    const int d = DigitValue(c);
    if (d >= base) return std::nullopt;
    value = value * static_cast<uint64_t>(base) + static_cast<uint64_t>(d);
    // The check runs after each digit, so the 64-bit accumulator never exceeds 0xFFFFFFFF * 16 +
    // 15 and cannot overflow.
    if (value > 0xFFFFFFFFull) return std::nullopt;
  }
  return static_cast<uint32_t>(value);
}

std::string FormatMemoryWord(uint32_t word) {
  char text[16];
  // The 16-byte buffer holds "0x", eight digits and the terminator.
  std::snprintf(text, sizeof text, "0x%08x", word);
  return text;
}

// A missing key gives 0; a stored -1 gives 0xFFFFFFFF.
uint32_t StoredMemoryWord(const ConfigStore& store, std::string_view key) {
  // Earlier versions kept the word as a signed 32-bit number; its bits are the word.
  return static_cast<uint32_t>(store.ReadNumber(key).value_or(0) & 0xFFFFFFFF);
}

void StoreMemoryWord(ConfigStore& store, std::string_view key, uint32_t word) { store.WriteNumber(key, word); }

bool ReadMemoryWord(DeviceLink& link, uint32_t address) {
  logf("read_btn read dsp mem, addr(0x%08x)\n", address);
  return link.Get_MemData(address);
}

bool WriteMemoryWord(DeviceLink& link, uint32_t address, uint32_t data) {
  logf("write_btn write dsp mem, addr(0x%08x), data(0x%08x)\n", address, data);
  return link.Set_MemData(address, data, false);
}

}  // namespace rm
