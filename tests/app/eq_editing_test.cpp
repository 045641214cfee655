// Crossover and EQ editing in the main window on the virtual amplifier: band edits typed into the
// rows, crossover combos, drags on the curve control with the mouse, the bypass button and REW
// files, each checked by what the amplifier holds. With RM_SNAPSHOT_DIR set, the band-drag tests
// also save the window during the drag there.
#include <QAbstractButton>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTest>

#include <cmath>
#include <functional>
#include <memory>

#include "app/device_backend.h"
#include "app/main_window.h"
#include "connected_window.h"
#include "link/messages.h"
#include "link/dsp_subcommands.h"
#include "link/update_records.h"
#include "model/equalizer_manager.h"
#include "model/profile/band_grid.h"
#include "model/sync/connection_controller.h"
#include "sim/amp_profile.h"
#include "sim/virtual_amplifier.h"
#include "support/eventually.h"
#include "ui/controls/ui_equalizer.h"
#include "ui/file_dialog.h"

namespace rm::app::test {
namespace {

struct AmpBand {
  int freq = 0;
  double gain = 0;
  int type = 0;
};

class EqEditingTest : public ConnectedWindowTest {
 protected:
  void open(int dpi) {
    MainWindowOptions window_options;
    window_options.language = QStringLiteral("en");
    window_options.dpi = dpi;
    ASSERT_NO_FATAL_FAILURE(open_connected_window(window_options));
    // These tests pin the amplifier's own ranges; the driver protection's caps have their own tests.
    window_->manager().Protection().SetEnabled(false);
  }
  void TearDown() override {
    window_.reset();
    ui::FileDialog::reset_hooks();
    ConnectedWindowTest::TearDown();
  }

  AmpBand amp_band(int c, int b) {
    return amp_->with_device([&](sim::AmpDevice& d) {
      const uint8_t* e = d.live().eq_band(c, b);
      return AmpBand{e[0] << 8 | e[1], (e[4] & 0x1F) + e[5] / 10.0 - 18.0, e[4] >> 5};
    });
  }
  int amp_corner(int c, bool hp) {
    return amp_->with_device([&](sim::AmpDevice& d) {
      const uint8_t* e = d.live().entry(*sim::find_channel_family(DSP_FILTER_SET), 0, c);
      const uint8_t* half = hp ? e : e + 4;
      return half[1] << 8 | half[2];
    });
  }
  // Everything sent so far has reached the amplifier.
  void drain() {
    ASSERT_TRUE(pump_until([&] { return window_->link().idle(); }));
  }

