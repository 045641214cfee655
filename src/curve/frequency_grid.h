#pragma once
// The logarithmic frequency grid on which every response is evaluated.
#include <span>

namespace rm {

// Fills out (its size is the point count N, at least 2): entry k < N-1 is
// 10^((k+1) * log10(sampleRate/2) / (N-1)), the last entry is the sample rate itself, which lies
// outside every plotted range. Returns false and leaves out untouched when N < 2.
bool ComputeFrequencyGrid(double sampleRate, std::span<double> out);

}  // namespace rm
