/*
 * Wires a virtual amplifier, a DeviceLink that posts to a CollectingPoster, a model and a
 * recording view into a real ConnectionController. Posted messages reach the controller only when
 * pump is called, standing in for the window's loop, and settle repeats that until the worker has
 * ended and the queue is empty. Tests call connect first, which starts the connection and then
 * settles. FakeView keeps every call the controller makes so tests can inspect buttons, messages,
 * questions and counters afterwards.
 */
#pragma once
// The connection controller against the virtual amplifier: the real device link, a recording view,
// and a message pump that plays the main window's part on the test thread.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "link/device_link.h"
#include "link/messages.h"
#include "model/sync/connection_controller.h"
#include "model/sync/null_main_view.h"
#include "sim/virtual_amplifier.h"
#include "support/eventually.h"

namespace rm::sync_test {

// Records each view call; answer_yes decides what every question is answered with.
class FakeView final : public NullMainView {
 public:
  void SetConnectButton(ConnectButton state) override { buttons.push_back(state); }
  void ShowMessage(const MessageRequest& message) override { messages.push_back(message); }
  bool AskQuestion(const MessageRequest& question) override {
    questions.push_back(question);
    return answer_yes;
  }
  void ShowLoading() override { ++loading_shown; }
  void CloseLoading() override { ++loading_closed; }
  void ClosePopups() override { ++popups_closed; }
  void StartForcedUpgrade() override { ++forced_upgrades; }
  void ApplyToControls(const ApplyResult& applied) override { applied_effects.push_back(applied); }
  void RefreshFromModel() override { ++refreshes; }
  void UpdateEqualizer() override { ++equalizer_updates; }

  // With no button state recorded yet, the button counts as Disconnected; otherwise it is the last
  // state set.
  ConnectButton button() const { return buttons.empty() ? ConnectButton::Disconnected : buttons.back(); }
  std::vector<std::string> message_keys() const {
    std::vector<std::string> keys;
    for (const auto& m : messages) keys.push_back(m.key);
    return keys;
  }

  bool answer_yes = true;
  std::vector<ConnectButton> buttons;
  std::vector<MessageRequest> messages;
  std::vector<MessageRequest> questions;
  std::vector<ApplyResult> applied_effects;
  int loading_shown = 0, loading_closed = 0, popups_closed = 0, forced_upgrades = 0, refreshes = 0,
      equalizer_updates = 0;
};

// Zero report delay lets the amplifier answer without the test moving the clock.
inline sim::AmpOptions fast_options() {
  sim::AmpOptions o;
  o.report_delay_ms = 0;
  return o;
}

template <class ClockT = ManualClock>
struct SyncRig {
  // amp and link are built from clock and poster, which are declared before them, so member order
  // matters here.
  explicit SyncRig(sim::AmpOptions options = fast_options()) : amp(clock, options), link(amp, poster, clock) {
    link.configure(LinkConfig{});
    // The marker lambda answers true only for names the test has put into markers.
    controller = std::make_unique<ConnectionController>(manager, link, view,
                                                        [this](const char* name) { return markers.count(name) > 0; });
  }
  // The controller is destroyed explicitly while the link, view and manager it refers to still
  // exist.
  ~SyncRig() { controller.reset(); }

  // Hands every message posted so far to the controller, as the window's loop does; returns the ids.
  std::vector<uint32_t> pump() {
    std::vector<uint32_t> ids;
    for (const PostedMessage& m : poster.take()) {
      ids.push_back(m.id);
      all_ids.push_back(m.id);
      controller->HandleMessage(m);
    }
    return ids;
  }
  // Pumps until the worker has ended and nothing is left to handle.
  bool settle() {
    // idle is read before pumping, so messages a worker posted just before ending are still
    // handled in this round; the condition holds only when the worker had already stopped and the
    // pump left the queue empty.
    return test::eventually([&] {
      const bool idle = !controller->WorkerRunning();
      pump();
      return idle && poster.size() == 0;
    });
  }
  bool connect() {
    controller->Connect(true);
    return settle();
  }
  // Searches every id pumped since the rig was built, not only the last pump's.
  bool posted(uint32_t id) const {
    for (uint32_t x : all_ids)
      if (x == id) return true;
    return false;
  }

  ClockT clock;
  sim::VirtualAmplifier amp;
  CollectingPoster poster;
  DeviceLink link;
  EqualizerManager manager;
  FakeView view;
  std::set<std::string> markers;
  std::vector<uint32_t> all_ids;
  std::unique_ptr<ConnectionController> controller;
};

}  // namespace rm::sync_test
