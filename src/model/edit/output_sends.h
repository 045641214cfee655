#pragma once
// The queued sends the output edits share: one output's filters, bands, trim, delay and
// role, and the ten trims at once. Each reads the live profile as it stands and sends on the link's
// queued path with the live scene and source 0.
#include <cstdint>

namespace rm {

class DeviceLink;
class EqualizerManager;

// iFilter numbers of an output's two crossover filters.
inline constexpr uint8_t kLowPassFilter = 1;
inline constexpr uint8_t kHighPassFilter = 2;

uint8_t LiveScene(const EqualizerManager& m);

// Filter_Ctrl for the low-pass, then the high-pass filter of output c.
void SendFilters(EqualizerManager& m, DeviceLink& link, int c);
// EQ_Ctrl for every band in use of output c (limited as before every send).
void SendBands(EqualizerManager& m, DeviceLink& link, int c);
// Trim_Ctrl for output c alone.
void SendTrim(EqualizerManager& m, DeviceLink& link, int c);
// Trim_Ctrl for outputs 0-9 in one request.
void SendAllTrims(EqualizerManager& m, DeviceLink& link);
// Delay_Ctrl for output c.
void SendDelay(EqualizerManager& m, DeviceLink& link, int c);
// Delay_Ctrl for outputs 0-9 in one request.
void SendAllDelays(EqualizerManager& m, DeviceLink& link);
// Compressor_Ch_Ctrl with the compressor switches of outputs 0-9.
void SendCompressorSwitches(EqualizerManager& m, DeviceLink& link);
// CH_Type_Ctrl with output c's role.
void SendRole(EqualizerManager& m, DeviceLink& link, int c);

}  // namespace rm
