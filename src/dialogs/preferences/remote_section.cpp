/*
 * Drives the remote-control controls inside a host window, holding the window and a service
 * pointer that may be null. The constructor builds the address list: the loopback address first,
 * then each IPv4 address of every interface that is up and not loopback. It appends to addresses_
 * in the same order as the items, so an item index picks an address. A service that is already
 * running chooses the entry its URL starts with. routes() wraps each handler so it does nothing
 * without a service and redraws through show() afterwards. show() reads every control's state from
 * the service.
 */
#include "dialogs/preferences/remote_section.h"

#include <QLabel>
#include <QNetworkInterface>
#include <QPixmap>

#include "dialogs/preferences/qr_image.h"
#include "remote/remote_service.h"
#include "ui/message_box.h"
#include "ui/text_manager.h"

namespace rm::dialogs {

namespace {

constexpr char kSwitch[] = "ch_remote";
constexpr char kAddress[] = "comb_remote_address";
constexpr int kQrModulePixels = 3;

}  // namespace

RemoteSection::RemoteSection(ui::Window& window, remote::RemoteService* service) : window_(window), service_(service) {
  // The list is cleared so its items and addresses_ start together.
  ui::Control list = window_.control(QLatin1String(kAddress));
  list.clear_items();
  addresses_ = {QHostAddress(QHostAddress::LocalHost)};
  list.add_item(QStringLiteral("${remote_this_computer}"));
  for (const QNetworkInterface& nic : QNetworkInterface::allInterfaces()) {
    const auto flags = nic.flags();
    if (!flags.testFlag(QNetworkInterface::IsUp) || flags.testFlag(QNetworkInterface::IsLoopBack)) continue;
    for (const QNetworkAddressEntry& entry : nic.addressEntries()) {
      if (entry.ip().protocol() != QAbstractSocket::IPv4Protocol) continue;
      addresses_.append(entry.ip());
      list.add_item(QStringLiteral("%1 (%2)").arg(entry.ip().toString(), nic.humanReadableName()));
    }
  }
  if (service_ && service_->running()) {
    const QString url = service_->address();
    for (int i = 0; i < addresses_.size(); ++i) {
      if (url.startsWith(QStringLiteral("http://%1:").arg(addresses_[i].toString()))) chosen_ = i;
    }
  }
  show();
}

std::vector<ui::NotifyRoute> RemoteSection::routes() {
  using namespace ui::event;
  // Without a service the section's controls do nothing.
  const auto then_show = [this](std::function<void(const ui::Notification&)> act) {
    return [this, act = std::move(act)](const ui::Notification& n) {
      if (!service_) return;
      act(n);
      show();
    };
  };
  return {
      {kSwitch, kSelectChanged,
       then_show([this](const ui::Notification& n) { switch_on(window_.control(n.name).selected()); }),
       "remote switch"},
      {kAddress, kItemSelect,
       then_show([this](const ui::Notification& n) { choose_address(window_.control(n.name).current()); }),
       "remote address"},
      {"btn_remote_new_code", kClick, then_show([this](const ui::Notification&) {
         if (service_->running()) service_->NewCode();
       }),
       "NewCode"},
      {"btn_remote_revoke", kClick, then_show([this](const ui::Notification&) { service_->RevokeAll(); }), "RevokeAll"},
  };
}

void RemoteSection::switch_on(bool on) {
  if (!on) {
    service_->Stop();
    return;
  }
  start(addresses_.value(chosen_));
}

void RemoteSection::choose_address(int index) {
  // An index outside the list, or the one already chosen, is ignored.
  if (index < 0 || index >= addresses_.size() || index == chosen_) return;
  // Serving on a network is its own decision, asked every time it is chosen.
  if (!addresses_[index].isLoopback() &&
      ui::MessageBox::question(
          &window_, ui::tr_filled(QStringLiteral("${remote_network_tips}"), {addresses_[index].toString()})) != 1) {
    // On refusal chosen_ stays as it was, and the redraw puts the list back.
    return;
  }
  chosen_ = index;
  // A running server moves to the new address, while a stopped one only remembers it.
  if (service_->running()) start(addresses_[index]);
}

bool RemoteSection::start(const QHostAddress& address) {
  // The preferred port is tried first, then port 0 for another free one. If both fail, the user is
  // told and the redraw shows the switch off.
  if (service_->Start(address, kPreferredPort) || service_->Start(address, 0)) return true;
  ui::MessageBox::notice(&window_, ui::tr_filled(QStringLiteral("${remote_not_started}"), {address.toString()}));
  return false;
}

void RemoteSection::show() {
  const bool present = service_ != nullptr;
  const bool running = present && service_->running();
  // Without a service, the switch and the address list are disabled.
  for (const char* name : {kSwitch, kAddress}) window_.control(QLatin1String(name)).set_enabled(present);
  window_.control(QLatin1String(kSwitch)).set_selected(running);
  window_.control(QLatin1String(kAddress)).set_current(chosen_);
  window_.control(QStringLiteral("btn_remote_new_code")).set_enabled(running);
  // Revoking is offered only while at least one device is paired.
  window_.control(QStringLiteral("btn_remote_revoke")).set_enabled(present && service_->paired_count() > 0);
  const QString code = running ? service_->code() : QString();
  const QString link = running ? service_->pairing_address() : QString();
  window_.control(QStringLiteral("remote_url"))
      .set_text(running ? (link.isEmpty() ? service_->address() : link) : QString());
  window_.control(QStringLiteral("remote_code"))
      .set_text(!running         ? QString()
                : code.isEmpty() ? ui::tr_key(QStringLiteral("${remote_code_used}"))
                                 : ui::tr_filled(QStringLiteral("${remote_code}"), {code}));
  window_.control(QStringLiteral("remote_paired"))
      .set_text(present ? ui::tr_filled(QStringLiteral("${remote_paired}"), {QString::number(service_->paired_count())})
                        : QString());
  if (auto* qr = window_.control(QStringLiteral("remote_qr")).as<QLabel>()) {
    // Only the pairing address becomes a QR code; without one the picture is cleared.
    const QImage image = link.isEmpty() ? QImage() : QrImage(link, kQrModulePixels);
    qr->setPixmap(image.isNull() ? QPixmap() : QPixmap::fromImage(image));
  }
}

}  // namespace rm::dialogs
