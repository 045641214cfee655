#pragma once
// The live windows and the slot -> window table used by the message poster. Windows add and remove
// themselves on the UI thread; slot_filled() may be asked from any thread.
#include <QList>

#include "base/poster.h"

namespace rm::ui {

class Window;

namespace registry {

void add_window(Window* window);
void remove_window(Window* window);  // also clears every slot it fills
QList<Window*> windows();
void fill_slot(WindowSlot slot, Window* window);
Window* window_in(WindowSlot slot);
bool slot_filled(WindowSlot slot);

}  // namespace registry
}  // namespace rm::ui
