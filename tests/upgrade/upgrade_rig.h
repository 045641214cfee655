#pragma once
// The upgrade on a real device link talking to a virtual amplifier through a transport that keeps
// every output report, with image files written into a private temporary folder.
#include <gtest/gtest.h>

#include <fstream>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "image_builder.h"
#include "link/device_link.h"
#include "link/forwarding_transport.h"
#include "sim/virtual_amplifier.h"
#include "upgrade/firmware_upgrade.h"
#include "upgrade/private_temp_dir.h"

namespace rm::upgrade::test {

// Forwards to the virtual amplifier and keeps the reports written.
class RecordingTransport final : public ForwardingTransport {
 public:
  explicit RecordingTransport(HidTransport& inner) : ForwardingTransport(inner) {}
  int write(const uint8_t* data, size_t length) override {
    {
      std::lock_guard lock(mutex_);
      written_.emplace_back(data, data + length);
    }
    return ForwardingTransport::write(data, length);
  }

  std::vector<Bytes> take() {
    std::lock_guard lock(mutex_);
    return std::exchange(written_, {});
  }

 private:
  std::mutex mutex_;
  std::vector<Bytes> written_;
};

struct UpgradeRig {
  static sim::AmpOptions fast_options() {
    sim::AmpOptions o;
    o.report_delay_ms = 0;
    // The link's idle thread moves the manual clock on while the test thread waits for the
    // processor; a long departure keeps the device on the bus until its acknowledgement is read.
    // It still leaves well within the host's 8 s pause before reopening.
    o.departure_delay_ms = 4000;
    return o;
  }

  explicit UpgradeRig(sim::AmpOptions amp_options = fast_options())
      : options(amp_options),
        amp(clock, options),
        recorder(amp),
        link(recorder, poster, clock),
        upgrade(link),
        dir(PrivateTempDir::create()) {
    link.configure(LinkConfig{});
  }

  // Opens the device and shakes hands, as the controller does on connecting.
  bool connect() {
    link.close(false);
    if (!link.open().opened) return false;
    return link.Hand_Connect();
  }

  std::filesystem::path file(const std::string& name, const Bytes& bytes) {
    std::filesystem::path path;
    EXPECT_EQ(dir->write_file(name, bytes, path), IMAGE_WRITE_OK) << name;
    return path;
  }

  // After a restart: past the departure and the re-enumeration gap, then until the device is back.
  bool wait_for_return() {
    clock.advance(options.departure_delay_ms + options.reenumeration_gap_ms + 1);
    return clock.wait_for([&] { return amp.present(); }, 20000, 100);
  }

  // A file of no bytes, which write_file refuses to make.
  std::filesystem::path empty_file(const std::string& name) {
    const std::filesystem::path path = dir->path() / name;
    std::ofstream(path, std::ios::binary).flush();
    return path;
  }

  sim::TransferRecord last_transfer() {
    return amp.with_device([](sim::AmpDevice& d) { return d.last_transfer(); });
  }
  sim::AmpMode mode() {
    return amp.with_device([](sim::AmpDevice& d) { return d.mode(); });
  }

  sim::AmpOptions options;
  ManualClock clock;
  sim::VirtualAmplifier amp;
  RecordingTransport recorder;
  CollectingPoster poster;
  DeviceLink link;
  FirmwareUpgrade upgrade;
  std::optional<PrivateTempDir> dir;
};

}  // namespace rm::upgrade::test
