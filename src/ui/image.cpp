/*
 * Turns a skin-relative path into a resource path and loads that file as a pixmap sized for the
 * display. SVGs are rendered straight into a buffer of the target pixel size; other formats are
 * loaded and then smoothly rescaled. Both results carry the application's device pixel ratio, so
 * they paint at the scaled logical size.
 */
#include "ui/image.h"

#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QSvgRenderer>
#include <cmath>

#include "ui/display_scale.h"

namespace rm::ui {

QString skin_path(const QString& path) {
  if (path.startsWith(QLatin1String(":/")) || path.startsWith(QLatin1Char('/'))) return path;
  return QStringLiteral(":/skin/") + path;
}

QPixmap load_image(const QString& path, QSize logical_size) {
  const QString full = skin_path(path);
  if (!QFile::exists(full)) return {};
  // Without an application object the ratio falls back to 1.0.
  const qreal ratio = qApp ? qApp->devicePixelRatio() : 1.0;
  if (full.endsWith(QLatin1String(".svg"), Qt::CaseInsensitive)) {
    QSvgRenderer renderer(full);
    if (!renderer.isValid()) return {};
    const QSize base = logical_size.isValid() ? logical_size : renderer.defaultSize();
    const QSize shown(scaled(base.width()), scaled(base.height()));
    // The buffer is the shown size times the pixel ratio, rounded; at ratio 2.0 a shown size of
    // 30x30 gives a 60x60 buffer.
    QPixmap pixmap(QSize(std::lround(shown.width() * ratio), std::lround(shown.height() * ratio)));
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    renderer.render(&painter);
    painter.end();
    pixmap.setDevicePixelRatio(ratio);
    return pixmap;
  }
  QPixmap pixmap(full);
  if (pixmap.isNull()) return {};
  const QSize base = logical_size.isValid() ? logical_size : pixmap.size();
  const QSize target(std::lround(scaled(base.width()) * ratio), std::lround(scaled(base.height()) * ratio));
  // IgnoreAspectRatio means a logical_size with other proportions than the file stretches the
  // image.
  QPixmap result = pixmap.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  result.setDevicePixelRatio(ratio);
  return result;
}

}  // namespace rm::ui
