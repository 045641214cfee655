#pragma once
// Writes a measurement as REW's measurement text export lays it out (comment lines starting with
// '*', then "frequency SPL phase" per line), for tests that load one through a file chooser.
#include <cstdio>
#include <string>

#include "rew/measurement_text.h"

namespace rm::test {

inline bool WriteRewMeasurement(const std::string& path, const rew::Measurement& m) {
  std::FILE* f = std::fopen(path.c_str(), "w");
  if (!f) return false;
  std::fprintf(f, "* Measurement data measured by REW V5.31\n* Source: Umik-1, test speaker\n");
  std::fprintf(f, "* Freq(Hz) SPL(dB) Phase(degrees)\n");
  for (size_t i = 0; i < m.freq.size(); ++i) std::fprintf(f, "%.6f %.3f 0.0\n", m.freq[i], m.spl[i]);
  return std::fclose(f) == 0;
}

}  // namespace rm::test
