// The floor of the comparisons: the least a Qt Widgets program must do to
// show what the game's window shows first. A window of the game's size with
// a menu bar and one painted Japanese label in the status label's place and
// colours; it ends when its window is closed. With --board it also has a
// child widget where the game's board lies, following the pointer as the
// board does, so that driving it costs what the toolkit alone costs.

#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QPainter>
#include <QWidget>

namespace {

constexpr QSize clientSize(324, 275);
constexpr QRect labelBox(24, 240, 273, 25);
constexpr QRect boardBox(24, 112, 273, 89);

class Face final : public QWidget {
 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(rect(), QColor(128, 128, 255));
    painter.fillRect(labelBox, QColor(69, 69, 69));
    QFont font(QStringLiteral("IPAPGothic"));
    font.setPixelSize(21);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(labelBox, Qt::AlignHCenter | Qt::AlignTop,
                     QStringLiteral("ゲームを開始してください。"));
  }
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QMainWindow window;
  window.setWindowTitle(QStringLiteral("Tessavond floor"));
  for (const char* title : {"ゲーム", "対象物", "説明"}) {
    window.menuBar()->addMenu(QString::fromUtf8(title))->addAction(QStringLiteral("-"));
  }
  auto* face = new Face;
  face->setFixedSize(clientSize);
  if (app.arguments().contains(QStringLiteral("--board"))) {
    auto* board = new QWidget(face);
    board->setGeometry(boardBox);
    board->setMouseTracking(true);
  }
  window.setCentralWidget(face);
  window.show();
  return QApplication::exec();
}
