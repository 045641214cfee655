#pragma once
// The main window as the phone page's target. Each edit from the page is made the way the user's
// hand makes it: the control's value is set and the window is notified as by the control, so the
// same route, operation, spreading, driver protection and edit history apply, and the window shows
// the result at once. A slider still moving on the page notifies as a drag (one history step until
// it is let go). Runs on the UI thread only, where the service lives.
#include <string>

#include "remote/remote_state.h"
#include "ui/worker_thread.h"

namespace rm::app {

class CMainWnd;

class RemoteBridge final : public remote::RemoteTarget {
 public:
  explicit RemoteBridge(CMainWnd& window) : window_(window) {}

  remote::RemoteState State() override;
  std::string Apply(const remote::RemoteEdit& edit) override;

  // Points of the output's curve sent to the page (of the 512 the window computes).
  static constexpr int kCurvePoints = 128;

 private:
  // Sets a slider or switch of the window and notifies the window as the control would.
  void move_slider(const QString& name, int index, int value, bool drag);
  void set_switch(const QString& name, int index, bool on);
  void click(const QString& name, int index);
  std::string load_scene(int slot);

  CMainWnd& window_;
  ui::WorkerThread scene_worker_;
};

}  // namespace rm::app
