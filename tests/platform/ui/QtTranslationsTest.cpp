/*
 * Opens the real dialogs of the widget dialog service and checks the texts, columns and widths a
 * user would see once translations are installed for a language. The service's calls block until
 * the dialog ends, so a test first schedules a callback with whenModalOpens and then makes the
 * call. The callback runs while the call is blocked, copies what it needs into locals of the test
 * and ends the dialog; the checks on those locals follow the return. Installed translations
 * outlast a test, so the tests that change them hold a RestorePortuguese.
 */
#include "platform/ui/DialogService.h"
#include "platform/ui/QtTranslations.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QLabel>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QRegularExpression>
#include <QHeaderView>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>
#include <QtTest/QTest>
#include <functional>
#include <gtest/gtest.h>

using namespace kavro;

namespace {

// Looks for the file without loading it, so that a package not installed is reported as such and
// not as a wrong text.
bool qtTranslationInstalled()
{
    return QFileInfo::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) + QStringLiteral("/qtbase_pt_BR.qm"));
}

// Runs `look` on the modal dialog the service opens next, then lets `close` end it.
void whenModalOpens(std::function<void(QWidget&)> look)
{
    // The zero timer fires once an event loop runs, here the one of the blocked dialog, so this
    // must be called before the service. `look` has to end the dialog itself: the service call
    // returns only then. Locals captured by reference stay alive meanwhile, because the test is
    // waiting in that call.
    QTimer::singleShot(0, [look = std::move(look)] {
        QWidget* w = QApplication::activeModalWidget();
        ASSERT_NE(w, nullptr);
        look(*w);
    });
}

QStringList buttonTexts(const QMessageBox& box)
{
    QStringList out;
    // The ampersand marks the keyboard shortcut and is not part of the visible word: "&Sim"
    // becomes "Sim".
    for (QAbstractButton* b : box.buttons())
        out << b->text().remove(QLatin1Char('&'));
    // Sorted because the order of the buttons in a box depends on the platform's style.
    out.sort();
    return out;
}

// Works from the destructor, so Portuguese comes back also when an ASSERT leaves the test early.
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
    // The second folder does not exist, so no translation can be loaded and the button names have
    // to come from the service.
    const Caso casos[] = {{"Qt's translations", {}}, {"no translation file", QStringLiteral("/nonexistent/kavro-qt")}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // A missing file fails this case only; the loop goes on to the case that needs no file.
        if (c.pasta.isEmpty() && !qtTranslationInstalled()) {
            ADD_FAILURE() << "qtbase_pt_BR.qm is missing: install qt6-translations-l10n";
            continue;
        }
        // The answer tells whether the translation was loaded: true for Qt's folder, false for the
        // missing one.
        EXPECT_EQ(ui::installQtTranslations(ui::localeOfLanguage(1), c.pasta), c.pasta.isEmpty());
        ui::WidgetDialogService service;
        QStringList seen;
        // The button is chosen by its visible text, so the No answered below also proves that
        // "Não" stands on the right button.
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
        // These object names belong to Qt's own file dialog; a native one has no such labels, and
        // the text would stay empty.
        if (auto* l = fd->findChild<QLabel*>(QStringLiteral("lookInLabel")))
            lookIn = l->text();
        if (auto* l = fd->findChild<QLabel*>(QStringLiteral("fileNameLabel")))
            fileName = l->text().remove(QLatin1Char('&'));
        if (auto* box = fd->findChild<QDialogButtonBox*>())
            for (QAbstractButton* b : box->buttons())
                buttons << b->text().remove(QLatin1Char('&'));
        // Rejecting is what makes openFile answer an empty result below.
        fd->reject();
    });
    ui::FileChooserRequest pedido;
    pedido.title = QStringLiteral("Selecione o XML");
    pedido.filter = QStringLiteral("Arquivos XML|*.xml");
    EXPECT_TRUE(service.openFile(pedido).isEmpty());
    // Needed beside the next check: an empty text, from a label not found, would also differ from
    // "Look in:".
    EXPECT_FALSE(lookIn.isEmpty());
    EXPECT_NE(lookIn, QStringLiteral("Look in:"));
    EXPECT_TRUE(fileName.startsWith(QStringLiteral("Nome do arquivo"))) << fileName.toStdString();
    EXPECT_TRUE(buttons.contains(QStringLiteral("Cancelar"))) << buttons.join(',').toStdString();
    EXPECT_TRUE(buttons.contains(QStringLiteral("Abrir"))) << buttons.join(',').toStdString();
}

