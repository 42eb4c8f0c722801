// The settings program's icon: a tray of sliding tiles showing a small
// landscape, sun over green hills, with the gap in the bottom right corner.
// Drawn pixel by pixel in the 16 colours of the classic palette.
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <cmath>

#include "config/config_dialog.h"

namespace config {
namespace {

enum PaletteIndex {
    kBlack = 0,
    kDarkBlue = 1,
    kDarkGreen = 2,
    kDarkGrey = 8,
    kLightGrey = 7,
    kGreen = 10,
    kLightBlue = 11,
    kBlue = 9,
    kYellow = 14,
    kWhite = 15,
};

QList<QRgb> sixteenColours() {
    return {qRgb(0, 0, 0),       qRgb(0, 0, 128),   qRgb(0, 128, 0),   qRgb(0, 128, 128),
            qRgb(128, 0, 0),     qRgb(128, 0, 128), qRgb(128, 128, 0), qRgb(192, 192, 192),
            qRgb(128, 128, 128), qRgb(0, 0, 255),   qRgb(0, 255, 0),   qRgb(0, 255, 255),
            qRgb(255, 0, 0),     qRgb(255, 0, 255), qRgb(255, 255, 0), qRgb(255, 255, 255)};
}

// The landscape at (u, v) in [0, 1) across the whole board.
int landscapeAt(double u, double v) {
    const double sunDx = u - 0.32;
    const double sunDy = v - 0.30;
    if (sunDx * sunDx + sunDy * sunDy < 0.17 * 0.17) {
        return kYellow;
    }
    const double hill = 0.62 + 0.10 * std::sin(u * 6.0);
    if (v > hill + 0.12) {
        return kDarkGreen;
    }
    if (v > hill) {
        return kGreen;
    }
    return v < 0.35 ? kBlue : kLightBlue;
}

QImage drawIcon(int size) {
    QImage image(size, size, QImage::Format_Indexed8);
    image.setColorTable(sixteenColours());
    const int border = size >= 32 ? 2 : 1;
    const int board = size - 2 * border;
    const int cell = board / 4;
    const int spare = board - 4 * cell;  // a pixel or two, given to the tray's far edge
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            int colour = kLightGrey;
            const int bx = x - border;
            const int by = y - border;
            if (x == 0 || y == 0) {
                colour = kWhite;
            } else if (x == size - 1 || y == size - 1) {
                colour = kDarkGrey;
            } else if (bx >= 0 && by >= 0 && bx < board - spare && by < board - spare) {
                const int column = bx / cell;
                const int row = by / cell;
                const bool seam = (bx % cell == cell - 1 || by % cell == cell - 1) && cell > 3;
                if (column == 3 && row == 3) {
                    colour = kDarkBlue;  // the gap
                } else if (seam) {
                    colour = kBlack;
                } else {
                    colour = landscapeAt((bx + 0.5) / (4.0 * cell), (by + 0.5) / (4.0 * cell));
                }
            }
            image.setPixel(x, y, static_cast<uint>(colour));
        }
    }
    return image;
}

}  // namespace

QIcon makeConfigIcon() {
    QIcon icon;
    icon.addPixmap(QPixmap::fromImage(drawIcon(32)));
    icon.addPixmap(QPixmap::fromImage(drawIcon(16)));
    return icon;
}

}  // namespace config
