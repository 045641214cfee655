#pragma once
// Undo, redo and the A/B comparison of the main screen. Every user action of the window is
// bracketed: the live profile before it and after it make one step of the edit history (a drag
// makes one step until the control is released). Undo and redo send only what differs; the A/B
// swap sends only what differs between the two stored tunes.
#include <QString>
#include <filesystem>
#include <cstddef>
#include <functional>
#include <optional>
#include <string_view>

#include "app/panels/panel.h"
#include "base/clock.h"
#include "model/history/ab_slots.h"
#include "model/history/edit_history.h"
#include "model/profile/scene_profile.h"

namespace rm::app {

class HistoryPanel final : public Panel {
 public:
  HistoryPanel(MainScreen& screen, const Clock& clock);

  void build() override;
  void refresh() override;

  // Around one user action: `source` names the control or menu item, `released` is false while a
  // drag goes on (its further moves merge into the same step).
  void begin_action();
  void end_action(std::string_view source, bool released);

  // A connection read the amplifier: takes up the history kept in `file` when the amplifier still
  // holds what it left, else starts fresh and says why (a damaged file is set aside). None: the
  // history is not kept on disk for this amplifier.
  void resume(std::optional<std::filesystem::path> file);
  // Writes the history to its file (after each completed step, undo, redo and swap).
  void save();
  // The window closes: writes a step still open (a drag not released) if there is one.
  void save_if_changed();

  // The tune now in the amplifier was saved (file saved or loaded, scene saved): no unsaved mark.
  void mark_saved();
  // Whether the live tune differs from what was last saved or loaded.
  bool unsaved() const;
  // Leaving the program: with unsaved changes, asks whether to save them to a scene first (the
  // scene window through save_to_scene), to leave without saving, or to stay. True: leave.
  bool may_leave();
  std::function<void()> save_to_scene;

  void undo();
  void redo();
  // The history list: the user chooses a step to go back or forward to.
  void open_list();
  // Several steps at once, undone or redone one after the other up to `position` (steps applied);
  // the amplifier is sent only what differs from where the last of them leaves it.
  void walk_to(size_t position);
  void swap_ab();
  void store(AbSlot slot);

  const EditHistory& history() const { return history_; }
  const AbSlots& ab() const { return ab_; }

 private:
  void on_undo(const ui::Notification&) { undo(); }
  void on_redo(const ui::Notification&) { redo(); }
  void on_ab(const ui::Notification&) { swap_ab(); }
  void on_undo_item(const ui::MenuItemRecord&) { undo(); }
  void on_redo_item(const ui::MenuItemRecord&) { redo(); }
  void on_history_item(const ui::MenuItemRecord&) { open_list(); }
  void on_store_a(const ui::MenuItemRecord&) { store(AbSlot::kA); }
  void on_store_b(const ui::MenuItemRecord&) { store(AbSlot::kB); }
  void on_ab_item(const ui::MenuItemRecord&) { swap_ab(); }
  // Takes the amplifier and the window to `target` (a step's profile or a slot's).
  void go_to(const SceneProfile& target);
  void keep_connection_facts(const SceneProfile& facts);
  // Redraws the screen after a change of many settings; waits for the link when it sent several.
  void show_changed(int sent);
  void show_title();
  // Says why a kept history was not taken up.
  void tell_fresh_start(const std::string& why);

  const Clock& clock_;
  EditHistory history_;
  AbSlots ab_;
  SceneProfile before_;
  bool in_action_ = false;
  std::optional<std::filesystem::path> file_;
  // A step changed since the last save but its control is not released yet.
  bool unsaved_step_ = false;
};

}  // namespace rm::app
