#pragma once
// What both upgrade windows work with: the device link, the one firmware upgrade of that link, and
// the step the program runs before anything is written to the amplifier (the backup of its
// settings, taken by the application, which the windows do not know).
#include <QString>
#include <functional>

#include "ui/worker_thread.h"
#include "upgrade/transfer_run.h"

namespace rm {
class DeviceLink;
}

namespace rm::dialogs {

struct UpgradeContext {
  DeviceLink* link = nullptr;
  upgrade::FirmwareUpgrade* upgrade = nullptr;
  // Runs before a transfer; go_on(true) starts it, go_on(false) leaves the amplifier untouched.
  // It may answer at once or later, on the UI thread. Empty: the transfer starts at once.
  std::function<void(std::function<void(bool go_on)> go_on)> before_transfer;
  // Runs on the UI thread once a transfer thread has ended. Empty: nothing.
  std::function<void()> transfer_ended;
};

// Starts the transfer thread of an upgrade window: it asks the amplifier which firmware answers
// (its application or its bootloader, which decides whether the device re-enumerates), then runs
// the transfer, posting its messages to the window slot Upgrade. The stop flag of `worker` is set
// when the window (and with it the worker) goes. False while a transfer still runs.
bool start_transfer_thread(ui::WorkerThread& worker, QObject* guard, const UpgradeContext& context, const QString& path,
                           upgrade::TransferAnnounce announce);

// A translated text with its "%d" markers filled in order.
QString fill_numbers(const QString& key, std::initializer_list<int> numbers);

}  // namespace rm::dialogs
