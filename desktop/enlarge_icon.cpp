// Enlarges the program's 32 x 32 icon for the desktop's larger icon sizes by
// a whole factor, each pixel a square of pixels, so that nothing blurs:
// enlarge_icon ICON.png FACTOR OUT.png

#include <QImage>
#include <QString>
#include <cstdio>

namespace {

constexpr int kLargestFactor = 16;

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fputs("usage: enlarge_icon ICON.png FACTOR OUT.png\n", stderr);
    return 2;
  }
  bool isNumber = false;
  const int factor = QString::fromLocal8Bit(argv[2]).toInt(&isNumber);
  if (!isNumber || factor < 1 || factor > kLargestFactor) {
    std::fprintf(stderr, "enlarge_icon: the factor must be a whole number from 1 to %d, not %s\n",
                 kLargestFactor, argv[2]);
    return 2;
  }
  const QImage icon(QString::fromLocal8Bit(argv[1]));
  if (icon.isNull()) {
    std::fprintf(stderr, "enlarge_icon: cannot read the picture %s\n", argv[1]);
    return 1;
  }
  const QImage enlarged =
      icon.scaled(icon.size() * factor, Qt::IgnoreAspectRatio, Qt::FastTransformation);
  if (!enlarged.save(QString::fromLocal8Bit(argv[3]), "PNG")) {
    std::fprintf(stderr, "enlarge_icon: cannot write %s\n", argv[3]);
    return 1;
  }
  return 0;
}
