// The ICMS exoneration of the ICMS tab: when its rate, value and release box are open, the
// calculation by the configured method and the rate's enter and exit.
#include "inbound/editoritem/U_Nota_Entrada_Detalhe_Item_Novo.h"

#include "inbound/nota/CamposLinha.h"
#include "inbound/tributos/DesoneracaoIcmsItem.h"
#include "platform/ui/DialogService.h"

#include <QCheckBox>
#include <QSignalBlocker>

namespace kavro::inbound {
namespace {

db::Database baseDesoneracaoItem() { return db::Database::named(QStringLiteral("Data_Base")); }

} // namespace

// Collects the item's state into a plain struct, lets the free function of the same name decide,
// then applies its answer to the screen and record. When the rule does not apply, controls and
// fields stay as they were.
void TF_Nota_Entrada_Detalhe_Item_Novo::configuraDesoneracao(int regimeEspecial)
{
    FonteDesoneracaoIcmsBanco fonte(baseDesoneracaoItem());
    const auto& boletim = contextoEditorNota().solicita_boletim_ocorrencia;
    EntradaConfiguraDesoneracao e;
    e.monofasica = V_TributacaoMonofasica;
    // The callback may be unset, and then counts as 0.
    e.solicitaBoletimOcorrencia = boletim ? boletim() : 0;
    e.possuiMotivo = !db::convert::toString(valorItem("MOTIVO_DESONERACAO_ICMS")).trimmed().isEmpty();
    // Passed as a callable so the lookup runs only if the rule asks for it. It captures the local
    // source by reference, so it must not be kept after this method returns.
    e.exigeBeneficioFiscalIcms = [this, &fonte] {
        return fonte.exigeBeneficioFiscalIcms(db::convert::toFloat(valorNota("CODIGO_EMPRESA")));
    };
    e.regimeEspecial = regimeEspecial;
    e.liberaMarcada = liberado("chkLiberadaValorDesoneracao");
    const ConfiguracaoDesoneracao r = inbound::configuraDesoneracao(e);
    if (!r.aplica)
        return;
    aplicaEstados(r.estados);
    auto* libera = findChild<QCheckBox*>(QStringLiteral("chkLiberadaValorDesoneracao"));
    if (libera)
        libera->setEnabled(r.liberaHabilitada);
    if (!r.zeraCampos || !MainTable)
        return;
    for (const char* campo : {"VALOR_DESONERACAO", "ALIQUOTA_DESONERACAO", "LIBERA_VALOR_DESONERACAO1", "LIBERA_VALOR_DESONERACAO"}) {
        // Null already reads as 0: only a value is written over
        if (db::convert::toFloat(valorItem(campo)) != 0) {
            // Edit is requested only once a nonzero value is found. With a rate of 12 and the
            // other three at 0, only the rate is written; with all four at 0 the record is not
            // touched.
            campos::edita(*MainTable);
            campos::grava(*MainTable, campo, 0);
        }
    }
    if (libera && libera->isChecked()) {
        // Unchecking would otherwise emit the box's signals and run whatever is connected to them.
        const QSignalBlocker bloqueio(libera);
        libera->setChecked(false);
    }
}

void TF_Nota_Entrada_Detalhe_Item_Novo::calculaDesoneracaoIcms()
{
    db::Query* n = nota();
    if (!MainTable || !n)
        return;
    SituacaoDesoneracao s;
    s.V_CodigoTipoTributacao = V_CodigoTipoTributacao;
    s.V_CodigoSituacaoTributaria = V_CodigoSituacaoTributaria;
    s.V_Diferimento = V_Diferimento;
    s.V_CodigoTipoReducao = V_CodigoTipoReducao;
    FonteDesoneracaoIcmsBanco fonte(baseDesoneracaoItem());
    // The record is passed by reference; the returned text is only a message for the user, empty
    // when there is nothing to say.
    const QString aviso =
        inbound::calculaDesoneracaoIcms(*MainTable, *n, db::convert::toString(configuracao("CALCULO_FATURAMENTO")), s, fonte);
    if (!aviso.isEmpty())
        ui::dialogs().warning(aviso);
}

void TF_Nota_Entrada_Detalhe_Item_Novo::Edt_AliquotaDesoneracaoEnter(QObject*)
{
    // Exit compares against this snapshot, so both must use the same key.
    if (MainTable)
        pares.lembra(QStringLiteral("aliq_Desoneracao"), *MainTable);
}

void TF_Nota_Entrada_Detalhe_Item_Novo::Edt_AliquotaDesoneracaoExit(QObject*)
{
    if (!MainTable)
        return;
    const bool mudou = pares.mudou(QStringLiteral("aliq_Desoneracao"), *MainTable);
    // Must come before the flag below, which reads the same box.
    if (mudou)
        desmarcaLibera("chkLiberadaValorDesoneracao");
    FlagsVerificaSituacao f;
    // A checked release box turns the value update off.
    f.atualiza_valor_desoneracao = !liberado("chkLiberadaValorDesoneracao");
    verificaSituacao(f);
    // Leaving the rate unchanged still checks the situation but skips the calculation.
    if (mudou)
        calculaDesoneracaoIcms();
}

} // namespace kavro::inbound
