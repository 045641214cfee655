#pragma once
// Everything the virtual amplifier holds (and, where a window is involved, the window's live
// profile) as one named value per setting, so that a test of an operation checks both what it
// changed and that nothing else moved:
//
//   SettingsWatch watch(rig.amp);                       // or (amp, &window.manager())
//   ChangeOutputDelay(...);
//   EXPECT_TRUE(watch.ChangedOnly({"delay out 3", "delay out 7"}));
//
// Amplifier names: "<family> out C" ("crossover", "delay", "trim", "mute", "phase", "role",
// "eq bypass", "solo", ...), "<family> src S out C" for the mixer families, "band out C #B",
// "mix level src S in I out O", "cross mix src S out O", "link channel|trim|delay", "bridge #K",
// "slot N", "name N", "scenes", "scalar CLS/SUB", ... Live-profile names start with "window "
// ("window out C delay", "window out C hp slope", "window band out C #B", "window sync group out C",
// "window mainVolume", ...). In an expected name '*' stands for any text: "band out 3 *", "* out 3".
#include <gtest/gtest.h>

#include <cstdint>
#include <iomanip>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "model/equalizer_manager.h"
#include "model/profile/scene_profile.h"
#include "sim/amp_device.h"
#include "sim/amp_profile.h"
#include "sim/virtual_amplifier.h"

