#pragma once
// A QR code of a short text (the phone page's address with its code) as an image, drawn by
// libqrencode: black modules on white with the quiet zone the standard asks for, each module
// `scale` pixels wide. A null image when the text cannot be encoded.
#include <QImage>
#include <QString>

namespace rm::dialogs {

QImage QrImage(const QString& text, int scale);

}  // namespace rm::dialogs
