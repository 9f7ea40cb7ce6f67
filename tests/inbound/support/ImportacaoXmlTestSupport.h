/*
 * Runs the XML import against the test database and a simulated tax authority.
 * ImportacaoXmlDb::SetUp takes the rows of NotaEntradaDbTest, then swaps the NF-e and CT-e
 * factories for ones that build simulator components around `registro`. A test therefore prepares
 * two sides, the documents in `registro` and the MD-e rows through insereMde, and afterwards reads
 * the database, `registro` and the log lines in `linhas`. ManifestacaoDb goes on from there: nfes
 * fills both sides, lista opens the form and searches, marca ticks rows, and respondeDialogo must
 * be called before the action that opens the dialog.
 */
#pragma once
// The world of the "Importação XML" tests: the workspace's companies and parties, the state of SP,
// the tax-authority simulator installed as the fiscal components, the result log collected, MD-e rows
// and the store's parameters of company 1.
#include "DocumentosMdeTeste.h"
#include "NotaEntradaTestSupport.h"
#include "edoc/motor/IFiscalComponents.h"
#include "edoc/simulator/SimuladorSefaz.h"
#include "inbound/sefaz/ResultadoImportacao.h"
#include "inbound/workspace/U_Nota_Entrada_Novo.h"
#include "inbound/workspace/U_Notas_Destinadas_Mde.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QToolButton>
#include <ostream>

