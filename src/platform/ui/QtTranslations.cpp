/*
 * Holds the session's locale and at most one installed QTranslator in function statics, and
 * captions message box buttons from them. Installing replaces both, and a failed load leaves the
 * new locale with no translator. The button captions then come out as Qt's source text, which
 * Portuguese swaps for the table's own words.
 */
#include "platform/ui/QtTranslations.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QTranslator>
#include <memory>

namespace kavro::ui {
namespace {

QLocale& currentLocale()
{
    static QLocale locale(QLocale::Portuguese, QLocale::Brazil);
    return locale;
}

std::unique_ptr<QTranslator>& installedTranslator()
{
    static std::unique_ptr<QTranslator> translator;
    return translator;
}

struct ButtonTexts {
    Button button;
    const char* qt;          // Qt's own source text
    const char* portuguese;  // ours, when Qt's translation is missing
};

// Button::All stands for "Yes to all", as in the boxes' standard buttons.
const ButtonTexts kButtonTexts[] = {
    {Button::Ok, "OK", "OK"},
    {Button::Cancel, "Cancel", "Cancelar"},
    {Button::Yes, "&Yes", "&Sim"},
    {Button::No, "&No", "&Não"},
    {Button::Abort, "Abort", "Anular"},
    {Button::Retry, "Retry", "Repetir"},
    {Button::Ignore, "Ignore", "Ignorar"},
    {Button::All, "Yes to &All", "Sim para &todos"},
    {Button::YesToAll, "Yes to &All", "Sim para &todos"},
    {Button::NoToAll, "N&o to All", "N&ão para todos"},
    {Button::Help, "Help", "Ajuda"},
    {Button::Close, "Close", "Fechar"},
};

} // namespace

QLocale localeOfLanguage(int language)
{
    switch (language) {
    case 2: return QLocale(QLocale::Spanish, QLocale::Spain);
    case 3: return QLocale(QLocale::English, QLocale::UnitedStates);
    default: return QLocale(QLocale::Portuguese, QLocale::Brazil);
    }
}

bool installQtTranslations(const QLocale& locale, const QString& folder)
{
    std::unique_ptr<QTranslator>& translator = installedTranslator();
    if (translator) {
        // Unregistered before it is freed, as the application keeps only a pointer to it.
        QCoreApplication::removeTranslator(translator.get());
        translator.reset();
    }
    // Set before the load can fail, since buttonText() chooses its fallback by this locale.
    currentLocale() = locale;
    if (locale.language() == QLocale::English)
        return true;
    const QString dir = folder.isEmpty() ? QLibraryInfo::path(QLibraryInfo::TranslationsPath) : folder;
    auto t = std::make_unique<QTranslator>();
    if (!t->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"), dir))
        return false;
    // Qt takes no ownership here, so the static must keep the translator alive.
    QCoreApplication::installTranslator(t.get());
    translator = std::move(t);
    return true;
}

QLocale qtTranslationsLocale() { return currentLocale(); }

QString buttonText(Button button)
{
    for (const ButtonTexts& b : kButtonTexts) {
        if (b.button != button)
            continue;
        const QString translated = QCoreApplication::translate("QPlatformTheme", b.qt);
        // translate() hands back the source text when it finds nothing: "&Yes" then becomes "&Sim"
        // in Portuguese but stays "&Yes" in Spanish.
        if (translated == QLatin1String(b.qt) && currentLocale().language() == QLocale::Portuguese)
            return QString::fromUtf8(b.portuguese);
        return translated;
    }
    // Reached by Button::None, which has no row.
    return {};
}

} // namespace kavro::ui
