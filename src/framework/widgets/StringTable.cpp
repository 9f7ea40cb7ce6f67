/*
 * Looks up screen texts in a constant table, indexed once into a hash by component and key
 * together. The lookups without an explicit language, and applyTranslations() through them, use
 * the shared g_language. setActiveLanguage() changes that number and emits the notifier's signal
 * but touches no form itself, so a form already filled keeps its texts until applyTranslations()
 * runs on it again.
 */
#include "framework/widgets/StringTable.h"

#include <QAbstractButton>
#include <QAction>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QTabWidget>
#include <QWidget>

namespace kavro::framework {
namespace {

// The Portuguese text is the fallback for the other two, which may be null or empty.
struct Row {
    const char* component;
    const char* key;
    const char* portuguese;
    const char* spanish;
    const char* english;
};

// One row a text. Keep the rows of one component together.
constexpr Row kRows[] = {
    // Edit form, first generation: its menus are translated, its buttons and questions are not.
    {"siLang_F_DetailGrid2", "Adiciona1.Caption", "&Adiciona", "&Añade", "&Adds"},
    {"siLang_F_DetailGrid2", "Exclui1.Caption", "&Exclui", "&Borra", "&Delete"},
    {"siLang_F_DetailGrid2", "Novo1.Caption", "&Novo", "&Nuevo", "&New"},
    {"siLang_F_DetailGrid2", "Sair1.Caption", "&Sair", "&Salir", "E&xit"},

    // Browse form, second generation: title of the printed listing, followed by the caption.
    {"siLang_F_EntryGrid5", "IDS_0", "Listagem ", "Listado", "Report"},

    // Edit form, second generation: its two questions.
    {"siLang_F_DetailGrid5", "IDS_0", "Deseja excluir registro?", "Desea borrar el registro?", "Do you delete record?"},
    {"siLang_F_DetailGrid5", "IDS_1", "Dados alterados. Deseja gravar o registro?", "Desea gravar el registro?",
     "Do you save record?"},

    // Print form, second generation.
    {"siLang_F_Print_Form5", "Caption", "Relatorio", "Reporte", "Report"},
    {"siLang_F_Print_Form5", "B_Visualiza.Caption", "&Visualiza", "&Ver", "&View"},
    {"siLang_F_Print_Form5", "B_Imprime.Caption", "&Imprime", "&Imprime", "&Print"},
    {"siLang_F_Print_Form5", "B_Envia.Caption", "&Envia", "&Envia", "&Send"},
    {"siLang_F_Print_Form5", "B_Sair.Caption", "&Sair", "&Salir", "E&xit"},
};

int g_language = 1;

// The control character between the parts keeps pairs distinct: "AB" with "C" and "A" with "BC"
// would otherwise give the same key. applyTranslations() builds its prefix with the same
// character, so both must change together.
QString keyOf(QStringView component, QStringView key)
{
    return component.toString() + QLatin1Char('\x1f') + key.toString();
}

const QHash<QString, const Row*>& index()
{
    // Built on the first call and kept for the rest of the run. The pointers stay valid because
    // kRows is static. Were two rows to share component and key, the later one would win.
    static const QHash<QString, const Row*> rows = [] {
        QHash<QString, const Row*> h;
        for (const Row& r : kRows)
            h.insert(keyOf(QString::fromUtf8(r.component), QString::fromUtf8(r.key)), &r);
        return h;
    }();
    return rows;
}

// Buttons, labels and group boxes are widgets too, so the general QWidget branch has to come last.
// Objects of other kinds are left alone.
void setCaption(QObject* target, const QString& text)
{
    if (auto* action = qobject_cast<QAction*>(target))
        action->setText(text);
    else if (auto* button = qobject_cast<QAbstractButton*>(target))
        button->setText(text);
    else if (auto* label = qobject_cast<QLabel*>(target))
        label->setText(text);
    else if (auto* box = qobject_cast<QGroupBox*>(target))
        box->setTitle(text);
    else if (auto* widget = qobject_cast<QWidget*>(target)) {
        // a tab page takes its caption on the tab
        for (QWidget* p = widget->parentWidget(); p; p = p->parentWidget()) {
            // A page's direct parent is the tab widget's inner stack, hence the walk upwards. It
            // stops at the nearest tab widget even when indexOf() gives -1, so a control nested
            // inside a page does not rename a tab.
            if (auto* tabs = qobject_cast<QTabWidget*>(p)) {
                const int i = tabs->indexOf(widget);
                if (i >= 0)
                    tabs->setTabText(i, text);
                break;
            }
        }
    }
}

void setHint(QObject* target, const QString& text)
{
    if (auto* action = qobject_cast<QAction*>(target))
        action->setToolTip(text);
    else if (auto* widget = qobject_cast<QWidget*>(target))
        widget->setToolTip(text);
}

} // namespace

LanguageNotifier& LanguageNotifier::instance()
{
    static LanguageNotifier notifier;
    return notifier;
}

void setActiveLanguage(int number)
{
    // Stored before the signal goes out, so a slot calling activeLanguage() sees the new number.
    // The signal is also emitted when the number is unchanged.
    g_language = (number >= 1 && number <= 3) ? number : 1;
    emit LanguageNotifier::instance().languageChanged(g_language);
}

int activeLanguage() { return g_language; }

QString translatedText(QStringView component, QStringView key)
{
    return translatedText(component, key, g_language);
}

QString translatedText(QStringView component, QStringView key, int language)
{
    const Row* row = index().value(keyOf(component, key));
    if (!row)
        return {};
    // Starts from Portuguese and is replaced just by a non-empty text of the language asked for.
    // For "IDS_0" of "siLang_F_EntryGrid5", language 2 gives "Listado", and 7 gives the Portuguese
    // "Listagem ".
    const char* text = row->portuguese;
    if (language == 2 && row->spanish && *row->spanish)
        text = row->spanish;
    else if (language == 3 && row->english && *row->english)
        text = row->english;
    return QString::fromUtf8(text);
}

// Tells an unknown key apart from a row whose text is empty, which translatedText() alone cannot
// do.
bool hasTranslatedText(QStringView component, QStringView key)
{
    return index().contains(keyOf(component, key));
}

void applyTranslations(QWidget* form, QStringView component)
{
    if (!form)
        return;
    // Ending the prefix with the separator keeps a component from matching a longer name, such as
    // "siLang_F_Print_Form" against "siLang_F_Print_Form5".
    const QString prefix = component.toString() + QLatin1Char('\x1f');
    // The hash yields its rows in no fixed order, so no row may rely on another having been
    // applied first.
    for (auto it = index().cbegin(); it != index().cend(); ++it) {
        if (!it.key().startsWith(prefix))
            continue;
        const QString key = it.key().mid(prefix.size());
        const QString text = translatedText(component, key);
        if (key == QLatin1String("Caption")) {
            form->setWindowTitle(text);
            continue;
        }
        // "B_Sair.Caption" splits into the object name "B_Sair" and the property "Caption". A
        // string id such as "IDS_0" has no dot, so its property is empty and neither setter runs.
        const QString control = key.section(QLatin1Char('.'), 0, 0);
        const QString property = key.section(QLatin1Char('.'), 1);
        // Searches the whole tree below the form by object name; a row whose control the form
        // lacks is skipped silently.
        QObject* target = form->findChild<QObject*>(control);
        if (!target)
            continue;
        if (property == QLatin1String("Caption"))
            setCaption(target, text);
        else if (property == QLatin1String("Hint"))
            setHint(target, text);
    }
}

} // namespace kavro::framework
