#pragma once
// Identity of this build, written to the log at start-up and shown in the about dialog.

namespace rm::app {

inline constexpr const char* kModelName = "RM-2260QPRO";
inline constexpr int kModelCode = 94;
inline constexpr const char* kAppVersion = "v6.8.12";
// Version of the MCU firmware image carried inside the program.
inline constexpr int kInnerFwMajor = 1;
inline constexpr int kInnerFwMinor = 28;

}  // namespace rm::app
