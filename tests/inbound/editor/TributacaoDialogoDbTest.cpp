// The manual tax line dialog: a new line starts "Isentas" with only "Isentas" and "Outras" to choose
// and takes the editor's observation when the kind group is left; an automatic line, and any line of
// a freight invoice, is shown only; the rate's exit computes the value.
#include "NotaEntradaTestSupport.h"

#include "framework/widgets/dbcontrols/DBCheckBox.h"
#include "framework/widgets/dbcontrols/DBEdit.h"
#include "inbound/editor/U_Nota_Entrada_Detalhe_Tributacao_Novo.h"
#include "platform/db/MemDataset.h"

#include <QRadioButton>

using namespace kavro;
using namespace kavro::test;
using inbound::TF_Nota_Entrada_Detalhe_Tributacao_Novo;

namespace {

class TributacaoDialogo : public NotaEntradaDbTest {
protected:
    db::MemDataset nota, linhas;
    QStringList pedidos;

    void SetUp() override
    {
        NotaEntradaDbTest::SetUp();
        if (IsSkipped())
            return;
        for (const char* c : {"CODIGO_EMPRESA", "EH_FRETE"})
            nota.addField(QLatin1String(c), db::FieldType::Float);
        nota.open();
        nota.append();
        nota.fieldByName(QStringLiteral("CODIGO_EMPRESA")).setAsFloat(3);
        nota.fieldByName(QStringLiteral("EH_FRETE")).setAsFloat(0);
        nota.post();
        for (const char* c : {"CODIGO_TIPO_IMPOSTO", "CODIGO_TIPO_TRIBUTACAO", "BASE_CALCULO", "ALIQUOTA", "IMPOSTO_CREDITADO",
                              "ALIQUOTA_ICMS_CORRESP"})
            linhas.addField(QLatin1String(c), db::FieldType::Float);
        for (const char* c : {"OBSERVACOES", "ORIGEM"})
            linhas.addField(QLatin1String(c), db::FieldType::String, 500);
        linhas.open();
        inbound::contextoEditorNota() = {};
        inbound::contextoEditorNota().Q_Nota_Entrada = &nota;
        inbound::contextoEditorNota().cfopSelecionado = [] { return 1102.0; };
        inbound::contextoEditorNota().Observacao_Imposto = [this](double cfop, int imposto, int tributacao, double empresa) {
            pedidos << QStringLiteral("%1/%2/%3/%4").arg(cfop).arg(imposto).arg(tributacao).arg(empresa);
            return QStringLiteral("Obs %1").arg(tributacao);
        };
    }
    void TearDown() override
    {
        inbound::contextoEditorNota() = {};
        NotaEntradaDbTest::TearDown();
    }
    void linha(const char* origem)
    {
        linhas.append();
        linhas.fieldByName(QStringLiteral("CODIGO_TIPO_IMPOSTO")).setAsFloat(1);
        linhas.fieldByName(QStringLiteral("CODIGO_TIPO_TRIBUTACAO")).setAsFloat(3);
        linhas.fieldByName(QStringLiteral("ORIGEM")).setAsString(QLatin1String(origem));
        linhas.fieldByName(QStringLiteral("OBSERVACOES")).setAsString(QStringLiteral("antes"));
        linhas.post();
    }
    static bool tudoDesabilitado(TF_Nota_Entrada_Detalhe_Tributacao_Novo& d)
    {
        return !d.DBEdit1->isEnabled() && !d.DBEdit2->isEnabled() && !d.DBEdit3->isEnabled() && !d.DBEdit4->isEnabled()
               && !d.rtipoimposto->isEnabled() && !d.cx->isEnabled();
    }
};

TEST_P(TributacaoDialogo, ANewLineStartsExemptWithItsObservationFromTheEditor)
{
    TF_Nota_Entrada_Detalhe_Tributacao_Novo d;
    dialogs->answerDialog(QStringLiteral("TF_Nota_Entrada_Detalhe_Tributacao_Novo"), [&](QDialog&) {
        EXPECT_EQ(linhas.fieldByName(QStringLiteral("CODIGO_TIPO_IMPOSTO")).asInteger(), 1);
        EXPECT_EQ(linhas.fieldByName(QStringLiteral("CODIGO_TIPO_TRIBUTACAO")).asInteger(), 2);   // "Isentas"
        QStringList habilitados;
        for (int i = 0; i < d.cx->items().size(); ++i)
            if (d.cx->button(i)->isEnabled())
                habilitados << d.cx->items().at(i);
        EXPECT_EQ(habilitados, (QStringList{QStringLiteral("Isentas"), QStringLiteral("Outras")}));
        EXPECT_TRUE(d.DBEdit1->isEnabled());
        EXPECT_FALSE(d.DBEdit2->isEnabled());
        EXPECT_FALSE(d.DBEdit3->isEnabled());
        linhas.fieldByName(QStringLiteral("CODIGO_TIPO_TRIBUTACAO")).setAsFloat(3);
        d.cx->OnExit(d.cx);   // the user leaves the group
        EXPECT_EQ(linhas.fieldByName(QStringLiteral("OBSERVACOES")).asString(), QStringLiteral("Obs 3"));
        // the rate's exit: base times rate
        linhas.fieldByName(QStringLiteral("BASE_CALCULO")).setAsFloat(1000);
        linhas.fieldByName(QStringLiteral("ALIQUOTA")).setAsFloat(12);
        d.DBEdit2Exit(d.DBEdit2);
        EXPECT_DOUBLE_EQ(linhas.fieldByName(QStringLiteral("IMPOSTO_CREDITADO")).asFloat(), 120);
        return int(QDialog::Rejected);
    });
    d.NovoRegistro(linhas);
    EXPECT_EQ(pedidos, QStringList{QStringLiteral("1102/1/3/3")});
}

TEST_P(TributacaoDialogo, AnAutomaticLineOrAFreightInvoicesLineIsShownOnly)
{
    TF_Nota_Entrada_Detalhe_Tributacao_Novo d;
    linha("A");
    dialogs->answerDialog(QStringLiteral("TF_Nota_Entrada_Detalhe_Tributacao_Novo"), [&](QDialog&) {
        EXPECT_TRUE(tudoDesabilitado(d));
        d.cx->OnExit(d.cx);   // a line being changed keeps its observation
        return int(QDialog::Rejected);
    });
    d.AlteraRegistro(linhas);
    EXPECT_EQ(linhas.fieldByName(QStringLiteral("OBSERVACOES")).asString(), QStringLiteral("antes"));
    EXPECT_TRUE(pedidos.isEmpty());

    linha("M");
    dialogs->answerDialog(QStringLiteral("TF_Nota_Entrada_Detalhe_Tributacao_Novo"), [&](QDialog&) {
        EXPECT_FALSE(tudoDesabilitado(d));   // a manual line can be changed
        return int(QDialog::Rejected);
    });
    d.AlteraRegistro(linhas);

    nota.edit();
    nota.fieldByName(QStringLiteral("EH_FRETE")).setAsFloat(1);
    nota.post();
    for (bool nova : {false, true}) {
        dialogs->answerDialog(QStringLiteral("TF_Nota_Entrada_Detalhe_Tributacao_Novo"), [&](QDialog&) {
            EXPECT_TRUE(tudoDesabilitado(d)) << nova;
            return int(QDialog::Rejected);
        });
        if (nova)
            d.NovoRegistro(linhas);
        else
            d.AlteraRegistro(linhas);
    }
}

} // namespace

KAVRO_DB_TEST_SUITE(TributacaoDialogo);
