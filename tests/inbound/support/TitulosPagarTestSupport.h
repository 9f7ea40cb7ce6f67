// Fixture of the payable-titles tab's rules: an editor double over an invoice of the workspace's
// test world, the neighbour forms faked, and the rows the titles read (carrier rules, parameters).
#pragma once
#include "FakeFormularios.h"
#include "NotaEntradaTestSupport.h"
#include "inbound/editor/DialogosTitulosNota.h"
#include "inbound/financeiro/EditorTitulosPagar.h"
#include "inbound/editor/FormularioTituloPagar.h"
#include "inbound/financeiro/SqlTitulosNota.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Query.h"
#include "platform/db/Sequences.h"
#include "platform/db/UpdateSQL.h"

#include <memory>

namespace kavro::test {

// Runs the payable-titles rules against real rows of one invoice while the editor and its
// neighbour forms are replaced by doubles. The editor double owns the queries for the invoice, its
// delivered purchase orders and its titles, and abre points all three at the same invoice key. The
// fixture adds the title species, parameters and fakes the rules read, then offers helpers to
// create an invoice, give its carrier an instalment rule and read back the titles as text. A test
// calls nota first, since that stores the invoice and opens the editor on it, then acts on the
// editor and compares the result.
class EditorTitulosDeTeste : public inbound::IEditorTitulosPagar {
public:
    EditorTitulosDeTeste() : nota(QStringLiteral("Data_Base")), ordens(QStringLiteral("Data_Base")), titulos(QStringLiteral("Data_Base"))
    {
        // The left joins keep the invoice when its category or supplier is missing. The CASE looks
        // at the supplier's CGC, so both an invoice with no supplier and a supplier with an empty
        // CGC answer the client's code.
        nota.sql() << "SELECT N.*, CAT.DEVOLUCAO, F.CGC CGC_FORNECEDOR,"
                   << "       CASE WHEN F.CGC IS NULL THEN N.CODIGO_CLIENTE ELSE N.CODIGO_FORNECEDOR END CODIGO_CLIENTE_FORNECEDOR"
                   << "  FROM KAVRO_MAT.NOTA_ENTRADA N"
                   << "  LEFT JOIN KAVRO_MAT.CATEGORIA_NOTA_ENTRADA CAT ON CAT.SEQUENCIAL_CATEGORIA_ENTRADA = N.SEQUENCIAL_CATEGORIA_ENTRADA"
                   << "  LEFT JOIN KAVRO_MAT.FORNECEDOR F ON F.CODIGO_FORNECEDOR = N.CODIGO_FORNECEDOR"
                   << " WHERE N.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA";
        // OBSERVACOES is the one column written back; a change to another field of the invoice
        // does not reach the table through this statement.
        updNota.modifySQL() << "UPDATE KAVRO_MAT.NOTA_ENTRADA SET OBSERVACOES = :OBSERVACOES"
                            << " WHERE SEQUENCIAL_NOTA_ENTRADA = :OLD_SEQUENCIAL_NOTA_ENTRADA";
        nota.setUpdateObject(&updNota);
        ordens.sql() << "SELECT * FROM KAVRO_MAT.ORDEM_COMPRA_ENTREGUE WHERE SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA"
                     << " ORDER BY ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA";
        // The titles' SQL comes from the same routine the application code offers, so the tests do
        // not keep a copy that could drift from it.
        inbound::SqlTitulosNota::preparaTitulosPagar(titulos, updTitulos);
    }
    void abre(double chave)
    {
        // Closing first lets the same editor be moved to another invoice, or reread the current
        // one after a change made by SQL. The three statements must all keep a parameter of this
        // name.
        for (db::Query* q : {&nota, &ordens, &titulos}) {
            q->close();
            q->paramByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).setAsFloat(chave);
            q->open();
        }
    }

    // The accessors hand out references to the members, so the rules and the test look at the same
    // state and the same current rows.
    inbound::EstadoTitulosPagar& estado() override { return estado_; }
    db::Query& notaEntrada() override { return nota; }
    db::Query& ordensCompraEntregues() override { return ordens; }
    db::Query& titulosPagar() override { return titulos; }
    // This double has no list of compensation titles; code that asks for it gets null and must
    // cope with that.
    db::Query* titulosCompensacao() override { return nullptr; }
    bool adicionaHabilitado() const override { return adiciona; }
    bool modificaHabilitado() const override { return modifica; }
    bool excluiHabilitado() const override { return exclui; }
    void habilitaExclui(bool h) override { exclui = h; }
    QString textoCodigoFornecedor() const override { return nota.fieldByName(QStringLiteral("CODIGO_FORNECEDOR")).asString(); }
    void grava() override
    {
        // Counts every request to save, also when the invoice is not being edited and there is
        // nothing to post.
        ++gravacoes;
        if (nota.editing())
            nota.post();
    }
    QStringList itensDivergenciaRateio() override { return divergentes; }
    double valorNotaTransferenciaICMS() override { return icmsTransferencia; }
    void habilitaDesabilitaCampos() override { ++habilitacoes; }
    void restauraTabelaPrincipal() override {}
    // the dialogs as the editor makes them, through the fakes' factories
    std::unique_ptr<inbound::IDialogoListaTitulos> dialogoAdiantamentos() override
    {
        return std::make_unique<inbound::DialogoAdiantamentosNota>();
    }
    std::unique_ptr<inbound::IDialogoCompensacaoTitulos> dialogoCompensacao(double sequencialNota) override
    {
        return std::make_unique<inbound::DialogoCompensacaoNota>(sequencialNota);
    }
    std::unique_ptr<inbound::IFormularioTituloNota> formularioTitulo(double chave) override
    {
        // The title form receives this double as its editor, so the double must outlive the form.
        return std::make_unique<inbound::FormularioTituloNota>(chave, *this);
    }

