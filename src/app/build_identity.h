#pragma once
// Identity of this build, written to the log at start-up and shown in the about dialog (the
// program's own version is rm::version_label() from base/version.h).

#include "base/instance_lock.h"

namespace rm::app {

inline constexpr const char* kModelName = kAmplifierModelName;
inline constexpr int kModelCode = 94;
// Version of the MCU firmware image carried inside the program.
inline constexpr int kInnerFwMajor = 1;
inline constexpr int kInnerFwMinor = 28;

}  // namespace rm::app
