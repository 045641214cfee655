/*
 * Turns one text message from the socket into a RemoteEdit or a refusal sentence. kOps ties each
 * op name to its RemoteOp, the fields it requires and the limits of its value, and kFields ties
 * each field to its JSON key. ParseRemoteMessage checks the size, the JSON shape, the op, and that
 * no key lies outside the op's fields. It then checks each required field's type and range, and
 * returns at the first failure.
 */
#include "remote/remote_message.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QJsonValue>

#include <cmath>
#include <initializer_list>

#include "model/profile/eq_band.h"
#include "model/profile/output_topology.h"
#include "model/units/main_volume.h"
#include "model/units/output_gain.h"

namespace rm::remote {

namespace {

enum class Field { kValue, kOn, kOutput, kBand, kScene, kDrag };

struct FieldRow {
  Field field;
  const char* name;
};

constexpr FieldRow kFields[] = {
    {Field::kValue, "value"}, {Field::kOn, "on"},       {Field::kOutput, "output"},
    {Field::kBand, "band"},   {Field::kScene, "scene"}, {Field::kDrag, "drag"},
};

// One row per op: its name on the socket and the fields it takes ("drag" is always optional).
struct OpRow {
  RemoteOp op;
  const char* name;
  // Fields are required and checked in this order, so the first missing one is the one reported.
  std::initializer_list<Field> fields;
  // Both stay 0 for ops that take no value.
  double min = 0.0;  // limits of "value"
  double max = 0.0;
};

// The output gain limits are the slider limits divided by ten.
const OpRow kOps[] = {
    {RemoteOp::kMainVolume, "main_volume", {Field::kValue}, kMainVolumeMin, kMainVolumeMax},
    {RemoteOp::kMainMute, "main_mute", {Field::kOn}},
    {RemoteOp::kSceneLoad, "scene_load", {Field::kScene}},
    {RemoteOp::kAbSwap, "ab_swap", {}},
    {RemoteOp::kFocus, "focus", {Field::kOutput}},
    {RemoteOp::kOutputGain,
     "output_gain",
     {Field::kOutput, Field::kValue},
     kOutputGainSliderMin / 10.0,
     kOutputGainSliderMax / 10.0},
    {RemoteOp::kOutputMute, "output_mute", {Field::kOutput, Field::kOn}},
    {RemoteOp::kOutputPhase, "output_phase", {Field::kOutput, Field::kOn}},
    {RemoteOp::kBandGain, "band_gain", {Field::kOutput, Field::kBand, Field::kValue}, kBandMinGainDb, kBandMaxGainDb},
};

const char* FieldName(Field f) {
  for (const FieldRow& row : kFields) {
    if (row.field == f) return row.name;
  }
  // Each Field has a row in kFields, so this is not reached for them.
  return "";
}

bool Takes(const OpRow& row, const QString& key) {
  // "op" and "drag" are accepted for every op; any other key must be one of the row's fields.
  if (key == QLatin1String("op") || key == QLatin1String("drag")) return true;
  for (Field f : row.fields) {
    if (key == QLatin1String(FieldName(f))) return true;
  }
  return false;
}

ParsedMessage Refuse(std::string error) { return {std::nullopt, std::move(error)}; }

// A whole number within [lo, hi]; JSON numbers are doubles, so 3.0 counts and 3.5 does not.
std::optional<int> WholeIn(const QJsonValue& v, int lo, int hi) {
  if (!v.isDouble()) return std::nullopt;
  const double d = v.toDouble();
  // The range check comes before the cast, so the int always holds the value; NaN and infinities
  // fail isfinite.
  if (!std::isfinite(d) || d != std::floor(d) || d < lo || d > hi) return std::nullopt;
  return static_cast<int>(d);
}

}  // namespace

ParsedMessage ParseRemoteMessage(std::string_view text) {
  // The length is checked before parsing, so an oversized message costs no JSON work.
  if (text.size() > static_cast<size_t>(kMaxMessageBytes)) return Refuse("message longer than 16 KB");
  QJsonParseError parse_error{};
  const QJsonDocument doc =
      QJsonDocument::fromJson(QByteArray(text.data(), static_cast<qsizetype>(text.size())), &parse_error);
  if (parse_error.error != QJsonParseError::NoError || !doc.isObject()) return Refuse("not a JSON object");
  const QJsonObject o = doc.object();
  // A missing or non-string op reads as an empty name, which matches no row and is refused as
  // unknown.
  const QString op_name = o.value(QLatin1String("op")).toString();
  const OpRow* row = nullptr;
  for (const OpRow& r : kOps) {
    if (op_name == QLatin1String(r.name)) row = &r;
  }
  if (!row) return Refuse("unknown op");
  for (auto it = o.begin(); it != o.end(); ++it) {
    // The key is cut to 40 characters to keep the error sentence short.
    if (!Takes(*row, it.key())) return Refuse("unknown field \"" + it.key().left(40).toStdString() + "\"");
  }
  RemoteEdit edit;
  edit.op = row->op;
  if (o.contains(QLatin1String("drag"))) {
    if (!o.value(QLatin1String("drag")).isBool()) return Refuse("drag must be true or false");
    edit.drag = o.value(QLatin1String("drag")).toBool();
  }
  for (Field f : row->fields) {
    const QJsonValue v = o.value(QLatin1String(FieldName(f)));
    if (v.isUndefined()) return Refuse(std::string("missing field \"") + FieldName(f) + "\"");
    switch (f) {
      case Field::kValue: {
        // A non-number yields NaN here, and isDouble is tested as well, so a value such as "3"
        // given as a string is refused.
        const double d = v.toDouble(NAN);
        if (!v.isDouble() || !std::isfinite(d) || d < row->min || d > row->max) { return Refuse("value out of range"); }
        edit.value = d;
        break;
      }
      case Field::kOn:
        if (!v.isBool()) return Refuse("on must be true or false");
        edit.on = v.toBool();
        break;
      case Field::kOutput: {
        const std::optional<int> c = WholeIn(v, 0, kOutputCount - 1);
        if (!c) return Refuse("output out of range");
        edit.output = *c;
        break;
      }
      case Field::kScene: {
        const std::optional<int> s = WholeIn(v, 1, 10);
        if (!s) return Refuse("scene out of range");
        edit.scene = *s;
        break;
      }
      // The band is checked after this loop, and drag was handled above.
      case Field::kBand:
      case Field::kDrag: break;
    }
  }
  // The band's range depends on the output's class, so it is checked once the output is known.
  if (row->op == RemoteOp::kBandGain) {
    // For band_gain, kOutput comes before kBand in its row, so ClassBandCount is called with an
    // output already checked to be in range.
    const std::optional<int> b = WholeIn(o.value(QLatin1String("band")), 0, ClassBandCount(edit.output) - 1);
    if (!b) return Refuse("band out of range");
    edit.band = *b;
  }
  // The main volume is a slider position and an output's gain is held in whole dB.
  const bool whole = row->op == RemoteOp::kMainVolume || row->op == RemoteOp::kOutputGain;
  // A fraction is refused with the same sentence as a range error: an output_gain value of -6 is
  // taken, but -6.5 is not.
  if (whole && edit.value != std::floor(edit.value)) return Refuse("value out of range");
  return {edit, {}};
}

}  // namespace rm::remote
