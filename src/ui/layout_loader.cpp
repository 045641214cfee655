/*
 * Loads a Designer .ui from the skin through a loader that asks WidgetFactory first, and fills
 * "%d" placeholders in control names with a row or cell index. load_layout_file reports a failure
 * both through *error and the log. The fill functions keep the original pattern and the index as
 * dynamic properties, so code can still find the pattern and index after the rename.
 */
#include "ui/layout_loader.h"

#include <QFile>
#include <QUiLoader>
#include <QWidget>

#include "base/log.h"
#include "ui/image.h"
#include "ui/widget_factory.h"

namespace rm::ui {
namespace {

// Creates registered custom classes first; class names Qt does not know (a promoted widget
// nobody registered) become a plain QWidget so that the rest of the layout still loads.
class SkinLoader final : public QUiLoader {
 public:
  // Class names the stock loader can build, read once per loader.
  SkinLoader() : known_(availableWidgets()) {}

  QWidget* createWidget(const QString& className, QWidget* parent, const QString& name) override {
    QWidget* widget = WidgetFactory::create(className, parent);
    // A factory class wins; an unknown class becomes a plain QWidget, and only a known class with
    // no factory entry falls through to the base loader.
    if (!widget && !known_.contains(className)) widget = new QWidget(parent);
    if (!widget) return QUiLoader::createWidget(className, parent, name);
    // The base loader is given the name itself, so the name is set here only on widgets made in
    // this method.
    widget->setObjectName(name);
    return widget;
  }

 private:
  QStringList known_;
};

}  // namespace

QWidget* load_layout_file(const QString& layout, QWidget* parent, QString* error) {
  QFile file(skin_path(layout));
  if (!file.open(QIODevice::ReadOnly)) {
    if (error) *error = QStringLiteral("cannot open %1").arg(file.fileName());
    logf("layout %s missing\n", qPrintable(layout));
    return nullptr;
  }
  SkinLoader loader;
  QWidget* root = loader.load(&file, parent);
  if (!root) {
    if (error) *error = loader.errorString();
    logf("layout %s not loaded: %s\n", qPrintable(layout), qPrintable(loader.errorString()));
    return nullptr;
  }
  // A form saved as a dialog or main window is embedded like any other widget.
  if (root->isWindow() && parent) root->setWindowFlags(Qt::Widget);
  return root;
}

void fill_row_index(QWidget* root, int index) {
  // findChildren does not return the root itself, so it is prepended to be renamed as well.
  QList<QWidget*> widgets = root->findChildren<QWidget*>();
  widgets.prepend(root);
  const QString number = QString::number(index);
  for (QWidget* widget : widgets) {
    const QString name = widget->objectName();
    if (!name.contains(QLatin1String("%d"))) continue;
    QString filled = name;
    // Every "%d" in a name is replaced, so "row_%d_%d" with index 3 becomes "row_3_3".
    filled.replace(QLatin1String("%d"), number);
    widget->setObjectName(filled);
    widget->setProperty(kPatternProperty, name);
    widget->setProperty(kIndexProperty, index);
    widget->setProperty(kUserDataProperty, number);
  }
  // The root gets the index even when its own name has no "%d".
  root->setProperty(kIndexProperty, index);
}

void fill_cell_index(QWidget* root, int first, int second) {
  QList<QWidget*> widgets = root->findChildren<QWidget*>();
  widgets.prepend(root);
  const QString marker = QStringLiteral("%d");
  for (QWidget* widget : widgets) {
    const QString name = widget->objectName();
    const qsizetype at = name.indexOf(marker);
    if (at < 0) continue;
    QString filled = name;
    // Only the first two markers are filled: "cell_%d_%d" with 2 and 5 becomes "cell_2_5", and a
    // third "%d" stays as it is.
    filled.replace(at, marker.size(), QString::number(first));
    const qsizetype next = filled.indexOf(marker);
    if (next >= 0) filled.replace(next, marker.size(), QString::number(second));
    widget->setObjectName(filled);
    widget->setProperty(kPatternProperty, name);
    widget->setProperty(kIndexProperty, first);
    widget->setProperty(kSecondIndexProperty, second);
    widget->setProperty(kUserDataProperty, QString::number(first));
  }
  root->setProperty(kIndexProperty, first);
  root->setProperty(kSecondIndexProperty, second);
}

}  // namespace rm::ui
