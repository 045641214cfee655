#pragma once
// The names of the notifications the toolkit sends to a window's notify(). Controls notify only
// with these constants, and route tables are checked against kNotificationNames, so a misspelt
// name in a table fails a test instead of silently never firing.
#include <algorithm>
#include <iterator>
#include <string_view>

namespace rm::ui::event {

// Sent by the controls of every layout (window_wiring.cpp):
inline constexpr char kClick[] = "click";                  // push/tool buttons (not options or check boxes)
inline constexpr char kSelectChanged[] = "selectchanged";  // options, check boxes, checkable buttons on a user toggle
inline constexpr char kValueChanged[] = "valuechanged";    // sliders on release or a key/page step, spin boxes
inline constexpr char kMoveValueChanged[] = "movevaluechanged";  // sliders while dragged
// Up/Down keys in an edit; also a click on a button named "<edit>_up"/"<edit>_down" beside it
// (sent with the edit as sender).
inline constexpr char kValueChangedUp[] = "valuechangedup";
inline constexpr char kValueChangedDown[] = "valuechangeddown";
// Left/Right keys in an edit whose cursor is at the start/end.
inline constexpr char kValueChangedLeft[] = "valuechangedleft";
inline constexpr char kValueChangedRight[] = "valuechangedright";
inline constexpr char kReturn[] = "return";          // Return/Enter in an edit
inline constexpr char kKillFocus[] = "killfocus";    // edits, sliders, spin boxes losing the keyboard focus
inline constexpr char kSetFocus[] = "setfocus";      // ... gaining it
inline constexpr char kItemSelect[] = "itemselect";  // combo boxes and lists, on a user choice
// A control named in watch_size() was resized; the window itself on resize.
inline constexpr char kWindowSize[] = "windowsize";

// The curve control (UIEqualizer, "equalizer") names what a drag of its band points and crossover
// handles changes, and when the drag ends.
inline constexpr char kEqualizerEq[] = "equalizer_eq";
inline constexpr char kEqualizerEqRelease[] = "equalizer_eq_release";
inline constexpr char kEqualizerHp[] = "equalizer_hp";
inline constexpr char kEqualizerHpRelease[] = "equalizer_hp_release";
inline constexpr char kEqualizerLp[] = "equalizer_lp";
inline constexpr char kEqualizerLpRelease[] = "equalizer_lp_release";

}  // namespace rm::ui::event

namespace rm::ui {

inline constexpr std::string_view kNotificationNames[] = {
    event::kClick,
    event::kSelectChanged,
    event::kValueChanged,
    event::kMoveValueChanged,
    event::kValueChangedUp,
    event::kValueChangedDown,
    event::kValueChangedLeft,
    event::kValueChangedRight,
    event::kReturn,
    event::kKillFocus,
    event::kSetFocus,
    event::kItemSelect,
    event::kWindowSize,
    event::kEqualizerEq,
    event::kEqualizerEqRelease,
    event::kEqualizerHp,
    event::kEqualizerHpRelease,
    event::kEqualizerLp,
    event::kEqualizerLpRelease,
};

inline bool is_notification_name(std::string_view name) {
  return std::find(std::begin(kNotificationNames), std::end(kNotificationNames), name) != std::end(kNotificationNames);
}

}  // namespace rm::ui