    // Mutable because textoCodigoFornecedor is const and still reads a field through this query.
    mutable db::Query nota;
    db::UpdateSQL updNota;
    db::Query ordens;
    db::Query titulos;
    db::UpdateSQL updTitulos;
    inbound::EstadoTitulosPagar estado_;
    // The buttons start enabled. A test clears one to play a blocked action, and habilitaExclui
    // lets the rules change the last one.
    bool adiciona = true, modifica = true, exclui = true;
    QStringList divergentes;
    double icmsTransferencia = 0;
    // Counters of the calls to grava and habilitaDesabilitaCampos, for tests that check whether a
    // rule saved or refreshed the fields.
    int gravacoes = 0, habilitacoes = 0;
};

class TitulosPagarDbTest : public NotaEntradaDbTest {
protected:
    void SetUp() override
    {
        NotaEntradaDbTest::SetUp();
        if (IsSkipped())
            return;
        // Must exist before the title form's configuration is assigned further down.
        fakes = std::make_unique<FakesFormularios>();
        // Species 9750 is tied together in four steps: the species itself, its grant to the
        // session user ANA, the default of company 1 and the species of category 1.
        exec("INSERT INTO KAVRO_FIN.ESPECIE_TITULO (SEQUENCIAL_ESPECIE_TITULO, CODIGO_ESPECIE, DESCRICAO) VALUES (9750, 'DP', 'DUPLICATA')");
        exec("INSERT INTO KAVRO_FIN.ESPECIE_TITULO_USUARIO (ID_ESPECIE_TITULO, USUARIO) VALUES (9750, 'ANA')");
        exec("INSERT INTO KAVRO_MAT.PARAMETRO_MATERIAIS (CODIGO_EMPRESA, SEQUENCIAL_ESPECIE_DEFAULT, COMPLEMENTO_TITULO) VALUES (1, 9750, 1)");
        exec("UPDATE KAVRO_MAT.CATEGORIA_NOTA_ENTRADA SET SEQUENCIAL_ESPECIE_TITULO = 9750 WHERE SEQUENCIAL_CATEGORIA_ENTRADA = 1");
        // the title form's list: cached updates with the insert, keys from the title sequence
        fakes->tituloPagar.configura = [this](FakeTituloPagar& f) {
            // As it stands this line is an SQL comment, so it adds no condition to the list.
            f.titulos.sql() << "/*CRITERIO-01(R) AND 1 = 1 CRITERIO-01(R)*/";
            f.titulos.setCachedUpdates(true);
            // Assigned as a whole rather than appended, so running the configuration again does
            // not double the statement. In its last line a discount type shown as '$' is stored as
            // 'V', and anything else, null included, as 'P'.
            updForm.insertSQL() = QStringList{
                "INSERT INTO KAVRO_FIN.TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR, CODIGO_EMPRESA, CODIGO_EMPRESA_LOCAL, CODIGO_FORNECEDOR,",
                " NUMERO_TITULO, NUMERO_TITULO_BANCO, VALOR, DATA_EMISSAO, DATA_VENCIMENTO, DATA_VENCIMENTO_ORIGINAL, ORIGEM,",
                " SEQUENCIAL_NOTA_ENTRADA, CODIGO_EMPENHO, CODIGO_INDICE, DESCONTO, DATA_DESCONTO, TIPO_DESCONTO)",
                " VALUES (:SEQUENCIAL_TITULO_PAGAR, :CODIGO_EMPRESA, :CODIGO_EMPRESA_LOCAL, :CODIGO_FORNECEDOR, :NUMERO_TITULO,",
                " :NUMERO_TITULO_BANCO, :VALOR, :DATA_EMISSAO, :DATA_VENCIMENTO, :DATA_VENCIMENTO_ORIGINAL, :ORIGEM,",
                " :SEQUENCIAL_NOTA_ENTRADA, :CODIGO_EMPENHO, :CODIGO_INDICE, :DESCONTO, :DATA_DESCONTO,",
                " CASE WHEN :DESC_TIPO_DESCONTO = '$' THEN 'V' ELSE 'P' END)"};
            f.titulos.setUpdateObject(&updForm);
            f.titulos.onNewRecord = [](db::Query& q) {
                q.fieldByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR"))
                    .setAsFloat(db::nextSequenceValue(q.database(), QStringLiteral("KAVRO_FIN.SQ_TITULO_PAGAR")));
            };
            // what the detail form shows: the new title as it stands
            f.detalhe.roteiro.grava = false;
        };
    }
    void TearDown() override
    {
        // The fakes go first, while the base fixture is still up, because their configuration
        // refers to this fixture. After a skipped SetUp the pointer is empty and the reset does
        // nothing.
        fakes.reset();
        NotaEntradaDbTest::TearDown();
    }

