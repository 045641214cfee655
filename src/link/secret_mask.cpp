#include "link/secret_mask.h"

#include <cstdio>
#include <vector>

#include "link/protocol.h"

namespace rm {

namespace {

constexpr uint8_t MCU_PASSWORD = 0x0D;

// Marks the payload and checksum bytes of every password frame found in the data.
std::vector<bool> secret_bytes(const uint8_t* data, size_t length) {
  std::vector<bool> secret(length, false);
  for (size_t i = 0; i + 4 < length; ++i) {
    if (data[i] != 0xAA || data[i + 1] != 0x55 || !is_secret_command(data[i + 3], data[i + 4])) continue;
    // Frame: AA 55 len class sub op payload... checksum; len counts class, sub, op and payload.
    const size_t end = i + 3 + static_cast<size_t>(data[i + 2]);  // index of the checksum byte
    for (size_t k = i + 6; k <= end && k < length; ++k) secret[k] = true;
  }
  return secret;
}

}  // namespace

bool is_secret_command(uint8_t cls, uint8_t subcmd) { return cls == CMD_MCU && subcmd == MCU_PASSWORD; }

std::string masked_hex_dump(const uint8_t* data, size_t length, const char* pattern) {
  return masked_hex_dump(data, length, pattern, secret_bytes(data, length));
}

std::string masked_hex_dump(const uint8_t* data, size_t length, const char* pattern, const std::vector<bool>& secret) {
  std::string masked_item = pattern;
  if (const size_t at = masked_item.find("%02x"); at != std::string::npos) masked_item.replace(at, 4, "**");

  std::string out;
  out.reserve(length * 5);
  char item[16];
  for (size_t i = 0; i < length; ++i) {
    if (i < secret.size() && secret[i]) {
      out += masked_item;
    } else {
      std::snprintf(item, sizeof item, pattern, static_cast<unsigned>(data[i]));
      out += item;
    }
  }
  return out;
}

}  // namespace rm
