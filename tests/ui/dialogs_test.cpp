// The message box, name entry and file dialogs answered by tests, and the modal loop's result.
#include <QCoreApplication>
#include <QTimer>
#include <gtest/gtest.h>

#include <vector>

#include "test_support.h"
#include "support/modal_guard.h"
#include "ui/file_dialog.h"
#include "ui/loading_window.h"
#include "ui/message_box.h"
#include "ui/name_entry.h"
#include "ui/text_manager.h"
#include "ui/unscripted_modal.h"

namespace rm::ui {
namespace {

using test::layout_path;
using test::RecordingWindow;

// Every hook and queued answer is reset so none leaks between tests. Language "a" is loaded so
// that ${tips}, ${confirm} and ${cancel} resolve to the "Tips", "OK" and "Cancel" the tests
// expect.
class Dialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    MessageBox::reset_hooks();
    NameEntry::reset_hooks();
    FileDialog::reset_hooks();
    Window::set_modal_hook({});
    TextManager::instance().reset();
    TextManager::instance().add_language("a", layout_path("lan_a.xml"));
    ASSERT_TRUE(TextManager::instance().select("a"));
  }
  // The modal hooks capture test locals by reference, so the hook must be cleared before those
  // locals go out of scope.
  void TearDown() override { Window::set_modal_hook({}); }
};

// One answer is queued before each call. last_shown keeps the third box with its placeholders
// replaced, while the plain label "third" passes through unchanged.
TEST_F(Dialogs, NextAnswerIsReturnedAndTheBoxRecorded) {
  for (int answer : {1, 0, 2}) {
    MessageBox::set_next_answer(answer);
    EXPECT_EQ(MessageBox::show(nullptr, "${tips}", "text", {"${confirm}", "${cancel}", "third"}), answer);
  }
  EXPECT_EQ(MessageBox::shown_count(), 3);
  const auto shown = MessageBox::last_shown();
  ASSERT_TRUE(shown.has_value());
  EXPECT_EQ(shown->title, "Tips");
  EXPECT_EQ(shown->buttons, (QStringList{"OK", "Cancel", "third"}));
}

TEST_F(Dialogs, QuestionsAndNoticesAreTitledTips) {
  // Both answers are queued first and used in call order: the two-button question takes one, the
  // single-button notice the other.
  MessageBox::set_next_answer(1);
  MessageBox::set_next_answer(1);
  EXPECT_EQ(MessageBox::question(nullptr, "sure?"), 1);
  EXPECT_EQ(MessageBox::last_shown()->buttons.size(), 2);
  EXPECT_EQ(MessageBox::notice(nullptr, "done"), 1);
  EXPECT_EQ(MessageBox::last_shown()->title, "Tips");
  EXPECT_EQ(MessageBox::last_shown()->buttons, QStringList{"OK"});
}

// The real box window: its buttons map to 1, 0, 2; the modal hook clicks instead of a loop.
TEST_F(Dialogs, BoxButtonsGiveOneZeroTwo) {
  struct Case {
    const char* button;
    int result;
  };
  // The hook runs in place of the modal loop. It records which buttons are visible, clicks the one
  // named by the case and returns the result that click set.
  for (const Case& c : {Case{"confirm_btn", 1}, Case{"cancel_btn", 0}, Case{"third_btn", 2}}) {
    QStringList visible;
    Window::set_modal_hook([&](Window& box) {
      for (const char* b : {"confirm_btn", "cancel_btn", "third_btn"}) {
        if (box.control(b).visible()) visible << b;
      }
      box.send_notification(box.find(c.button), "click");
      return box.modal_result();
    });
    // The labels are "a", "b" and "c", so the result depends only on which button was clicked.
    EXPECT_EQ(MessageBox::show(nullptr, "${tips}", "text", {"a", "b", "c"}), c.result) << c.button;
    EXPECT_EQ(visible.size(), 3);
  }
}

TEST_F(Dialogs, UnusedButtonsAreHidden) {
  QStringList visible;
  // The box exists only during the call, so its text and title are checked inside the hook; the
  // hook returns 1 without clicking.
  Window::set_modal_hook([&](Window& box) {
    for (const char* b : {"confirm_btn", "cancel_btn", "third_btn"}) {
      if (box.control(b).visible()) visible << b;
    }
    EXPECT_EQ(box.control("msg_text").text(), "only one");
    EXPECT_EQ(box.windowTitle(), "Tips");
    return 1;
  });
  EXPECT_EQ(MessageBox::notice(nullptr, "only one"), 1);
  EXPECT_EQ(visible, QStringList{"confirm_btn"});
}

