/*
 * Checks that a long text in a TextBox shows its start at once and the rest through event
 * processing, and that a newer text displaces one still being inserted.
 */
#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QPlainTextEdit>

#include "forms/form.h"
#include "forms/text_box.h"

TEST(TextBox, ShowsTheFirstLinesAtOnceAndTheRestSoonAfter) {
  forms::Form form("Owner");
  forms::TextBox box(form, "Text1");
  std::string text;
  QString shown;
  for (int i = 0; i < 5000; ++i) {
    text += "line " + std::to_string(i) + "\r\n";
    shown += QStringLiteral("line %1\n").arg(i);
  }
  box.setText(text);
  auto* edit = static_cast<QPlainTextEdit*>(box.widget());
  EXPECT_EQ(box.Text(), text) << "the box keeps the text as given";
  EXPECT_TRUE(edit->toPlainText().startsWith("line 0\nline 1\n"));
  // The complete text would give 5001 blocks, counting the empty one after the last newline.
  EXPECT_LT(edit->document()->blockCount(), 5000) << "not all laid out at once";

  // The bound makes missing lines fail the test instead of hanging it.
  for (int i = 0; i < 100 && edit->toPlainText() != shown; ++i) QCoreApplication::processEvents();
  EXPECT_EQ(edit->toPlainText(), shown);

  box.setText(text);
  box.setText("again\r\n");
  for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
  EXPECT_EQ(edit->toPlainText(), "again\n")
      << "a new text replaces the old, also one still going in";
}
