// Hands arbitrary text to the edit-history reader. Nothing may crash, and whatever it accepts must
// survive being written and read again with the same steps.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "model/history/profile_fields.h"
#include "preset/history_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  rm::KeptHistory read;
  std::string error;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (!rm::ParseHistoryText(text, read, error)) return 0;
  rm::EditHistory history;
  history.Restore(read.steps, read.position, read.saved);
  const auto written = rm::HistoryText(history);
  if (!written) __builtin_trap();
  rm::KeptHistory again;
  if (!rm::ParseHistoryText(*written, again, error)) __builtin_trap();
  if (again.steps.size() != read.steps.size() || again.position != read.position) __builtin_trap();
  if (again.saved.has_value() != read.saved.has_value()) __builtin_trap();
  if (read.saved && rm::ProfileFieldValues(*again.saved) != rm::ProfileFieldValues(*read.saved)) __builtin_trap();
  for (size_t i = 0; i < read.steps.size(); ++i) {
    if (rm::ProfileFieldValues(again.steps[i].after) != rm::ProfileFieldValues(read.steps[i].after)) __builtin_trap();
    if (again.steps[i].label != read.steps[i].label) __builtin_trap();
  }
  return 0;
}
