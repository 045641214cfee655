#include "dialogs/preferences/qr_image.h"

#include <qrencode.h>

#include <memory>

namespace rm::dialogs {

namespace {

// Four modules of white around the code, as scanners expect.
constexpr int kQuietZone = 4;

}  // namespace

QImage QrImage(const QString& text, int scale) {
  const QByteArray utf8 = text.toUtf8();
  if (utf8.isEmpty() || scale < 1) return {};
  const std::unique_ptr<QRcode, decltype(&QRcode_free)> code(QRcode_encodeString8bit(utf8.constData(), 0, QR_ECLEVEL_M),
                                                             &QRcode_free);
  if (!code) return {};
  const int modules = code->width;
  const int side = (modules + 2 * kQuietZone) * scale;
  QImage image(side, side, QImage::Format_RGB32);
  image.fill(Qt::white);
  for (int y = 0; y < modules; ++y) {
    for (int x = 0; x < modules; ++x) {
      // Bit 0 of each byte is the module's colour; the other bits describe its role.
      if (!(code->data[y * modules + x] & 1)) continue;
      for (int dy = 0; dy < scale; ++dy) {
        for (int dx = 0; dx < scale; ++dx) {
          image.setPixel((x + kQuietZone) * scale + dx, (y + kQuietZone) * scale + dy, qRgb(0, 0, 0));
        }
      }
    }
  }
  return image;
}

}  // namespace rm::dialogs
