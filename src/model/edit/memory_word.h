#pragma once
// The debug window's one word of DSP memory: typed addresses and data, their display, what is
// remembered between runs and the two requests. No widgets here.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace rm {

class ConfigStore;
class DeviceLink;

inline constexpr std::string_view kMemAddrKey = "mem_addr";
inline constexpr std::string_view kMemDataKey = "mem_data";

// "0x"/"0X" then hexadecimal digits, a leading "0" then octal digits, else decimal digits, with
// spaces around allowed. Refused (none): an empty text, a prefix without digits, any character
// that is not a digit of the base, a sign, or a value above 32 bits.
std::optional<uint32_t> ParseMemoryWord(std::string_view text);
// "0x%08x".
std::string FormatMemoryWord(uint32_t word);

// The remembered word of `key` (0 when missing).
uint32_t StoredMemoryWord(const ConfigStore& store, std::string_view key);
void StoreMemoryWord(ConfigStore& store, std::string_view key, uint32_t word);

// Get_MemData for the address: the reply reaches the memory window.
bool ReadMemoryWord(DeviceLink& link, uint32_t address);
// The DSP memory write, queued.
bool WriteMemoryWord(DeviceLink& link, uint32_t address, uint32_t data);

}  // namespace rm
