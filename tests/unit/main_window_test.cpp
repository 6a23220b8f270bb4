/*
 * Checks the main window as real Qt widgets: its geometry, painted colours, menu tree and shortcut
 * keys, and how message text is broken into lines. The helpers reach the Qt objects behind the
 * form, and menus are turned into lists of strings so that one comparison covers captions, order,
 * separators, shortcuts and check marks. Colours are read from a rendered picture, at fixed points
 * for flat areas and by counting pixels for text.
 */
#include <gtest/gtest.h>
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QTest>
#include <QWidget>

#include "tests/unit/test_support.h"

namespace {

QWidget* Window(const LoadedMainWindow& main) { return main.form->Me.window(); }

// Caption, then its shortcut, for every item of a menu; "-" for a separator.
std::vector<std::string> ItemsOf(const QMenu* menu) {
  std::vector<std::string> items;
  for (const QAction* action : menu->actions()) {
    // Separators stay in the list, so positions here match those of actions().at().
    std::string item = action->isSeparator() ? "-" : action->text().toStdString();
    if (!action->shortcut().isEmpty()) {
      item += ' ';
      item += action->shortcut().toString().toStdString();
    }
    if (action->isChecked()) item += " checked";
    items.push_back(item);
  }
  return items;
}

// The index counts from the left of the bar, starting at 0. The bar is used without a null check,
// so HasTheFullMenuTree asserts that it exists before calling this.
QMenu* TopMenu(const LoadedMainWindow& main, int index) {
  auto* bar = Window(main)->findChild<QMenuBar*>();
  return bar->actions().at(index)->menu();
}

}  // namespace

TEST(MainWindow, IsAFixedCentredWindowWithTheApplicationTitle) {
  LoadedMainWindow main;
  QWidget* shown = Window(main);
  EXPECT_EQ(shown->windowTitle().toStdString(), "Vorzen!!Tessavond");
  EXPECT_EQ(main.form->Me.client()->size(), QSize(324, 275));
  EXPECT_EQ(shown->minimumSize(), shown->maximumSize()) << "the user must not resize it";
  const Qt::WindowFlags flags = shown->windowFlags();
  EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
  EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
  EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
  const QPoint screenCentre = QGuiApplication::primaryScreen()->availableGeometry().center();
  const QPoint windowCentre = shown->frameGeometry().center();
  // Centres are whole pixels and may round differently, so a distance of 2 leaves room for one
  // pixel on each axis.
  EXPECT_LE((screenCentre - windowCentre).manhattanLength(), 2);
}

TEST(MainWindow, PaintsTheLaidOutColours) {
  LoadedMainWindow main;
  const QImage picture = main.picture();
  EXPECT_EQ(pixel(picture, 2, 100), QColor(128, 128, 255)) << "window background";
  EXPECT_EQ(pixel(picture, 24, 112), QColor(Qt::black)) << "board frame, top-left";
  EXPECT_EQ(pixel(picture, 296, 200), QColor(Qt::black)) << "board frame, bottom-right";
  // The 1 steps over the black frame; the point is then 100 across and 5 down inside the board.
  EXPECT_EQ(pixel(picture, 24 + 1 + 100, 112 + 1 + 5), QColor(192, 192, 255)) << "board background";
  EXPECT_EQ(pixel(picture, 25, 263), QColor(69, 69, 69)) << "status label background";
  // Letter shapes depend on the font, so the test asks for some white pixels in the label's box
  // and not for one at a given point.
  EXPECT_GT(ExtentOf(picture, {24, 240, 273, 25}, QColor(255, 255, 255)).pixels, 0)
      << "status text";

  struct Title {
    QRect box;
    QColor color;
  };
  // Each title is drawn twice in boxes shifted by a few pixels, 1 for the upper pair and 3 for the
  // lower. Both colours must show, so the copy in front may not hide the one behind.
  const Title titles[] = {{{32, 8, 97, 33}, QColor(255, 255, 0)},
                          {{32, 7, 97, 33}, QColor(255, 0, 0)},
                          {{8, 32, 313, 57}, QColor(255, 255, 0)},
                          {{8, 35, 313, 57}, QColor(0, 0, 255)}};
  for (const Title& title : titles) {
    EXPECT_GT(ExtentOf(picture, title.box, title.color).pixels, 0)
        << title.color.name().toStdString();
  }
  // The titles' boxes are transparent: the window shows around the letters.
  EXPECT_EQ(pixel(picture, 318, 40), QColor(128, 128, 255));
}

TEST(MainWindow, HasTheFullMenuTree) {
  LoadedMainWindow main;
  auto* bar = Window(main)->findChild<QMenuBar*>();
  ASSERT_NE(bar, nullptr);
  std::vector<std::string> tops;
  for (const QAction* action : bar->actions()) tops.push_back(action->text().toStdString());
  EXPECT_EQ(tops, (std::vector<std::string>{"ゲーム", "対象物", "説明"}));

  EXPECT_EQ(ItemsOf(TopMenu(main, 0)),
            (std::vector<std::string>{"開始 F2", "-", "ハイスコア", "-", "終了"}));
  // Position 2 counts the separator after the start item.
  const QMenu* scores = TopMenu(main, 0)->actions().at(2)->menu();
  ASSERT_NE(scores, nullptr);
  EXPECT_EQ(ItemsOf(scores),
            (std::vector<std::string>{"ハイスコア表示 F5", "-", "ハイスコア初期化"}));
  EXPECT_EQ(ItemsOf(TopMenu(main, 1)),
            (std::vector<std::string>{"長葱 checked", "大根", "ピーマン"}));
  EXPECT_EQ(ItemsOf(TopMenu(main, 2)), (std::vector<std::string>{"説明 F1", "その他"}));
}

TEST(MainWindow, ShortcutKeysWorkOnlyWhileTheirTopMenuIsEnabled) {
  LoadedMainWindow main;
  QWidget* shown = Window(main);
  shown->activateWindow();
  // Qt delivers shortcuts only to an active window, so without this wait the key presses could be
  // lost and the checks below would mean nothing.
  ASSERT_TRUE(QTest::qWaitForWindowActive(shown));

  QTest::keyClick(shown, Qt::Key_F5);
  EXPECT_EQ(main.boxes.size(), 1u) << "F5 shows the best scores";

  main.form->mnuGame.setEnabled(false);
  QTest::keyClick(shown, Qt::Key_F5);
  QTest::keyClick(shown, Qt::Key_F2);
  // The count is still the one from the first F5, so the second press showed no box.
  EXPECT_EQ(main.boxes.size(), 1u);
  EXPECT_EQ(main.form->GameState, game::Idle) << "F2 must not start a game";

  main.form->mnuGame.setEnabled(true);
  // The same key works once the menu is enabled again, which shows that the disabled menu was what
  // stopped it before.
  QTest::keyClick(shown, Qt::Key_F2);
  EXPECT_EQ(main.form->GameState, game::Countdown);
}

TEST(MessageBox, BreaksLinesAtEveryCarriageReturn) {
  // A carriage return with a line feed is one break, while two carriage returns make two and leave
  // an empty line.
  EXPECT_EQ(forms::MsgBoxDisplayText("a\rb\r\nc\r\rd"), "a\nb\nc\n\nd");
  EXPECT_EQ(forms::MsgBoxDisplayText("end\r"), "end\n");
}