// The list of a folder in the chooser: a sub-folder and an XML file, their kinds, sizes and dates
// as the clerk reads them, with no English word or month left.
TEST(QtTranslations, TheFileChooserNamesKindsAndDatesInPortuguese)
{
    RestorePortuguese restore;
    ui::installQtTranslations(ui::localeOfLanguage(1));
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    ASSERT_TRUE(QDir(pasta.path()).mkdir(QStringLiteral("Notas")));
    QFile xml(pasta.filePath(QStringLiteral("nota.xml")));
    ASSERT_TRUE(xml.open(QIODevice::WriteOnly));
    // 2048 bytes are shown as "2,00 kB": divided by 1024, with two decimals and a comma.
    xml.write(QByteArray(2048, 'x'));
    xml.close();
    // Day 25 cannot be read as a month and 17 needs a 24-hour clock, so a swapped order or a
    // 12-hour form would be noticed.
    const QDateTime natal(QDate(2026, 12, 25), QTime(17, 52));
    // Opened again because the time can be set only on an open file, and after the writing is
    // closed, since a later write would move the time to the present.
    ASSERT_TRUE(xml.open(QIODevice::ReadOnly));
    ASSERT_TRUE(xml.setFileTime(natal, QFileDevice::FileModificationTime));
    xml.close();

    ui::WidgetDialogService service;
    QMap<QString, QStringList> linhas;   // the name, then the other columns as shown
    QStringList cabecalhos;
    int larguraData = 0, colunaData = 0, fimData = 0, larguraLista = 0, tituloData = 0;
    whenModalOpens([&](QWidget& w) {
        auto* fd = qobject_cast<QFileDialog*>(&w);
        ASSERT_NE(fd, nullptr);
        auto* lista = fd->findChild<QTreeView*>(QStringLiteral("treeView"));
        ASSERT_NE(lista, nullptr);
        QAbstractItemModel* modelo = lista->model();
        // the folder is read in the background: wait for its two entries
        QTRY_COMPARE_WITH_TIMEOUT(modelo->rowCount(lista->rootIndex()), 2, 10000);
        for (int c = 0; c < modelo->columnCount(lista->rootIndex()); ++c)
            cabecalhos << modelo->headerData(c, Qt::Horizontal).toString();
        for (int r = 0; r < modelo->rowCount(lista->rootIndex()); ++r) {
            QStringList colunas;
            // Starts at 1 because column 0, the name, becomes the key. Index i of the list is
            // therefore column i + 1 of the model: size at 0, kind at 1, date at 2.
            for (int c = 1; c < modelo->columnCount(lista->rootIndex()); ++c)
                colunas << modelo->index(r, c, lista->rootIndex()).data().toString();
            linhas[modelo->index(r, 0, lista->rootIndex()).data().toString()] = colunas;
            // the date whole in its column
            const QString data = colunas.value(2);
            larguraData = std::max(larguraData, lista->fontMetrics().horizontalAdvance(data));
        }
        colunaData = lista->header()->sectionSize(3);
        // the date column, the last, whole inside the list: clear of the scroll bar, its title not cut,
        // also in the chooser's size on a workstation's screen
        const QHeaderView* cabecalho = lista->header();
        fd->resize(640, 420);
        // The new size reaches the list through pending layout events; without handling them the
        // positions read next could still be those of the old size.
        QCoreApplication::processEvents();
        // The right edge of the date column in the viewport's coordinates: a column starting at
        // 400 and 120 wide ends at 520, which must not exceed the viewport's width.
        fimData = cabecalho->sectionViewportPosition(3) + colunaData;
        larguraLista = lista->viewport()->width();
        tituloData = cabecalho->fontMetrics().horizontalAdvance(modelo->headerData(3, Qt::Horizontal).toString());
        fd->reject();
    });
    ui::FileChooserRequest pedido;
    pedido.title = QStringLiteral("Exportar dados do grid");
    pedido.initialDir = pasta.path();
    pedido.filter = QStringLiteral("Todos os arquivos|*");
    EXPECT_TRUE(service.saveFile(pedido).isEmpty());
    const QStringList notas = linhas.value(QStringLiteral("Notas"));
    ASSERT_EQ(notas.size(), 3);
    EXPECT_EQ(notas.mid(0, 2), (QStringList{QString(), QStringLiteral("Pasta")}));
    // The folder was created during the run, so its date is not fixed and only its form is
    // checked.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d$")).match(notas[2]).hasMatch()) << notas[2].toStdString();
    EXPECT_EQ(linhas.value(QStringLiteral("nota.xml")),
              (QStringList{QStringLiteral("2,00 kB"), QStringLiteral("Arquivo XML"), QStringLiteral("25/12/2026 17:52")}))
        << linhas.value(QStringLiteral("nota.xml")).join(QLatin1Char('|')).toStdString();
    // The advance measures the bare text; without the extra pixels a column exactly as wide as its
    // longest date would pass.
    EXPECT_GT(colunaData, larguraData + 6) << "the date column cuts its dates";
    EXPECT_GT(colunaData, tituloData + 12) << "the date column cuts its title";
    EXPECT_LE(fimData, larguraLista) << "the date column runs under the scroll bar";
    for (const QString& c : cabecalhos)
        EXPECT_FALSE(QStringList({"Name", "Size", "Type", "Kind", "Date Modified"}).contains(c)) << c.toStdString();
}

