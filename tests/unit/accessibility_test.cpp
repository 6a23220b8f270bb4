// What a screen reader finds in the windows, asked in the program itself:
// the same interfaces that the platform's bridge hands to AT-SPI (the test
// tests/accessibility reads them there, events too).
#include <gtest/gtest.h>
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTest>

#include <string>
#include <utility>
#include <vector>

#include "tests/unit/test_support.h"
#include "ui/frm_about.h"

namespace {

using Children = std::vector<std::pair<QAccessible::Role, std::string>>;

// Collects role and name of the widget's direct children, in the order a reader walks them;
// grandchildren are not visited. On the way it checks that the links agree in both directions,
// since a reader also moves from child to parent and asks for a child's index. These are EXPECTs,
// so a broken link is reported and the list is still returned. The widget needs an accessible
// interface, as the query's result is used directly.
Children ChildrenOf(QWidget* widget) {
  QAccessibleInterface* parent = QAccessible::queryAccessibleInterface(widget);
  Children children;
  for (int i = 0; i < parent->childCount(); ++i) {
    QAccessibleInterface* child = parent->child(i);
    children.emplace_back(child->role(), child->text(QAccessible::Name).toStdString());
    EXPECT_EQ(parent->indexOfChild(child), i);
    EXPECT_EQ(child->parent(), parent);
  }
  return children;
}

// The application object is the root of the tree and its children are the top-level windows, so
// this gives the names of the windows a reader can reach at this moment.
std::vector<std::string> WindowsRead() {
  QAccessibleInterface* application = QAccessible::queryAccessibleInterface(qApp);
  std::vector<std::string> windows;
  windows.reserve(static_cast<std::size_t>(application->childCount()));
  for (int i = 0; i < application->childCount(); ++i) {
    windows.push_back(application->child(i)->text(QAccessible::Name).toStdString());
  }
  return windows;
}

TEST(Accessibility, TheMainWindowReadsItsTitlesOnceTheBoardByNameAndTheStatus) {
  LoadedMainWindow main;
  game::Form1& form = *main.form;
  const Children expected = {
      {QAccessible::StaticText, "Vorzen!!"},
      {QAccessible::StaticText, "Tessavond"},
      {QAccessible::Client, "まな板（長葱）"},
      {QAccessible::StaticText, "ゲームを開始してください。"},
  };
  // The whole list is compared, so a title read twice, an extra child or a changed order fails
  // here.
  EXPECT_EQ(ChildrenOf(form.Me.client()), expected);

  form.mnuGameStart_Click();
  // The status is the last child, so back() picks it without depending on how many come before it.
  EXPECT_EQ(ChildrenOf(form.Me.client()).back(),
            std::pair(QAccessible::StaticText, std::string("Are you ready?")))
      << "the name follows the caption";
}

TEST(Accessibility, AHiddenWindowLeavesTheTreeAndComesBackWhenShown) {
  LoadedMainWindow main;
  game::Form1& form = *main.form;
  // The window's name is its two title labels run together.
  EXPECT_EQ(WindowsRead(), std::vector<std::string>{"Vorzen!!Tessavond"});

  // Opening the about window takes the main window out of the tree, so the list read below holds
  // About alone.
  form.mnuHelpOther_Click();
  const Children about = {
      {QAccessible::StaticText, "Vorzen!!"},
      {QAccessible::StaticText, "Tessavond"},
      {QAccessible::StaticText, "by Malbreck"},
      {QAccessible::Button, "OK"},
  };
  EXPECT_EQ(ChildrenOf(form.About->Me.client()), about);
  EXPECT_EQ(WindowsRead(), std::vector<std::string>{"About"});

  form.About->Command1_Click();
  Settle();
  EXPECT_EQ(WindowsRead(), std::vector<std::string>{"Vorzen!!Tessavond"});
  // A second opening must give the same four children, neither doubled nor missing.
  form.mnuHelpOther_Click();
  EXPECT_EQ(ChildrenOf(form.About->Me.client()), about) << "opened afresh";
}

// The board is named by the vegetable it shows, in the window's language.
TEST(Accessibility, TheBoardSaysWhichVegetableItShows) {
  LoadedMainWindow main;
  game::Form1& form = *main.form;
  const char* names[] = {"まな板（長葱）", "まな板（大根）", "まな板（ピーマン）"};
  // The board starts at 0, so beginning with 1 makes the first step a real change. The order also
  // returns to 0 and reaches 2 from two different vegetables.
  for (const int vegetable : {1, 2, 0, 2}) {
    form.mnuObjectSelect_Click(vegetable);
    // Index 2 is the board, after the two titles.
    EXPECT_EQ(ChildrenOf(form.Me.client())[2],
              std::pair(QAccessible::Client, std::string(names[vegetable])));
  }
}

// A reader says "checked" of the vegetable chosen and "not checked" of the
// others: each is checkable. The unchecked ones still look as plain items.
TEST(Accessibility, EveryVegetableIsCheckableAndOnlyTheCheckedOneShowsAMark) {
  LoadedMainWindow main;
  game::Form1& form = *main.form;
  form.mnuObjectSelect_Click(1);
  QMenu* menu = form.mnuObject.action()->menu();
  QAccessibleInterface* items = QAccessible::queryAccessibleInterface(menu);
  // An ASSERT, because the loop below uses children 0 to 2 unchecked.
  ASSERT_EQ(items->childCount(), 3);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(items->child(i)->role(), QAccessible::CheckBox);
    EXPECT_TRUE(items->child(i)->state().checkable);
    EXPECT_EQ(items->child(i)->state().checked, i == 1);
  }

  // The menu is never popped up here, so it is given its size before the first picture; the
  // pictures below are compared whole.
  menu->adjustSize();
  const QImage checkable = menu->grab().toImage();
  // Draws the menu with one item made an ordinary, uncheckable one, then restores that item.
  // Setting the check again matters for item 1, so that the next call starts from the same menu as
  // the reference picture.
  auto plain = [&](int item) {
    QAction* action = menu->actions()[item];
    action->setCheckable(false);
    QImage picture = menu->grab().toImage();
    action->setCheckable(true);
    action->setChecked(item == 1);
    return picture;
  };
  EXPECT_TRUE(plain(0) == checkable) << "an unchecked item shows an empty box";
  EXPECT_TRUE(plain(2) == checkable) << "an unchecked item shows an empty box";
  EXPECT_FALSE(plain(1) == checkable) << "the checked item shows no mark";
}

}  // namespace