    // An invoice of company 1, supplier 101, of the total given, entered `dias` days ago; the editor
    // opened on it.
    int nota(double total, int dias = 1, int categoria = 1)
    {
        Nota n;
        n.diasEntrada = dias;
        n.categoria = categoria;
        const int chave = insereNota(n);
        db::Query u(db());
        // The total and the number 4711 are written over what insereNota stored, and before abre,
        // so the editor already reads them.
        u.sql() << "UPDATE KAVRO_MAT.NOTA_ENTRADA SET VALOR_TOTAL = :V, NOTA_ENTRADA = 4711 WHERE SEQUENCIAL_NOTA_ENTRADA = :N";
        u.paramByName("V").setAsFloat(total);
        u.paramByName("N").setAsFloat(chave);
        u.execSql();
        editor.abre(chave);
        return chave;
    }
    // The carrier of supplier 101's entity with a rule of these percentages (and days 30, 60, ...).
    void regraFrete(const std::vector<double>& percentuais, const QString& criterio = QStringLiteral("T"))
    {
        // The category's freight flag and the general setting are both switched on, and the
        // carrier shares entity 1001 with the supplier. The rule and the carrier have the fixed
        // key 9750, so call this once in a test.
        exec("UPDATE KAVRO_MAT.CATEGORIA_NOTA_ENTRADA SET FRETE = 1 WHERE SEQUENCIAL_CATEGORIA_ENTRADA = 1");
        exec("UPDATE KAVRO.CONFIG_KAVRO SET UTILIZA_FECHAMENTO_FIN_FRETE = 1");
        exec(QStringLiteral("INSERT INTO KAVRO_VEN.TRANSP_PARAMETROS_REGRAS (ID_TRANSP_PARAMETROS_REGRAS, DESCRICAO, CRITERIO_APROVACAO_PARCELAS)"
                            " VALUES (9750, 'REGRA', '%1')").arg(criterio));
        exec("INSERT INTO KAVRO_VEN.TRANSPORTADORA (SEQUENCIAL_TRANSPORTADORA, RAZAO_SOCIAL, ID_ENTIDADE, ID_TRANSP_PARAMETROS_REGRAS)"
             " VALUES (9750, 'TRANSPORTES', 1001, 9750)");
        // Percentages {60, 40} give instalment 1 with 60 due in 30 days and instalment 2 with 40
        // due in 60 days. The sum is not checked, and a number is written with six significant
        // digits, so 33.333333 goes in as 33.3333.
        for (size_t i = 0; i < percentuais.size(); ++i)
            exec(QStringLiteral("INSERT INTO KAVRO_VEN.TRANSP_PARAMETROS_PARCELAS (ID_TRANSP_PARAMETROS_REGRAS, NUMERO, PERCENTUAL, DIAS_VENCIMENTO)"
                                " VALUES (9750, %1, %2, %3)")
                     .arg(i + 1)
                     .arg(percentuais[i])
                     .arg(30 * (i + 1)));
    }
    // The invoice's titles as "VALOR|SITUACAO_APROVACAO|days after entry", by due date.
    QStringList titulosDaNota(int chave)
    {
        db::Query q(db());
        q.sql() << "SELECT T.VALOR, T.SITUACAO_APROVACAO, T.DATA_VENCIMENTO, N.DATA_ENTRADA FROM KAVRO_FIN.TITULO_PAGAR T"
                << "  JOIN KAVRO_MAT.NOTA_ENTRADA N ON N.SEQUENCIAL_NOTA_ENTRADA = T.SEQUENCIAL_NOTA_ENTRADA"
                << " WHERE T.SEQUENCIAL_NOTA_ENTRADA = :N ORDER BY T.DATA_VENCIMENTO, T.SEQUENCIAL_TITULO_PAGAR";
        q.paramByName("N").setAsFloat(chave);
        q.open();
        QStringList out;
        // A title of 100 with approval 'S' due 30 days after entry reads "100.00|S|30". A due date
        // before the entry gives a negative count, and titles due on the same day come in key
        // order.
        for (q.first(); !q.eof(); q.next())
            out << QStringLiteral("%1|%2|%3")
                       .arg(QString::number(q.field(0).asFloat(), 'f', 2), q.field(1).asString())
                       .arg(q.field(3).asDate().daysTo(q.field(2).asDate()));
        return out;
    }
    ui::ScriptedDialogService& dialogos() { return *dialogs; }

    // Built with the fixture, before SetUp has run, which is why opening its queries is left to
    // abre.
    EditorTitulosDeTeste editor;
    // Declared before the fakes and so destroyed after them, since the fake title list is given
    // its address.
    db::UpdateSQL updForm;
    std::unique_ptr<FakesFormularios> fakes;
};

} // namespace kavro::test
