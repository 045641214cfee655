#pragma once
// The custom control classes a layout may name: "Curve" (UIEqualizer), "CurveAc" (UIEqualizerAc),
// "CircleProgress" and "SButton" (CSButtonUI).
namespace rm::ui {

// Registers the creators of the custom classes with WidgetFactory. Call once on the UI thread
// before the first layout is loaded; calling it again is harmless.
void register_custom_controls();

}  // namespace rm::ui
