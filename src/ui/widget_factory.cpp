/*
 * Keeps a process-wide table from class name to creator. create calls the registered creator, and
 * returns nullptr for an unknown name or an empty creator.
 */
#include "ui/widget_factory.h"

#include <QHash>
#include <QWidget>

namespace rm::ui {
namespace {

QHash<QString, WidgetFactory::Creator>& creators() {
  static QHash<QString, WidgetFactory::Creator> table;
  return table;
}

}  // namespace

void WidgetFactory::add(const QString& className, Creator creator) { creators().insert(className, std::move(creator)); }

bool WidgetFactory::has(const QString& className) { return creators().contains(className); }

QWidget* WidgetFactory::create(const QString& className, QWidget* parent) {
  const auto it = creators().constFind(className);
  // has() counts an empty creator as registered, but create still returns nullptr for it.
  if (it == creators().constEnd() || !*it) return nullptr;
  return (*it)(parent);
}

}  // namespace rm::ui
