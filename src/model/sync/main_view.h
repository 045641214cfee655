#pragma once
// What the connection controller asks of the main window, without naming any widget toolkit. The
// window implements it; the client and the benchmarks use NullMainView, tests a recording fake.
// Every call comes on the UI thread.
#include <string>
#include <utility>
#include <vector>

#include "model/sync/record_apply.h"

namespace rm {

// The connect button's three looks. Disconnected: "${btn_disconnected}", unchecked, text colour
// 0xFFFF0000, and still clickable so the user can connect again. Connecting: "${btn_connecting}".
// Connected: "${btn_connected}", checked, text colour 0xFFFFFFFF, enabled.
enum class ConnectButton { Disconnected, Connecting, Connected };

// A message box with the title "${tips}": the language key of its text (without "${" "}"), printf
// arguments for the placeholders of that text, and, for a question, the yes/no buttons.
struct MessageRequest {
  MessageRequest() = default;
  MessageRequest(std::string key_, std::vector<int> args_ = {}, bool deferred_ = false,
                 std::vector<std::string> items_ = {})
      : key(std::move(key_)), args(std::move(args_)), deferred(deferred_), items(std::move(items_)) {}

  std::string key;
  std::vector<int> args;
  // Shown after the current handler returns (the plug-out notice), instead of at once.
  bool deferred = false;
  // Language keys of items listed under the text, one per line (the settings that could not be read).
  std::vector<std::string> items;
  // The items are shown as they stand, not as language keys (settings named with their values).
  bool literalItems = false;
  bool operator==(const MessageRequest&) const = default;
};

class MainView {
 public:
  virtual ~MainView() = default;

  virtual void SetConnectButton(ConnectButton state) = 0;
  // One "${confirm}" button.
  virtual void ShowMessage(const MessageRequest& message) = 0;
  // "${confirm}" / "${cancel}": true for yes.
  virtual bool AskQuestion(const MessageRequest& question) = 0;
  // WM_SHOW_LOADING (close any loading window and open a new modal one) and WM_CLOSE_LOADING.
  virtual void ShowLoading() = 0;
  virtual void CloseLoading() = 0;
  // Closes the upgrade window and the message window, if open, with result 1.
  virtual void ClosePopups() = 0;
  // Closes the upgrade window, if open, with result 1.
  virtual void CloseUpgradeWindow() = 0;

  // Forced-upgrade state of the upgrade windows (false while the program has no upgrade windows).
  virtual bool ForcedUpgradePending() = 0;
  virtual bool UpgradeWindowOpen() = 0;
  // Hands the freshly opened connection to the forced-upgrade window.
  virtual void HandConnectionToUpgradeWindow() = 0;
  // The user agreed to the forced upgrade: write the images and open the upgrade window.
  virtual void StartForcedUpgrade() = 0;

  // One applied update record: refresh the controls it names, stop timer 4114 on a volume report,
  // and run the click, bridge and synchronize routines its effects ask for.
  virtual void ApplyToControls(const ApplyResult& applied) = 0;
  // Every control from the live profile (after a profile push).
  virtual void RefreshFromModel() = 0;
  // UpdateEqualizer(-1): the curve control shows the recomputed curves of every output.
  virtual void UpdateEqualizer() = 0;
};

}  // namespace rm
