// Grid export: the workbook written is read back from its zip parts.
#include "core/U_KAVRO_Planilha.h"
#include "platform/core/Exceptions.h"
#include "platform/ui/DialogService.h"

#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <gtest/gtest.h>
#include <zip.h>

using namespace kavro::core;

namespace {

// A file that does not open and a part that is missing both give empty bytes. The XML reader then
// ends at once without cells, and the test fails on its expected references.
QByteArray parteDoZip(const QString& arquivo, const char* parte)
{
    int erro = 0;
    zip_t* zip = zip_open(QFile::encodeName(arquivo).constData(), ZIP_RDONLY, &erro);
    if (!zip)
        return {};
    QByteArray conteudo;
    zip_stat_t info;
    // The size here is the uncompressed one, which the buffer must have before the read fills it.
    if (zip_stat(zip, parte, 0, &info) == 0) {
        if (zip_file_t* f = zip_fopen(zip, parte, 0)) {
            conteudo.resize(qsizetype(info.size));
            zip_fread(f, conteudo.data(), info.size);
            zip_fclose(f);
        }
    }
    zip_close(zip);
    return conteudo;
}

struct Celula {
    QString tipo;    // attribute t: "s" shared string, "b" boolean, empty for a number
    QString valor;   // the text for a shared string, else <v>
};

// Cells of the first sheet by reference ("A1"), shared strings resolved.
QMap<QString, Celula> celulas(const QString& arquivo)
{
    // Text cells hold just an index into this list, so it has to be complete before the sheet is
    // read.
    QStringList compartilhados;
    QXmlStreamReader textos(parteDoZip(arquivo, "xl/sharedStrings.xml"));
    while (!textos.atEnd()) {
        textos.readNext();
        // One entry may be split into several runs of text, so each si opens an entry and each t
        // adds to the last one.
        if (textos.isStartElement() && textos.name() == QLatin1String("si"))
            compartilhados << QString();
        else if (textos.isStartElement() && textos.name() == QLatin1String("t") && !compartilhados.isEmpty())
            compartilhados.last() += textos.readElementText();
    }

    QMap<QString, Celula> r;
    QXmlStreamReader folha(parteDoZip(arquivo, "xl/worksheets/sheet1.xml"));
    QString referencia;
    Celula atual;
    while (!folha.atEnd()) {
        folha.readNext();
        if (folha.isStartElement() && folha.name() == QLatin1String("c")) {
            referencia = folha.attributes().value("r").toString();
            // The value is reset with each cell; otherwise one without a value would keep that of
            // the cell before.
            atual = {folha.attributes().value("t").toString(), {}};
        } else if (folha.isStartElement() && folha.name() == QLatin1String("v")) {
            atual.valor = folha.readElementText();
            // An index outside the list gives an empty text, which the comparison then reports.
            if (atual.tipo == QLatin1String("s"))
                atual.valor = compartilhados.value(atual.valor.toInt());
        } else if (folha.isEndElement() && folha.name() == QLatin1String("c")) {
            // Stored at the closing tag, when the value is known. A cell written without a value
            // would be stored too, so a reference missing from the map means that the sheet has no
            // such cell.
            r.insert(referencia, atual);
        }
    }
    return r;
}

// The second row mixes Nulls with a negative number and a false, so that "no value" and "false"
// can be told apart in the sheet.
DadosGrade grade()
{
    DadosGrade g;
    g.colunas = {
        {"CNPJ", TipoCampoGrade::Texto, {}},
        {"Quantidade", TipoCampoGrade::Inteiro, {}},
        {"Valor", TipoCampoGrade::Decimal, "#,##0.00"},
        {QStringLiteral("Emissão"), TipoCampoGrade::Data, {}},
        {"Ativo", TipoCampoGrade::Logico, {}},
    };
    g.linhas = {
        {"06117473000150", 12, 1234.5, QDate(2024, 1, 15), true},
        {QVariant(), QVariant(), -0.25, QVariant(), false},
    };
    return g;
}

class Planilha : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(pasta_.isValid()); }
    QString caminho(const QString& nome) const { return pasta_.filePath(nome); }
    QTemporaryDir pasta_;
};

