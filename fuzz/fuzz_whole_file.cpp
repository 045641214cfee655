// Hands arbitrary text to the whole-configuration reader. Nothing may crash, and whatever it
// accepts must survive being written and read again unchanged.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "preset/preset_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const auto* kStart = new rm::WholeFileContent();
  auto content = std::make_unique<rm::WholeFileContent>(*kStart);
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (!rm::ParseWholeText(text, *content).ok()) return 0;
  const auto written = rm::WholeFileText(*content);
  if (!written) __builtin_trap();
  auto again = std::make_unique<rm::WholeFileContent>(*kStart);
  if (!rm::ParseWholeText(*written, *again).ok()) __builtin_trap();
  if (!(again->whole.live == content->whole.live) || !(again->whole.slot_profiles == content->whole.slot_profiles) ||
      again->whole.names != content->whole.names || again->focusedOutput != content->focusedOutput) {
    __builtin_trap();
  }
  return 0;
}
