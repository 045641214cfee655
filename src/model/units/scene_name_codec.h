#pragma once
// Scene names between the window (UTF-8) and the amplifier (16 bytes in code page 936, GBK).
// The code page is fixed, never the desktop's locale, so a name written on one machine reads
// back the same on every other. A name is cut only between whole characters.
#include <cstdint>
#include <string>
#include <string_view>

namespace rm {

inline constexpr size_t kSceneNameFieldBytes = 16;

enum class SceneNameError : uint8_t {
  None,
  NotEncodable,  // not valid UTF-8, a zero character, or a character GBK does not have
  NoConverter,   // the system offers no GBK converter
};

// Language key of the message for a name that cannot be stored.
inline constexpr std::string_view kSceneNameNotEncodableKey = "scene_name_not_encodable";

struct EncodedSceneName {
  SceneNameError error = SceneNameError::None;
  std::string bytes;  // GBK, at most 16 bytes, whole characters only; empty on error
  bool cut = false;   // the name did not fit and its last characters were left off
  bool ok() const { return error == SceneNameError::None; }
};

// The amplifier's bytes for a name typed in the window.
EncodedSceneName EncodeSceneName(std::string_view utf8);

// The text of a name the amplifier holds: its bytes up to the first zero, at most 16. A byte that
// is not GBK shows as U+FFFD; a lead byte without its second byte at the end (a name cut by
// another program) is dropped.
std::string DecodeSceneName(std::string_view bytes);

}  // namespace rm