TEST_F(Planilha, CellsFollowTheFieldTypes)
{
    const QString arquivo = caminho("notas.xlsx");
    gravaPlanilhaGrade(arquivo, grade());
    const auto c = celulas(arquivo);

    // Row 1 holds the titles, so the first record is in row 2. A serial counts days: 1 January
    // 2024 is 45292, and 14 days later is 45306.
    const struct {
        const char* ref;
        const char* tipo;
        QString valor;
    } esperadas[] = {
        {"A1", "s", "CNPJ"}, {"B1", "s", "Quantidade"}, {"C1", "s", "Valor"}, {"D1", "s", QStringLiteral("Emissão")},
        {"E1", "s", "Ativo"},
        {"A2", "s", "06117473000150"},   // digits stay text: the leading zero is kept
        {"B2", "", "12"}, {"C2", "", "1234.5"},
        {"D2", "", "45306"},             // 15/01/2024 as a date serial
        {"E2", "b", "1"},
        {"C3", "", "-0.25"}, {"E3", "b", "0"},
    };
    for (const auto& e : esperadas) {
        // Stops the test here, since looking up a missing reference would yield an empty cell and
        // a misleading comparison.
        ASSERT_TRUE(c.contains(e.ref)) << e.ref;
        EXPECT_EQ(c[e.ref].tipo, QLatin1String(e.tipo)) << e.ref;
        EXPECT_EQ(c[e.ref].valor, e.valor) << e.ref;
    }
    EXPECT_FALSE(c.contains("A3"));   // Null: empty cell
    EXPECT_FALSE(c.contains("D3"));

    const QByteArray estilos = parteDoZip(arquivo, "xl/styles.xml");
    // The date column names no format of its own, so this one comes from the export; the other is
    // the one given with the decimal column.
    EXPECT_TRUE(estilos.contains("formatCode=\"dd/mm/yyyy\""));
    EXPECT_TRUE(estilos.contains("formatCode=\"#,##0.00\""));
}

// The second argument asks for the file name, and an empty answer ends the export silently.
// Otherwise an existing file needs a Yes, the workbook is written and the closing message shown.
TEST_F(Planilha, ExportFlow)
{
    kavro::ui::ScopedScriptedDialogs dialogos;
    // The extension is accepted in capitals. The cells are read back through the zip parts, so the
    // content is the same kind of workbook under this extension too.
    const QString arquivo = caminho("GRADE.XLS");

    exportaGrid(grade(), [] { return QString(); });   // cancelled
    EXPECT_TRUE(dialogos.shown().empty());

    exportaGrid(grade(), [&] { return arquivo; });
    ASSERT_TRUE(QFileInfo::exists(arquivo));
    EXPECT_EQ(dialogos.texts(), QStringList({QStringLiteral("Exportação do grid concluída.")}));
    EXPECT_EQ(celulas(arquivo)["A2"].valor, "06117473000150");

    // Existing file: No keeps it, Yes replaces it.
    DadosGrade outra = grade();
    // A different first cell shows which of the two grids the file holds after each answer.
    outra.linhas = {{"99", 1, 1, QDate(2024, 1, 1), true}};
    // Forgets the messages so far, so the list compared below belongs to the next export alone.
    dialogos.clear();
    // The answer must be waiting before the export asks its question.
    dialogos.answer(kavro::ui::Button::No);
    exportaGrid(outra, [&] { return arquivo; });
    EXPECT_EQ(dialogos.texts(), QStringList({QStringLiteral("Arquivo já existe. Deseja substituí-lo?")}));
    EXPECT_EQ(celulas(arquivo)["A2"].valor, "06117473000150");

    dialogos.clear();
    dialogos.answer(kavro::ui::Button::Yes);
    exportaGrid(outra, [&] { return arquivo; });
    EXPECT_EQ(celulas(arquivo)["A2"].valor, "99");
    // The question was recorded first in this run, so the closing message is the last one.
    EXPECT_EQ(dialogos.texts().last(), QStringLiteral("Exportação do grid concluída."));
}

TEST_F(Planilha, UnsupportedExtensionIsRefused)
{
    kavro::ui::ScopedScriptedDialogs dialogos;
    // No extension, another one, and an accepted one that is not at the end: what follows the last
    // dot decides.
    for (const char* nome : {"grade", "grade.csv", "grade.xlsx.txt"}) {
        const QString arquivo = caminho(QString::fromLatin1(nome));
        try {
            exportaGrid(grade(), [&] { return arquivo; });
            // Reached when the export returned without an error, which would otherwise go
            // unnoticed.
            ADD_FAILURE() << nome;
        } catch (const kavro::Error& e) {
            EXPECT_EQ(e.message(), QStringLiteral("Extensão de arquivo não suportada!")) << nome;
        }
        // The refusal comes before anything is written, so no file may be left behind.
        EXPECT_FALSE(QFileInfo::exists(arquivo)) << nome;
    }
    // The refusal travels as an exception alone; showing it is left to the caller.
    EXPECT_TRUE(dialogos.shown().empty());
}

} // namespace
