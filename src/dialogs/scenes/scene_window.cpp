/*
 * Drives the scene dialog. open() loads the layout and the row list, tags each found row and its
 * children with their index, and sends the current-scene query on the worker; eventFilter turns a
 * press on a tagged widget into select_row and a double click into activate_row. act() sends the
 * chosen row to LoadSence, SaveSence or DeleteSence by mode; each does its device work through
 * run(), behind a loading window, and changes names and rows in its completion handler. selected_
 * and highlighted_ are shared state that UpdateCurrentScene reads to restyle the rows, and replies
 * posted to the Scene slot arrive through on_message.
 */
#include "dialogs/scenes/scene_window.h"

#include <QColor>
#include <QEvent>
#include <QMouseEvent>

#include "base/log.h"
#include "base/printable_text.h"
#include "dialogs/common/protection_notice.h"
#include "link/device_link.h"
#include "link/messages.h"
#include "model/edit/scene_slots.h"
#include "model/sync/scene_threads.h"
#include "model/units/scene_name_codec.h"
#include "ui/message_box.h"
#include "ui/name_entry.h"
#include "ui/notifications.h"
#include "ui/text_manager.h"

namespace rm::dialogs {
namespace {

// Patterns that control() fills with a row index: value_%d holds a slot's name text and
// scene_no_%d its 1-based number.
const QString kValuePattern = QStringLiteral("value_%d");
const QString kNumberPattern = QStringLiteral("scene_no_%d");
// Dynamic property that holds the row index on each row widget and on each of its children;
// eventFilter reads it back to find which row was pressed.
const char* const kRowProperty = "sceneRow";

// Object name looked up for row r, e.g. row 3 gives "scene_row_3"; UpdateCurrentScene also uses it
// as the style-sheet selector.
QString RowName(int row) { return QStringLiteral("scene_row_%1").arg(row); }

QString Fill(const QString& key, const QStringList& values) { return ui::tr_filled(key, values); }

// A name from the amplifier or a file may hold control characters: the rows show them escaped.
QString NameText(const EqualizerManager& m, int slot) {
  return QString::fromStdString(PrintableText(SceneSlotText(m, slot)));
}

}  // namespace

CSceneWnd::CSceneWnd(QWidget* owner, EqualizerManager& manager, DeviceLink& link, MainView& view, SceneMode mode)
    : Window(owner), manager_(manager), link_(link), view_(view), mode_(mode) {
  setObjectName(QStringLiteral("scenewnd"));
}

// A loading window still shown when the dialog goes is hidden and scheduled for deletion.
CSceneWnd::~CSceneWnd() { close_loading(); }

bool CSceneWnd::open() {
  if (!load_layout(QStringLiteral("xml/scene_profile.ui"))) return false;
  if (!load_rows(QStringLiteral("listview"), QStringLiteral("xml/row_scene.ui"), kSceneSlotCount)) return false;
  // Rows are 0-based and slots 1-based: row r shows slot r+1, so its number label reads r+1.
  for (int r = 0; r < kSceneSlotCount; ++r) {
    if (QWidget* row = find(RowName(r))) {
      row->setProperty(kRowProperty, r);
      // Without this attribute a plain QWidget ignores the background-color its style sheet sets,
      // and the current-scene colour would not be painted.
      row->setAttribute(Qt::WA_StyledBackground);
      // A click lands on whichever widget is under the cursor, so the filter and the row index go
      // on the row and on every child.
      row->installEventFilter(this);
      for (QWidget* child : row->findChildren<QWidget*>()) {
        child->setProperty(kRowProperty, r);
        child->installEventFilter(this);
      }
    }
    control(kNumberPattern, r).set_text(QString::number(r + 1));
  }
  static const char* const kTitles[] = {"${load_scene}", "${save_as_scene}", "${delete_scene}"};
  static const char* const kActions[] = {"${load}", "${save}", "${delete}"};
  // The mode's enum value indexes both tables: Load 0, SaveAs 1, Delete 2. For example, SaveAs
  // shows ${save_as_scene} as the title and ${save} on the button.
  const auto m = static_cast<size_t>(mode_);
  set_title(QLatin1String(kTitles[m]));
  control(QStringLiteral("MessageTitle")).set_text(QLatin1String(kTitles[m]));
  control(QStringLiteral("confirm_btn")).set_text(QLatin1String(kActions[m]));
  control(QStringLiteral("cancel_btn")).set_text(QStringLiteral("${exit}"));
  // currentSceneId is a 1-based slot. Zero or less means no current scene, and highlighted_ then
  // stays -1.
  const int current = manager_.Device().currentSceneId;
  if (current > 0) UpdateCurrentScene(current - 1);
  set_slot(WindowSlot::Scene);
  fill_rows();
  // The query waits for its reply: it goes out on the worker; the reply comes as message 1250.
  DeviceLink* link = &link_;
  // While this query runs the worker is busy, so act() refuses every row. current_scene_asked_ is
  // set whatever the query returned; the id itself is applied in on_message.
  worker_.start<bool>(
      this, [link](const std::atomic<bool>&) { return link->Get_Current_Scene(); },
      [this](bool) { current_scene_asked_ = true; });
  return true;
}

void CSceneWnd::fill_rows() {
  // Called again after each load, save or delete, so the rows follow the manager's names; row r
  // reads slot r+1.
  for (int r = 0; r < kSceneSlotCount; ++r) control(kValuePattern, r).set_text(NameText(manager_, r + 1));
}

QString CSceneWnd::row_text(int row) const { return control(kValuePattern, row).text(); }

// Each found row is rebuilt from highlighted_ and selected_. The current row gets the colour as
// its background, the selected row a blue border, and a row that is both gets both; any other row
// has its style sheet cleared. Example: current row 2 and selected row 5 give "#scene_row_2 {
// background-color: <colour>; }" and "#scene_row_5 { border: 2px solid #2f6fd0; }". The id
// selector keeps the rule off the row's children.
void CSceneWnd::UpdateCurrentScene(int row) {
  rm::logf("UpdateCurrentScene %d\n", row);
  highlighted_ = row;
  const QColor colour = QColor::fromRgba(kCurrentSceneColour);
  for (int r = 0; r < kSceneSlotCount; ++r) {
    QWidget* w = find(RowName(r));
    if (!w) continue;
    QString style;
    if (r == row) style = QStringLiteral("background-color: %1;").arg(colour.name());
    if (r == selected_) style += QStringLiteral("border: 2px solid #2f6fd0;");
    w->setStyleSheet(style.isEmpty() ? QString() : QStringLiteral("#%1 { %2 }").arg(w->objectName(), style));
  }
}

// Selecting moves only the border: the repaint uses the unchanged highlighted_ row.
void CSceneWnd::select_row(int row) {
  selected_ = row;
  UpdateCurrentScene(highlighted_);
}

// The highlight moves to the row before act() runs, so it moves even when act() refuses the row.
void CSceneWnd::activate_row(int row) {
  select_row(row);
  UpdateCurrentScene(row);
  act(row);
}

// Refuses a row out of range, including -1 when nothing is selected, and any row while the worker
// runs, so only one device operation runs at a time. Row r acts on slot r+1. The result says
// whether the action was started, not whether it succeeded.
bool CSceneWnd::act(int row) {
  if (row < 0 || row >= kSceneSlotCount || worker_.running()) return false;
  switch (mode_) {
    case SceneMode::Load: return LoadSence(row + 1);
    case SceneMode::SaveAs: return SaveSence(row + 1);
    case SceneMode::Delete: return DeleteSence(row + 1);
  }
  return false;
}

std::vector<ui::NotifyRoute> CSceneWnd::make_routes() {
  using namespace ui::event;
  return {
      {"confirm_btn", kClick, ui::handler_of(this, &CSceneWnd::confirm), "scene action"},
      {"cancel_btn", kClick, ui::handler_of(this, &CSceneWnd::dismiss), "close"},
      {"closebtn", kClick, ui::handler_of(this, &CSceneWnd::dismiss), "close"},
  };
}

void CSceneWnd::notify(const ui::Notification& n) { ui::route_notification(routes_, n); }

// After a save has been started the highlight moves to the chosen row at once, before the
// amplifier acknowledges it; load and delete leave the highlight as it is.
void CSceneWnd::confirm() {
  if (act(selected_) && mode_ == SceneMode::SaveAs) UpdateCurrentScene(selected_);
}

void CSceneWnd::dismiss() {
  end_modal(0);
  close();
}

// Presses and double clicks on tagged widgets are consumed, so the child controls do not also
// handle them; widgets without the property fall through to Window.
bool CSceneWnd::eventFilter(QObject* watched, QEvent* event) {
  const QVariant row = watched->property(kRowProperty);
  if (row.isValid() && event->type() == QEvent::MouseButtonPress) {
    select_row(row.toInt());
    return true;
  }
  if (row.isValid() && event->type() == QEvent::MouseButtonDblClick) {
    activate_row(row.toInt());
    return true;
  }
  return Window::eventFilter(watched, event);
}

// Asks first. The text names the slot and its name, or only the slot when it has no name, and any
// answer other than 1 cancels. currentSceneId is set before the load is run.
bool CSceneWnd::LoadSence(int slot) {
  rm::logf("LoadSence\n");
  const QString name = NameText(manager_, slot);
  const QString text = name.isEmpty() ? Fill(QStringLiteral("${load_scene_tips2}"), {QString::number(slot)})
                                      : Fill(QStringLiteral("${load_scene_tips1}"), {QString::number(slot), name});
  if (ui::MessageBox::show(this, QStringLiteral("${tips}"), text,
                           {QStringLiteral("${confirm}"), QStringLiteral("${cancel}")}) != 1) {
    return false;
  }
  manager_.Device().currentSceneId = slot;
  DeviceLink* link = &link_;
  run(
      [link, slot](const std::atomic<bool>& stop) {
        return LoadSceneSlotIntoLive(*link, static_cast<uint8_t>(slot), stop) == RunResult::Done;
      },
      [this](bool) {
        // Whatever the amplifier holds now was read back: show it. It plays already, so rules it
        // breaks can only be told, with the limits offered.
        const auto show = [this] {
          manager_.UpdateAllChannelCurves();
          view_.RefreshFromModel();
          view_.UpdateEqualizer();
        };
        show();
        if (OfferProtectionFloors(this, manager_, link_)) show();
        fill_rows();
      });
  return true;
}

// A named slot is overwritten only after a yes. The name entry starts from the slot's current
// name, and cancelling it stops the save.
bool CSceneWnd::SaveSence(int slot) {
  rm::logf("SaveSence\n");
  if (SceneSlotNamed(manager_, slot) &&
      ui::MessageBox::question(this, Fill(QStringLiteral("${save_scene_overwrite}"), {QString::number(slot)})) != 1) {
    return false;
  }
  const std::optional<QString> entered =
      ui::NameEntry::ask(this, QStringLiteral("${save_as_scene}"), NameText(manager_, slot));
  if (!entered) return false;
  // NotEncodable stops the save with a notice. SameName reports in clashSlot the slot whose name
  // the entry matches, and that slot is shown in the message.
  const SceneSaveCheck check = CheckSceneSave(manager_, slot, entered->toStdString());
  if (check.outcome == SceneSaveOutcome::NotEncodable) {
    ui::MessageBox::notice(this, QStringLiteral("${scene_name_not_encodable}"));
    return false;
  }
  if (check.outcome == SceneSaveOutcome::SameName) {
    // The slot keeps its name: nothing was sent, so it still holds its scene.
    ui::MessageBox::show(this, QStringLiteral("${tips}"),
                         Fill(QStringLiteral("${same_name_tips}"),
                              {*entered, QString::number(check.clashSlot), NameText(manager_, check.clashSlot)}),
                         {QStringLiteral("${confirm}")});
    return false;
  }
  DeviceLink* link = &link_;
  // bytes and previous are copied into the worker's closure, so the body touches only the link and
  // these copies, never the manager.
  const std::string bytes = check.bytes;
  // The slot's old name, or an empty string when it has none.
  const std::string previous = manager_.SceneName(slot).value_or("");
  // The slot takes its new name only once the amplifier has acknowledged the save.
  run(
      [link, slot, bytes, previous](const std::atomic<bool>&) {
        return SaveLiveIntoSceneSlot(*link, static_cast<uint8_t>(slot), bytes, previous);
      },
      [this, slot, bytes](bool ok) {
        if (!ok) {
          ui::MessageBox::notice(this, QStringLiteral("${scene_not_taken}"));
          return;
        }
        // The stored name is the part of bytes before the first NUL, e.g. "Live\0\0" keeps "Live".
        // With no NUL, find gives npos and substr keeps all of it.
        manager_.SetSceneName(slot, std::string_view(bytes).substr(0, bytes.find('\0')));
        manager_.Device().currentSceneId = slot;
        saved_ = true;
        fill_rows();
      });
  return true;
}

// Deletes without asking. Once the amplifier acknowledges, the slot's name is emptied and the slot
// becomes the current scene id.
bool CSceneWnd::DeleteSence(int slot) {
  rm::logf("DeleteSence\n");
  DeviceLink* link = &link_;
  run([link, slot](const std::atomic<bool>&) { return DeleteSceneSlotOnDevice(*link, static_cast<uint8_t>(slot)); },
      [this, slot](bool ok) {
        if (!ok) {
          ui::MessageBox::notice(this, QStringLiteral("${scene_not_taken}"));
          return;
        }
        manager_.Device().currentSceneId = slot;
        manager_.SetSceneName(slot, "");
        fill_rows();
      });
  return true;
}

// The loading window is up before the worker starts, and the wrapper closes it before the caller's
// done handler runs with the worker's result.
void CSceneWnd::run(std::function<bool(const std::atomic<bool>&)> body, std::function<void(bool)> done) {
  show_loading();
  worker_.start<bool>(this, std::move(body), [this, done = std::move(done)](bool ok) {
    close_loading();
    done(ok);
  });
}

void CSceneWnd::on_message(PostedMessage& message) {
  switch (message.id) {
    case WM_SCENE_DELETED: close_loading(); break;
    case WM_READ_SCENE_VALUE:
      close_loading();
      ui::MessageBox::show(this, QStringLiteral("${tips}"), QStringLiteral("${save_scene_ok}"),
                           {QStringLiteral("${confirm}")});
      break;
    case WM_READ_SCENE_ID: {
      // The id comes as the message value and is 1-based: id 3 highlights row 2. An id of 0 is
      // stored, and the highlight stays where it was.
      const auto id = static_cast<int>(message.value());
      manager_.Device().currentSceneId = id;
      rm::logf("FLASH_SCENE_ID/mSceneId %d\n", id);
      if (id > 0) UpdateCurrentScene(id - 1);
      break;
    }
    default: Window::on_message(message);
  }
}

// Any earlier loading window is closed first, so at most one is open.
void CSceneWnd::show_loading() {
  close_loading();
  loading_ = new ui::LoadingWindow(this);
  loading_->open();
}

// The window is hidden now and deleted later, outside whatever event it may be handling. Because
// it is a QPointer, it reads null if the window was destroyed elsewhere.
void CSceneWnd::close_loading() {
  if (loading_) {
    loading_->hide();
    loading_->deleteLater();
  }
  loading_ = nullptr;
}

}  // namespace rm::dialogs
