#pragma once
// The texts that the screens carry in three languages, selected by the active language number
// (1 Portuguese, 2 Spanish, 3 English). Each text is found by the name of the screen's language
// component ("siLang_F_DetailGrid5") and a key: a string id ("IDS_0"), "Caption" for the form's own
// caption, or "<control>.Caption" / "<control>.Hint" for a control of the form.
#include <QObject>
#include <QString>
#include <QStringView>

class QWidget;

namespace kavro::framework {

enum class Language { Portuguese = 1, Spanish = 2, English = 3 };

// Sets the active language by its number; a number outside 1 to 3 selects Portuguese.
void setActiveLanguage(int number);
int activeLanguage();

// The text in the active language (or the one given). A language without its own text gives the
// Portuguese one; an unknown key gives an empty text.
QString translatedText(QStringView component, QStringView key);
QString translatedText(QStringView component, QStringView key, int language);
bool hasTranslatedText(QStringView component, QStringView key);

// Applies the component's "Caption" and "<control>.Caption"/".Hint" rows to the form and to its
// children found by object name (actions, buttons, labels, group boxes, tab pages).
void applyTranslations(QWidget* form, QStringView component);

// Emits languageChanged after every change of the active language.
class LanguageNotifier : public QObject {
    Q_OBJECT
public:
    static LanguageNotifier& instance();
signals:
    void languageChanged(int number);
};

} // namespace kavro::framework
