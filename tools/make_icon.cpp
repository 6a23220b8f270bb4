// Draws the program's icon, a kitchen knife cutting a long kGreen onion, in 32 x
// 32 pixels and 16 colours on a kTransparent background, or drawn afresh at
// another side for the desktop's other icon sizes: make_icon FILE.png [SIDE]

#include <QColor>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QString>
#include <QTransform>
#include <QtMath>
#include <cmath>
#include <cstdio>
#include <iterator>

namespace {

constexpr int kSide = 32;  // the side the picture is drawn for
constexpr int kLargestSide = 512;

// Every colour of the icon, the kTransparent one first. The picture is drawn
// without antialiasing.
const QColor kTransparent(0, 0, 0, 0);
const QColor kOutline(28, 32, 36);
const QColor kShaft(252, 252, 244);
const QColor kShaftShade(212, 222, 196);
const QColor kRoot(196, 176, 128);
const QColor kPaleGreen(150, 206, 96);
const QColor kGreen(60, 160, 52);
const QColor kDarkGreen(28, 100, 36);
const QColor kSteel(160, 168, 182);
const QColor kSpine(110, 118, 134);
const QColor kEdge(236, 240, 250);
const QColor kWood(136, 84, 40);
const QColor kWoodShade(92, 54, 24);
const QColor kRivet(222, 212, 190);

const QColor kPalette[] = {kTransparent, kOutline, kShaft, kShaftShade, kRoot, kPaleGreen, kGreen,
                           kDarkGreen,   kSteel,   kSpine, kEdge,       kWood, kWoodShade, kRivet};

void Fill(QPainter& painter, const QPainterPath& path, const QColor& colour) {
  painter.setPen(QPen(kOutline, 1));
  painter.setBrush(colour);
  painter.drawPath(path);
}

QPainterPath Polygon(std::initializer_list<QPointF> points) {
  QPainterPath path;
  path.addPolygon(QPolygonF(QList<QPointF>(points)));
  path.closeSubpath();
  return path;
}

// The onion lies across the icon, the white kShaft on the left with its roots,
// the leaves fanning out to the right. A slice is already cut off at the left.
void DrawOnion(QPainter& painter) {
  painter.setPen(QPen(kRoot, 1));
  painter.drawLine(QPointF(0.5, 19.5), QPointF(1.5, 20.5));
  painter.drawLine(QPointF(0.5, 23.5), QPointF(1.5, 22.5));

  QPainterPath slice;
  slice.addRoundedRect(QRectF(1.5, 17.5, 4, 7), 1.5, 1.5);
  Fill(painter, slice, kShaft);
  Fill(painter, Polygon({{19.5, 18.5}, {29.5, 5.5}, {31.5, 6.5}, {23.5, 19.5}}), kGreen);
  Fill(painter, Polygon({{19.5, 19.5}, {31.5, 18.5}, {31.5, 22.5}, {19.5, 24.5}}), kGreen);
  QPainterPath body;
  body.addRect(QRectF(7.5, 17.5, 12, 7));
  Fill(painter, body, kShaft);
  Fill(painter, Polygon({{17.5, 17.5}, {20.5, 17.5}, {20.5, 24.5}, {17.5, 24.5}}), kPaleGreen);

  painter.setPen(QPen(kShaftShade, 1));
  painter.drawLine(QPointF(8.5, 23.5), QPointF(16.5, 23.5));
  painter.drawLine(QPointF(2.5, 23.5), QPointF(4.5, 23.5));
  painter.setPen(QPen(kDarkGreen, 1));
  painter.drawLine(QPointF(21.5, 22.5), QPointF(30.5, 21.5));
  painter.drawLine(QPointF(22.5, 17.5), QPointF(29.5, 8.5));
}

// Releases of Qt set a lone point under a rotation on different pixels: the
// rivet is a square of whole pixels at its centre's rounded coordinates,
// the same on every release, and too small to show below the side it is
// drawn for.
void DrawRivet(QPainter& painter, QPointF centre) {
  const QTransform transform = painter.transform();
  const QPointF at = transform.map(centre);
  const int side = qFloor(std::hypot(transform.m11(), transform.m12()));
  if (side == 0) return;
  const QPoint corner(qRound(at.x() - (side - 1) / 2.0), qRound(at.y() - (side - 1) / 2.0));
  painter.save();
  painter.resetTransform();
  painter.fillRect(QRect(corner, QSize(side, side)), kRivet);
  painter.restore();
}

// The knife stands upright in the cut, the kEdge on the left, leaning a little
// with the handle to the right.
void DrawKnife(QPainter& painter) {
  painter.save();
  painter.setTransform(QTransform().translate(9, 28).rotate(10), true);
  Fill(painter, Polygon({{0.5, 0.5}, {0.5, -17.5}, {4.5, -17.5}, {4.5, -4.5}}), kSteel);
  painter.setPen(QPen(kEdge, 1));
  painter.drawLine(QPointF(1.5, -1.5), QPointF(1.5, -16.5));
  painter.setPen(QPen(kSpine, 1));
  painter.drawLine(QPointF(3.5, -6.5), QPointF(3.5, -16.5));
  QPainterPath handle;
  handle.addRect(QRectF(1, -26.5, 3.5, 9));
  Fill(painter, handle, kWood);
  painter.setPen(QPen(kWoodShade, 1));
  painter.drawLine(QPointF(3.5, -25.5), QPointF(3.5, -18.5));
  DrawRivet(painter, QPointF(2.5, -24));
  DrawRivet(painter, QPointF(2.5, -20));
  painter.restore();
}

int Distance(QRgb a, QRgb b) {
  const int red = qRed(a) - qRed(b), kGreen = qGreen(a) - qGreen(b), blue = qBlue(a) - qBlue(b);
  return red * red + kGreen * kGreen + blue * blue;
}

// Qt's raster engine can leave a pixel or two of a rotated kOutline a shade off
// its colour, or with an alpha of 254: each pixel takes the nearest colour of
// the kPalette, and the alpha decides only between kTransparent and opaque.
int PaletteIndexOf(QRgb pixel) {
  if (qAlpha(pixel) < 128) return 0;
  int nearest = 1;
  for (int index = 2; index < int(std::size(kPalette)); ++index) {
    if (Distance(pixel, kPalette[index].rgb()) < Distance(pixel, kPalette[nearest].rgb()))
      nearest = index;
  }
  return nearest;
}

QImage IndexedIcon(const QImage& drawn) {
  QImage icon(drawn.size(), QImage::Format_Indexed8);
  QList<QRgb> table;
  for (const QColor& colour : kPalette) table.push_back(colour.rgba());
  icon.setColorTable(table);
  for (int y = 0; y < drawn.height(); ++y) {
    for (int x = 0; x < drawn.width(); ++x)
      icon.setPixel(x, y, static_cast<uint>(PaletteIndexOf(drawn.pixel(x, y))));
  }
  return icon;
}

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication application(argc, argv);
  bool isNumber = argc == 2;
  const int side = argc == 3 ? QString::fromLocal8Bit(argv[2]).toInt(&isNumber) : kSide;
  if (!isNumber || side < 8 || side > kLargestSide) {
    std::fprintf(stderr, "usage: make_icon FILE.png [SIDE, 8 to %d]\n", kLargestSide);
    return 2;
  }
  QImage drawn(side, side, QImage::Format_ARGB32);
  drawn.fill(kTransparent);
  QPainter painter(&drawn);
  painter.scale(side / double(kSide), side / double(kSide));
  DrawOnion(painter);
  DrawKnife(painter);
  painter.end();

  if (!IndexedIcon(drawn).save(argv[1], "PNG")) {
    std::fprintf(stderr, "make_icon: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
