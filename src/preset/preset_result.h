#pragma once
// What a preset read or write came to. Each failure names the language key of the message the
// window shows for it; `detail` says for the log and the command line what exactly failed.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace rm {

enum class PresetStatus : uint8_t {
  Ok,
  OpenError,      // the file cannot be opened or read, is too large, or (scene file) is not JSON
  LoadError,      // a missing key, a wrong type or size; (whole-configuration file) not JSON
  ModelMismatch,  // the file is for another amplifier model
  CreateError,    // the file cannot be written
};

// Message after a file was written.
inline constexpr std::string_view kPresetSavedKey = "profile_save_ok";

// Language key of a failure's message; empty for Ok.
std::string_view MessageKey(PresetStatus status);

struct PresetResult {
  PresetStatus status = PresetStatus::Ok;
  std::string detail;

  bool ok() const { return status == PresetStatus::Ok; }
  std::string_view messageKey() const { return MessageKey(status); }
  static PresetResult Failed(PresetStatus status, std::string detail) { return {status, std::move(detail)}; }
};

}  // namespace rm
