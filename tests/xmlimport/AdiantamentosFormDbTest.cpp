// The advance-title picker offscreen: opened by the loading of an NF-e with two open advances, two
// rows ticked and copied into the import's titles, the list read again without them.
#include "CadastrosImportacaoTeste.h"
#include "DocumentosTeste.h"
#include "core/CoreDbTest.h"
#include "inbound/nota/ImportacaoLoteCte.h"
#include "platform/ui/DialogService.h"
#include "xmlimport/U_Nota_Entrada_DE_PARA_Produtos_V3_Novo.h"
#include "xmlimport/U_Nota_Entrada_Detalhe_Titulo_Adiantamento_V3.h"

#include <QItemSelectionModel>
#include <QLabel>
#include <QTableView>
#include <QToolButton>
#include <gtest/gtest.h>

namespace kavro::test {
namespace {

using namespace kavro::xmlimport;

class AdiantamentosFormDb : public CoreDbTest {
protected:
    void SetUp() override
    {
        CoreDbTest::SetUp();
        if (IsSkipped())
            return;
        inbound::vImportacaoMultiCTe = false;
        for (const QString& sql : cadastrosImportacaoTeste() + adiantamentoTeste(501, 600, 2024, 501) + adiantamentoTeste(502, 300, 2024, 502))
            exec(sql);
    }
};

TEST_P(AdiantamentosFormDb, TheLoadingOpensThePickerAndTheTickedAdvancesAreCopied)
{
    ui::ScopedScriptedDialogs dialogos;
    dialogos.setDefaultAnswer(ui::Button::Yes);
    auto f = criaImportacaoV3(nullptr);
    f->CodigoEmpresa = 1;
    f->setXml(nfeTeste());
    f->ExecutaWS(QStringLiteral("NFE"));
    f->nEspecie = QStringLiteral("NFE");
    auto& form = dynamic_cast<TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo&>(f->form());
    bool seletorVisto = false;
    dialogos.answerDialog(QStringLiteral("TF_Nota_Entrada_Detalhe_Titulo_Adiantamento_V3"), [&](QDialog& d) {
        seletorVisto = true;
        auto& s = dynamic_cast<TF_Nota_Entrada_Detalhe_Titulo_Adiantamento_V3&>(d);
        EXPECT_EQ(s.windowTitle(), QStringLiteral("Titulo Adiantamento"));
        EXPECT_DOUBLE_EQ(s.rVALOR_TOTAL, 1000.0);
        QAbstractItemModel* m = s.DBGrid1->model();
        EXPECT_EQ(m->rowCount(), 2);
        EXPECT_EQ(m->headerData(3, Qt::Horizontal).toString(), QStringLiteral("Ordem Compra"));
        EXPECT_FALSE(s.DBGrid1->isColumnHidden(3));
        for (int linha : {0, 1})
            s.DBGrid1->selectionModel()->select(m->index(linha, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        EXPECT_DOUBLE_EQ(s.somaValorAbertoSelecionado(), 900.0);
        s.btnAdicionaVencimento->click();
        EXPECT_EQ(m->rowCount(), 0);
        return int(QDialog::Rejected);
    });
    bool formVisto = false;
    dialogos.answerDialog(QStringLiteral("TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo"), [&](QDialog&) {
        formVisto = true;
        QTableView* titulos = form.findChild<QTableView*>(QStringLiteral("dbgTitulos"));
        EXPECT_EQ(titulos->model()->rowCount(), 2);
        EXPECT_EQ(form.findChild<QLabel*>(QStringLiteral("rodapeTitulos"))->text(), QStringLiteral("900,00"));
        return int(QDialog::Rejected);
    });
    f->ShowModal();
    EXPECT_TRUE(seletorVisto);
    EXPECT_TRUE(formVisto);
    EXPECT_EQ(dialogos.texts(), QStringList{QStringLiteral("Foram localizados adiantamentos lançados para esse fornecedor. "
                                                           "Deseja selecionar os títulos para adicionar na Nota Entrada?")});
    db::MemDataset& t = form.motor().tabelas.RxMTitulos;
    QStringList copiados;
    for (t.first(); !t.eof(); t.next())
        copiados << t.fieldByName(QStringLiteral("NumeroDuplicata")).asString() + QLatin1Char('=') + QString::number(t.fieldByName(QStringLiteral("Valor")).asFloat(), 'f', 2);
    EXPECT_EQ(copiados, (QStringList{QStringLiteral("AD-501=600.00"), QStringLiteral("AD-502=300.00")}));
}

KAVRO_DB_TEST_SUITE(AdiantamentosFormDb);

} // namespace
} // namespace kavro::test
