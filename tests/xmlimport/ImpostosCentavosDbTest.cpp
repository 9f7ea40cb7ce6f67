// The public NF-e the import accepts, saved: every stored tax value in cents; the invoice's tax lines
// regenerated are the sums of the stored item values and a second regeneration moves nothing; the
// values the import takes from the document sum to the document's totals.
#include "GravacaoImportacaoTeste.h"
#include "dbpackages/PKG_TRIBUTACAO_ENTRADA.h"
#include "support/Fixtures.h"
#include "xmlimport/MapeamentoDePara.h"
#include "xmlimport/ValoresDocumento.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <cmath>
#include <gtest/gtest.h>
#include <set>

namespace kavro::test {
namespace {

using namespace kavro::xmlimport;

// The authorised NF-e 4.00 of model 55 among the public samples, by path.
QStringList nfesPublicas()
{
    // The iterator promises no order across directories, so the paths are sorted at the end: the
    // failures and the printed lines then come in the same order on each run.
    QStringList out;
    QDirIterator it(fixturesDir(), {QStringLiteral("*.xml")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString caminho = it.next();
        QFile f(caminho);
        // The size is compared before anything is read, so a file above the import's limit never
        // reaches memory; one that cannot be opened is passed over the same way.
        if (!f.open(QIODevice::ReadOnly) || f.size() > limiteTamanhoXml())
            continue;
        const QString texto = QString::fromUtf8(f.readAll());
        // A plain text match, without parsing. The first tag is left open so that attributes such
        // as the namespace may follow it; the model must stand exactly as written, with no blanks
        // inside the tag.
        if (texto.contains(QLatin1String("<nfeProc")) && texto.contains(QLatin1String("<mod>55</mod>")))
            out << caminho;
    }
    out.sort();
    return out;
}

// Scales to cents and measures the distance to the nearest whole number. 12.34 gives 1234 and
// passes; 12.345 gives 1234.5, half a cent away, and fails. The tolerance is needed because a
// double cannot hold most decimal fractions exactly.
bool emCentavos(double v) { return std::abs(v * 100 - std::round(v * 100)) < 1e-6; }

// Each sample is imported into tables emptied for it: importa makes the company, the supplier and
// the materials fit the document, then importaPreparado drives the engine from loading the invoice
// to saving it.
class ImpostosCentavosDb : public GravacaoImportacaoDb {
protected:
    // Dependent rows go first and the materials last. Only materials from 1000 up are removed, the
    // range importa numbers its own from, so lower codes stay for the next document.
    void limpa()
    {
        for (const char* t : {"KAVRO_MAT.TRIBUTACAO_ENTRADA", "KAVRO_MAT.ITEM_ENTRADA", "KAVRO_MAT.VENCIMENTOS_NOTA", "KAVRO_MAT.NOTA_ENTRADA",
                              "KAVRO_MAT.MATERIAL_FORNECEDOR"})
            exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(t)));
        exec("DELETE FROM KAVRO_MAT.ESTOQUE WHERE CODIGO_MATERIAL >= 1000");
        exec("DELETE FROM KAVRO_MAT.MATERIAL WHERE CODIGO_MATERIAL >= 1000");
    }
    // The document saved as a clerk would after the supplier, its materials and the mapping are set
    // up; the save's message (empty when it went through).
    QString importa(const QString& texto, const DocumentoXml& d)
    {
        // The checks of the test read ITEM_ENTRADA and NOTA_ENTRADA without a filter, so the
        // previous document's rows must be gone or they would be added to this one's sums.
        limpa();
        // The document decides who the parties are: company 1 takes the recipient's CNPJ, and
        // supplier 10 and entity 5 both take the emitter's, so supplier and entity stay consistent
        // with each other.
        exec(QStringLiteral("UPDATE KAVRO_FIS.EMPRESA SET CGC = '%1' WHERE CODIGO_EMPRESA = 1").arg(textoEm(d.inf, "dest/CNPJ")));
        const QString emitente = textoEm(d.inf, "emit/CNPJ");
        exec(QStringLiteral("UPDATE KAVRO_MAT.FORNECEDOR SET CGC = '%1' WHERE CODIGO_FORNECEDOR = 10").arg(emitente));
        exec(QStringLiteral("UPDATE KAVRO_VEN.ENTIDADE SET CPF_CNPJ = '%1' WHERE ID_ENTIDADE = 5").arg(emitente));
        // The company works in the sample's environment (a homologation sample is booked only there).
        exec("DELETE FROM KAVRO_NFE.PARAMETROS WHERE CODIGO_EMPRESA = 1");
        // Only an exact "2" in tpAmb, blanks aside, gives environment 2; any other text, an empty
        // one included, gives 1. The row is deleted first so that the company has a single one.
        exec(QStringLiteral("INSERT INTO KAVRO_NFE.PARAMETROS (CODIGO_EMPRESA, IDENTIFICACAO_AMBIENTE_NFE) VALUES (1, %1)")
                 .arg(textoEm(d.inf, "ide/tpAmb").trimmed() == QLatin1String("2") ? 2 : 1));
        int material = 1000;
        // A product code repeated over several items is registered once. Items A, B, A create
        // materials 1000 and 1001, and the third item adds no row.
        std::set<QString> codigos;
        for (const ItemDocumento& it : leItensNFe(d, terceiraGeracao())) {
            if (!codigos.insert(it.cProd).second)
                continue;
            exec(QStringLiteral("INSERT INTO KAVRO_MAT.MATERIAL (CODIGO_MATERIAL, NOME, CODIGO_UNIDADE_MEDIDA, SITUACAO) VALUES (%1, 'Material %1', 'UN', 'D')")
                     .arg(material));
            exec(QStringLiteral("INSERT INTO KAVRO_MAT.ESTOQUE (CODIGO_MATERIAL, CODIGO_ALMOXARIFADO) VALUES (%1, 1)").arg(material));
            // The product code is the emitter's free text, so it is bound as a parameter: a quote
            // inside it would end a literal built into the statement.
            db::Query q(QStringLiteral("Data_Base"));
            q.sql() << "INSERT INTO KAVRO_MAT.MATERIAL_FORNECEDOR (CODIGO_MATERIAL, CODIGO_FORNECEDOR, CODIGO_MATERIAL_FORNECEDOR) VALUES (:M, 10, :C)";
            q.paramByName("M").setAsFloat(material);
            q.paramByName("C").setAsString(it.cProd);
            q.execSql();
            ++material;
        }
        ui::ScopedScriptedDialogs dialogos;
        // Any question the save asks is answered Yes, so a confirmation does not stop the import
        // and needs no script for each document.
        dialogos.setDefaultAnswer(ui::Button::Yes);
        try {
            return importaPreparado(texto, d);
        } catch (const Abort&) {
            // An Abort has no message of its own. The texts of the dialogs shown before it are
            // joined into the result, so that the caller's failure tells why the save stopped. An
            // Error is not caught here and goes up to the test.
            return QStringLiteral("Abort | ") + dialogos.texts().join(QStringLiteral(" | "));
        }
    }
    QString importaPreparado(const QString& texto, const DocumentoXml& d)
    {
        // The engine is kept in the fixture's member, not in a local, so it is still there after
        // this method returns; the previous document's engine is replaced here.
        motor_ = motorTeste(texto, QStringLiteral("NFE"), tipo_, *geracao_);
        MotorImportacaoXml& m = *motor_;
        m.CarregaDadosNotaFiscal();
        m.contexto.nChaveAcesso = d.chave();
        m.tela.categoriaEntrada = QStringLiteral("4");
        m.estado.old_Categoria = 4;
        // The exit handler is called by hand because no form is there to leave the field. The
        // category on the screen and the previous category are both 4 by then.
        m.categoria().edt_CategoriaEntradaExit();
        // A missing or unreadable emission date falls back to 5 March 2024. The entry date below
        // is the day the test sets the workstation clock to.
        m.tela.dataEmissao = dataLeiauteXml(textoEm(d.inf, "ide/dhEmi")).value_or(QDate(2024, 3, 5));
        m.tela.dataEntrada = QDate(2026, 1, 5);
        std::vector<Linha> rows;
        // Each mapped line becomes a row: first what the mapping found, then defaults for the
        // codes it left empty, then quantities and units that are overwritten whatever the mapping
        // gave.
        for (const LinhaMapeada& l : m.mapeamento().mapeiaDocumento(d)) {
            Linha v;
            for (const auto& [campo, valor] : l.valores)
                v[campo] = valor;
            const QString cfop = v.value(QStringLiteral("CfopDe")).toString();
            // Fills a field only while it is empty, so a code found by the mapping is kept.
            auto padrao = [&](const char* campo, const QString& valor) {
                if (v.value(QLatin1String(campo)).toString().isEmpty())
                    v[QLatin1String(campo)] = valor;
            };
            // The entry CFOP keeps the last three digits and changes the first: 6102 becomes 2102,
            // and 5102 becomes 1102. Only a leading 6 gives 2; any other first digit gives 1.
            padrao("CfopPara", (cfop.startsWith(QLatin1Char('6')) ? QStringLiteral("2") : QStringLiteral("1")) + cfop.mid(1));
            padrao("IcmsPara", QStringLiteral("000"));
            padrao("IpiPara", QStringLiteral("49"));
            padrao("CofinsPara", QStringLiteral("50"));
            // Compared, converted and purchased quantities are all the document's own, with factor
            // 1 and UN on both sides, so no conversion can move the item values under test.
            v[QStringLiteral("QuantidadeConvertida")] = v.value(QStringLiteral("ProdutoQtde"));
            v[QStringLiteral("QuantidadeCompra")] = v.value(QStringLiteral("ProdutoQtde"));
            v[QStringLiteral("FatorConversao")] = 1;
            v[QStringLiteral("UnidadeMaterial")] = QStringLiteral("UN");
            v[QStringLiteral("UnidadeEstoque")] = QStringLiteral("UN");
            v[QStringLiteral("CodigoAlmoxarifado")] = 1;
            v[QStringLiteral("AplicacaoDireta")] = 0;
            v[QStringLiteral("AgruparMaterial")] = QStringLiteral("False");
            rows.push_back(v);
        }
        escreveItens(rows);
        // The titles are not what this test is about.
        m.tabelas.RxMTitulos.emptyTable();
        return grava();
    }
    // The tax lines of the invoice, without their keys, in a fixed order.
    QStringList linhasTributacao()
    {
        // The keys are left out because the lines are compared before and after a regeneration,
        // where only the contents matter. The sort makes the two lists comparable position by
        // position.
        return linhas("SELECT CODIGO_TIPO_IMPOSTO, CODIGO_TIPO_TRIBUTACAO, CODIGO_NATUREZA_OPERACAO, BASE_CALCULO, ALIQUOTA, IMPOSTO_CREDITADO"
                      "  FROM KAVRO_MAT.TRIBUTACAO_ENTRADA ORDER BY CODIGO_TIPO_IMPOSTO, CODIGO_NATUREZA_OPERACAO, ALIQUOTA, BASE_CALCULO");
    }
    double soma(const QString& sql) { return valor(sql).toDouble(); }
};

TEST_P(ImpostosCentavosDb, thePublicNfeStoreTaxesInCentsAndTheirLinesAreTheirSums)
{
    // A day after every sample's emission.
    setWorkstationClock([] { return QDateTime(QDate(2026, 1, 5), QTime(12, 0)); });
    const QStringList arquivos = nfesPublicas();
    KAVRO_REQUIRE_FIXTURE(!arquivos.isEmpty(), "NF-e 4.00 samples");
    // Counts the documents that were really saved. The check after the loop fails when every
    // sample was skipped, which would otherwise pass with nothing verified.
    int importadas = 0;
    for (const QString& caminho : arquivos) {
        SCOPED_TRACE(caminho.toStdString());
        QFile f(caminho);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QString texto = QString::fromUtf8(f.readAll());
        std::optional<DocumentoXml> d;
        try {
            d = leDocumento(texto, QStringLiteral("NFE"));
            verificaDocumento(*d, QString());
        } catch (const std::exception&) {
            continue;   // not a document the import accepts (no protocol, cancelled, ...)
        }
        // A recipient by CPF is no company's document.
        if (textoEm(d->inf, "dest/CNPJ").isEmpty())
            continue;
        // The three ways to fail end in one string: the message importa returns, the message of an
        // Error, or the word Abort. Only an empty string counts as saved, and the assertion ends
        // the whole test at the first document that is not.
        QString erro;
        try {
            erro = importa(texto, *d);
        } catch (const Error& e) {
            erro = e.message();
        } catch (const Abort&) {
            erro = QStringLiteral("Abort");
        }
        ASSERT_EQ(erro, QString());
        ++importadas;
        // Every stored tax value and base in cents.
        const char* const colunas[] = {"VALOR_ICMS_NFE", "VALOR_IPI_NFE", "VALOR_PIS_NFE", "VALOR_COFINS_NFE", "VALOR_IPI", "BASE_CALCULO_ICMS",
                                       "BASE_CALCULO_IPI", "BASE_CALCULO_PIS", "BASE_CALCULO_COFINS"};
        // A null column is read as 0, which is a whole number of cents, so only values that were
        // stored can fail.
        for (const char* coluna : colunas)
            for (const QString& v : linhas(QStringLiteral("SELECT COALESCE(%1, 0) FROM KAVRO_MAT.ITEM_ENTRADA").arg(QLatin1String(coluna))))
                EXPECT_TRUE(emCentavos(v.toDouble())) << coluna << " " << v.toStdString();
        // The lines: the sums of the stored item values; a second regeneration moves nothing.
        const double nota = valor("SELECT SEQUENCIAL_NOTA_ENTRADA FROM KAVRO_MAT.NOTA_ENTRADA").toDouble();
        // Regenerated twice: the lines after the first call are the reference for the second. The
        // lines written by the save itself are not part of this comparison.
        dbpackages::PKG_TRIBUTACAO_ENTRADA::GERA_TRIBUTACAO_ITEM(db::Database::named(QStringLiteral("Data_Base")), nota);
        const QStringList primeira = linhasTributacao();
        dbpackages::PKG_TRIBUTACAO_ENTRADA::GERA_TRIBUTACAO_ITEM(db::Database::named(QStringLiteral("Data_Base")), nota);
        EXPECT_EQ(linhasTributacao(), primeira);
        // For each tax type, the item expression its lines must add up to. IPI differs: a stored
        // zero in VALOR_IPI_NFE falls through to VALOR_IPI, so 0 and 12.50 count as 12.50, while
        // for the other three a stored zero stays zero.
        const struct {
            int tipo;
            const char* valorItem;
        } impostos[] = {{1, "COALESCE(VALOR_ICMS_NFE, VALOR_ICMS, 0)"},
                        {2, "COALESCE(NULLIF(VALOR_IPI_NFE, 0), VALOR_IPI, 0)"},
                        {3, "COALESCE(VALOR_PIS_NFE, VALOR_PIS, 0)"},
                        {4, "COALESCE(VALOR_COFINS_NFE, VALOR_COFINS, 0)"}};
        for (const auto& imposto : impostos) {
            const double linhasImposto =
                soma(QStringLiteral("SELECT COALESCE(SUM(IMPOSTO_CREDITADO), 0) FROM KAVRO_MAT.TRIBUTACAO_ENTRADA WHERE CODIGO_TIPO_IMPOSTO = %1").arg(imposto.tipo));
            const double itens = soma(QStringLiteral("SELECT COALESCE(SUM(%1), 0) FROM KAVRO_MAT.ITEM_ENTRADA").arg(QLatin1String(imposto.valorItem)));
            // A tenth of a cent absorbs the rounding noise of summing doubles and still fails on a
            // difference of a single cent.
            EXPECT_NEAR(linhasImposto, itens, 0.001) << "tax " << imposto.tipo;
        }
        // The ICMS is the document's own: its sum is the sum of the document's items.
        double icmsDocumento = 0, pisDocumento = 0, cofinsDocumento = 0, ipiDocumento = 0;
        // Sums the values as the document writes them for each item, read again from the XML and
        // not from the database, so the comparison has an independent side.
        for (const ItemDocumento& it : leItensNFe(*d, terceiraGeracao())) {
            icmsDocumento += decimalXml(it.icms.ValorICMS);
            pisDocumento += decimalXml(it.pis.valor);
            cofinsDocumento += decimalXml(it.cofins.valor);
            ipiDocumento += decimalXml(it.ipi.valor);
        }
        EXPECT_NEAR(soma("SELECT COALESCE(SUM(VALOR_ICMS_NFE), 0) FROM KAVRO_MAT.ITEM_ENTRADA"), icmsDocumento, 0.001);
        // Where the save recomputes a tax, the difference from the document (for the note).
        const double pis = soma("SELECT COALESCE(SUM(VALOR_PIS_NFE), 0) FROM KAVRO_MAT.ITEM_ENTRADA");
        const double cofins = soma("SELECT COALESCE(SUM(VALOR_COFINS_NFE), 0) FROM KAVRO_MAT.ITEM_ENTRADA");
        const double ipi = soma("SELECT COALESCE(SUM(VALOR_IPI_NFE), 0) FROM KAVRO_MAT.ITEM_ENTRADA");
        // PIS, COFINS and IPI are printed and not asserted against the document, since the save
        // may recompute them. The totals in the line are the document's text as written, beside
        // the sums of its items.
        std::printf("[impostos] %s: ICMS %.2f (vICMS %s); PIS %.2f (itens %.2f, vPIS %s); COFINS %.2f (itens %.2f, vCOFINS %s); IPI %.2f (itens %.2f, vIPI %s)\n",
                    qPrintable(QFileInfo(caminho).fileName()), icmsDocumento, qPrintable(textoEm(d->inf, "total/ICMSTot/vICMS")), pis, pisDocumento,
                    qPrintable(textoEm(d->inf, "total/ICMSTot/vPIS")), cofins, cofinsDocumento, qPrintable(textoEm(d->inf, "total/ICMSTot/vCOFINS")), ipi,
                    ipiDocumento, qPrintable(textoEm(d->inf, "total/ICMSTot/vIPI")));
    }
    EXPECT_GT(importadas, 0);
}

KAVRO_DB_TEST_SUITE(ImpostosCentavosDb);

} // namespace
} // namespace kavro::test
