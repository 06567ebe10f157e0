// Draws the program's icon (the picture of obnova.svg) at the sizes Windows asks for and packs
// them into one .ico file. Run by hand when the picture changes; its output is checked in:
//   g++ -std=c++20 -fPIC MakeIcon.cpp $(pkg-config --cflags --libs Qt6Gui) -o make-icon
//   QT_QPA_PLATFORM=offscreen ./make-icon ../obnova.ico
#include <QBuffer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <cstdint>
#include <vector>

namespace {

// The picture in the 64 x 64 units of obnova.svg.
void draw(QPainter& p) {
    const QColor beige(0xF2, 0xE8, 0xD0), brown(0x8a, 0x7a, 0x55), blue(0x5b, 0x7d, 0xb1),
        darkBlue(0x2f, 0x4a, 0x75), red(0xc0, 0x39, 0x2b);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(brown, 2));
    p.setBrush(beige);
    p.drawRoundedRect(QRectF(2, 2, 60, 60), 8, 8);
    // The database: a cylinder.
    QPainterPath body;
    body.moveTo(14, 18);
    body.lineTo(14, 44);
    body.arcTo(QRectF(14, 37, 36, 14), 180, 180);
    body.lineTo(50, 18);
    p.setPen(QPen(darkBlue, 2));
    p.setBrush(blue);
    p.drawPath(body);
    p.drawEllipse(QRectF(14, 11, 36, 14));
    p.setBrush(Qt::NoBrush);
    p.drawArc(QRectF(14, 20, 36, 14), 180 * 16, 180 * 16);
    p.drawArc(QRectF(14, 29, 36, 14), 180 * 16, 180 * 16);
    // The arrow of a restore.
    p.setPen(QPen(red, 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawArc(QRectF(24, 28, 20, 20), -30 * 16, -300 * 16);
    p.drawPolyline(QPolygonF({QPointF(44, 27), QPointF(44, 35), QPointF(36, 35)}));
}

QByteArray png(int size) {
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.scale(size / 64.0, size / 64.0);
    draw(painter);
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

void put16(QByteArray& out, std::uint16_t v) {
    out.append(char(v & 0xFF));
    out.append(char(v >> 8));
}
void put32(QByteArray& out, std::uint32_t v) {
    put16(out, std::uint16_t(v & 0xFFFF));
    put16(out, std::uint16_t(v >> 16));
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication application(argc, argv);
    if (argc != 2) return 2;
    const std::vector<int> sizes = {16, 24, 32, 48, 64, 256};
    std::vector<QByteArray> images;
    for (int size : sizes) images.push_back(png(size));
    QByteArray ico;
    put16(ico, 0);  // reserved
    put16(ico, 1);  // icon
    put16(ico, std::uint16_t(sizes.size()));
    std::uint32_t offset = 6 + 16 * std::uint32_t(sizes.size());
    for (size_t i = 0; i < sizes.size(); ++i) {
        ico.append(char(sizes[i] == 256 ? 0 : sizes[i]));
        ico.append(char(sizes[i] == 256 ? 0 : sizes[i]));
        ico.append(char(0));  // no palette
        ico.append(char(0));
        put16(ico, 1);   // planes
        put16(ico, 32);  // bits per pixel
        put32(ico, std::uint32_t(images[i].size()));
        put32(ico, offset);
        offset += std::uint32_t(images[i].size());
    }
    for (const QByteArray& image : images) ico.append(image);
    QFile file(QString::fromLocal8Bit(argv[1]));
    return file.open(QIODevice::WriteOnly) && file.write(ico) == ico.size() ? 0 : 1;
}
