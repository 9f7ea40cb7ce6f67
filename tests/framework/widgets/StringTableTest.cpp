/*
 * Checks the lookup of texts by component, key and active language, and their transfer to a form.
 * The active language is shared by the whole program, so every lookup depends on the last
 * setActiveLanguage call.
 */
#include "framework/widgets/StringTable.h"

#include <QAction>
#include <QMenu>
#include <QSignalSpy>
#include <QToolButton>
#include <QWidget>
#include <gtest/gtest.h>

using namespace kavro::framework;

namespace {

class StringTableTest : public ::testing::Test {
protected:
    // Puts language 1 back after each test, even one that an ASSERT ended early, so no test
    // inherits another's language.
    ~StringTableTest() override { setActiveLanguage(1); }
};

TEST_F(StringTableTest, TextsFollowTheActiveLanguage)
{
    struct Case {
        int language;
        const char* component;
        const char* key;
        QString text;
    };
    // 1 is Portuguese, 2 Spanish and 3 English. Numbers outside that range fall back to
    // Portuguese, while an unknown key gives an empty text.
    const std::vector<Case> cases = {
        {1, "siLang_F_EntryGrid5", "IDS_0", QStringLiteral("Listagem ")},
        {2, "siLang_F_EntryGrid5", "IDS_0", QStringLiteral("Listado")},
        {3, "siLang_F_EntryGrid5", "IDS_0", QStringLiteral("Report")},
        {2, "siLang_F_DetailGrid5", "IDS_0", QStringLiteral("Desea borrar el registro?")},
        {3, "siLang_F_DetailGrid5", "IDS_1", QStringLiteral("Do you save record?")},
        {2, "siLang_F_DetailGrid2", "Adiciona1.Caption", QStringLiteral("&Añade")},
        {3, "siLang_F_Print_Form5", "Caption", QStringLiteral("Report")},
        {0, "siLang_F_EntryGrid5", "IDS_0", QStringLiteral("Listagem ")},   // out of range: Portuguese
        {4, "siLang_F_DetailGrid5", "IDS_0", QStringLiteral("Deseja excluir registro?")},
        {2, "siLang_F_EntryGrid5", "IDS_9", QString()},                      // unknown key
    };
    for (const auto& c : cases) {
        setActiveLanguage(c.language);
        EXPECT_EQ(translatedText(QString::fromLatin1(c.component), QString::fromLatin1(c.key)), c.text)
            << c.language << " " << c.key;
    }
    setActiveLanguage(2);
    // The blank after "Listagem " belongs to the Portuguese text; the Spanish one has none, so the
    // words run together.
    EXPECT_EQ(translatedText(u"siLang_F_EntryGrid5", u"IDS_0") + QStringLiteral("Notas"), QStringLiteral("ListadoNotas"));
}

TEST_F(StringTableTest, TranslationsReachTheFormAndItsControls)
{
    QWidget form;
    auto* view = new QToolButton(&form);
    view->setObjectName(QStringLiteral("B_Visualiza"));
    auto* menu = new QMenu(&form);
    auto* exit = menu->addAction(QStringLiteral("&Sair"));
    exit->setObjectName(QStringLiteral("B_Sair"));

    // The spy must exist before the language changes, or it misses the signal.
    QSignalSpy changes(&LanguageNotifier::instance(), &LanguageNotifier::languageChanged);
    setActiveLanguage(2);
    ASSERT_EQ(changes.count(), 1);
    EXPECT_EQ(changes.at(0).at(0).toInt(), 2);

    // Controls and menu actions are matched by object name, the window title comes from "Caption".
    applyTranslations(&form, u"siLang_F_Print_Form5");
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Reporte"));
    EXPECT_EQ(view->text(), QStringLiteral("&Ver"));
    EXPECT_EQ(exit->text(), QStringLiteral("&Salir"));
}

} // namespace
