#pragma once
// The "Remote control" part of the preferences: the switch ("ch_remote", off until the user turns
// it on), where the page is served ("comb_remote_address": this computer only, or one address of
// a network interface, chosen explicitly and confirmed), the address with its one-time code as
// text ("remote_url", "remote_code") and as a QR code ("remote_qr"), the paired devices
// ("remote_paired"), a new code ("btn_remote_new_code") and revoking every pairing
// ("btn_remote_revoke"). The service itself belongs to the main window and keeps running after
// the preferences close.
#include <QHostAddress>
#include <QList>

#include <vector>

#include "ui/notifications.h"
#include "ui/notify_route.h"
#include "ui/window.h"

namespace rm::remote {
class RemoteService;
}

namespace rm::dialogs {

class RemoteSection {
 public:
  // The port asked for first; another free one when it is taken.
  static constexpr quint16 kPreferredPort = 8260;

  RemoteSection(ui::Window& window, remote::RemoteService* service);

  // The routes of the section's controls, for the window's table.
  std::vector<ui::NotifyRoute> routes();
  void show();

  // The addresses of the list, in its order: 127.0.0.1 first, then each interface's IPv4 address.
  const QList<QHostAddress>& addresses() const { return addresses_; }

 private:
  void switch_on(bool on);
  void choose_address(int index);
  bool start(const QHostAddress& address);

  ui::Window& window_;
  remote::RemoteService* service_;
  QList<QHostAddress> addresses_;
  int chosen_ = 0;
};

}  // namespace rm::dialogs
