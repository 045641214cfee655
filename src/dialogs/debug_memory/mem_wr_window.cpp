/*
 * Reads or writes one word of device memory by address and keeps the last address and data in the
 * settings store. Both buttons parse the edits first and send nothing when one is refused. A valid
 * word is redrawn in its formatted form, stored, and then sent. Replies arrive through on_message,
 * which shows and stores the address and data the device returned.
 */
#include "dialogs/debug_memory/mem_wr_window.h"

#include "base/config_store.h"
#include "base/log.h"
#include "dialogs/common/dialog_frame.h"
#include "link/messages.h"
#include "link/update_records.h"
#include "model/edit/memory_word.h"
#include "ui/message_box.h"
#include "ui/notifications.h"

namespace rm::dialogs {
namespace {

constexpr char kAddrEdit[] = "addr_edit";
constexpr char kDataEdit[] = "data_edit";

}  // namespace

MemWrWindow::MemWrWindow(QWidget* owner, DeviceLink& link, ConfigStore& store)
    : ui::Window(owner), link_(link), store_(store) {
  setObjectName(QStringLiteral("MemWrWnd"));
  load_layout(QStringLiteral("xml/mem_wr.ui"));
  // The edits start from the last stored address and data.
  show_word(kAddrEdit, StoredMemoryWord(store_, kMemAddrKey));
  show_word(kDataEdit, StoredMemoryWord(store_, kMemDataKey));
  set_slot(WindowSlot::Memory);
}

std::vector<ui::NotifyRoute> MemWrWindow::make_routes() {
  return {
      {"read_btn", ui::event::kClick, ui::handler_of(this, &MemWrWindow::on_read), "read memory"},
      {"write_btn", ui::event::kClick, ui::handler_of(this, &MemWrWindow::on_write), "write memory"},
      {"closebtn", ui::event::kClick, [this](const ui::Notification&) { end_modal(0); }, "close"},
  };
}

void MemWrWindow::show_word(const char* edit, uint32_t word) {
  control(QString::fromLatin1(edit)).set_text(from_utf8(FormatMemoryWord(word)));
}

std::optional<uint32_t> MemWrWindow::take(const char* edit, const char* refusal_key) {
  const std::optional<uint32_t> word = ParseMemoryWord(utf8(control(QString::fromLatin1(edit)).text()));
  // The refusal key itself is the message text; on none the caller sends nothing.
  if (!word) ui::MessageBox::notice(this, QString::fromLatin1(refusal_key));
  return word;
}

void MemWrWindow::notify(const ui::Notification& n) { ui::route_notification(routes_, n); }

void MemWrWindow::on_read() {
  const auto address = take(kAddrEdit, "${mem_bad_address}");
  if (!address) return;
  // Redrawing with the parsed word rewrites the edit in FormatMemoryWord's form, whatever base was
  // typed.
  show_word(kAddrEdit, *address);
  StoreMemoryWord(store_, kMemAddrKey, *address);
  ReadMemoryWord(link_, *address);
}

void MemWrWindow::on_write() {
  const auto address = take(kAddrEdit, "${mem_bad_address}");
  if (!address) return;
  // The address is checked first, so when both edits are bad only the address message shows.
  const auto data = take(kDataEdit, "${mem_bad_data}");
  if (!data) return;
  show_word(kAddrEdit, *address);
  show_word(kDataEdit, *data);
  StoreMemoryWord(store_, kMemAddrKey, *address);
  StoreMemoryWord(store_, kMemDataKey, *data);
  WriteMemoryWord(link_, *address, *data);
}

void MemWrWindow::on_message(PostedMessage& message) {
  // Other messages, and memory messages without a MemDataUpdate record, are ignored.
  if (message.id != WM_READ_MEM_DATA) return;
  const auto* r = message.record<MemDataUpdate>();
  if (!r) return;
  logf("mem data = addr(0x%08x), data(0x%08x)\n", r->address, r->data);
  show_word(kAddrEdit, r->address);
  show_word(kDataEdit, r->data);
  StoreMemoryWord(store_, kMemAddrKey, r->address);
  StoreMemoryWord(store_, kMemDataKey, r->data);
}

}  // namespace rm::dialogs
