// The invoice editor's links wired to their rules: the order box, the related-documents popup and
// the invoice expenses, through the faked sub-dialogs.
#include "FakeFormularios.h"
#include "NotaEntradaTestSupport.h"
#include "inbound/workspace/U_Nota_Entrada_Novo.h"

#include "framework/widgets/DBGrid.h"
#include "inbound/editor/U_Nota_Entrada_Detalhe_Novo.h"

#include <QAction>
#include <QToolButton>

using namespace kavro;
using namespace kavro::test;
using inbound::TF_Nota_Entrada_Detalhe_Novo;
using inbound::TF_Nota_Entrada_Novo;

namespace {

class VinculosEditor : public NotaEntradaDbTest {
protected:
    FakesFormularios subDialogos;

    TF_Nota_Entrada_Detalhe_Novo& editor() { return *inbound::F_Nota_Entrada_Detalhe_Novo; }
    void altera(TF_Nota_Entrada_Novo& f, int chave, std::function<void(TF_Nota_Entrada_Detalhe_Novo&)> durante)
    {
        abreTudo(f);
        ASSERT_TRUE(posiciona(f.Q_Nota_Entrada, chave));
        dialogs->answerDialog([this, durante](QDialog&) {
            durante(editor());
            return 0;
        });
        f.B_AlteraClick(f.B_Altera);
    }
    int conta(const QString& sql)
    {
        db::Query q(db());
        q.sql() << sql;
        q.open();
        return q.field(0).asInteger();
    }
};

TEST_P(VinculosEditor, ALinkedOrderStaysInTheTableWhenTheInvoicesEditIsCancelled)
{
    exec("INSERT INTO KAVRO_MAT.ORDEM_COMPRA (ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA, NUMERO_ORDEM, CODIGO_EMPRESA, CODIGO_FORNECEDOR)"
         " VALUES (2026, 9350, 'OC-9350', 1, 101)");
    const int chave = insereNota({.numero = 9350});
    RoteiroEdicao r;
    r.valores["NUMERO_ORDEM"] = QStringLiteral(" OC-9350 ");
    subDialogos.ordem.configura = [r](auto& f) { f.padrao = r; };
    TF_Nota_Entrada_Novo& f = formMostrado();
    altera(f, chave, [&](TF_Nota_Entrada_Detalhe_Novo& e) {
        e.b_add_ordem->setEnabled(true);
        e.b_add_ordemClick(e.b_add_ordem);
        EXPECT_EQ(e.Q_Ordem_Compra_Entregue.recordCount(), 1);
        f.Q_Nota_Entrada.cancel();
        e.close();
    });
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM KAVRO_MAT.ORDEM_COMPRA_ENTREGUE WHERE SEQUENCIAL_NOTA_ENTRADA = %1").arg(chave)), 1);
    EXPECT_TRUE(subDialogos.registro->chamadas.contains("TF_Nota_Entrada_Detalhe_Ordem_Novo.NovoRegistro(Q_Ordem_Compra_Entregue)"));
}

TEST_P(VinculosEditor, ThePopupsModificaChangesTheCurrentRelatedDocument)
{
    const int chave = insereNota({.numero = 9351});
    const int outra = insereNota({.numero = 9352});
    exec(QStringLiteral("INSERT INTO KAVRO_MAT.NOTA_ENTRADA_DOCUMENTOS (ID_NOTA_ENTRADA_DOCUMENTOS, SEQUENCIAL_NOTA_ENTRADA, TIPO,"
                        " NOTA_ENTRADA_RELACIONADA) VALUES (9350, %1, 'E', %2)")
             .arg(chave)
             .arg(outra));
    subDialogos.documentosReferenciados.configura = [](auto& f) { f.padrao.grava = false; };
    TF_Nota_Entrada_Novo& f = formMostrado();
    altera(f, chave, [&](TF_Nota_Entrada_Detalhe_Novo& e) {
        ASSERT_EQ(e.q_DocumentosRelacionados.recordCount(), 1);
        e.b_ModificaDocumento->setEnabled(true);
        e.b_AdicionaDocumento->setEnabled(true);
        QAction* modifica = e.view_DocRelacionados->findChild<QAction*>(QStringLiteral("ModificaDocumento1"));
        ASSERT_TRUE(modifica);
        modifica->trigger();
        QAction* adiciona = e.view_DocRelacionados->findChild<QAction*>(QStringLiteral("AdicionaDocumento1"));
        ASSERT_TRUE(adiciona);
        adiciona->trigger();
        e.close();
    });
    EXPECT_EQ(subDialogos.registro->chamadas.filter("Documento_Referenciados"),
              (QStringList{"TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo.AlteraRegistro(q_DocumentosRelacionados)",
                           "TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo.NovoRegistro(q_DocumentosRelacionados)"}));
    EXPECT_EQ(subDialogos.documentosReferenciados.criados, 2);   // one dialog for each use
}

TEST_P(VinculosEditor, AnExpenseRowIsWrittenAtOnceAndItsSumIsWhatTheCloseReads)
{
    exec("INSERT INTO KAVRO_VEN.ORDEM_VENDA (ID_ORDEM_VENDA, CODIGO_EMPRESA, DESCRICAO) VALUES (9350, 1, 'EXPORTACAO')");
    exec("INSERT INTO KAVRO_VEN.INVOICE (ID_INVOICE, ID_ORDEM_VENDA, NUMERO_INVOICE) VALUES (9350, 9350, 'INV-50')");
    const int chave = insereNota({.numero = 9353});   // VALOR_TOTAL 100
    TF_Nota_Entrada_Novo& f = formMostrado();
    altera(f, chave, [&](TF_Nota_Entrada_Detalhe_Novo& e) {
        EXPECT_TRUE(e.valor_total_invoice.isNull());
        e.pesquisaVinculos = [](const QString&, int coluna, const std::function<void(db::Query&)>&) {
            EXPECT_EQ(coluna, 2);
            return QVariant(9350);
        };
        e.SpeedButton4->setEnabled(true);
        e.SpeedButton4Click(e.SpeedButton4);
        e.cxGrid1DBTableView1NUMERO_INVOICEPropertiesButtonClick(e.grd_NotaEntradaInvoice);
        e.Q_NotaEntradaInvoice.fieldByName("VALOR").setAsFloat(100.01);
        e.Q_NotaEntradaInvoice.post();
        EXPECT_EQ(e.Q_NotaEntradaInvoice.fieldByName("NUMERO_INVOICE").asString(), QStringLiteral("INV-50"));
        EXPECT_DOUBLE_EQ(e.valor_total_invoice.toDouble(), 100.01);
        EXPECT_EQ(dialogs->texts().count(QStringLiteral("A soma das despesas por Invoice não pode ultrapassar o Valor Total da Nota! ")), 1);
        f.Q_Nota_Entrada.cancel();
        dialogs->answer(ui::Button::Yes);
        e.close();
    });
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM KAVRO_MAT.NOTA_ENTRADA_INVOICE WHERE SEQUENCIAL_NOTA_ENTRADA = %1").arg(chave)), 1);
}

} // namespace

KAVRO_DB_TEST_SUITE(VinculosEditor);
