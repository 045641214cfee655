#pragma once
// A main view with no window behind it: every call does nothing and every question is answered no.
// The client, the benchmarks and the test rigs derive from it and override only what they watch.
#include "model/sync/main_view.h"

namespace rm {

class NullMainView : public MainView {
 public:
  void SetConnectButton(ConnectButton) override {}
  void ShowMessage(const MessageRequest&) override {}
  // Nobody is there to answer, and each question asks whether to go on with something doubtful.
  bool AskQuestion(const MessageRequest&) override { return false; }
  void ShowLoading() override {}
  void CloseLoading() override {}
  void ClosePopups() override {}
  void CloseUpgradeWindow() override {}
  bool ForcedUpgradePending() override { return false; }
  bool UpgradeWindowOpen() override { return false; }
  void HandConnectionToUpgradeWindow() override {}
  void StartForcedUpgrade() override {}
  void ApplyToControls(const ApplyResult&) override {}
  void RefreshFromModel() override {}
  void UpdateEqualizer() override {}
};

}  // namespace rm