TEST_F(Dialogs, RealModalLoopReturnsTheEndValueAndClosingGivesZero) {
  // No hook is set here, so run_modal runs its own loop until end_modal or close ends it.
  const rm::test::RealModalLoops real_loops;
  RecordingWindow window;
  ASSERT_TRUE(window.load_layout(layout_path("test_window.ui")));
  // A zero-delay single shot fires only once the event loop runs, that is, inside run_modal, so
  // end_modal(5) ends the loop that is already running.
  QTimer::singleShot(0, &window, [&] { window.end_modal(5); });
  EXPECT_EQ(window.run_modal(), 5);
  EXPECT_FALSE(window.isVisible());
  QTimer::singleShot(0, &window, [&] { window.close(); });
  EXPECT_EQ(window.run_modal(), 0);
}

TEST_F(Dialogs, NameEntryAndFileDialogsTakeQueuedAnswers) {
  // Answers are queued and used in order: "Scene A" for the first ask, nullopt (cancelled) for the
  // second. The file dialogs likewise take an empty string as their cancel answer.
  NameEntry::set_next_text(QString("Scene A"));
  NameEntry::set_next_text(std::nullopt);
  EXPECT_EQ(NameEntry::ask(nullptr, "${name}"), std::optional<QString>("Scene A"));
  EXPECT_EQ(NameEntry::ask(nullptr, "${name}"), std::nullopt);

  FileDialog::set_next_file("/tmp/a.spf");
  FileDialog::set_next_file("");
  EXPECT_EQ(FileDialog::open_file(nullptr, "t", "*.spf"), "/tmp/a.spf");
  EXPECT_EQ(FileDialog::save_file(nullptr, "t", "*.spf"), "");
}

// In a test program a modal call that nothing answers ends at once with its cancel value and says
// what opened, instead of waiting for a click.
TEST_F(Dialogs, UnansweredModalsEndAtOnceAndSayWhatOpened) {
  // The guard records each modal left unanswered while its call returns the cancel value (0,
  // nullopt or an empty path). Message box and name entry are reported as "modal window"; the file
  // dialogs carry the filter string as their text.
  std::vector<UnscriptedModal> seen;
  set_unscripted_modal_guard([&](const UnscriptedModal& m) { seen.push_back(m); });
  EXPECT_EQ(MessageBox::show(nullptr, "${tips}", "the amplifier is busy", {"${confirm}", "${cancel}"}), 0);
  EXPECT_EQ(NameEntry::ask(nullptr, "${name}", "old"), std::nullopt);
  EXPECT_EQ(FileDialog::open_file(nullptr, "${tips}", "Scene file (*.spf)"), "");
  EXPECT_EQ(FileDialog::save_file(nullptr, "${tips}", "Scene file (*.spf)"), "");
  rm::test::FailUnscriptedModals();
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_EQ(seen[0].kind, "modal window");
  EXPECT_EQ(seen[0].title, "Tips");
  EXPECT_TRUE(seen[0].text.contains("the amplifier is busy")) << seen[0].text.toStdString();
  EXPECT_EQ(seen[1].kind, "modal window");
  for (size_t i : {2u, 3u}) {
    EXPECT_EQ(seen[i].kind, "file dialog");
    EXPECT_EQ(seen[i].title, "Tips");
    EXPECT_EQ(seen[i].text, "Scene file (*.spf)");
  }
}

TEST_F(Dialogs, NameEntryWindowReturnsTheTypedText) {
  // The hook types into edit_name before clicking confirm, so ask returns the typed text instead
  // of "old"; a cancel click gives nullopt.
  Window::set_modal_hook([](Window& entry) {
    entry.control("edit_name").set_text("typed");
    entry.send_notification(entry.find("confirm_btn"), "click");
    return entry.modal_result();
  });
  EXPECT_EQ(NameEntry::ask(nullptr, "${name}", "old"), std::optional<QString>("typed"));
  Window::set_modal_hook([](Window& entry) {
    entry.send_notification(entry.find("cancel_btn"), "click");
    return entry.modal_result();
  });
  EXPECT_EQ(NameEntry::ask(nullptr, "${name}", "old"), std::nullopt);
}

TEST_F(Dialogs, LoadingWindowOpensWithoutBlockingAndClosesOnDemand) {
  RecordingWindow owner;
  ASSERT_TRUE(owner.load_layout(layout_path("test_window.ui")));
  owner.show();
  // The loading window has the owner as its parent and is deleted by hand at the end; open()
  // returns at once with the window shown.
  auto* loading = new LoadingWindow(&owner);
  ASSERT_NE(loading->content(), nullptr);
  EXPECT_TRUE(loading->control("loading_text").exists());
  loading->open();
  EXPECT_TRUE(loading->isVisible());
  EXPECT_TRUE(owner.isEnabled());  // blocked by modality, not disabled, so it keeps painting
  loading->close();
  EXPECT_FALSE(loading->isVisible());
  delete loading;
}

}  // namespace
}  // namespace rm::ui
