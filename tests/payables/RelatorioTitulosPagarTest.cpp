// The listing of the payable-title list: header, check marks, company, columns, totals and footer.
#include "payables/RelatorioTitulosPagar.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

namespace kavro::test {
namespace {

// Lays out the payable-title listing from two rows held in memory and looks for the expected texts
// on its single page. The rows supply the columns and totals, while the state object supplies the
// check marks, the company and the user.
TEST(RelatorioTitulosPagar, HeaderMarksColumnsTotalsAndFooter)
{
    using report::FieldType;
    report::MemoryDataSource titulos({{"CODIGO_EMPRESA", FieldType::Float},  {"SEQUENCIAL_TITULO_PAGAR", FieldType::Float},
                                      {"CODIGO_ESPECIE", FieldType::String}, {"NUMERO_TITULO", FieldType::String},
                                      {"RAZAO_SOCIAL_FORNECEDOR", FieldType::String}, {"DATA_EMISSAO", FieldType::Date},
                                      {"DATA_VENCIMENTO", FieldType::Date},  {"VALOR", FieldType::Float},
                                      {"VALOR_ABERTO", FieldType::Float},    {"VALOR_ATUALIZADO", FieldType::Float},
                                      {"VALOR_PAGO", FieldType::Float}});
    titulos.addRow({1, 101, "DUP", "4711/1", "Frigorífico", QDate(2026, 5, 2), QDate(2026, 6, 1), 1000.0, 1000.0, 1031.0, 0.0});
    // With the first row this gives the totals: 1000 + 500.50 = 1.500,50 original, 1000 + 250.25 =
    // 1.250,25 open and 1031 + 250.25 = 1.281,25 updated.
    titulos.addRow({1, 102, "DUP", "4711/2", "Curtume", QDate(2026, 5, 2), QDate(2026, 7, 1), 500.5, 250.25, 250.25, 250.25});
    payables::EstadoRelatorioTitulos e;
    // Flags that are not set must still print, as an empty "[ ]" mark.
    e.abertos = true;
    e.vencidos = true;
    e.empresa = QStringLiteral("( 01) Matriz");
    e.usuario = QStringLiteral("JOAO");
    auto r = payables::relatorioTitulosPagar(titulos, e);
    const report::Document doc = r->layout();
    // Has to hold before pages[0] is read.
    ASSERT_EQ(doc.pageCount(), 1);
    const QStringList t = doc.pages[0].texts();
    // The list search matches whole texts, so each entry must equal one printed text exactly.
    for (const char* esperado : {"Listagem de Títulos a Pagar", "[X] Abertos", "[ ] Liquidados", "[X] Vencidos", "[ ] PagFor", "Empresa:",
                                 "( 01) Matriz", "Emp.", "Chave", "Esp.", "Número", "Favorecido", "Emissão", "Vencimento", "Vr. Original",
                                 "Vr. Aberto", "Vr. Atualizado", "Vr.Pago", "4711/1", "Frigorífico", "02/05/2026", "01/06/2026",
                                 "1.031,00", "Total", "1.500,50", "1.250,25", "1.281,25", "250,25", "Kavro", "Emissão:",
                                 "Usuário: JOAO", "Página 1"})
        EXPECT_TRUE(t.contains(QString::fromUtf8(esperado))) << esperado << " in " << t.join(u'|').toStdString();
    // The print time is not fixed here, so only its shape is checked; the hour may have one digit
    // or two.
    static const QRegularExpression dataHora(QStringLiteral("^\\d{2}/\\d{2}/\\d{4} \\d{1,2}:\\d{2}:\\d{2}$"));
    EXPECT_FALSE(t.filter(dataHora).isEmpty()) << "the print date-time";
}

} // namespace
} // namespace kavro::test
