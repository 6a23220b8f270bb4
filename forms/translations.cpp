#include "forms/translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <memory>

namespace forms {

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
}

}  // namespace forms
