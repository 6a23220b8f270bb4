#include "platform/translations.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <memory>

namespace platform {

namespace {

// A right-to-left catalogue (Hebrew, Arabic) sets Qt's layout direction when
// its change of language is delivered, mirroring the menus and the labels;
// the game's window is Japanese and reads left to right whatever the locale.
void KeepLeftToRight() {
  QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
  QGuiApplication::setLayoutDirection(Qt::LeftToRight);
}

}  // namespace

void UseQtTranslations(const QLocale& locale) {
  static std::unique_ptr<QTranslator> installed;
  if (installed) QCoreApplication::removeTranslator(installed.get());
  installed = std::make_unique<QTranslator>();
  // "qt" names the catalogue that gathers every Qt module's texts.
  if (!installed->load(locale, "qt", "_", QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    installed.reset();
    return;
  }
  QCoreApplication::installTranslator(installed.get());
  KeepLeftToRight();
}

}  // namespace platform
