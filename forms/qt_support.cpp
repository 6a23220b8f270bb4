/*
 * Turns the layer's colours and fonts into Qt's; each result is a snapshot, so a kept QColor
 * misses later palette changes.
 */
#include "forms/qt_support.h"

#include <QFont>
#include <QGuiApplication>
#include <QPalette>

namespace forms {

QColor ToQColor(const Color& color) {
  const QPalette palette = QGuiApplication::palette();
  switch (color.system) {
    case SystemColor::WindowText: return palette.color(QPalette::Text);
    case SystemColor::WindowBackground: return palette.color(QPalette::Base);
    case SystemColor::ButtonFace: return palette.color(QPalette::Button);
    case SystemColor::WindowFrame: return palette.color(QPalette::WindowText);
    // Without a role, the colour's own r, g and b count.
    case SystemColor::None: break;
  }
  return {color.r, color.g, color.b};
}

QFont ToQFont(const Font& font) {
  QFont result(ToQString(font.family));
  if (font.pointSize > 0) {
    result.setPointSizeF(font.pointSize);
  } else {
    // Reached when pointSize is 0 or less; the cast drops the fraction, so 12.8 becomes 12.
    result.setPixelSize(static_cast<int>(font.pixelSize));
  }
  result.setBold(font.bold);
  result.setStretch(font.stretch);
  return result;
}

}  // namespace forms
