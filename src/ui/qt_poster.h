#pragma once
// The Qt implementation of MessagePoster. post() may be called from any thread; delivery happens on
// the UI thread to the Window registered for the message's slot at delivery time
// (Window::set_slot). A message whose slot has no window is dropped and its record freed at once.
#include "base/poster.h"

namespace rm::ui {

class Window;

class QtPoster final : public MessagePoster {
 public:
  // Must be created on the UI thread after the QApplication.
  QtPoster();
  ~QtPoster() override;
  void post(PostedMessage message) override;

  // The window that fills a slot now, or nullptr (UI thread).
  static Window* window_for(WindowSlot slot);
  static bool slot_filled(WindowSlot slot);  // any thread
};

}  // namespace rm::ui
