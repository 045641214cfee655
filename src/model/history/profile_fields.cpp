/*
 * Flattens a SceneProfile into a list of doubles and back, in one fixed order. One template walk
 * visits each field with a name that is built only on demand. ProfileFieldNames runs the walk once
 * on a default profile and caches the names, and ProfileFieldValues reads each field as a double.
 * SetProfileFields writes a list into a copy, checking each value against its field's type and
 * each output's band count before committing. Because all three share the walk, the size of the
 * name list is the length every value list must have.
 */
#include "model/history/profile_fields.h"

#include <cfloat>
#include <cmath>
#include <limits>
#include <type_traits>

namespace rm {

namespace {

// Names count from 1: index 2 gives "bridge 3".
std::string Numbered(const char* what, int index) { return std::string(what) + " " + std::to_string(index + 1); }

// One walk over every field serves the names, the values and the reading back, so the three cannot
// drift apart. `visit(field, name)` is called for each field in order; `name()` builds its name and
// is only called when the names are wanted.
template <class Profile, class Visit>
void WalkFields(Profile& p, Visit&& visit) {
  visit(p.currentSource, [] { return std::string("source"); });
  visit(p.mainVolume, [] { return std::string("main volume"); });
  visit(p.mainMute, [] { return std::string("main mute"); });
  visit(p.acc, [] { return std::string("acc"); });
  visit(p.scene, [] { return std::string("scene"); });
  visit(p.outputCount, [] { return std::string("output count"); });
  visit(p.linkOn, [] { return std::string("link"); });
  visit(p.lockOn, [] { return std::string("lock"); });
  for (int k = 0; k < kBridgePairCount; ++k) visit(*p.bridge.at(k), [k] { return Numbered("bridge", k); });
  for (int c = 0; c < kOutputCount; ++c) {
    auto& ch = *p.outputs.at(c);
    // name(what) returns a callable rather than a string, so the text is built only when a visitor
    // asks for it.
    const auto name = [c](const char* what) { return [c, what] { return Numbered("output", c) + " " + what; }; };
    // The band count comes before the bands, so that reading back knows which slots are in use.
    visit(ch.eqSize, name("band count"));
    visit(ch.gain, name("gain"));
    visit(ch.mute, name("mute"));
    visit(ch.delay, name("delay"));
    visit(ch.phase, name("phase"));
    visit(ch.solo, name("solo"));
    visit(ch.bypass, name("bypass"));
    visit(ch.compressorOn, name("compressor on"));
    visit(ch.crossover.bpType, name("crossover type"));
    visit(ch.crossover.hp.fs, name("high-pass frequency"));
    visit(ch.crossover.hp.type, name("high-pass type"));
    visit(ch.crossover.hp.slope, name("high-pass slope"));
    visit(ch.crossover.hp.bypass, name("high-pass bypass"));
    visit(ch.crossover.lp.fs, name("low-pass frequency"));
    visit(ch.crossover.lp.type, name("low-pass type"));
    visit(ch.crossover.lp.slope, name("low-pass slope"));
    visit(ch.crossover.lp.bypass, name("low-pass bypass"));
    visit(*p.outputRole.at(c), name("role"));
    visit(*p.assignedRole.at(c), name("assigned role"));
    visit(*p.curveShown.at(c), name("curve shown"));
    visit(*p.linkPartner.at(c), name("link partner"));
    visit(*p.synchronizeGroup.at(c), name("synchronize group"));
    visit(*p.delayLinkGroup.at(c), name("delay link group"));
    auto& comp = *p.compressor.at(c);
    visit(comp.threshold, name("compressor threshold"));
    visit(comp.attack, name("compressor attack"));
    visit(comp.release, name("compressor release"));
    visit(comp.bypass, name("compressor bypass"));
    visit(comp.noise, name("compressor noise"));
    visit(comp.ratio, name("compressor ratio"));
    visit(comp.softKnee, name("compressor soft knee"));
    // Every output visits all the slots of its class, not just its band count, so the list has the
    // same length for every profile.
    for (int j = 0; j < ClassBandCount(c); ++j) {
      // A slot past the band count: a reset band is written and what is read into it is dropped.
      EqBand unused;
      auto* in_use = p.Band(c, j);
      auto& band = in_use ? *in_use : unused;
      const auto band_name = [c, j](const char* what) {
        return [c, j, what] { return Numbered("output", c) + " " + Numbered("band", j) + " " + what; };
      };
      visit(band.eqGain, band_name("gain"));
      visit(band.eqFactor, band_name("q"));
      visit(band.freq, band_name("frequency"));
      visit(band.enable, band_name("enable"));
      visit(band.type, band_name("type"));
    }
  }
  for (int s = 0; s < kSourceCount; ++s) {
    for (int c = 0; c < kOutputCount; ++c) {
      visit(*p.mixMask.at(s, c), [s, c] { return Numbered("source", s) + " " + Numbered("output", c) + " inputs"; });
    }
    auto& level = *p.inputMix.level.at(s);
    for (int i = 0; i < kMixInputSlots; ++i) {
      const auto input = [s, i](const char* what) {
        return [s, i, what] { return Numbered("source", s) + " " + Numbered("input", i) + " " + what; };
      };
      visit(*p.inputMix.inputPhase.at(s, i), input("phase"));
      visit(*p.inputMix.viceSource.at(s, i), input("second source"));
      visit(*p.inputMix.viceChannel.at(s, i), input("second channel"));
      visit(*p.inputMix.viceGain.at(s, i), input("second gain"));
      for (int c = 0; c < kOutputCount; ++c) {
        visit(*level.at(i, c), [s, i, c] {
          return Numbered("source", s) + " " + Numbered("input", i) + " " + Numbered("output", c) + " level";
        });
      }
    }
  }
}

template <class T>
bool Fits(double v) {
  if (!std::isfinite(v)) return false;
  if constexpr (std::is_floating_point_v<T>) {
    return std::fabs(v) <= static_cast<double>(FLT_MAX);
  } else {
    return v == std::trunc(v) && v >= static_cast<double>(std::numeric_limits<T>::min()) &&
           v <= static_cast<double>(std::numeric_limits<T>::max());
  }
}

}  // namespace

const std::vector<std::string>& ProfileFieldNames() {
  // Built from a default profile on the first call; the names do not depend on field values, so
  // one walk serves every later call.
  static const std::vector<std::string> names = [] {
    std::vector<std::string> out;
    SceneProfile p;
    WalkFields(p, [&](auto&, auto&& name) { out.push_back(name()); });
    return out;
  }();
  return names;
}

std::vector<double> ProfileFieldValues(const SceneProfile& profile) {
  std::vector<double> values;
  values.reserve(ProfileFieldNames().size());
  WalkFields(profile, [&](const auto& field, auto&&) { values.push_back(static_cast<double>(field)); });
  return values;
}

bool SetProfileFields(SceneProfile& profile, std::span<const double> values, std::string& error) {
  if (values.size() != ProfileFieldNames().size()) {
    error = std::to_string(values.size()) + " settings, " + std::to_string(ProfileFieldNames().size()) + " expected";
    return false;
  }
  // All writes go to a copy, so a failure halfway leaves the caller's profile as it was.
  SceneProfile read = profile;
  size_t i = 0;
  std::string failed;
  WalkFields(read, [&](auto& field, auto&& name) {
    using T = std::remove_reference_t<decltype(field)>;
    // The index advances even after a failure, which keeps it paired with the field. Once a value
    // has failed, the rest are neither checked nor stored, so only the first bad field is named.
    const double v = values[i++];
    if (!failed.empty()) return;
    if (!Fits<T>(v)) {
      failed = name() + ": " + std::to_string(v) + " cannot be held";
      return;
    }
    field = static_cast<T>(v);
  });
  // Fits accepts any int32 band count, so the range against the output's class is checked here.
  // For a class with 11 slots, a count of 12 or -1 is rejected.
  for (int c = 0; c < kOutputCount && failed.empty(); ++c) {
    const int32_t count = read.outputs.at(c)->eqSize;
    if (count < 0 || count > ClassBandCount(c)) failed = Numbered("output", c) + " band count " + std::to_string(count);
  }
  if (!failed.empty()) {
    error = failed;
    return false;
  }
  // Only once every value has been accepted does the copy replace the profile.
  profile = read;
  return true;
}

}  // namespace rm
