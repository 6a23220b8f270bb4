#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextDocument>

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

// A line is laid out whole before any of it shows, which for a line of
// megabytes takes seconds and gigabytes: a line longer than the box lays
// out at once is shown in parts, one under the other, each cut between two
// characters. The box's text is the line as given.
TEST(TextBox, ShowsALineTooLongToLayOutInPartsOfWholeCharacters) {
  forms::Form form("Owner");
  forms::TextBox box(form, "Text1");
  std::string line;
  for (int i = 0; i < 40000; ++i) line += i % 3 == 0 ? "日" : "x";
  box.setText("first\r\n" + line + "\r\nlast\r\n");
  auto* edit = static_cast<QPlainTextEdit*>(box.widget());
  for (int i = 0; i < 1000 && !edit->toPlainText().endsWith("last\n"); ++i)
    QCoreApplication::processEvents();

  const QTextDocument& shown = *edit->document();
  ASSERT_GT(shown.blockCount(), 4);
  EXPECT_EQ(shown.firstBlock().text(), "first");
  QString joined;
  for (QTextBlock block = shown.firstBlock().next(); block != shown.lastBlock().previous();
       block = block.next()) {
    EXPECT_LE(block.text().toUtf8().size(), 4096);
    joined += block.text();
  }
  EXPECT_EQ(joined.toStdString(), line);
  EXPECT_EQ(shown.lastBlock().previous().text(), "last");
  EXPECT_EQ(box.Text(), "first\r\n" + line + "\r\nlast\r\n");
}
