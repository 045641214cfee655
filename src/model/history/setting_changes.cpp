/*
 * Compares two profiles setting by setting and lists those that differ, with before and after
 * values as display text. ChangeList compares numbers by their formatted text and flags by their
 * on/off words. ListSettingChanges walks the global settings, then each output's links and groups,
 * then each output through OutputChanges, and finally the source mixes. DescribeChanges gives a
 * single change in full, several changes within one output as that output's count, and otherwise
 * just the count.
 */
#include "model/history/setting_changes.h"

#include <cstdio>
#include <set>

#include "model/units/main_volume.h"

namespace rm {

namespace {

std::string Number(double value, int decimals) {
  char text[32];
  // Fixed decimals, so at one decimal -3.04 and -3.01 both print "-3.0".
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

class ChangeList {
 public:
  explicit ChangeList(std::vector<SettingChange>& out) : out_(out) {}
  void number(const std::string& name, double a, double b, int decimals, const char* unit = "") {
    const std::string ta = Number(a, decimals);
    const std::string tb = Number(b, decimals);
    // Values that print the same count as unchanged: at one decimal, gains of -3.02 and -2.98 both
    // read "-3.0" and add nothing.
    if (ta != tb) out_.push_back(SettingChange{name, ta, tb, unit});
  }
  void flag(const std::string& name, bool a, bool b, const char* on, const char* off) {
    if (a != b) out_.push_back(SettingChange{name, a ? on : off, b ? on : off, ""});
  }

 private:
  std::vector<SettingChange>& out_;
};

// Display numbering starts at 1: index 2 reads "output 3".
std::string Output(int c) { return "output " + std::to_string(c + 1); }

void OutputChanges(ChangeList& list, const SceneProfile& a, const SceneProfile& b, int c) {
  const ChannelSettings& x = *a.outputs.at(c);
  const ChannelSettings& y = *b.outputs.at(c);
  const std::string o = Output(c);
  list.number(o + " gain", x.gain, y.gain, 1, "dB");
  list.flag(o + " mute", x.mute != 0, y.mute != 0, "on", "off");
  list.flag(o + " phase", x.phase != 0, y.phase != 0, "180°", "0°");
  list.flag(o + " solo", x.solo != 0, y.solo != 0, "on", "off");
  list.number(o + " delay", x.delay, y.delay, 3, "ms");
  list.flag(o + " EQ bypass", x.bypass != 0, y.bypass != 0, "on", "off");
  list.flag(o + " compressor", x.compressorOn != 0, y.compressorOn != 0, "on", "off");
  list.number(o + " role", a.outputRole.value_or(c, 0), b.outputRole.value_or(c, 0), 0);
  const CrossoverConfig& xa = x.crossover;
  const CrossoverConfig& xb = y.crossover;
  list.number(o + " high-pass", xa.hp.fs, xb.hp.fs, 0, "Hz");
  // Slope is held in steps of 6 dB/oct, so a slope of 4 reads as 24 dB/oct.
  list.number(o + " high-pass slope", xa.hp.slope * 6, xb.hp.slope * 6, 0, "dB/oct");
  list.number(o + " high-pass type", xa.hp.type, xb.hp.type, 0);
  list.number(o + " low-pass", xa.lp.fs, xb.lp.fs, 0, "Hz");
  list.number(o + " low-pass slope", xa.lp.slope * 6, xb.lp.slope * 6, 0, "dB/oct");
  list.number(o + " low-pass type", xa.lp.type, xb.lp.type, 0);
  // Only bands that both profiles hold are compared. With band counts of 21 and 11, only bands
  // 1-11 are listed, and the count itself is not.
  const int bands = std::min(a.BandCount(c), b.BandCount(c));
  for (int j = 0; j < bands; ++j) {
    const EqBand& p = *a.Band(c, j);
    const EqBand& q = *b.Band(c, j);
    const std::string n = o + " band " + std::to_string(j + 1);
    list.number(n + " gain", p.eqGain, q.eqGain, 1, "dB");
    list.number(n + " frequency", p.freq, q.freq, 0, "Hz");
    list.number(n + " Q", p.eqFactor, q.eqFactor, 1);
    list.flag(n, p.enable != 0, q.enable != 0, "on", "off");
    list.number(n + " type", p.type, q.type, 0);
  }
  const CompressorSettings* ca = a.compressor.at(c);
  const CompressorSettings* cb = b.compressor.at(c);
  // at() yields nullptr for an index out of range, in which case the compressor lines are skipped.
  if (ca && cb) {
    list.number(o + " compressor threshold", ca->threshold, cb->threshold, 1, "dB");
    list.number(o + " compressor attack", ca->attack, cb->attack, 0, "ms");
    list.number(o + " compressor release", ca->release, cb->release, 0, "ms");
  }
}

}  // namespace

std::vector<SettingChange> ListSettingChanges(const SceneProfile& a, const SceneProfile& b) {
  std::vector<SettingChange> out;
  ChangeList list(out);
  list.number("source", a.currentSource, b.currentSource, 0);
  list.number("main volume", a.mainVolume, b.mainVolume, 0);
  list.flag("main mute", a.mainMute != 0, b.mainMute != 0, "on", "off");
  list.number("ACC delay", a.acc, b.acc, 0);
  for (int i = 0; i < kBridgePairCount; ++i) {
    // Each pair joins two outputs: pair 0 reads "bridge 1+2" and pair 1 reads "bridge 3+4".
    list.flag("bridge " + std::to_string(2 * i + 1) + "+" + std::to_string(2 * i + 2), a.bridge.value_or(i, 0) != 0,
              b.bridge.value_or(i, 0) != 0, "on", "off");
  }
  list.flag("link", a.linkOn != 0, b.linkOn != 0, "on", "off");
  list.flag("lock", a.lockOn != 0, b.lockOn != 0, "on", "off");
  for (int c = 0; c < kOutputCount; ++c) {
    // Partners are shown counting from 1, so both values are raised by one, kNoPartner included.
    list.number(Output(c) + " link partner", a.linkPartner.value_or(c, kNoPartner) + 1,
                b.linkPartner.value_or(c, kNoPartner) + 1, 0);
    list.number(Output(c) + " synchronize group", a.synchronizeGroup.value_or(c, 0), b.synchronizeGroup.value_or(c, 0),
                0);
    list.number(Output(c) + " delay link group", a.delayLinkGroup.value_or(c, 0), b.delayLinkGroup.value_or(c, 0), 0);
  }
  for (int c = 0; c < kOutputCount; ++c) OutputChanges(list, a, b, c);
  for (int s = 0; s < kSourceCount; ++s) {
    for (int c = 0; c < kOutputCount; ++c) {
      list.number("source " + std::to_string(s) + " " + Output(c) + " inputs", a.mixMask.value_or(s, c, 0),
                  b.mixMask.value_or(s, c, 0), 0);
    }
    const auto* la = a.inputMix.level.at(s);
    const auto* lb = b.inputMix.level.at(s);
    // A source whose level table cannot be reached adds no level lines.
    if (!la || !lb) continue;
    // Rows run to InputCount(s) + 2. value_or gives 0 on both sides for any row outside the table,
    // so such rows never produce a change.
    for (int j = 0; j < InputCount(s) + 2; ++j) {
      for (int c = 0; c < kOutputCount; ++c) {
        list.number("source " + std::to_string(s) + " input " + std::to_string(j + 1) + " to " + Output(c),
                    la->value_or(j, c, 0), lb->value_or(j, c, 0), 0);
      }
    }
  }
  return out;
}

std::string DescribeChanges(const std::vector<SettingChange>& changes) {
  if (changes.empty()) return "no change";
  if (changes.size() == 1) {
    const SettingChange& c = changes.front();
    return c.name + " " + c.before + " → " + c.after + (c.unit.empty() ? "" : " " + c.unit);
  }
  // Several changes of one output read as that output's; otherwise only the count.
  std::set<std::string> outputs;
  for (const SettingChange& c : changes) {
    // For a name starting with "output ", the search for the next space begins after that prefix:
    // "output 3 band 5 gain" cuts to "output 3" and "output 10 gain" to "output 10". Other names
    // are kept whole, so any change outside an output makes the set hold more than one entry.
    const auto space = c.name.find(' ', c.name.rfind("output ", 0) == 0 ? 7 : std::string::npos);
    outputs.insert(c.name.rfind("output ", 0) == 0 ? c.name.substr(0, space) : c.name);
  }
  const std::string count = std::to_string(changes.size()) + " settings";
  // Three changes all under output 3 give "output 3: 3 settings"; adding "main mute" gives "4
  // settings".
  return outputs.size() == 1 ? *outputs.begin() + ": " + count : count;
}

}  // namespace rm
