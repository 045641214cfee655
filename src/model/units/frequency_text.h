#pragma once
// Frequencies typed into the crossover and band edits, and the logarithmic up/down step of their
// buttons.
#include <optional>
#include <string_view>

namespace rm {

// A whole number of hertz, optionally followed by "Hz", or K notation: the digits before "K"/"k"
// are thousands and the single digit after it hundreds ("2k5" = 2500, "10K" = 10000). Anything
// else (no digits, a fraction, a second digit after the K, other text) gives none. The value is
// not limited here.
std::optional<int> ParseFrequencyText(std::string_view text);

// The neighbouring frequency on a 200-step logarithmic scale from 20 to 20 000 Hz: the position
// floor(p) + 1 up or - 1 down, and + 2 / - 2 when the rounded frequency would not move. None when
// f is already at 20 000 going up or at 20 going down.
std::optional<int> StepFrequencyLog(int f, bool up);

}  // namespace rm