// The value prompt of a filter: its title read whole in the window's frame, the column named.
TEST(QtTranslations, TheValuePromptIsAsWideAsItsTitle)
{
    ui::WidgetDialogService service;
    int largura = 0;
    QString rotulo;
    whenModalOpens([&](QWidget& w) {
        auto* caixa = qobject_cast<QInputDialog*>(&w);
        ASSERT_NE(caixa, nullptr);
        // Read here because the dialog is at hand only while the service call is blocked.
        largura = caixa->width();
        rotulo = caixa->labelText();
        caixa->setTextValue(QStringLiteral("101"));
        caixa->accept();
    });
    EXPECT_EQ(service.inputBox(QStringLiteral("Valor igual a"), QStringLiteral("Remetente")), QStringLiteral("101"));
    EXPECT_EQ(rotulo, QStringLiteral("Remetente"));
    // The window's frame draws the title, not a widget whose font could be asked, so the width is
    // estimated with the application's font in bold.
    QFont negrito = QApplication::font();
    negrito.setBold(true);
    // Qt adds the application's display name to window titles on some platforms, so the width has
    // to cover both parts.
    const QString titulo = QStringLiteral("Valor igual a \u2014 ") + QGuiApplication::applicationDisplayName();
    // Four text heights are added to the title: with a title of 200 pixels and a height of 16, the
    // prompt must be at least 264 wide.
    EXPECT_GE(largura, QFontMetrics(negrito).horizontalAdvance(titulo) + 4 * QFontMetrics(negrito).height());
}

TEST(QtTranslations, EnglishSessionsKeepQtsOwnTexts)
{
    RestorePortuguese restore;
    // Must answer true for English as well, although the texts expected are Qt's own.
    EXPECT_TRUE(ui::installQtTranslations(ui::localeOfLanguage(3)));
    // buttonText is asked directly, with no dialog opened, and keeps the shortcut mark that
    // buttonTexts removes.
    EXPECT_EQ(ui::buttonText(ui::Button::Yes), QStringLiteral("&Yes"));
    EXPECT_EQ(ui::buttonText(ui::Button::Cancel), QStringLiteral("Cancel"));
}

} // namespace