  QWidget* find(const QString& name) { return window_->find(name); }
  void type_into(const QString& name, const QString& text, const char* event) {
    auto* edit = qobject_cast<QLineEdit*>(find(name));
    ASSERT_NE(edit, nullptr) << name.toStdString();
    edit->setText(text);
    window_->send_notification(edit, QLatin1String(event));
  }
  void choose(const QString& combo, int item) {
    auto* box = qobject_cast<QComboBox*>(find(combo));
    ASSERT_NE(box, nullptr) << combo.toStdString();
    box->setCurrentIndex(item);
    window_->send_notification(box, QStringLiteral("itemselect"));
  }
  ui::UIEqualizer* curve() { return qobject_cast<ui::UIEqualizer*>(find(QStringLiteral("equalizer"))); }
  void snapshot(const QString& name) {
    const QByteArray dir = qgetenv("RM_SNAPSHOT_DIR");
    if (!dir.isEmpty()) window_->grab().save(QString::fromUtf8(dir) + QLatin1Char('/') + name + QStringLiteral(".png"));
  }
};

TEST_F(EqEditingTest, TypedBandValuesReachTheAmplifierAndBadOnesFallBack) {
  open(96);
  type_into(QStringLiteral("eq_freq_3"), QStringLiteral("1k2"), "killfocus");
  type_into(QStringLiteral("eq_gain_3"), QStringLiteral("4.5"), "killfocus");
  drain();
  EXPECT_EQ(amp_band(0, 3).freq, 1200);
  EXPECT_NEAR(amp_band(0, 3).gain, 4.5, 1e-6);
  EXPECT_EQ(window_->control(QStringLiteral("eq_freq_3")).text(), QStringLiteral("1200"));
  // Out of range: the edit shows the stored frequency again; a gain beyond +12 dB is limited.
  type_into(QStringLiteral("eq_freq_3"), QStringLiteral("25000"), "killfocus");
  type_into(QStringLiteral("eq_gain_3"), QStringLiteral("30"), "killfocus");
  drain();
  EXPECT_EQ(window_->control(QStringLiteral("eq_freq_3")).text(), QStringLiteral("1200"));
  EXPECT_EQ(window_->control(QStringLiteral("eq_gain_3")).text(), QStringLiteral("12.0"));
  EXPECT_NEAR(amp_band(0, 3).gain, 12.0, 1e-6);
  // Setting the only gain back to 0 bypasses the output's EQ.
  type_into(QStringLiteral("eq_gain_3"), QStringLiteral("0"), "killfocus");
  EXPECT_EQ(window_->control(QStringLiteral("btn_bypass")).text(), QStringLiteral("Restore EQ"));
}

TEST_F(EqEditingTest, CrossoverTypeTwoMovesAnOddSlopeAndGreysTheOddItems) {
  open(96);
  choose(QStringLiteral("hp_type"), 1);
  choose(QStringLiteral("hp_slop"), 3);
  choose(QStringLiteral("hp_type"), 2);
  auto* slope = qobject_cast<QComboBox*>(find(QStringLiteral("hp_slop")));
  ASSERT_NE(slope, nullptr);
  EXPECT_EQ(slope->currentIndex(), 4);
  auto* model = qobject_cast<QStandardItemModel*>(slope->model());
  ASSERT_NE(model, nullptr);
  for (int item = 1; item <= 8; ++item) EXPECT_EQ(model->item(item)->isEnabled(), item % 2 == 0) << item;
  // The high-pass typed above the low-pass is stored as the low-pass frequency.
  type_into(QStringLiteral("lp_freq"), QStringLiteral("2k5"), "return");
  type_into(QStringLiteral("hp_freq"), QStringLiteral("9000"), "return");
  drain();
  EXPECT_EQ(window_->control(QStringLiteral("hp_freq")).text(), QStringLiteral("2500Hz"));
  EXPECT_EQ(amp_corner(0, true), 2500);
}

// A band drag in PEQ mode moves frequency and gain; in GEQ mode only the gain. Hovering over a
// disabled band sends nothing.
TEST_F(EqEditingTest, CurveDragsEditTheFocusedOutputOnTheAmplifier) {
  for (int dpi : {96, 192}) {
    SCOPED_TRACE(dpi);
    open(dpi);
    for (bool peq : {true, false}) {
      if (window_->control(QStringLiteral("btn_arg_eq")).selected() != peq) {
        ui::MessageBox::set_next_answer(1);
        QTest::mouseClick(qobject_cast<QAbstractButton*>(find(QStringLiteral("btn_arg_eq"))), Qt::LeftButton);
      }
      ASSERT_EQ(curve()->dragAllDirection(), peq);
      const int band = peq ? 8 : 12;
      const int freq_before = window_->manager().LiveProfile().Band(0, band)->freq;
      const ui::PlotFrame f = curve()->plotFrame();
      const QPoint from = curve()->bandMarker(band).point;
      const QPoint to(from.x() + f.px(40), f.y_of_db(6.0));
      QTest::mousePress(curve(), Qt::LeftButton, Qt::NoModifier, from);
      QTest::mouseMove(curve(), (from + to) / 2);
      QTest::mouseMove(curve(), to);
      snapshot(QStringLiteral("band_drag_%1_%2").arg(peq ? "peq" : "geq").arg(dpi * 100 / 96));
      QTest::mouseRelease(curve(), Qt::LeftButton, Qt::NoModifier, to);
      drain();
      const AmpBand got = amp_band(0, band);
      EXPECT_NEAR(got.gain, 6.0, 0.3);
      if (peq) EXPECT_GT(got.freq, freq_before);
      else EXPECT_EQ(got.freq, freq_before);
      EXPECT_EQ(window_->control(QStringLiteral("eq_gain_%d"), band).text(),
                QString::number(window_->manager().LiveProfile().Band(0, band)->eqGain, 'f', 1));
    }
    // A disabled band with a stored gain: hovering and clicking it change and send nothing.
    // click(): at scale 200 the box's indicator does not cover the middle of its 36-pixel row.
    qobject_cast<QAbstractButton*>(find(QStringLiteral("pt_enable_12")))->click();
    drain();
    ASSERT_EQ(window_->manager().LiveProfile().Band(0, 12)->enable, 0);
    const size_t before = amp_->commands_received();
    const QPoint p = curve()->bandMarker(12).point;
    QTest::mouseMove(curve(), p);
    QTest::mouseClick(curve(), Qt::LeftButton, Qt::NoModifier, p);
    drain();
    EXPECT_EQ(amp_->commands_received(), before);
    EXPECT_EQ(window_->manager().LiveProfile().Band(0, 12)->enable, 0);
    window_.reset();
  }
}

// The row's type mark takes the band type's colour, from the combo and from a device report.
TEST_F(EqEditingTest, BandTypeColoursTheRowFromTheComboAndFromAReport) {
  open(96);
  const QPoint p = curve()->bandMarker(4).point;
  QTest::mouseClick(curve(), Qt::LeftButton, Qt::NoModifier, p);
  ASSERT_EQ(curve()->currentBand(), 4);
  ASSERT_TRUE(window_->control(QStringLiteral("comb_eq_type")).enabled());
  choose(QStringLiteral("comb_eq_type"), 1);
  drain();
  EXPECT_EQ(amp_band(0, 4).type, 1);
  EXPECT_EQ(window_->control(QStringLiteral("eq_type_%d"), 4).text_color(), 0xFF0088FFu);
  EXPECT_FALSE(window_->control(QStringLiteral("eq_gain_%d"), 4).enabled());
  auto r = std::make_unique<EqBandUpdate>();
  r->channel = 0;
  r->band = 7;
  r->freq = 450;
  r->Q = 2.0f;
  r->type = 4;
  PostedMessage message{WindowSlot::Main, WM_READ_DSP_VALUE, DSP_EQ_CH, std::move(r)};
  window_->controller().HandleMessage(message);
  EXPECT_EQ(window_->control(QStringLiteral("eq_type_%d"), 7).text_color(), 0xFFFF0000u);
  EXPECT_EQ(window_->control(QStringLiteral("eq_type_%d"), 4).text_color(), 0xFF0088FFu);
}

TEST_F(EqEditingTest, RewExportThenImportIntoAnotherOutputGivesEqualBands) {
  open(96);
  type_into(QStringLiteral("eq_gain_2"), QStringLiteral("-3"), "killfocus");
  type_into(QStringLiteral("eq_q_2"), QStringLiteral("1.41"), "killfocus");
  type_into(QStringLiteral("eq_freq_5"), QStringLiteral("1k"), "killfocus");
  type_into(QStringLiteral("eq_gain_5"), QStringLiteral("2.5"), "killfocus");
  const QString path = work_.filePath(QStringLiteral("ch1.txt"));
  ui::FileDialog::set_next_file(path);
  QTest::mouseClick(qobject_cast<QAbstractButton*>(find(QStringLiteral("btn_rew_export"))), Qt::LeftButton);
  ASSERT_TRUE(QFile::exists(path));
  QTest::mouseClick(qobject_cast<QAbstractButton*>(find(QStringLiteral("ch_enable_2"))), Qt::LeftButton);
  ASSERT_EQ(window_->manager().Device().focusedOutput, 2);
  ui::FileDialog::set_next_file(path);
  ui::MessageBox::set_next_answer(1);  // replace the bands
  ui::MessageBox::set_next_answer(0);  // the import's summary
  QTest::mouseClick(qobject_cast<QAbstractButton*>(find(QStringLiteral("btn_rew_import"))), Qt::LeftButton);
  drain();
  // The question came before the send; the summary names the Q put on the amplifier's tenths.
  ASSERT_GE(ui::MessageBox::shown_count(), 2);
  ASSERT_TRUE(ui::MessageBox::last_shown());
  EXPECT_TRUE(ui::MessageBox::last_shown()->text.contains(QStringLiteral("Q 1.41 rounded to 1.4")));
  const SceneProfile& p = window_->manager().LiveProfile();
  for (int b = 0; b < p.BandCount(0); ++b) EXPECT_EQ(*p.Band(2, b), SnappedToGrid(*p.Band(0, b))) << b;
  EXPECT_FLOAT_EQ(p.Band(2, 2)->eqFactor, 1.4f);
  EXPECT_NEAR(amp_band(2, 2).gain, -3.0, 1e-6);
  EXPECT_EQ(amp_band(2, 5).freq, 1000);
  // Text that is not REW changes nothing and says why.
  QFile other(work_.filePath(QStringLiteral("notes.txt")));
  ASSERT_TRUE(other.open(QIODevice::WriteOnly));
  other.write("shopping list\n");
  other.close();
  ui::FileDialog::set_next_file(other.fileName());
  ui::MessageBox::set_next_answer(0);
  QTest::mouseClick(qobject_cast<QAbstractButton*>(find(QStringLiteral("btn_rew_import"))), Qt::LeftButton);
  ASSERT_TRUE(ui::MessageBox::last_shown());
  EXPECT_TRUE(ui::MessageBox::last_shown()->text.contains(QStringLiteral("not REW filter text")));
  EXPECT_FLOAT_EQ(p.Band(2, 2)->eqGain, -3.0f);
}

}  // namespace
}  // namespace rm::app::test
