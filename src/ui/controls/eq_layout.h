#pragma once
// Where the decorations of the EQ curve control go: the hit rectangle and number of every band
// point, the value label and Q handles of the current band, and the "H"/"L" corner handles. Pure
// geometry on a PlotFrame, recomputed before every paint and whenever the bands change.
#include <QRect>
#include <QString>
#include <array>
#include <cstdint>
#include <vector>

#include "ui/controls/plot_frame.h"

namespace rm::ui {

// One equaliser band as the curve control shows it.
struct EqualizerBand {
  int freq = 1000;    // Hz
  float gain = 0.0f;  // dB
  float q = 1.0f;
  std::uint8_t enable = 1;
  std::uint8_t type = 0;  // 0 peaking, 1 all-pass
};

inline constexpr int kMaxEqualizerBands = 31;

struct BandMarker {
  QPoint point;  // the band's (frequency, gain) in pixels
  QRect hit;     // 16 x 16 box around the point, pushed inside the plot
};

struct CurrentBandDecor {
  QRect label;                 // value label box
  QString text;                // "%.1f dB", or "%d Hz %s Q %.1f dB" in free-drag mode
  bool has_q_handles = false;  // free-drag mode only
  QRect q_left;
  QRect q_right;
};

// 16 x 16 box centred on p; a point closer than 8 to an edge gets the strip along that edge.
QRect band_hit_rect(const PlotFrame& area, QPoint p);
BandMarker band_marker(const PlotFrame& area, const EqualizerBand& band);

// Vertical extent of the label box: below the point normally, above it near the bottom edge, and
// kept clear of the top and bottom edges. The Q handles take the vertical extent of the hit box.
void label_vertical_span(const PlotFrame& area, int point_y, int* top, int* bottom);
CurrentBandDecor current_band_decor(const PlotFrame& area, const EqualizerBand& band, QPoint point,
                                    bool drag_all_direction);

// Distance of the Q handles from the point: round(81 / Q) scaled, Q clamped to 0.5 ... 9.
int q_handle_distance(const PlotFrame& area, float q);

// Corner handles; an empty rectangle when the corner is hidden (frequency -1).
QRect hp_handle_rect(const PlotFrame& area, int hp_freq);
QRect lp_handle_rect(const PlotFrame& area, int lp_freq);

// A corner frequency outside 20 ... 20 000 Hz hides its handle (-1).
int visible_corner_freq(int hz);

// The vertical grid: 20, 30 ... 100, 200 ... 1 000, 2 000 ... 10 000, 20 000 Hz (28 values); a
// line is drawn for all but the last. Horizontal levels: dashed lines at these dB values.
const std::array<int, 28>& grid_frequencies();
const std::array<int, 5>& grid_levels_db();

}  // namespace rm::ui
