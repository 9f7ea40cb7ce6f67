// The fakes of the neighbour forms: made through the same factories, they post the rows the test
// gives, answer as scripted, show modally through the dialog service and record every call.
#include "FakeFormularios.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Field.h"
#include "platform/db/MemDataset.h"

#include <gtest/gtest.h>

using namespace kavro;
using namespace kavro::inbound;

namespace {

db::MemDataset& lista(db::MemDataset& q, const QString& nome)
{
    q.setObjectName(nome);
    q.addField(QStringLiteral("CODIGO"), db::FieldType::Float);
    q.addField(QStringLiteral("DESCRICAO"), db::FieldType::String, 60);
    q.open();
    return q;
}

TEST(NeighbourFormFakes, EditFakesPostTheGivenRowsOnTheChosenPageAndRecordTheCalls)
{
    test::FakesFormularios fakes;
    // Set before create, because it configures the fake as it is made. The scripts are used in
    // order, one per editing call: the first by NovoRegistro, the second by AlteraRegistro. The
    // final flag posts the row (true) or cancels it (false).
    fakes.documentosReferenciados.configura = [](auto& f) {
        f.roteiros.push_back({{{QStringLiteral("CODIGO"), 1}, {QStringLiteral("DESCRICAO"), QStringLiteral("NF 123")}}, QStringLiteral("ts_nota_entrada"), true});
        f.roteiros.push_back({{{QStringLiteral("DESCRICAO"), QStringLiteral("não gravado")}}, QStringLiteral("TabCTe"), false});
    };
    db::MemDataset q;
    lista(q, QStringLiteral("q_DocumentosRelacionados"));
    auto docs = framework::FormFactory<INota_entrada_Detalhe_Documento_Referenciados_Novo>::create();
    docs->NovoRegistro(q);
    EXPECT_EQ(fakes.documentosReferenciados.ultimo->paginaAtiva, QStringLiteral("ts_nota_entrada"));
    docs->AlteraRegistro(q);
    EXPECT_EQ(fakes.documentosReferenciados.ultimo->paginaAtiva, QStringLiteral("TabCTe"));
    // Still one row: the insert was posted and the cancelled edit neither added nor changed
    // anything. An assertion, because the next read needs a row.
    ASSERT_EQ(q.recordCount(), 1);
    EXPECT_EQ(q.fieldByName(QStringLiteral("DESCRICAO")).asString(), QStringLiteral("NF 123")) << "the cancelled change is gone";
    // Deleting uses no script; both were spent by the two calls before.
    docs->ExcluiRegistro(q);
    EXPECT_TRUE(q.isEmpty());

    auto item = framework::FormFactory<INota_Entrada_Detalhe_Item_Novo>::create();
    EXPECT_NE(item->controle(QStringLiteral("DBEdit11")), nullptr);
    fakes.item.ultimo->respostaCiap = false;
    // The context holds callbacks that lead back to the fake, so calling them gives its scripted
    // answer and lands in its log.
    const inbound::ContextoGravacaoItem contexto = item->contextoGravacao();
    EXPECT_FALSE(contexto.validaSomaParcelaCIAPBem());
    contexto.GerarBem();
    item->configurarCampoDesconto(0, 0, QStringLiteral("N"));
    db::MemDataset linha;
    // The row carries just the codes the item form reads before saving. It has three situation
    // codes, and the fourth place of the logged verifica_situacao call is "-".
    for (const char* c : {"CODIGO_MATERIAL", "CODIGO_SITUACAO_TRIBUTARIA", "SITUACAO_TRIBUTARIA_IPI", "SITUACAO_TRIBUTARIA_PIS"})
        linha.addField(QString::fromLatin1(c), db::FieldType::String);
    linha.open();
    linha.append();
    for (const auto& [c, v] : {std::pair{"CODIGO_MATERIAL", "7"}, {"CODIGO_SITUACAO_TRIBUTARIA", "000"}, {"SITUACAO_TRIBUTARIA_IPI", "50"},
                               {"SITUACAO_TRIBUTARIA_PIS", "50"}})
        linha.fieldByName(QString::fromLatin1(c)).setValue(QString::fromLatin1(v));
    item->setMainTable(&linha);
    // Logged not under its own name but as the two calls it makes: Valor_Unitario, then
    // verifica_situacao.
    item->antesDeGravarItem();
    item->excluirCiapItem(77);

    // The whole list is compared, so an extra, missing or reordered call fails. The second
    // discount argument, passed as 0, is logged as 0.00.
    EXPECT_EQ(fakes.registro->chamadas,
              (QStringList{"TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo.NovoRegistro(q_DocumentosRelacionados)",
                           "TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo.AlteraRegistro(q_DocumentosRelacionados)",
                           "TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo.ExcluiRegistro(q_DocumentosRelacionados)",
                           "TF_Nota_Entrada_Detalhe_Item_Novo.validaSomaParcelaCIAPBem", "TF_Nota_Entrada_Detalhe_Item_Novo.GerarBem",
                           "TF_Nota_Entrada_Detalhe_Item_Novo.configurarCampoDesconto(0,0.00,N)",
                           "TF_Nota_Entrada_Detalhe_Item_Novo.Valor_Unitario",
                           "TF_Nota_Entrada_Detalhe_Item_Novo.verifica_situacao(000,50,50,-)",
                           "TF_Nota_Entrada_Detalhe_Item_Novo.excluirCiapItem(77)"}));
}

TEST(NeighbourFormFakes, ModalFakesRunThroughTheDialogServiceAndAnswerAsScripted)
{
    ui::ScopedScriptedDialogs dialogos;
    test::FakesFormularios fakes;
    fakes.justificativa.configura = [](test::FakeJustificativa& f) { f.texto = QStringLiteral("Diferença aceita pelo comprador"); };
    fakes.compensacao.configura = [](test::FakeTitulosCompensacao& f) { f.inserir = true; };
    // Answers are matched by the dialog's object name; the returned number becomes the result of
    // ShowModal.
    dialogos.answerDialog(QStringLiteral("TF_Consulta_Divergencia_Baixar"), [](QDialog&) { return int(QDialog::Accepted); });
    auto j = framework::FormFactory<IConsulta_Divergencia_Baixar>::create();
    EXPECT_EQ(j->ShowModal(), int(QDialog::Accepted));
    EXPECT_EQ(j->justificativa(), QStringLiteral("Diferença aceita pelo comprador"));

    auto c = framework::FormFactory<INota_Entrada_Detalhe_Titulos_Compensacao>::create();
    EXPECT_EQ(c->ShowModal(), int(QDialog::Rejected)) << "nobody answered the dialog";
    // The flag comes from the fake's script, not from the modal result, so it is true although the
    // dialog was rejected.
    EXPECT_TRUE(c->InseriuCompensacao);

    // An assertion, since the next lines index both entries.
    ASSERT_EQ(dialogos.dialogsRun().size(), 2u);
    EXPECT_EQ(dialogos.dialogsRun()[0].objectName, QStringLiteral("TF_Consulta_Divergencia_Baixar"));
    EXPECT_EQ(dialogos.dialogsRun()[1].objectName, QStringLiteral("TF_Nota_Entrada_Detalhe_Titulos_Compensacao"));
    // Reading justificativa() is a call and is logged; InseriuCompensacao is a plain member and
    // leaves no entry.
    EXPECT_EQ(fakes.registro->chamadas,
              (QStringList{"TF_Consulta_Divergencia_Baixar.ShowModal", "TF_Consulta_Divergencia_Baixar.justificativa",
                           "TF_Nota_Entrada_Detalhe_Titulos_Compensacao.ShowModal"}));
    EXPECT_EQ(fakes.justificativa.criados, 1);
}

TEST(NeighbourFormFakes, TheFactoriesComeBackWhenTheFakesGo)
{
    // Empties the factory first, so that what the fakes must put back is known: no maker at all,
    // for which create throws.
    framework::FormFactory<INota_Entrada_Frete_Novo>::set({});
    {
        test::FakesFormularios fakes;
        EXPECT_NO_THROW(framework::FormFactory<INota_Entrada_Frete_Novo>::create());
    }
    EXPECT_THROW(framework::FormFactory<INota_Entrada_Frete_Novo>::create(), kavro::Error);
}

} // namespace