namespace rm::test {

// Setting name -> its value as text.
using Settings = std::map<std::string, std::string>;

namespace settings_detail {

inline std::string Hex(const uint8_t* data, size_t n) {
  if (data == nullptr) return "none";
  std::ostringstream s;
  for (size_t i = 0; i < n; ++i) s << std::hex << std::setw(2) << std::setfill('0') << int(data[i]);
  return n == 0 ? "-" : s.str();
}
inline std::string Hex(const std::vector<uint8_t>& v) { return Hex(v.data(), v.size()); }

// The values one after the other, and Join: separated by spaces.
template <class... T>
std::string Cat(const T&... values) {
  std::ostringstream s;
  s << std::setprecision(9);
  (s << ... << values);
  return s.str();
}

template <class... T>
std::string Join(const T&... values) {
  std::ostringstream s;
  s << std::setprecision(9);
  ((s << values << ' '), ...);
  std::string text = s.str();
  if (!text.empty()) text.pop_back();
  return text;
}

inline const char* FamilyName(uint8_t sub) {
  switch (sub) {
    case 5: return "crossover";
    case 7: return "delay";
    case 8: return "trim";
    case 9: return "mute";
    case 10: return "phase";
    case 11: return "mix mask";
    case 12: return "remap";
    case 13: return "role";
    case 18: return "eq bypass";
    case 52: return "solo";
    case 55: return "hp q mode";
    case 56: return "lp q mode";
    case 67: return "distance";
    case 73: return "compressor on";
    case 74: return "compressor 2";
    case 32: return "input trim";
    case 33: return "input mute";
    case 34: return "input phase";
    default: return "family";
  }
}

// A scene-addressed parameter set of the amplifier (the live settings); slots are compared whole.
inline void AddAmpProfile(sim::Profile& p, Settings& out) {
  using namespace sim;
  for (const ChannelFamily& f : channel_families()) {
    const std::string name = f.sub == 0 ? "family" : FamilyName(f.sub);
    const char* unit = f.channels == INPUTS ? " in " : " out ";
    for (int s = 0; s < (f.per_source ? SOURCES : 1); ++s) {
      for (int c = 0; c < f.channels; ++c) {
        const std::string where = Cat(f.per_source ? Cat(" src ", s) : std::string(), unit, c);
        out[name + where] = Hex(p.entry(f, s, c), f.width);
      }
    }
  }
  for (int c = 0; c < OUTPUTS; ++c) {
    for (int b = 0; b < OUTPUT_BANDS_WIDE; ++b)
      if (const uint8_t* band = p.eq_band(c, b)) out[Join("band out", c, Cat("#", b))] = Hex(band, EQ_BAND_BYTES);
    out[Join("compressor out", c)] = Hex(p.compressor_at(c), COMPRESSOR_BYTES);
  }
  for (int s = 0; s < SOURCES; ++s) {
    for (int i = 0; i < INPUTS; ++i) {
      for (int b = 0; b < INPUT_BANDS; ++b)
        if (const uint8_t* band = p.input_eq_band(s, i, b))
          out[Join("input band src", s, "in", i, Cat("#", b))] = Hex(band, EQ_BAND_BYTES);
      for (int o = 0; o < OUTPUTS; ++o)
        if (const uint8_t* level = p.mix_trim_at(s, i, o))
          out[Join("mix level src", s, "in", i, "out", o)] = Hex(level, 1);
    }
    for (int o = 0; o < OUTPUTS; ++o)
      out[Join("cross mix src", s, "out", o)] = Hex(p.cross_mix_at(s, o), CROSS_MIX_BYTES);
    out[Join("mix type src", s)] =
        Join(int(p.mix_type[static_cast<size_t>(s)]), int(p.mix_type2[static_cast<size_t>(s)]));
  }
  const char* links[] = {"link channel", "link trim", "link delay"};
  for (size_t k = 0; k < p.links.size(); ++k) out[links[k]] = Hex(p.links[k].data(), p.links[k].size());
  out["lock"] = Join(int(p.lock));
  out["bypass"] = Join(int(p.bypass));
  out["effects on"] = Join(int(p.effects_on));
  out["irc bypass"] = Join(int(p.irc_bypass));
  out["bridge count"] = Join(int(p.bridge_count));
  for (size_t k = 0; k < p.bridge.size(); ++k) out[Cat("bridge #", k)] = Join(int(p.bridge[k]));
}

// A name against a pattern in which '*' stands for any run of characters.
inline bool Matches(std::string_view pattern, std::string_view name) {
  const size_t star = pattern.find('*');
  if (star == std::string_view::npos) return pattern == name;
  if (name.substr(0, star) != pattern.substr(0, star)) return false;
  const std::string_view rest = pattern.substr(star + 1);
  for (size_t from = star; from <= name.size(); ++from)
    if (Matches(rest, name.substr(from))) return true;
  return false;
}

}  // namespace settings_detail

// The whole state of the amplifier: live settings, flash slots and names, device-wide settings.
inline Settings AmpSettings(sim::AmpDevice& d) {
  using settings_detail::Cat;
  using settings_detail::Hex;
  using settings_detail::Join;
  Settings out;
  settings_detail::AddAmpProfile(d.live(), out);
  for (int n = 1; n <= sim::SCENE_SLOTS; ++n) {
    out[Join("slot", n)] = Hex(d.slot(n).image());
    out[Join("name", n)] = Hex(d.name(n).data(), d.name(n).size());
  }
  out["scenes"] = Join("valid", d.valid_mask(), "current", int(d.current_scene()), "selected", int(d.selected_slot()));
  out["versions"] = Join(int(d.master_version()), int(d.slave_version()));
  const sim::DeviceSettings& st = d.settings();
  for (const auto& [key, value] : st.scalars) out[Cat("scalar ", key >> 8, "/", key & 0xFF)] = Hex(value);
  out["password"] = Hex(st.password);
  out["remark"] = Hex(st.remark);
  out["device info"] = Hex(st.device_info);
  out["auto setting"] = Hex(st.auto_setting);
  for (const auto& [address, value] : st.memory) out[Join("memory", address)] = Join(value);
  return out;
}

inline Settings AmpSettings(sim::VirtualAmplifier& amp) {
  return amp.with_device([](sim::AmpDevice& d) { return AmpSettings(d); });
}

// Every field of a profile as the window's model holds it, each name starting with "window ".
inline Settings ProfileSettings(const SceneProfile& p) {
  using settings_detail::Cat;
  using settings_detail::Join;
  Settings out;
  auto put = [&](const std::string& name, const std::string& value) { out[Cat("window ", name)] = value; };
  put("model", Join(p.model, p.masterVersion, p.slaveVersion, p.outputCount));
  for (int i = 0; i < 4; ++i) put(Cat("flashVersion #", i), Join(p.flashVersion.value_or(i, 0)));
  put("currentSource", Join(p.currentSource));
  put("mainVolume", Join(p.mainVolume));
  put("acc", Join(p.acc));
  put("scene", Join(p.scene));
  put("mainMute", Join(p.mainMute));
  put("linkOn", Join(p.linkOn));
  put("lockOn", Join(p.lockOn));
  for (int k = 0; k < kBridgePairCount; ++k) put(Cat("bridge #", k), Join(p.bridge.value_or(k, 0)));
  for (int c = 0; c < kOutputCount; ++c) {
    const std::string out_c = Cat("out ", c, " ");
    const ChannelSettings& ch = *p.outputs.at(c);
    put(out_c + "eqSize", Join(ch.eqSize));
    put(out_c + "gain", Join(ch.gain));
    put(out_c + "mute", Join(ch.mute));
    put(out_c + "delay", Join(ch.delay));
    put(out_c + "phase", Join(int(ch.phase)));
    put(out_c + "solo", Join(int(ch.solo)));
    put(out_c + "bypass", Join(int(ch.bypass)));
    put(out_c + "compressorOn", Join(int(ch.compressorOn)));
    put(out_c + "bpType", Join(ch.crossover.bpType));
    for (const auto& [name, f] : {std::pair{"hp", ch.crossover.hp}, std::pair{"lp", ch.crossover.lp}}) {
      put(out_c + name + " fs", Join(f.fs));
      put(out_c + name + " type", Join(f.type));
      put(out_c + name + " slope", Join(f.slope));
      put(out_c + name + " bypass", Join(f.bypass));
    }
    const auto bands = p.BandRow(c);
    for (size_t b = 0; b < bands.size(); ++b) {
      const EqBand& e = bands[b];
      put(Join("band out", c, Cat("#", b)), Join(e.freq, e.eqFactor, e.eqGain, int(e.enable), int(e.type)));
    }
    put(Join("role out", c), Join(p.outputRole.value_or(c, 0)));
    put(Join("assigned role out", c), Join(p.assignedRole.value_or(c, 0)));
    put(Join("curve shown out", c), Join(p.curveShown.value_or(c, 0)));
    put(Join("link partner out", c), Join(p.linkPartner.value_or(c, 0)));
    put(Join("sync group out", c), Join(p.synchronizeGroup.value_or(c, 0)));
    put(Join("delay link group out", c), Join(p.delayLinkGroup.value_or(c, 0)));
    const CompressorSettings& k = *p.compressor.at(c);
    put(Join("compressor out", c), Join(k.threshold, k.attack, k.release, k.bypass, k.noise, k.ratio, k.softKnee));
    for (int s = 0; s < kSourceCount; ++s) put(Join("mix mask src", s, "out", c), Join(p.mixMask.value_or(s, c, 0)));
  }
  for (int s = 0; s < kSourceCount; ++s) {
    for (int i = 0; i < kMixInputSlots; ++i) {
      for (int c = 0; c < kOutputCount; ++c)
        put(Join("mix level src", s, "in", i, "out", c), Join(p.inputMix.level.at(s)->value_or(i, c, 0)));
      put(Join("input phase src", s, "in", i), Join(p.inputMix.inputPhase.value_or(s, i, 0)));
      put(Join("vice src", s, "in", i),
          Join(p.inputMix.viceSource.value_or(s, i, 0), p.inputMix.viceChannel.value_or(s, i, 0),
               p.inputMix.viceGain.value_or(s, i, 0)));
    }
  }
  return out;
}

// Passes when every expected name (or '*' pattern) names a changed setting and no other setting changed.
inline ::testing::AssertionResult OnlyTheseChanged(const Settings& before, const Settings& after,
                                                   const std::vector<std::string>& expected) {
  auto covers = [](const std::string& pattern, const std::string& name) {
    return settings_detail::Matches(pattern, name);
  };
  auto value = [](const Settings& s, const std::string& name) {
    const auto it = s.find(name);
    return it == s.end() ? std::string("(absent)") : it->second;
  };
  auto shown = [](const std::string& v) { return v.size() > 40 ? v.substr(0, 37) + "..." : v; };
  std::vector<std::string> changed;
  for (const auto& [name, v] : before)
    if (value(after, name) != v) changed.push_back(name);
  for (const auto& [name, v] : after)
    if (!before.count(name)) changed.push_back(name);

  std::ostringstream problems;
  for (const std::string& name : changed) {
    bool wanted = false;
    for (const std::string& pattern : expected) wanted = wanted || covers(pattern, name);
    if (!wanted)
      problems << "\n  changed unexpectedly: \"" << name << "\": " << shown(value(before, name)) << " -> "
               << shown(value(after, name));
  }
  for (const std::string& pattern : expected) {
    bool seen = false;
    for (const std::string& name : changed) seen = seen || covers(pattern, name);
    if (!seen)
      problems << "\n  expected to change but did not: \"" << pattern << "\" (" << shown(value(after, pattern)) << ")";
  }
  if (problems.str().empty()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << problems.str();
}

// Watches the amplifier (and optionally a window's live profile) from its construction on.
// ChangedOnly compares the state now with the last look and then looks anew, so one watch checks a
// sequence of operations step by step.
class SettingsWatch {
 public:
  explicit SettingsWatch(sim::VirtualAmplifier& amp, const EqualizerManager* window = nullptr)
      : amp_(amp), window_(window), before_(Now()) {}

  ::testing::AssertionResult ChangedOnly(const std::vector<std::string>& expected) {
    Settings now = Now();
    ::testing::AssertionResult result = OnlyTheseChanged(before_, now, expected);
    before_ = std::move(now);
    return result;
  }
  // Forgets changes made since the last look (set-up between two checked operations).
  void Rebase() { before_ = Now(); }

 private:
  Settings Now() {
    Settings s = AmpSettings(amp_);
    if (window_) s.merge(ProfileSettings(window_->LiveProfile()));
    return s;
  }

  sim::VirtualAmplifier& amp_;
  const EqualizerManager* window_;
  Settings before_;
};

}  // namespace rm::test
