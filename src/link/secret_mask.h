#pragma once
// Keeps the device password out of the log: hex dumps of raw report bytes show the payload and
// checksum of every password frame (CMD_MCU 0x0D, either direction) masked.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace rm {

// Whether the payload of this command is secret.
bool is_secret_command(uint8_t cls, uint8_t subcmd);

// Dumps each byte through pattern (a printf pattern holding "%02x", e.g. "%02x " or " 0x%02x");
// bytes of a password frame's payload and checksum appear as "**" in place of their digits. Frames
// are found by their sync bytes anywhere in the data, so report ids or leading noise do not matter.
std::string masked_hex_dump(const uint8_t* data, size_t length, const char* pattern);
// The same with the secret bytes given (FrameReceiver::secret_bytes finds those of received data).
std::string masked_hex_dump(const uint8_t* data, size_t length, const char* pattern, const std::vector<bool>& secret);

}  // namespace rm
