#pragma once

// Conversions between the layer's plain types and Qt's. Only for forms/.

#include <QColor>
#include <QFont>
#include <QRect>
#include <QString>
#include <string>
#include <string_view>

#include "forms/style.h"

namespace forms {

QColor ToQColor(const Color& color);
QFont ToQFont(const Font& font);

inline QString ToQString(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}
inline std::string FromQString(const QString& text) { return text.toUtf8().toStdString(); }
inline QRect ToQRect(const Box& box) { return {box.left, box.top, box.width, box.height}; }

}  // namespace forms
