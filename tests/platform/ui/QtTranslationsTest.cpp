#include "platform/ui/DialogService.h"
#include "platform/ui/QtTranslations.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

using namespace kavro;

namespace {

bool qtTranslationInstalled()
{
    return QFileInfo::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) + QStringLiteral("/qtbase_pt_BR.qm"));
}

// Runs `look` on the modal dialog the service opens next, then lets `close` end it.
void whenModalOpens(std::function<void(QWidget&)> look)
{
    QTimer::singleShot(0, [look = std::move(look)] {
        QWidget* w = QApplication::activeModalWidget();
        ASSERT_NE(w, nullptr);
        look(*w);
    });
}

QStringList buttonTexts(const QMessageBox& box)
{
    QStringList out;
    for (QAbstractButton* b : box.buttons())
        out << b->text().remove(QLatin1Char('&'));
    out.sort();
    return out;
}

struct RestorePortuguese {
    ~RestorePortuguese() { ui::installQtTranslations(ui::localeOfLanguage(1)); }
};

// The question box as the clerk sees it, with Qt's translations and, when their file is missing,
// with the service's own names.
TEST(QtTranslations, AQuestionBoxAsksInPortuguese)
{
    RestorePortuguese restore;
    struct Caso {
        const char* nome;
        QString pasta;   // empty: Qt's translations folder
    };
    const Caso casos[] = {{"Qt's translations", {}}, {"no translation file", QStringLiteral("/nonexistent/kavro-qt")}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        if (c.pasta.isEmpty() && !qtTranslationInstalled()) {
            ADD_FAILURE() << "qtbase_pt_BR.qm is missing: install qt6-translations-l10n";
            continue;
        }
        EXPECT_EQ(ui::installQtTranslations(ui::localeOfLanguage(1), c.pasta), c.pasta.isEmpty());
        ui::WidgetDialogService service;
        QStringList seen;
        whenModalOpens([&seen](QWidget& w) {
            auto* box = qobject_cast<QMessageBox*>(&w);
            ASSERT_NE(box, nullptr);
            seen = buttonTexts(*box);
            for (QAbstractButton* b : box->buttons())
                if (b->text().remove(QLatin1Char('&')) == QStringLiteral("Não"))
                    b->click();
        });
        const ui::Button answer = service.confirm(QStringLiteral("Deseja realmente Exportar o XML?"),
                                                  {ui::Button::Yes, ui::Button::No, ui::Button::Cancel});
        EXPECT_EQ(seen, (QStringList{QStringLiteral("Cancelar"), QStringLiteral("Não"), QStringLiteral("Sim")}));
        EXPECT_EQ(answer, ui::Button::No);
    }
}

TEST(QtTranslations, TheFileChooserSpeaksPortuguese)
{
    RestorePortuguese restore;
    if (!qtTranslationInstalled())
        FAIL() << "qtbase_pt_BR.qm is missing: install qt6-translations-l10n";
    ASSERT_TRUE(ui::installQtTranslations(ui::localeOfLanguage(1)));
    ui::WidgetDialogService service;
    QString lookIn;
    QString fileName;
    QStringList buttons;
    whenModalOpens([&](QWidget& w) {
        auto* fd = qobject_cast<QFileDialog*>(&w);
        ASSERT_NE(fd, nullptr);
        if (auto* l = fd->findChild<QLabel*>(QStringLiteral("lookInLabel")))
            lookIn = l->text();
        if (auto* l = fd->findChild<QLabel*>(QStringLiteral("fileNameLabel")))
            fileName = l->text().remove(QLatin1Char('&'));
        if (auto* box = fd->findChild<QDialogButtonBox*>())
            for (QAbstractButton* b : box->buttons())
                buttons << b->text().remove(QLatin1Char('&'));
        fd->reject();
    });
    ui::FileChooserRequest pedido;
    pedido.title = QStringLiteral("Selecione o XML");
    pedido.filter = QStringLiteral("Arquivos XML|*.xml");
    EXPECT_TRUE(service.openFile(pedido).isEmpty());
    EXPECT_FALSE(lookIn.isEmpty());
    EXPECT_NE(lookIn, QStringLiteral("Look in:"));
    EXPECT_TRUE(fileName.startsWith(QStringLiteral("Nome do arquivo"))) << fileName.toStdString();
    EXPECT_TRUE(buttons.contains(QStringLiteral("Cancelar"))) << buttons.join(',').toStdString();
    EXPECT_TRUE(buttons.contains(QStringLiteral("Abrir"))) << buttons.join(',').toStdString();
}

TEST(QtTranslations, EnglishSessionsKeepQtsOwnTexts)
{
    RestorePortuguese restore;
    EXPECT_TRUE(ui::installQtTranslations(ui::localeOfLanguage(3)));
    EXPECT_EQ(ui::buttonText(ui::Button::Yes), QStringLiteral("&Yes"));
    EXPECT_EQ(ui::buttonText(ui::Button::Cancel), QStringLiteral("Cancel"));
}

} // namespace
