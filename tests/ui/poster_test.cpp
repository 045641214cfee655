// Messages posted from any thread reach the window of their slot on the UI thread; a record whose
// slot has no window is freed without delivery.
#include <QCoreApplication>
#include <QThread>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

#include "link/messages.h"
#include "test_support.h"
#include "ui/qt_poster.h"

namespace rm::ui {
namespace {

using test::RecordingWindow;

// Counts live records through a shared atomic: the constructor adds one and the destructor takes
// one away. A count of 0 therefore proves every record was destroyed, whichever thread did it.
struct CountedRecord final : Record {
  explicit CountedRecord(std::atomic<int>* alive) : alive_(alive) { ++*alive_; }
  ~CountedRecord() override { --*alive_; }
  int payload = 42;

 private:
  std::atomic<int>* alive_;
};

TEST(QtPoster, RecordWithoutWindowIsFreedAtOnce) {
  QtPoster poster;
  std::atomic<int> alive{0};
  // No window holds the Scene slot, so the record is already destroyed before post_record returns,
  // without waiting for the event loop.
  poster.post_record(WindowSlot::Scene, WM_READ_SCENE_VALUE, 0, std::make_unique<CountedRecord>(&alive));
  EXPECT_EQ(alive.load(), 0);
  QCoreApplication::processEvents();
  EXPECT_EQ(alive.load(), 0);
}

TEST(QtPoster, DeliveredToTheSlotWindowOnTheUiThreadThenFreed) {
  QtPoster poster;
  std::atomic<int> alive{0};
  RecordingWindow window;
  window.set_slot(WindowSlot::Main);
  std::thread sender([&] {
    poster.post_record(WindowSlot::Main, WM_READ_DSP_VALUE, 7, std::make_unique<CountedRecord>(&alive));
    poster.post_value(WindowSlot::Main, WM_CONNECT_DONE, 0, 5);
  });
  // The posts come from another thread, so nothing reaches the window until the UI thread
  // processes its events. After that, both messages arrive in posting order.
  sender.join();
  EXPECT_TRUE(window.messages.empty());
  QCoreApplication::processEvents();
  ASSERT_EQ(window.messages.size(), 2u);
  EXPECT_EQ(window.messages[0].id, uint32_t{WM_READ_DSP_VALUE});
  EXPECT_EQ(window.messages[0].wparam, 7u);
  ASSERT_NE(window.messages[0].record<CountedRecord>(), nullptr);
  EXPECT_EQ(window.messages[0].record<CountedRecord>()->payload, 42);
  EXPECT_EQ(window.messages[1].value(), 5);
  window.messages.clear();  // the receiver frees the record
  EXPECT_EQ(alive.load(), 0);
}

TEST(QtPoster, WindowClosedBeforeDeliveryGetsNothingAndRecordIsFreed) {
  QtPoster poster;
  std::atomic<int> alive{0};
  auto* window = new RecordingWindow;
  window->set_slot(WindowSlot::Calibration);
  poster.post_record(WindowSlot::Calibration, WM_READ_IRC_VALUE, 0, std::make_unique<CountedRecord>(&alive));
  // While the message is queued, the record is still alive. Deleting the window empties the slot,
  // and the next event processing destroys the record undelivered.
  EXPECT_EQ(alive.load(), 1);
  delete window;
  EXPECT_FALSE(QtPoster::slot_filled(WindowSlot::Calibration));
  QCoreApplication::processEvents();
  EXPECT_EQ(alive.load(), 0);
}

TEST(QtPoster, SlotResolvedAtDeliveryTime) {
  QtPoster poster;
  RecordingWindow first;
  first.set_slot(WindowSlot::Memory);
  poster.post_value(WindowSlot::Memory, WM_READ_MEM_DATA, 0, 1);
  RecordingWindow second;
  second.set_slot(WindowSlot::Memory);
  // The slot is looked up when the message is delivered, not when it is posted, so the window that
  // took Memory after the post gets the message.
  QCoreApplication::processEvents();
  EXPECT_TRUE(first.messages.empty());
  ASSERT_EQ(second.messages.size(), 1u);
  EXPECT_EQ(QtPoster::window_for(WindowSlot::Memory), &second);
}

TEST(QtPoster, ManyThreadsPostWithoutLoss) {
  QtPoster poster;
  RecordingWindow window;
  window.set_slot(WindowSlot::Upgrade);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    // 4 threads each post 250 values, so exactly 1000 messages must arrive with none lost or
    // doubled.
    threads.emplace_back([&poster, t] {
      for (int i = 0; i < 250; ++i) poster.post_value(WindowSlot::Upgrade, WM_UPGRADE_PROGRESS, t, i);
    });
  }
  for (auto& th : threads) th.join();
  QCoreApplication::processEvents();
  EXPECT_EQ(window.messages.size(), 1000u);
}

}  // namespace
}  // namespace rm::ui
