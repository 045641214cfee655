#include "app/panels/dialogs_panel.h"

#include <utility>

#include "base/log.h"
#include "dialogs/compressors/compressors_window.h"
#include "dialogs/debug_memory/mem_wr_window.h"
#include "dialogs/mixer/mixer_window.h"
#include "dialogs/noise_threshold/noise_threshold_window.h"
#include "dialogs/preferences/preference_window.h"
#include "dialogs/protection/protection_rules_window.h"
#include "model/edit/bridge_ops.h"
#include "model/edit/preferences.h"
#include "model/equalizer_manager.h"
#include "model/protection/protection_check.h"
#include "ui/notifications.h"

namespace rm::app {

DialogsPanel::DialogsPanel(MainScreen& screen, std::function<void()> redraw, remote::RemoteService* remote)
    : Panel(screen), redraw_(std::move(redraw)), remote_(remote) {
  using P = DialogsPanel;
  notify_routes_ = {
      {"btn_debug", ui::event::kClick, on(&P::on_debug), "debug memory window"},
      {"btn_protection_rules", ui::event::kClick, on(&P::on_protection_rules), "protection rules dialog"},
  };
  menu_routes_ = {
      {"option_item_preference", on(&P::on_preference), "preferences dialog"},
      {"advance_item_mixer", on(&P::on_mixer), "input mixer dialog"},
      {"advance_item_noise_threshold", on(&P::on_noise_threshold), "noise threshold dialog"},
      {"advance_item_compressors_on", on(&P::on_compressors), "compressor dialog"},
  };
}

void DialogsPanel::build() {
  LoadLinkPreferences(manager().Device(), store_);
  // A damaged protection entry falls back to the role's rules; the log says which.
  for (const std::string& message : manager().Protection().Load(store_)) logf("%s\n", message.c_str());
}

void DialogsPanel::on_debug(const ui::Notification&) {
  dialogs::MemWrWindow memory(&window(), link(), store_);
  memory.run_modal();
}

void DialogsPanel::on_protection_rules(const ui::Notification&) {
  const int c = manager().Device().focusedOutput;
  dialogs::ProtectionRulesWindow rules(&window(), manager().Protection(), store_, c,
                                       ProtectedRole(manager().LiveProfile(), c));
  // New rules decide the edits from now on; what the amplifier plays stays as it is.
  if (rules.run_modal() == 1) redraw_();
}

void DialogsPanel::on_preference(const ui::MenuItemRecord&) {
  dialogs::PreferenceWindow preferences(&window(), manager(), link(), store_, remote_);
  preferences.run_modal();
  // The USB mode may have moved a USB source to the other one.
  if (preferences.switched_source()) redraw_();
  if (preferences.source_sent()) screen_.start_main_volume_poll();
}

void DialogsPanel::on_mixer(const ui::MenuItemRecord&) {
  // A bridge switched in the mixer runs the same bridge routine, with its copy, as the main screen's.
  dialogs::MixerWindow mixer(&window(), manager(), link(),
                             [this](int pair, bool on) { SetBridge(manager(), link(), pair, on, true); });
  mixer.run_modal();
  // Input buttons and bridges follow the mixer's masks and pairs.
  redraw_();
}

void DialogsPanel::on_noise_threshold(const ui::MenuItemRecord&) {
  dialogs::NoiseThresholdWindow noise(&window(), manager(), link());
  noise.run_modal();
}

void DialogsPanel::on_compressors(const ui::MenuItemRecord&) {
  dialogs::CompressorsWindow compressors(&window(), manager(), link());
  compressors.run_modal();
}

}  // namespace rm::app
