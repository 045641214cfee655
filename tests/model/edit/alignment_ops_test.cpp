// Time alignment from distances: planned on the grid of the delay unit, applied as one request that
// gives each output exactly its own delay, and refused whole on bad input.
#include "model/edit/alignment_ops.h"

#include <gtest/gtest.h>

#include <cmath>

#include "amp_state.h"
#include "link/dsp_subcommands.h"

namespace rm::sync_test {
namespace {

int AmpDelayUs(SyncRig<>& rig, int c) {
  const std::vector<uint8_t> e = AmpEntry(rig, DSP_DELAY_CH, c);
  return e.size() == 3 ? e[0] * 1000 + (e[1] << 8 | e[2]) : -1;
}

TEST(AlignmentOps, ThreeSpeakersAlignedInOneRequestRegardlessOfGroups) {
  SyncRig<> rig;
  ASSERT_TRUE(rig.connect());
  SceneProfile& p = rig.manager.LiveProfile();
  // Outputs 0 and 4 share a synchronize group: a plain delay edit would carry one's change to the
  // other, an alignment must not.
  p.synchronizeGroup.set(0, 1);
  p.synchronizeGroup.set(4, 1);
  p.outputs.at(7)->delay = 3.0f;
  const SpeakerDistance speakers[] = {{0, 1.20}, {1, 1.35}, {4, 0.95}};
  const AlignmentPlan plan = PlanAlignment(rig.manager, speakers, 20.0);
  ASSERT_TRUE(plan.ok());
  const size_t before = rig.amp.commands_received();
  EXPECT_EQ(ApplyAlignment(rig.manager, rig.link, plan), (ChangedOutputs{0, 1, 4}));
  ASSERT_TRUE(Drained(rig));
  EXPECT_EQ(rig.amp.commands_received(), before + 1);
  EXPECT_EQ(AmpDelayUs(rig, 0), 437);
  EXPECT_EQ(AmpDelayUs(rig, 1), 0);
  EXPECT_EQ(AmpDelayUs(rig, 4), 1165);
  EXPECT_EQ(AmpDelayUs(rig, 7), 3000);
  EXPECT_NEAR(p.outputs.at(4)->delay, 1.165, 1e-6);
}

TEST(AlignmentOps, TheCentimetreUnitPlansOnItsOwnSteps) {
  SyncRig<> rig;
  ASSERT_TRUE(rig.connect());
  rig.manager.Device().delayUnit = DelayUnit::kCentimetres;
  const SpeakerDistance speakers[] = {{2, 0.0}, {3, 1.0}};
  const AlignmentPlan plan = PlanAlignment(rig.manager, speakers, 20.0);
  ASSERT_TRUE(plan.ok());
  EXPECT_NEAR(plan.delays[0].delayMs, 101 * 15.0 / 519, 1e-12);
  ApplyAlignment(rig.manager, rig.link, plan);
  // Stored as the amplifier holds it: on the centimetre step, then in whole microseconds.
  EXPECT_NEAR(rig.manager.LiveProfile().outputs.at(2)->delay, std::round(101 * 15.0 / 519 * 1000.0) / 1000.0, 1e-6);
}

TEST(AlignmentOps, BadInputSendsNothing) {
  SyncRig<> rig;
  ASSERT_TRUE(rig.connect());
  const SpeakerDistance outsideOutputs[] = {{10, 1.0}, {1, 1.0}};
  const SpeakerDistance tooFar[] = {{0, 9.0}, {1, 0.5}};
  const AlignmentPlan bad[] = {PlanAlignment(rig.manager, outsideOutputs, 20.0),
                               PlanAlignment(rig.manager, tooFar, 20.0)};
  EXPECT_EQ(bad[0].error, AlignmentError::kDistanceOutOfRange);
  EXPECT_EQ(bad[0].output, 10);
  EXPECT_EQ(bad[1].error, AlignmentError::kDelayOutOfRange);
  const size_t before = rig.amp.commands_received();
  for (const AlignmentPlan& plan : bad) EXPECT_TRUE(ApplyAlignment(rig.manager, rig.link, plan).empty());
  EXPECT_TRUE(rig.link.idle());
  EXPECT_EQ(rig.amp.commands_received(), before);
}

}  // namespace
}  // namespace rm::sync_test
