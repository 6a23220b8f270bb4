#pragma once

class QLocale;

namespace platform {

// Puts Qt's own texts (the buttons of a message box, a text box's context
// menu) into the language of `locale`, from the translations installed
// with Qt, in place of those set before. Without a translation for that
// language they stay English. The layout stays left to right.
void UseQtTranslations(const QLocale& locale);

}  // namespace platform
