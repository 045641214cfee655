/*
 * Builds the ordered list of edit names that Left and Right walk through, and answers which name
 * comes after or before a given one. Return inside the EQ rows follows a separate band-by-band
 * order. Both functions keep no state: the caller passes the band count and which boundary edits
 * are enabled.
 */
#include "app/panels/focus_cycle.h"

#include <QRegularExpression>
#include <QStringList>

namespace rm::app {
namespace {

constexpr int kChannels = 10;

// Order for band_count 3: eq_freq_0..2, eq_q_0..2, eq_gain_0..2, then ten volumes, ten delays and
// the three fixed names, which makes 32 names. A band count of 0 leaves only the channel and fixed
// edits.
QStringList cycle(const FocusCycleState& state) {
  QStringList names;
  for (const char* pattern : {"eq_freq_%1", "eq_q_%1", "eq_gain_%1"}) {
    for (int band = 0; band < state.band_count; ++band) names << QString::fromLatin1(pattern).arg(band);
  }
  for (const char* pattern : {"edit_ch_volume_%1", "edit_ch_delay_%1"}) {
    for (int ch = 0; ch < kChannels; ++ch) names << QString::fromLatin1(pattern).arg(ch);
  }
  names << QStringLiteral("hp_freq") << QStringLiteral("lp_freq") << QStringLiteral("edit_main_volume");
  return names;
}

}  // namespace

QString next_in_cycle(const QString& current, bool forward, const FocusCycleState& state) {
  const QStringList names = cycle(state);
  const qsizetype at = names.indexOf(current);
  if (at < 0) return {};
  // GEQ mode: band 0's frequency edit cannot take the focus, so the cycle enters at its gain.
  if (forward && current == QLatin1String("edit_main_volume") && !state.first_freq_enabled) {
    return QStringLiteral("eq_gain_0");
  }
  // Going back from band 0's gain would normally land on the last band's Q; when that edit is
  // disabled, the cycle jumps straight to the main volume instead.
  if (!forward && current == QLatin1String("eq_gain_0") && !state.last_q_enabled) {
    return QStringLiteral("edit_main_volume");
  }
  const qsizetype n = names.size();
  // Adding n-1 rather than subtracting 1 keeps the index non-negative. Going backward from index 0
  // gives (0 + n-1) % n = n-1, the main volume.
  return names[(at + (forward ? 1 : n - 1)) % n];
}

QString next_on_return(const QString& current, int band_count) {
  static const QRegularExpression eq_edit(QStringLiteral("^eq_(freq|q|gain)_(\\d+)$"));
  const auto match = eq_edit.match(current);
  // Refusing a band count of 0 or less also keeps the modulo below from dividing by zero.
  if (!match.hasMatch() || band_count <= 0) return {};
  const QString field = match.captured(1);
  const int band = match.captured(2).toInt();
  if (field == QLatin1String("freq")) return QStringLiteral("eq_q_%1").arg(band);
  if (field == QLatin1String("q")) return QStringLiteral("eq_gain_%1").arg(band);
  // Gain moves on to the next band's frequency. With 21 bands, eq_gain_20 wraps to eq_freq_0.
  return QStringLiteral("eq_freq_%1").arg((band + 1) % band_count);
}

}  // namespace rm::app
