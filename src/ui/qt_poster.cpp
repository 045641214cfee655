#include "ui/qt_poster.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <memory>

#include "ui/window.h"
#include "ui/window_registry.h"

namespace rm::ui {

QtPoster::QtPoster() = default;
QtPoster::~QtPoster() = default;

void QtPoster::post(PostedMessage message) {
  // Nobody to receive it: the record dies here, on the posting thread.
  if (!registry::slot_filled(message.target) || !QCoreApplication::instance()) return;
  // Shared so that the queued call can be dropped (application gone) without leaking the record.
  auto shared = std::make_shared<PostedMessage>(std::move(message));
  QMetaObject::invokeMethod(
      QCoreApplication::instance(),
      [shared] {
        // The slot is resolved now: a window closed since the post receives nothing.
        if (Window* window = registry::window_in(shared->target)) window->on_message(*shared);
      },
      Qt::QueuedConnection);
}

Window* QtPoster::window_for(WindowSlot slot) { return registry::window_in(slot); }

bool QtPoster::slot_filled(WindowSlot slot) { return registry::slot_filled(slot); }

}  // namespace rm::ui