namespace kavro::test {

using inbound::CorMensagem;

// Equals the CGC the base fixture stores for company 1. The simulated components and the documents
// of nfes take it from here, so the row and this constant must change together.
inline const QString kCgc1 = QStringLiteral("11222333000181");

// Equality takes in the colour as well as the text, so a right message in the wrong colour fails
// the comparison.
struct Linha {
    QString texto;
    QColor cor;
    bool operator==(const Linha&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in Linha's namespace. A
// red line prints as "texto (#ff0000)".
inline void PrintTo(const Linha& l, std::ostream* os) { *os << l.texto.toStdString() << " (" << l.cor.name().toStdString() << ")"; }

class ImportacaoXmlDb : public NotaEntradaDbTest {
protected:
    void SetUp() override
    {
        NotaEntradaDbTest::SetUp();
        // A skip in the base SetUp returns from that function alone, so each level asks again;
        // otherwise the inserts below would run without the base's preparation.
        if (IsSkipped())
            return;
        exec("INSERT INTO KAVRO_MAT.ESTADO (UF, CODIGO_ORGAO_SEFAZ, FUSO_HORARIO) VALUES ('SP', 35, '-03:00')");
        // The copy must be taken before the assignments below: taken after them, TearDown would
        // put the simulator's own factories back and leave them to the next test in the process.
        anteriores_ = edoc::fabricasComponentesFiscais();
        // Called for the company the importing code asks for, it builds a component from that
        // company's parameters. The lambda holds `this`, so it must not stay installed once the
        // fixture is gone.
        edoc::fabricasComponentesFiscais().nfe = [this](int empresa) {
            return edoc::simulador::criaSpdNFeSimulado(parametros(empresa), registro);
        };
        edoc::fabricasComponentesFiscais().cte = [this](int empresa) {
            return edoc::simulador::criaSpdCTeSimulado(parametros(empresa), registro);
        };
    }
    void TearDown() override
    {
        edoc::fabricasComponentesFiscais() = anteriores_;
        NotaEntradaDbTest::TearDown();
    }
    static edoc::ParametrosFiscaisEmpresa parametros(int empresa)
    {
        // Only the code follows the argument: parametros(2) carries company 2 with company 1's
        // CNPJ and state.
        edoc::ParametrosFiscaisEmpresa p;
        p.codigoEmpresa = empresa;
        p.CNPJ = kCgc1;
        p.UF = QStringLiteral("SP");
        return p;
    }

    // The tab's log as the rules get it, recording into `linhas`.
    ui::Progress log()
    {
        // Lines are added in the order the rules report them. Nothing in the fixture empties
        // `linhas`, so a test that imports twice sees both runs unless it clears the list in
        // between.
        return [this](const QString& t, const QColor& c) { linhas.push_back({t, c}); };
    }

    // The id doubles as the invoice number NNF. The issuer is fixed to 22333444000181, which is
    // supplier 101 of the base fixture, and its name is left NULL. Both flags, awareness confirmed
    // and XML downloaded, start as 'N'.
    void insereMde(int id, int empresa, const QString& chave, const QString& especie = QStringLiteral("NFE"),
                   int diasEmissao = 0, int ignorar = 0, const QString& origem = QStringLiteral("A"), const QString& nsu = QStringLiteral("0"))
    {
        db::Query q(db());
        q.sql() << "INSERT INTO KAVRO_FIS.MDE_CONSULTARETORNO (ID_MDECONSULTARETORNO, CODIGO_EMPRESA, NSU, CHAVE, DHEMI,"
                << "  TIPO_CONSULTA, NNF, SITUACAO_NFE, CNPJ_EMITENTE, NOME_EMITENTE, IGNORAR_IMPORTACAO, ORIGEM_XML,"
                << "  CIENCIAOPERACAO_CONFIRMADA, XML_DOWNLOAD)"
                << " VALUES (:ID, :EMPRESA, :NSU, :CHAVE, :DHEMI, :ESPECIE, :NNF, 'AUTORIZADA', '22333444000181', NULL,"
                << "  :IGNORAR, :ORIGEM, 'N', 'N')";
        q.paramByName("ID").setAsFloat(id);
        q.paramByName("EMPRESA").setAsFloat(empresa);
        // Text that is not a number becomes 0. The double holds whole numbers exactly up to 2^53,
        // about 9.0e15.
        q.paramByName("NSU").setAsFloat(nsu.toDouble());
        q.paramByName("CHAVE").setAsString(chave);
        // Days count back from today, so diasEmissao = 3 gives 09:30 three days ago. The fixed
        // hour leaves the day as the only part that moves with the run.
        q.paramByName("DHEMI").setAsDateTime(QDateTime(hoje().addDays(-diasEmissao), QTime(9, 30)));
        q.paramByName("ESPECIE").setAsString(especie);
        q.paramByName("NNF").setAsFloat(id);
        q.paramByName("IGNORAR").setAsFloat(ignorar);
        q.paramByName("ORIGEM").setAsString(origem);
        q.execSql();
    }

    // The carrier 103 (entity 1003), the batch's account 7 (3101) and object 55, and category 4's freight
    // parameter: material 300 with its unit, CFOP 5353 to 1353 and ICMS 90 to 090, automatic entry taxes on.
    void cadastraFreteCte()
    {
        // The start lies at midnight ten days ago, so a row made by insereMde with diasEmissao =
        // 10, at 09:30 of that day, still falls after it.
        db::Query inicio(db());
        inicio.sql() << "UPDATE KAVRO.CONFIG_KAVRO SET INICIO_IMPOSTO_ENTRADA_AUTO = :INICIO";
        inicio.paramByName("INICIO").setAsDateTime(QDateTime(hoje().addDays(-10), QTime(0, 0)));
        inicio.execSql();
        exec("INSERT INTO KAVRO_FIS.CONTA_CONTABIL (ID_CONTA_CONTABIL, CODIGO_EMPRESA, CONTA, DESCRICAO, POSSUI_CENTRO_CUSTO) VALUES (7, 1, 3101, 'FRETES', 1)");
        exec("INSERT INTO KAVRO_GER.OBJETO_CUSTO (CODIGO_OBJETO_CUSTO, DESCRICAO) VALUES (55, 'LOGISTICA')");
        // This and the entity's change below are updates because the base fixture has already
        // inserted the rows. Without those rows they would change nothing and raise no error. The
        // account is given by its id 7, not by its number 3101.
        exec("UPDATE KAVRO_VEN.PARAMETROS SET MULTICTE_CATEGORIA = 4, MULTICTE_CONTA_CONTABIL = 7, MULTICTE_OBJETO_CUSTO = 55 WHERE CODIGO_EMPRESA = 1");
        // The same CNPJ and state that supplier 103 has in the base rows, so the supplier and its
        // entity name one carrier.
        exec("UPDATE KAVRO_VEN.ENTIDADE SET CPF_CNPJ = '33444555000181', UF = 'SP' WHERE ID_ENTIDADE = 1003");
        // The freight material of the category's parameter and the mapping of its codes.
        exec("INSERT INTO KAVRO_MAT.UNIDADE_MEDIDA (CODIGO_UNIDADE_MEDIDA, DESCRICAO) VALUES ('UN', 'Unidade')");
        // The storeroom comes before the material that names it, and the stock row after both, so
        // the order also holds under foreign keys.
        exec("INSERT INTO KAVRO_MAT.ALMOXARIFADO (CODIGO_ALMOXARIFADO, NOME, CODIGO_EMPRESA) VALUES (1, 'Central', 1)");
        exec("INSERT INTO KAVRO_MAT.MATERIAL (CODIGO_MATERIAL, NOME, CODIGO_UNIDADE_MEDIDA, SITUACAO, APLICACAO_DIRETA, CODIGO_ALMOXARIFADO)"
             " VALUES (300, 'Frete', 'UN', 'D', 0, 1)");
        exec("INSERT INTO KAVRO_MAT.ESTOQUE (CODIGO_MATERIAL, CODIGO_ALMOXARIFADO) VALUES (300, 1)");
        exec("INSERT INTO KAVRO_MAT.MATERIAL_UNIDADE_CONVERSAO (CODIGO_MATERIAL, UNIDADE, FATOR) VALUES (300, 'UN', 1)");
        // Category 4 is the base fixture's freight category, tied to model 57. The codes here,
        // '090', '49' and '98' with zero rates, come back in the tax rules at the end of this
        // method and have to stay equal to them.
        exec("INSERT INTO KAVRO_MAT.PARAMETRO_IMPORT_XML_CTE (ID_PARAMETRO_IMPORT_XML_CTE, SEQUENCIAL_CATEGORIA_ENTRADA, MATERIAL_DESCRICAO_DE, CODIGO_MATERIAL,"
             " UNIDADE_MEDIDA, CST_ICMS, ALIQUOTA_ICMS, CST_IPI, ALIQUOTA_IPI, CST_PIS_COFINS, ALIQUOTA_PIS, ALIQUOTA_COFINS)"
             " VALUES (1, 4, 'FRETE', 300, 'UN', '090', 0, '49', 0, '98', 0, 0)");
        exec("INSERT INTO KAVRO_MAT.NATUREZA_OPERACAO (CODIGO_NATUREZA_OPERACAO, NOME, TIPO_NATUREZA, OPERACAO) VALUES (1353, 'Frete', 'DE', 'E')");
        exec("INSERT INTO KAVRO_FIN.CIDADE (ID_CIDADE, DESCRICAO, UF, CODIGO_MUNICIPIO_IBGE) VALUES (4, 'SAO PAULO', 'SP', 3550308)");
        exec("INSERT INTO KAVRO_FIS.BASE_CREDITO_PIS_COFINS (CODIGO_CREDITO, DESCRICAO) VALUES (1, 'Revenda')");
        exec("INSERT INTO KAVRO_FIS.TIPO_CREDITO_PIS_COFINS (CODIGO_CREDITO, DESCRICAO) VALUES (1, 'Básica')");
        // Credit base 1 and credit type 1 are tied to 1353, the CFOP after the mapping, not to the
        // document's 5353.
        exec("INSERT INTO KAVRO_FIS.BASE_CREDITO_CFOP (CODIGO_BASE_CREDITO, CODIGO_NATUREZA_OPERACAO) VALUES (1, 1353)");
        exec("INSERT INTO KAVRO_FIS.TIPO_CREDITO_CFOP (CODIGO_TIPO_CREDITO, CODIGO_NATUREZA_OPERACAO) VALUES (1, 1353)");
        exec("INSERT INTO KAVRO_MAT.DEPARA_NATUREZA_OPERACAO (ID_DEPARA_NATUREZA_OPERACAO, SEQUENCIAL_CATEGORIA_ENTRADA, CODIGO_NATUREZA_OPERACAO_DE,"
             " CODIGO_NATUREZA_OPERACAO_PARA) VALUES (1, 4, '5353', '1353')");
        exec("INSERT INTO KAVRO_FIS.SITUACAO_TRIBUTARIA (CODIGO_SITUACAO_TRIBUTARIA, DESCRICAO, CODIGO_TIPO_TRIBUTACAO) VALUES ('090', 'Outras', 3)");
        exec("INSERT INTO KAVRO_FIS.SITUACAO_TRIBUTARIA_IPI (CODIGO_SITUACAO_IPI, DESCRICAO, CODIGO_TIPO_TRIBUTACAO, OPERACAO) VALUES ('49', 'Outras', 3, 'E')");
        exec("INSERT INTO KAVRO_FIS.SITUACAO_TRIBUTARIA_PIS_COFINS (CODIGO_SITUACAO_PIS_COFINS, DESCRICAO, CODIGO_TIPO_TRIBUTACAO, OPERACAO)"
             " VALUES ('98', 'Outras', 3, 'E')");
        // Two rows lead to the same code: '90' becomes '090', and '090' maps to itself, so a
        // lookup succeeds with either form.
        exec("INSERT INTO KAVRO_MAT.DEPARA_SITUACAO_TRIBUTARIA (ID_DEPARA_ST, SEQUENCIAL_CATEGORIA_ENTRADA, CODIGO_ST_DE, CODIGO_ST_PARA) VALUES (1, 4, '90', '090')");
        exec("INSERT INTO KAVRO_MAT.DEPARA_SITUACAO_TRIBUTARIA (ID_DEPARA_ST, SEQUENCIAL_CATEGORIA_ENTRADA, CODIGO_ST_DE, CODIGO_ST_PARA) VALUES (2, 4, '090', '090')");
        // The category's entry tax rules, which the import reads with the automatic taxes on: the
        // parameter's codes and rates, from SP to SP.
        exec("INSERT INTO KAVRO_FIS.PARAMETRO_IMP_ENT_ICMS (ID_PARAMETRO_IMP_ENT_ICMS, SEQUENCIAL_CATEGORIA_ENTRADA, UF_ORIGEM, UF_DESTINO,"
             " CODIGO_NATUREZA_OPERACAO, CODIGO_SITUACAO_TRIBUTARIA, ALIQUOTA) VALUES (1, 4, 'SP', 'SP', 1353, '090', 0)");
        // Unlike the ICMS rule above, this rule and the PIS/COFINS one carry no pair of states.
        exec("INSERT INTO KAVRO_FIS.PARAMETRO_IMP_ENT_IPI (ID_PARAMETRO_IMP_ENT_IPI, SEQUENCIAL_CATEGORIA_ENTRADA, CODIGO_SITUACAO_TRIBUTARIA,"
             " ALIQUOTA) VALUES (1, 4, '49', 0)");
        exec("INSERT INTO KAVRO_FIS.PARAMETRO_IMP_ENT_PISCOFINS (ID_PARAMETRO_IMP_ENT_PISCOFINS, SEQUENCIAL_CATEGORIA_ENTRADA,"
             " CODIGO_SITUACAO_TRIBUTARIA, ALIQUOTA_PIS, ALIQUOTA_COFINS) VALUES (1, 4, '98', 0, 0)");
    }

    // The statement must have a parameter named chave. The result is the first column of the first
    // row, and an invalid QVariant when there is no row.
    QVariant valor(const QString& sql, const QString& chave)
    {
        db::Query q(db());
        q.sql() << sql;
        q.paramByName("chave").setAsString(chave);
        q.open();
        return q.eof() ? QVariant() : q.field(0).value();
    }
    // No row gives 0, just like a count of zero, and so does text that is not a number. Use valor
    // where the difference matters.
    int conta(const QString& sql, const QString& chave) { return valor(sql, chave).toInt(); }

    // What the callback of log() received, oldest first.
    std::vector<Linha> linhas;
    // Handed to the components of both factories, so NF-e and CT-e calls meet the same set of
    // documents.
    edoc::simulador::RegistroSefaz registro;

private:
    edoc::FabricasComponentesFiscais anteriores_;
};

// Reads by row number instead of stepping through the query. A closed query gives an empty list,
// the same as an open one without rows; duplicates stay in the result.
inline QStringList colunaDaLista(db::Query& q, const char* campo)
{
    QStringList out;
    if (!q.active())
        return out;
    for (int r = 0; r < q.recordCount(); ++r)
        out << db::convert::toString(q.valueAt(r, q.fieldByName(campo).index()));
    // Sorted so that a comparison does not depend on the list's own order. The order is that of
    // text: "10" comes before "9".
    out.sort();
    return out;
}

// A file that cannot be opened and an empty file both give an empty text.
inline QString leTexto(const QString& caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

inline void mostraImportacao(inbound::TF_Nota_Entrada_Novo& f)
{
    // Keeps the tab control from emitting its change signal, so handlers connected to it do not
    // run; the page still switches. The block ends with this function.
    const QSignalBlocker b(f.pgPrincipal);
    f.pgPrincipal->setCurrentWidget(f.tsImportacaoXML);
}

class ManifestacaoDb : public ImportacaoXmlDb {
protected:
    void SetUp() override
    {
        ImportacaoXmlDb::SetUp();
        if (IsSkipped())
            return;
        exec("INSERT INTO KAVRO_NFE.PARAMETROS (CODIGO_EMPRESA, XML_HOST, XML_PORTA, XML_GRUPO, XML_USUARIO, XML_SENHA, "
             "EDOC_DELIMITADOR) VALUES (1, 'xml.planta.local', 8443, 'PLANTAS', 'integra', 'segredo', '|')");
        exec("UPDATE KAVRO_FIS.EMPRESA SET UF = 'SP' WHERE CODIGO_EMPRESA = 1");
    }
    // n NF-e rows (ids from `primeiro`) known to the simulator, listed on the form's tab.
    QStringList nfes(int n, int primeiro = 100)
    {
        QStringList chaves;
        for (int i = 0; i < n; ++i) {
            // One number serves as key input, row id and invoice number: nfes(2) makes 100 and
            // 101. Ranges must not overlap in a test, since nfes(3) followed by nfes(2, 102) would
            // use 102 twice.
            const QString k = chaveValida("22333444000181", primeiro + i);
            registro.adicionaXml(nfeTeste(k, kCgc1));
            insereMde(primeiro + i, 1, k);
            chaves << k;
        }
        return chaves;
    }
    inbound::TF_Nota_Entrada_Novo& lista()
    {
        inbound::TF_Nota_Entrada_Novo& f = formMostrado();
        mostraImportacao(f);
        // The handler is called directly, after the tab is shown. Rows a test wants listed have to
        // be inserted before this point.
        f.btnLocalizaClick(f.btnLocaliza);
        return f;
    }
    static void marca(db::Query& q, const QString& chave, int valor = 1)
    {
        // A failed assertion leaves marca but not the calling test, which goes on unless it checks
        // for a fatal failure itself.
        ASSERT_TRUE(q.locate("chave", chave));
        q.edit();
        q.fieldByName("check").setValue(valor);
        q.post();
    }
    // The dialog answered with the event at `indice`; records what it offered.
    void respondeDialogo(int indice, const QString& justificativa = {})
    {
        // The arguments are captured by value because the handler runs later, when the dialog
        // opens and this call has returned. `oferecidos` grows with each answered dialog, while
        // the other records keep the last one's state.
        dialogs->answerDialog<inbound::TF_Notas_Destinadas_Mde>([=, this](inbound::TF_Notas_Destinadas_Mde& d) {
            for (int i = 0; i < d.ComboBox1->count(); ++i)
                oferecidos << d.ComboBox1->itemText(i);
            // Read before the choice below, so it holds the dialog's own proposal and not the
            // test's answer. The choice also works on a disabled box, hence `travado` is what
            // tells that a user could not have changed it.
            preSelecionado = d.ComboBox1->currentIndex();
            travado = !d.ComboBox1->isEnabled();
            fuso = d.edFuso->text();
            d.ComboBox1->setCurrentIndex(indice);
            d.Memo2->setPlainText(justificativa);
            return int(QDialog::Accepted);
        });
    }
    // One "key/event/user" text per row in order of insertion id, so insereEvento("K", "E") shows
    // up as "K/E/ANA".
    QStringList historico()
    {
        db::Query q(db());
        q.sql() << "SELECT CHAVE_ACESSO, EVENTO, USUARIO FROM KAVRO_NFE.HISTORICO_MANIFESTO ORDER BY ID_HISTORICO_MANIFESTO";
        q.open();
        QStringList out;
        for (; !q.eof(); q.next())
            out << q.fieldByName("CHAVE_ACESSO").asString() + "/" + q.fieldByName("EVENTO").asString() + "/"
                       + q.fieldByName("USUARIO").asString();
        return out;
    }
    QStringList oferecidos;
    // Stays -1 until a dialog is answered; a combo box with nothing selected also reports -1.
    int preSelecionado = -1;
    bool travado = false;
    QString fuso;
};

} // namespace kavro::test
