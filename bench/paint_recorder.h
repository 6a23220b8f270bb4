#pragma once

#include <QObject>
#include <QRegion>
#include <string>
#include <vector>

class QRect;
class QWidget;

// "3x75 at 140,8".
std::string DescribeRect(const QRect& rect);

// Collects the region of every paint event of the widgets it watches, so a
// benchmark can tell what a handler made the window repaint.
class PaintRecorder final : public QObject {
 public:
  void watch(QWidget* widget, std::string name);
  void clear();
  QRegion painted(const QWidget* widget) const;
  const std::string& nameOf(const QWidget* widget) const;
  // "board 3x75 at 140,8; face nothing", in the order the widgets were watched.
  std::string describe() const;

 protected:
  bool eventFilter(QObject* object, QEvent* event) override;

 private:
  struct Watched {
    const QObject* widget;
    std::string name;
    QRegion painted;
  };
  std::vector<Watched> watched_;
};
