/*
 * Records, as an event filter on the watched widgets, which regions their paint events cover.
 * Regions add up per widget from watch() or the last clear() until they are read, so a caller
 * clears, runs a handler, lets the repaint happen and then asks.
 */
#include "paint_recorder.h"

#include <QPaintEvent>
#include <QWidget>

std::string DescribeRect(const QRect& rect) {
  return std::to_string(rect.width()) + "x" + std::to_string(rect.height()) + " at " +
         std::to_string(rect.x()) + "," + std::to_string(rect.y());
}

void PaintRecorder::watch(QWidget* widget, std::string name) {
  watched_.push_back({widget, std::move(name), {}});
  widget->installEventFilter(this);
}

void PaintRecorder::clear() {
  for (Watched& watched : watched_) watched.painted = QRegion();
}

QRegion PaintRecorder::painted(const QWidget* widget) const {
  for (const Watched& watched : watched_) {
    if (watched.widget == widget) return watched.painted;
  }
  return {};
}

// The reference points into watched_, so a later watch() may invalidate it; the fallback is static
// to outlive the call.
const std::string& PaintRecorder::nameOf(const QWidget* widget) const {
  static const std::string unknown = "?";
  for (const Watched& watched : watched_) {
    if (watched.widget == widget) return watched.name;
  }
  return unknown;
}

std::string PaintRecorder::describe() const {
  std::string text;
  for (const Watched& watched : watched_) {
    if (!text.empty()) text += "; ";
    text += watched.name + " ";
    if (watched.painted.isEmpty()) {
      text += "nothing";
      continue;
    }
    // One rectangle around everything painted: 3x75 at 40,8 and 3x75 at 140,8 read as "103x75 at
    // 40,8".
    text += DescribeRect(watched.painted.boundingRect());
  }
  return text;
}

bool PaintRecorder::eventFilter(QObject* object, QEvent* event) {
  if (event->type() != QEvent::Paint) return false;
  for (Watched& watched : watched_) {
    if (watched.widget == object) watched.painted += static_cast<QPaintEvent*>(event)->region();
  }
  // False lets the event go on to the widget, which still paints itself.
  return false;
}
