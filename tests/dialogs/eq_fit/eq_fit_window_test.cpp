// The EQ fit window: its route table names controls of its layout and events the toolkit sends, and
// every kind of bad input (a file that is no usable measurement, a range it does not cover, a typed
// value that is no number, a fit that cannot improve) shows its reason and sends nothing.
#include "dialogs/eq_fit/eq_fit_window.h"

#include <gtest/gtest.h>

#include <QDir>
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "dialogs/dialog_rig.h"
#include "model/protection/protection_rules.h"
#include "dialogs/languages.h"
#include "support/measurement_file.h"
#include "support/synthetic_measurement.h"
#include "ui/file_dialog.h"
#include "ui/message_box.h"
#include "ui/notifications.h"

namespace rm::dialogs::test {
namespace {

// Builds n lines of "frequency level" text with frequencies spaced geometrically from lo to hi,
// all at the same level. For example, n = 3, lo = 100 and hi = 1000 give 100.000, 316.228 and
// 1000.000. n must be at least 2, because i is divided by n - 1.
std::string Points(int n, double lo, double hi, const char* level = "75") {
  std::string s;
  for (int i = 0; i < n; ++i) {
    char line[80];
    std::snprintf(line, sizeof line, "%.3f %s\n", lo * std::pow(hi / lo, double(i) / (n - 1)), level);
    s += line;
  }
  return s;
}

// One row of the table: the window's message must contain reason, whether the refusal comes at
// load time or at fit time.
struct BadInput {
  const char* name;
  std::string file;                                        // the measurement file's text; empty: no file is chosen
  std::vector<std::pair<const char*, const char*>> typed;  // edit, text, typed before the fit
  const char* reason;
};

TEST(EqFitWindow, BadInputShowsItsReasonAndSendsNothing) {
  use_language("en");
  std::string good;
  {
    // good is a valid synthetic measurement written back as plain text lines, so the rows that use
    // it fail only on a typed setting.
    const rew::Measurement m = rm::test::MakeSyntheticMeasurement(3, 3).measurement;
    for (size_t i = 0; i < m.freq.size(); ++i)
      good += std::to_string(m.freq[i]) + " " + std::to_string(m.spl[i]) + "\n";
  }
  // One byte over rew::kMaxMeasurementBytes, so the row tests the file's size and not its content.
  const std::string huge(rew::kMaxMeasurementBytes + 1, '*');
  // Each row breaks one rule. Five points is below the ten the message asks for. Twelve points end
  // at 1000 and are followed by 500. A level reads nan. A typed low range of 20 lies below the
  // file's 100. A zero band count is typed. Sixty points at one level leave nothing to correct.
  const BadInput rows[] = {
      {"no measurement", "", {}, "Load a measurement first"},
      {"five points", Points(5, 100, 1000), {}, "at least 10 are needed"},
      {"frequencies fall", Points(12, 100, 1000) + "500 80\n", {}, "frequencies must increase"},
      {"a level that is NaN", Points(12, 100, 1000) + "2000 nan\n", {}, "is not a number"},
      {"range beyond the measurement", Points(40, 100, 1000), {{"edit_range_lo", "20"}}, "is not inside it"},
      {"larger than any export", huge, {}, "cannot be read"},
      {"boost typed as words", good, {{"edit_max_boost", "lots"}}, "Largest boost (dB): this is not a number"},
      {"no band count", good, {{"edit_bands", "0"}}, "a whole number from 1 to 21"},
      {"flat already", Points(60, 20, 20000), {}, "cannot improve"},
  };
  for (const BadInput& row : rows) {
    SCOPED_TRACE(row.name);
    // The hooks are reset for each row, so shown_count counts only the questions this row raised.
    ui::MessageBox::reset_hooks();
    // A new rig for each row gives every row the same bands and command count to compare against.
    DialogRig rig;
    const auto row_of = [&rig] {
      const auto r = rig.manager.LiveProfile().BandRow(0);
      return std::vector<EqBand>(r.begin(), r.end());
    };
    const std::vector<EqBand> bands_before = row_of();
    const size_t commands_before = rig.amp.commands_received();
    // The window opens on output 0 without a measurement, which is the state the "no measurement"
    // row relies on.
    EqFitWindow w(nullptr, rig.manager, rig.link, 0, std::nullopt, QString());
    const QString path = QDir(QString::fromStdString(::testing::TempDir())).filePath(QStringLiteral("eq_fit_bad.txt"));
    if (!row.file.empty()) {
      std::FILE* f = std::fopen(path.toLocal8Bit().constData(), "wb");
      ASSERT_NE(f, nullptr);
      std::fwrite(row.file.data(), 1, row.file.size(), f);
      std::fclose(f);
      ui::FileDialog::set_next_file(path);
      w.send_notification(w.find(QStringLiteral("btn_load_measurement")), QStringLiteral("click"));
    }
    // A message right after the load means the load itself refused, so the typed values and the
    // fit are tried only when the load passed or no file was chosen.
    QString reason = w.message();
    if (reason.isEmpty()) {
      for (const auto& [edit, text] : row.typed) w.control(QLatin1String(edit)).set_text(QLatin1String(text));
      w.send_notification(w.find(QStringLiteral("btn_fit")), QStringLiteral("click"));
      reason = w.message();
    }
    EXPECT_TRUE(reason.contains(QLatin1String(row.reason))) << reason.toStdString();
    // Apply must be disabled, and a forced click must neither apply nor ask the question.
    EXPECT_FALSE(w.control(QStringLiteral("btn_apply")).enabled());
    w.send_notification(w.find(QStringLiteral("btn_apply")), QStringLiteral("click"));
    EXPECT_FALSE(w.applied());
    EXPECT_EQ(ui::MessageBox::shown_count(), 0);  // nothing was asked, so nothing could be sent
    // Settling first lets any queued command reach the amplifier before the counts are compared.
    ASSERT_TRUE(rig.settle());
    EXPECT_EQ(rig.amp.commands_received(), commands_before);
    EXPECT_EQ(row_of(), bands_before);
  }
  ui::FileDialog::reset_hooks();
}

TEST(EqFitWindow, TheProtectionsBoostBoundsTheFitAndNothingIsSentUntilTheQuestionIsAnswered) {
  use_language("en");
  ui::MessageBox::reset_hooks();
  DialogRig rig;
  OutputRules rules;
  rules.maxBoostDb = 1.0f;
  // The boost limit of 1 dB is set on output 0 before the window opens, so the fit sees it.
  ASSERT_FALSE(rig.manager.Protection().SetOwnRules(0, rules));
  // The measurement is passed in directly, so no file load is involved.
  EqFitWindow w(nullptr, rig.manager, rig.link, 0, rm::test::MakeSyntheticMeasurement(5, 8).measurement,
                QStringLiteral("m.txt"));
  w.send_notification(w.find(QStringLiteral("btn_fit")), QStringLiteral("click"));
  ASSERT_FALSE(w.result().bands.empty());
  EXPECT_TRUE(w.message().contains(QStringLiteral("limits boosts on this output to 1.0 dB")))
      << w.message().toStdString();
  // Every fitted band keeps its gain within the 1 dB limit.
  for (const EqBand& b : w.result().bands) EXPECT_LE(b.eqGain, 1.0f);
  ASSERT_TRUE(rig.settle());
  const size_t commands_before = rig.amp.commands_received();
  // Answering 0 to the question must leave the window unapplied and the command count unchanged.
  ui::MessageBox::set_next_answer(0);
  w.send_notification(w.find(QStringLiteral("btn_apply")), QStringLiteral("click"));
  ASSERT_TRUE(rig.settle());
  EXPECT_FALSE(w.applied());
  EXPECT_EQ(rig.amp.commands_received(), commands_before);
  // Answering 1 applies, and the commands then reach the amplifier.
  ui::MessageBox::set_next_answer(1);
  w.send_notification(w.find(QStringLiteral("btn_apply")), QStringLiteral("click"));
  ASSERT_TRUE(rig.settle());
  EXPECT_TRUE(w.applied());
  EXPECT_GT(rig.amp.commands_received(), commands_before);
  // The model's bands of output 0 match the fitted bands slot by slot.
  for (size_t b = 0; b < w.result().bands.size(); ++b) {
    EXPECT_EQ(*rig.manager.LiveProfile().Band(0, static_cast<int>(b)), w.result().bands[b]) << b;
  }
  EXPECT_TRUE(rig.manager.TakeHeld().empty());  // within the rules from the start: nothing held back
}

}  // namespace
}  // namespace rm::dialogs::test
