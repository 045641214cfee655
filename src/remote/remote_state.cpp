/*
 * Turns a RemoteState into the one compact JSON text the page receives as {"type":"state",...}.
 * Fields keep the struct's names, scene names and bands become arrays, each curve point a
 * two-number array, and a limits object carries the sliders' ranges, with the output gain
 * constants divided by ten.
 */
#include "remote/remote_state.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "model/profile/eq_band.h"
#include "model/units/main_volume.h"
#include "model/units/output_gain.h"

namespace rm::remote {

namespace {

// Uses the string's length, so the conversion does not stop at an embedded zero byte.
QString Text(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

}  // namespace

std::string StateJson(const RemoteState& s) {
  QJsonObject o;
  o.insert(QLatin1String("type"), QLatin1String("state"));
  o.insert(QLatin1String("amplifier"), s.amplifier);
  o.insert(QLatin1String("main_volume"), s.main_volume);
  o.insert(QLatin1String("main_volume_text"), Text(s.main_volume_text));
  o.insert(QLatin1String("main_mute"), s.main_mute);
  o.insert(QLatin1String("scene"), s.scene);
  QJsonArray names;
  for (const std::string& n : s.scene_names) names.append(Text(n));
  o.insert(QLatin1String("scene_names"), names);
  o.insert(QLatin1String("ab_available"), s.ab_available);
  // A nonzero character goes out as a one-letter string such as "A", and 0 as an empty string.
  o.insert(QLatin1String("ab_playing"), s.ab_playing ? QString(QLatin1Char(s.ab_playing)) : QString());
  o.insert(QLatin1String("output"), s.output);
  o.insert(QLatin1String("output_gain"), s.output_gain);
  o.insert(QLatin1String("output_mute"), s.output_mute);
  o.insert(QLatin1String("output_phase"), s.output_phase);
  QJsonArray bands;
  for (const RemoteBand& b : s.bands) {
    bands.append(QJsonObject{
        {QLatin1String("freq"), b.freq}, {QLatin1String("gain"), b.gain}, {QLatin1String("editable"), b.editable}});
  }
  o.insert(QLatin1String("bands"), bands);
  QJsonArray curve;
  // A point (1000 Hz, -3 dB) becomes [1000,-3], in the vector's order from low to high frequency.
  for (const auto& [hz, db] : s.curve) curve.append(QJsonArray{hz, db});
  o.insert(QLatin1String("curve"), curve);
  // The limits the page's sliders take, from the same constants the parser checks against.
  o.insert(QLatin1String("limits"), QJsonObject{{QLatin1String("main_volume_max"), kMainVolumeMax},
                                                {QLatin1String("output_gain_min"), kOutputGainSliderMin / 10.0},
                                                {QLatin1String("output_gain_max"), kOutputGainSliderMax / 10.0},
                                                {QLatin1String("band_gain_min"), double{kBandMinGainDb}},
                                                {QLatin1String("band_gain_max"), double{kBandMaxGainDb}}});
  // Compact output holds no line breaks and goes out as one WebSocket text message.
  return QJsonDocument(o).toJson(QJsonDocument::Compact).toStdString();
}

}  // namespace rm::remote
