// The floor of the comparisons: the least a Qt Widgets program must do to
// show what the game's window shows first. A window of the game's size with
// a menu bar and one painted Japanese label in the status label's place and
// colours; it ends when its window is closed. With --board it also has a
// child widget where the game's board lies, following the pointer as the
// board does, so that driving it costs what the toolkit alone costs.
//
// With --required <SDL cues module> the board also does what the game must
// show and sound while the player cuts, and nothing else: from the first move
// over it the label shows the time in tenths of a second, ten times a second;
// a press draws a mark, shows the pressed knife until the next move and
// knocks through the game's own SDL player. Its cost above the floor is what
// the game's output costs with this toolkit; the game's cost above it is the
// game's own.

#include <QApplication>
#include <QCursor>
#include <QMainWindow>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "sound/sdl_cues_loader.h"

namespace {

constexpr QSize kClientSize(324, 275);
constexpr QRect kLabelBox(24, 240, 273, 25);
constexpr QRect kBoardBox(24, 112, 273, 89);
// The game's board, the long green onion's white body on it where the marks
// fall, the marks, and the game's clock.
constexpr QColor kBoardColour(192, 192, 255);
constexpr QRect kOnionBody(40, 40, 168, 8);
constexpr int kMarkTop = 8, kMarkBottom = 80;
constexpr int kTickMilliseconds = 100;

class Face final : public QWidget {
 public:
  void setLabel(const QString& text) {
    label_ = text;
    update(kLabelBox);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(rect(), QColor(128, 128, 255));
    painter.fillRect(kLabelBox, QColor(69, 69, 69));
    QFont font(QStringLiteral("IPAPGothic"));
    font.setPixelSize(21);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(kLabelBox, Qt::AlignHCenter | Qt::AlignTop, label_);
  }

 private:
  QString label_ = QStringLiteral("ゲームを開始してください。");
};

QCursor KnifeCursor(QColor blade) {
  QPixmap picture(32, 32);
  picture.fill(blade);
  return QCursor(picture, 0, 0);
}

// No wav file replaces a built-in cue.
std::optional<std::string> NoFile(const std::filesystem::path&, std::size_t) {
  return std::nullopt;
}

class CuttingBoard final : public QWidget {
 public:
  CuttingBoard(Face& face, std::unique_ptr<sound::CuePlayer> player)
      : QWidget(&face), face_(face), player_(std::move(player)) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    clock_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&clock_, &QTimer::timeout, [this] {
      ++tenths_;
      face_.setLabel(QString::number(tenths_ / 10.0, 'f', 1));
    });
    setCursor(knifeUp_);
    // As the countdown's knocks do in the game, this opens the sound device
    // before the cutting begins.
    player_->play("don");
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(rect(), kBoardColour);
    painter.setPen(Qt::black);
    painter.setBrush(Qt::white);
    painter.drawRect(kOnionBody);
    painter.setPen(Qt::red);
    for (const int x : marks_) painter.drawLine(x, kMarkTop, x, kMarkBottom);
  }
  void mouseMoveEvent(QMouseEvent*) override {
    if (!clock_.isActive()) clock_.start(kTickMilliseconds);
    if (!pressed_) return;
    pressed_ = false;
    setCursor(knifeUp_);
  }
  void mousePressEvent(QMouseEvent* event) override {
    const int x = static_cast<int>(event->position().x());
    marks_.push_back(x);
    update(x - 1, kMarkTop - 1, 3, kMarkBottom - kMarkTop + 3);
    pressed_ = true;
    setCursor(knifeDown_);
    player_->play("don");
  }

 private:
  Face& face_;
  std::unique_ptr<sound::CuePlayer> player_;
  QTimer clock_;
  int tenths_ = 0;
  std::vector<int> marks_;
  const QCursor knifeUp_ = KnifeCursor(Qt::gray), knifeDown_ = KnifeCursor(Qt::darkGray);
  bool pressed_ = false;
};

// The game's player, from the module the game loads it from; nothing when it
// cannot be had, which is told.
std::unique_ptr<sound::CuePlayer> GamePlayer(const std::filesystem::path& module) {
  std::string failure;
  const sound::CreateSdlCuePlayerFunction create = sound::OpenSdlCues(module, failure);
  std::unique_ptr<sound::CuePlayer> player(
      create == nullptr ? nullptr : create(module.parent_path(), NoFile, failure));
  if (player == nullptr) std::fprintf(stderr, "tessavond_floor: no sound: %s\n", failure.c_str());
  return player;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const QStringList arguments = QApplication::arguments();
  QMainWindow window;
  window.setWindowTitle(QStringLiteral("Tessavond floor"));
  for (const char* title : {"ゲーム", "対象物", "説明"}) {
    window.menuBar()->addMenu(QString::fromUtf8(title))->addAction(QStringLiteral("-"));
  }
  auto* face = new Face;
  face->setFixedSize(kClientSize);
  QWidget* board = nullptr;
  if (const qsizetype required = arguments.indexOf(QStringLiteral("--required")); required > 0) {
    if (required + 1 == arguments.size()) {
      std::fputs("usage: tessavond_floor [--board | --required <SDL cues module>]\n", stderr);
      return 2;
    }
    auto player = GamePlayer(arguments[required + 1].toStdString());
    if (player == nullptr) return 1;
    board = new CuttingBoard(*face, std::move(player));
  } else if (arguments.contains(QStringLiteral("--board"))) {
    board = new QWidget(face);
  }
  if (board != nullptr) {
    board->setGeometry(kBoardBox);
    board->setMouseTracking(true);
  }
  window.setCentralWidget(face);
  window.show();
  return QApplication::exec();
}
