/*
 * Decodes a cursor file in two passes over the same bytes, one for the hot spot and declared size,
 * one for the pixels, and accepts it only if both agree on the size.
 */
#include "forms/cursor_image.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>

#include "rules/cursor_file.h"

namespace forms {

std::optional<CursorImage> DecodeCursorFile(std::span<const std::uint8_t> bytes) {
  const auto hotSpot = rules::ReadCursorHotSpot(bytes);
  if (!hotSpot) return std::nullopt;
  // Wraps the caller's bytes without copying, so they must outlive the reading below.
  const QByteArray data = QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data()),
                                                  static_cast<qsizetype>(bytes.size()));
  QBuffer buffer;
  buffer.setData(data);
  QImageReader reader(&buffer, "cur");
  const QImage image = reader.read();
  if (image.isNull() || image.size() != QSize(hotSpot->width, hotSpot->height)) {
    return std::nullopt;
  }
  return CursorImage{image.convertToFormat(QImage::Format_ARGB32), {hotSpot->x, hotSpot->y}};
}

}  // namespace forms
