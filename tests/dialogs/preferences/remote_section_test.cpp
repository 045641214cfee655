// The remote control part of the preferences: off at first; switched on it serves on this computer
// and shows the address with its code as text and as a QR code; a network address is served only
// once the user confirms it; revoking and switching off reach the service.
#include <QLabel>
#include <QNetworkInterface>
#include <gtest/gtest.h>

#include "base/config_store.h"
#include "dialogs/dialog_rig.h"
#include "dialogs/preferences/preference_window.h"
#include "dialogs/languages.h"
#include "remote/remote_service.h"
#include "ui/message_box.h"

namespace rm::dialogs::test {
namespace {

class IdleTarget final : public remote::RemoteTarget {
 public:
  remote::RemoteState State() override { return {}; }
  std::string Apply(const remote::RemoteEdit&) override { return {}; }
};

void toggle(PreferenceWindow& w, const char* name, bool on) {
  w.control(QLatin1String(name)).set_selected(on);
  w.send_notification(w.find(QLatin1String(name)), QStringLiteral("selectchanged"));
}

TEST(RemoteSection, ServesOnThisComputerUntilANetworkAddressIsConfirmed) {
  use_language("en");
  ui::MessageBox::reset_hooks();
  DialogRig rig;
  MemoryConfigStore store;
  IdleTarget target;
  remote::RemoteService service(target, rig.clock);
  PreferenceWindow w(nullptr, rig.manager, rig.link, store, &service);
  EXPECT_FALSE(w.control(QStringLiteral("ch_remote")).selected());
  EXPECT_TRUE(w.control(QStringLiteral("remote_url")).text().isEmpty());
  EXPECT_EQ(w.control(QStringLiteral("comb_remote_address")).current(), 0);

  toggle(w, "ch_remote", true);
  ASSERT_TRUE(service.running());
  EXPECT_TRUE(service.address().startsWith(QStringLiteral("http://127.0.0.1:")));
  const QString code = service.code();
  EXPECT_EQ(w.control(QStringLiteral("remote_url")).text(), service.address() + QStringLiteral("?code=") + code);
  EXPECT_EQ(w.control(QStringLiteral("remote_code")).text(),
            QStringLiteral("Code %1 (valid for 5 minutes, once)").arg(code));
  auto* qr = qobject_cast<QLabel*>(w.find(QStringLiteral("remote_qr")));
  ASSERT_NE(qr, nullptr);
  EXPECT_FALSE(qr->pixmap().isNull());

  w.send_notification(w.find(QStringLiteral("btn_remote_new_code")), QStringLiteral("click"));
  EXPECT_NE(service.code(), code);
  EXPECT_TRUE(w.control(QStringLiteral("remote_url")).text().endsWith(service.code()));

  // A network address: asked first; declined, the page stays on this computer.
  QList<QHostAddress> network;
  for (const QNetworkInterface& nic : QNetworkInterface::allInterfaces()) {
    if (!nic.flags().testFlag(QNetworkInterface::IsUp) || nic.flags().testFlag(QNetworkInterface::IsLoopBack)) continue;
    for (const QNetworkAddressEntry& e : nic.addressEntries()) {
      if (e.ip().protocol() == QAbstractSocket::IPv4Protocol) network << e.ip();
    }
  }
  ui::Control list = w.control(QStringLiteral("comb_remote_address"));
  ASSERT_EQ(list.count(), network.size() + 1);
  if (!network.isEmpty()) {
    const int shown_before = ui::MessageBox::shown_count();
    ui::MessageBox::set_next_answer(0);
    list.set_current(1);
    w.send_notification(list.widget(), QStringLiteral("itemselect"));
    EXPECT_EQ(ui::MessageBox::shown_count(), shown_before + 1);
    EXPECT_TRUE(service.address().startsWith(QStringLiteral("http://127.0.0.1:")));
    EXPECT_EQ(list.current(), 0);
  }

  toggle(w, "ch_remote", false);
  EXPECT_FALSE(service.running());
  EXPECT_TRUE(w.control(QStringLiteral("remote_url")).text().isEmpty());
  EXPECT_TRUE(qr->pixmap().isNull());
  ui::MessageBox::reset_hooks();
}

}  // namespace
}  // namespace rm::dialogs::test
