#pragma once
// What the page shows, as the window (or the headless server) holds it, and what the page may ask
// of it. RemoteTarget is the whole contact between the service and the program: the window
// implements it by routing each edit through its own controls, so a page's edit takes the same
// operations, spreading, protection and edit history as the user's hand.
#include <array>
#include <string>
#include <utility>
#include <vector>

#include "remote/remote_message.h"

namespace rm::remote {

struct RemoteBand {
  int freq = 0;       // Hz
  double gain = 0.0;  // dB
  bool editable = true;
};

struct RemoteState {
  bool amplifier = false;  // an amplifier is connected and read
  int main_volume = 0;     // position 0..40
  std::string main_volume_text;
  bool main_mute = false;
  int scene = 0;                            // current scene slot, 0 none
  std::array<std::string, 10> scene_names;  // empty: slot unnamed
  bool ab_available = false;                // both tunes stored
  char ab_playing = 0;                      // 'A', 'B' or 0
  int output = 0;                           // the focused output
  double output_gain = 0.0;                 // dB
  bool output_mute = false;
  bool output_phase = false;
  std::vector<RemoteBand> bands;
  // The output's response: (Hz, dB) points from low to high frequency.
  std::vector<std::pair<double, double>> curve;
};

class RemoteTarget {
 public:
  virtual ~RemoteTarget() = default;
  // Called on the thread that owns the model (the UI thread).
  virtual RemoteState State() = 0;
  // Empty when the edit went out; otherwise why it was not made (nothing was changed).
  virtual std::string Apply(const RemoteEdit& edit) = 0;
};

// The state as the page receives it: {"type":"state", ...}.
std::string StateJson(const RemoteState& state);

}  // namespace rm::remote
