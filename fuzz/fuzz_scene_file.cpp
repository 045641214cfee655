// Hands arbitrary text to the scene-file reader. Nothing may crash, and whatever it accepts must
// survive being written and read again unchanged.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "preset/preset_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const rm::SceneFileContent kStart;
  rm::SceneFileContent content = kStart;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (!rm::ParseSceneText(text, content).ok()) return 0;
  const auto written = rm::SceneFileText(content);
  if (!written) __builtin_trap();
  rm::SceneFileContent again = kStart;
  if (!rm::ParseSceneText(*written, again).ok()) __builtin_trap();
  if (!(again.profile == content.profile) || again.focusedOutput != content.focusedOutput) __builtin_trap();
  return 0;
}
