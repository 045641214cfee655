/*
 * Shows and edits the bridge flags of the live profile, one check box per pair of outputs, laid
 * out in rows of three. refresh only copies the profile's flags into the boxes. send_flags passes
 * every stored flag to SetBridgeFlag. A click sets the clicked pair through SetBridge, then
 * redraws the screen and waits on the queue.
 */
#include "app/panels/bridge_panel.h"

#include "app/panels/row_grid.h"
#include "model/edit/bridge_ops.h"
#include "model/edit/output_ops.h"
#include "model/edit/queue_wait.h"
#include "model/equalizer_manager.h"
#include "model/profile/output_topology.h"

namespace rm::app {
namespace {

constexpr int kBridgeColumns = 3;

}  // namespace

BridgePanel::BridgePanel(MainScreen& screen) : Panel(screen) {
  notify_routes_ = {
      {"bridge_checkbox_*", ui::event::kClick, on(&BridgePanel::on_bridge), "bridge"},
  };
}

void BridgePanel::build() {
  window().load_rows(QStringLiteral("bridge_list"), QStringLiteral("xml/row_bridge.ui"), kBridgePairCount);
  arrange_grid(window().find(QStringLiteral("bridge_list")), [](int k) {
    return std::pair{k / kBridgeColumns, k % kBridgeColumns};
  });
  for (int k = 0; k < kBridgePairCount; ++k) {
    // Pair k joins outputs 2k+1 and 2k+2; for example, k = 2 reads "5+6".
    control(QStringLiteral("bridge_checkbox_%d"), k).set_text(QStringLiteral("%1+%2").arg(2 * k + 1).arg(2 * k + 2));
  }
}

void BridgePanel::refresh() {
  const SceneProfile& p = manager().LiveProfile();
  for (int k = 0; k < kBridgePairCount; ++k) {
    control(QStringLiteral("bridge_checkbox_%d"), k).set_selected(*p.bridge.at(k) != 0);
  }
}

void BridgePanel::send_flags() {
  const SceneProfile& p = manager().LiveProfile();
  for (int k = 0; k < kBridgePairCount; ++k) SetBridgeFlag(manager(), link(), k, *p.bridge.at(k) != 0, true);
}

void BridgePanel::on_bridge(const ui::Notification& n) {
  const int k = n.index;
  if (k < 0 || k >= kBridgePairCount) return;
  // The new flag is read from the box's selected state, not from the profile.
  SetBridge(manager(), link(), k, control(n.name).selected(), true);
  // Both screen hooks may be unset and are then skipped; the redraw comes before the wait.
  if (screen_.redraw) screen_.redraw();
  if (screen_.wait_for_queue) screen_.wait_for_queue(kBridgeQueueWaitSteps);
}

}  // namespace rm::app
