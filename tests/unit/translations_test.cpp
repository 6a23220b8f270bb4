/*
 * Checks that Qt's own texts in message boxes and the help box follow the chosen locale, while the
 * layout stays left to right. Each test installs translations first, then opens real widgets and
 * reads their texts. The translations outlast a test, so each one ends by going back to the C
 * locale.
 */
#include "platform/translations.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QLibraryInfo>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <functional>
#include <memory>

#include "forms/message_box.h"

#include "tests/unit/test_support.h"
#include "ui/frm_help_doc.h"

namespace {

// A mnemonic is no part of what the button reads: "はい(&Y)" reads はい.
QString WithoutMnemonic(QString text) {
  // The bracketed form comes first in the pattern; otherwise only the "&" of "(&Y)" would go,
  // leaving "(Y)".
  static const QRegularExpression mnemonic(R"(\(&.\)|&)");
  return text.remove(mnemonic);
}

// The buttons of the reset question, as the real box shows them.
QStringList ResetQuestionButtons(LoadedMainWindow& main) {
  // Takes out the recorder that LoadedMainWindow installed, so that a real box opens for `watch`
  // to read.
  forms::SetMsgBoxResponder(nullptr);
  QStringList texts;
  const NextBox watch([&texts](QMessageBox& box) {
    for (QAbstractButton* button : box.buttons()) texts << WithoutMnemonic(button->text());
    // Ends the box's event loop, without which the click handler below would not return.
    box.button(QMessageBox::No)->click();
  });
  main.form->mnuHiscoreDelete_Click();
  return texts;
}

// The first entries of the help box's context menu.
QStringList HelpBoxMenu(LoadedMainWindow& main) {
  main.form->mnuHelpDocument_Click();
  QWidget* window = main.form->HelpDoc->Me.window();
  QStringList texts;
  if (auto* box = window->findChild<QPlainTextEdit*>()) {
    // The caller owns the menu Qt creates here.
    const std::unique_ptr<QMenu> menu(box->createStandardContextMenu());
    for (QAction* action : menu->actions()) {
      // Drops a shortcut after a tab: "Copy\tCtrl+C" becomes "Copy".
      if (!action->isSeparator()) texts << WithoutMnemonic(action->text()).section('\t', 0, 0);
    }
  }
  window->close();
  Settle();
  return texts;
}

struct LocaleCase {
  const char* locale;
  QStringList buttons;
  const char* copy;
};

TEST(QtTranslations, MessageBoxesAndTheHelpBoxSpeakTheUsersLanguage) {
  const QString catalogue = QLibraryInfo::path(QLibraryInfo::TranslationsPath) + "/qtbase_ja.qm";
  if (!QFile::exists(catalogue))
    GTEST_SKIP() << "skipped: Qt's translations are not installed (" << catalogue.toStdString()
                 << ")";
  const LocaleCase cases[] = {
      {"ja_JP", {"はい", "いいえ"}, "コピー"},
      {"C", {"Yes", "No"}, "Copy"},
  };
  for (const LocaleCase& test : cases) {
    SCOPED_TRACE(test.locale);
    // Set before the window is built, so texts fetched during loading are in this language too.
    platform::UseQtTranslations(QLocale(test.locale));
    LoadedMainWindow main;
    QStringList buttons = ResetQuestionButtons(main);
    // Button order depends on the platform's style, so both lists are sorted before comparing.
    buttons.sort();
    QStringList expected = test.buttons;
    expected.sort();
    EXPECT_EQ(buttons, expected);
    const QStringList menu = HelpBoxMenu(main);
    EXPECT_TRUE(menu.contains(test.copy)) << menu.join(", ").toStdString();
  }
  platform::UseQtTranslations(QLocale::c());
}

TEST(QtTranslations, AMessageBoxsOkButtonReadsOkInJapaneseToo) {
  platform::UseQtTranslations(QLocale("ja_JP"));
  QString text;
  // Made before MsgBox(), which blocks until the box is answered.
  const NextBox watch([&text](QMessageBox& box) {
    text = WithoutMnemonic(box.button(QMessageBox::Ok)->text());
    box.button(QMessageBox::Ok)->click();
  });
  forms::MsgBox("message", forms::MsgBoxStyle::Ok);
  platform::UseQtTranslations(QLocale::c());
  EXPECT_EQ(text, "OK");
}

// Qt's Hebrew and Arabic texts may be used; the window is not mirrored.
TEST(QtTranslations, ARightToLeftLanguageLeavesTheWindowLeftToRight) {
  for (const char* locale : {"he_IL", "ar_SA"}) {
    SCOPED_TRACE(locale);
    platform::UseQtTranslations(QLocale(locale));
    LoadedMainWindow main;
    Settle();
    EXPECT_EQ(QGuiApplication::layoutDirection(), Qt::LeftToRight);
    EXPECT_EQ(main.form->Me.window()->layoutDirection(), Qt::LeftToRight);
  }
  platform::UseQtTranslations(QLocale::c());
}

}  // namespace
