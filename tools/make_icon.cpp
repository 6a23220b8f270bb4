// Draws the program's icon, a kitchen knife cutting a long green onion, in 32 x
// 32 pixels and 16 colours on a transparent background: make_icon FILE.png

#include <QColor>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QTransform>
#include <cstdio>
#include <iterator>

namespace {

constexpr int side = 32;

// Every colour of the icon, the transparent one first. The picture is drawn
// without antialiasing.
const QColor transparent(0, 0, 0, 0);
const QColor outline(28, 32, 36);
const QColor shaft(252, 252, 244);
const QColor shaftShade(212, 222, 196);
const QColor root(196, 176, 128);
const QColor paleGreen(150, 206, 96);
const QColor green(60, 160, 52);
const QColor darkGreen(28, 100, 36);
const QColor steel(160, 168, 182);
const QColor spine(110, 118, 134);
const QColor edge(236, 240, 250);
const QColor wood(136, 84, 40);
const QColor woodShade(92, 54, 24);
const QColor rivet(222, 212, 190);

const QColor palette[] = {transparent, outline, shaft, shaftShade, root, paleGreen, green,
                          darkGreen,   steel,   spine, edge,       wood, woodShade, rivet};

void fill(QPainter& painter, const QPainterPath& path, const QColor& colour) {
  painter.setPen(QPen(outline, 1));
  painter.setBrush(colour);
  painter.drawPath(path);
}

QPainterPath polygon(std::initializer_list<QPointF> points) {
  QPainterPath path;
  path.addPolygon(QPolygonF(QList<QPointF>(points)));
  path.closeSubpath();
  return path;
}

// The onion lies across the icon, the white shaft on the left with its roots,
// the leaves fanning out to the right. A slice is already cut off at the left.
void drawOnion(QPainter& painter) {
  painter.setPen(QPen(root, 1));
  painter.drawLine(QPointF(0.5, 19.5), QPointF(1.5, 20.5));
  painter.drawLine(QPointF(0.5, 23.5), QPointF(1.5, 22.5));

  QPainterPath slice;
  slice.addRoundedRect(QRectF(1.5, 17.5, 4, 7), 1.5, 1.5);
  fill(painter, slice, shaft);
  fill(painter, polygon({{19.5, 18.5}, {29.5, 5.5}, {31.5, 6.5}, {23.5, 19.5}}), green);
  fill(painter, polygon({{19.5, 19.5}, {31.5, 18.5}, {31.5, 22.5}, {19.5, 24.5}}), green);
  QPainterPath body;
  body.addRect(QRectF(7.5, 17.5, 12, 7));
  fill(painter, body, shaft);
  fill(painter, polygon({{17.5, 17.5}, {20.5, 17.5}, {20.5, 24.5}, {17.5, 24.5}}), paleGreen);

  painter.setPen(QPen(shaftShade, 1));
  painter.drawLine(QPointF(8.5, 23.5), QPointF(16.5, 23.5));
  painter.drawLine(QPointF(2.5, 23.5), QPointF(4.5, 23.5));
  painter.setPen(QPen(darkGreen, 1));
  painter.drawLine(QPointF(21.5, 22.5), QPointF(30.5, 21.5));
  painter.drawLine(QPointF(22.5, 17.5), QPointF(29.5, 8.5));
}

// The knife stands upright in the cut, the edge on the left, leaning a little
// with the handle to the right.
void drawKnife(QPainter& painter) {
  painter.save();
  painter.setTransform(QTransform().translate(9, 28).rotate(10));
  fill(painter, polygon({{0.5, 0.5}, {0.5, -17.5}, {4.5, -17.5}, {4.5, -4.5}}), steel);
  painter.setPen(QPen(edge, 1));
  painter.drawLine(QPointF(1.5, -1.5), QPointF(1.5, -16.5));
  painter.setPen(QPen(spine, 1));
  painter.drawLine(QPointF(3.5, -6.5), QPointF(3.5, -16.5));
  QPainterPath handle;
  handle.addRect(QRectF(1, -26.5, 3.5, 9));
  fill(painter, handle, wood);
  painter.setPen(QPen(woodShade, 1));
  painter.drawLine(QPointF(3.5, -25.5), QPointF(3.5, -18.5));
  painter.setPen(QPen(rivet, 1));
  painter.drawPoint(QPointF(2.5, -24));
  painter.drawPoint(QPointF(2.5, -20));
  painter.restore();
}

int distance(QRgb a, QRgb b) {
  const int red = qRed(a) - qRed(b), green = qGreen(a) - qGreen(b), blue = qBlue(a) - qBlue(b);
  return red * red + green * green + blue * blue;
}

// Qt's raster engine can leave a pixel or two of a rotated outline a shade off
// its colour, or with an alpha of 254: each pixel takes the nearest colour of
// the palette, and the alpha decides only between transparent and opaque.
int paletteIndexOf(QRgb pixel) {
  if (qAlpha(pixel) < 128) return 0;
  int nearest = 1;
  for (int index = 2; index < int(std::size(palette)); ++index) {
    if (distance(pixel, palette[index].rgb()) < distance(pixel, palette[nearest].rgb()))
      nearest = index;
  }
  return nearest;
}

QImage indexedIcon(const QImage& drawn) {
  QImage icon(drawn.size(), QImage::Format_Indexed8);
  QList<QRgb> table;
  for (const QColor& colour : palette) table.push_back(colour.rgba());
  icon.setColorTable(table);
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x)
      icon.setPixel(x, y, static_cast<uint>(paletteIndexOf(drawn.pixel(x, y))));
  }
  return icon;
}

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication application(argc, argv);
  if (argc != 2) {
    std::fputs("usage: make_icon FILE.png\n", stderr);
    return 2;
  }
  QImage drawn(side, side, QImage::Format_ARGB32);
  drawn.fill(transparent);
  QPainter painter(&drawn);
  drawOnion(painter);
  drawKnife(painter);
  painter.end();

  if (!indexedIcon(drawn).save(argv[1], "PNG")) {
    std::fprintf(stderr, "make_icon: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
