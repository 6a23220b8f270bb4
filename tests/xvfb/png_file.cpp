/*
 * Copies a picture pixel by pixel into a QImage and has Qt write it as PNG.
 */
#include "png_file.h"

#include <QImage>
#include <QString>
#include <stdexcept>

void SavePng(const Picture& picture, const std::string& path) {
  QImage image(picture.width, picture.height, QImage::Format_RGB32);
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      const Rgb& pixel = picture.at(x, y);
      image.setPixel(x, y, qRgb(pixel.red, pixel.green, pixel.blue));
    }
  }
  // QImage reports a failed save only by returning false, so that becomes an exception here.
  if (!image.save(QString::fromStdString(path), "PNG")) {
    throw std::runtime_error("cannot write the screenshot " + path);
  }
}
