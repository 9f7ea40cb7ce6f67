#pragma once
// Qt's own texts (the buttons of message boxes, the file, colour and print dialogs) in the language of
// the session.
#include "platform/ui/DialogService.h"

#include <QLocale>
#include <QString>

namespace kavro::ui {

// The language number of the session (1 Portuguese, 2 Spanish, 3 English) as a locale; any other
// number is Portuguese.
QLocale localeOfLanguage(int language);

// Installs Qt's translations for the locale in place of the ones installed before (English needs
// none). `folder` empty: Qt's translations folder. False when the translation file was not found;
// the dialog service then names the buttons of its boxes itself.
bool installQtTranslations(const QLocale& locale, const QString& folder = {});

// The locale of the installed translations (Portuguese until one is installed).
QLocale qtTranslationsLocale();

// The caption of a message box's button in that language, with its mnemonic ("&Sim").
QString buttonText(Button button);

} // namespace kavro::ui
