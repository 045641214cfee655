#pragma once
// Skin images. SVG files are rendered at the size asked for (times the display scale and the
// screen's pixel ratio); other formats are loaded and scaled.
#include <QPixmap>
#include <QString>

namespace rm::ui {

// Full resource path of a skin file: "images/on.svg" -> ":/skin/images/on.svg". Paths that already
// start with ":/" or "/" are returned unchanged.
QString skin_path(const QString& path);
// The image at `logical_size` (unscaled pixels); an invalid size uses the image's own size.
// A null pixmap when the file is missing.
QPixmap load_image(const QString& path, QSize logical_size = {});

}  // namespace rm::ui
