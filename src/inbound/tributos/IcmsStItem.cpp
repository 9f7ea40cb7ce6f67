/*
 * Decides, from the substitution flag and the retained-ST format of an item row, which ICMS-ST
 * controls are open, and clears the columns of the group that does not apply.
 * configuraSubstituicao changes the row while it builds its list of control states; the list can
 * name a control twice, so it has to be applied in order. Writes go through one helper that does
 * not put an unchanged row into edit.
 */
#include "inbound/tributos/IcmsStItem.h"

#include "inbound/nota/CamposLinha.h"

namespace kavro::inbound {
namespace {

// Writes a column only when its value changes, the row put into edit first.
void escreveSt(db::Query& item, const char* campo, const QVariant& valor)
{
    db::Field* f = item.findField(QString::fromLatin1(campo));
    // Null and 0 count as different: 0 over a Null field is written, 0 over 0 is not. A column the
    // query lacks is skipped.
    if (!f || (valor.isNull() ? f->isNull() : (!f->isNull() && f->asFloat() == valor.toDouble())))
        return;
    campos::edita(item);
    f->setValue(valor);
}

bool formatoInformado(const db::Query& item)
{
    const double formato = campos::numero(item, "FORMATO_ICMS_ST_RETIDO");
    return !campos::nulo(item, "FORMATO_ICMS_ST_RETIDO") && (formato == 1 || formato == 2);
}

} // namespace

std::vector<std::pair<QString, EstadoCampo>> configuraSubstituicao(db::Query& item, int substituicao, bool impostoEntradaAutomatico)
{
    std::vector<std::pair<QString, EstadoCampo>> r;
    const auto poe = [&r](const char* nome, EstadoCampo e) { r.emplace_back(QString::fromLatin1(nome), e); };
    // Any flag other than 1 takes the path without credit.
    const EstadoCampo credito = substituicao == 1 ? EstadoCampo::Aberto : EstadoCampo::Inativo;
    poe("GBAproveitamentoCreditoICMSST", credito);
    poe("DbEdtBaseCalculoAproveitamentoICMSST", credito);
    poe("DbEdtValorAproveitamentoICMSST", credito);
    if (!impostoEntradaAutomatico) {
        poe("DbEdtAliquotaAproveitamentoICMSST", credito);
        poe("DbEdtAliquotaRedAproveitamentoICMSST", credito);
    }
    if (substituicao == 1) {
        for (const char* c : {"GBSemAproveitamentoCreditoICMSST", "DBLCBFormatoICMSST", "DbEdtBaseCalculoSAproveitamentoICMSST",
                              "DbEdtAliquotaSAproveitamentoICMSST", "DbEdtAliquotaRedSAproveitamentoICMSST",
                              "DbEdtValorSAproveitamentoICMSST"})
            poe(c, EstadoCampo::Inativo);
        // Clearing the format as well keeps copiaValorIcmsStRetido from copying the retained value
        // over the ST value while the credit group is in use.
        escreveSt(item, "FORMATO_ICMS_ST_RETIDO", QVariant());
        for (const char* c : {"BASE_CALCULO_ICMS_ST_RETIDO", "ALIQUOTA_ICMS_ST_RETIDO", "ALIQUOTA_RED_ICMS_ST_RETIDO"})
            escreveSt(item, c, 0.0);
        return r;
    }
    for (const char* c : {"BASE_CALCULO_ICMS_ST", "ALIQUOTA_ICMS_ST", "ALIQUOTA_REDUCAO_ICMS_ST"})
        escreveSt(item, c, 0.0);
    for (const char* c : {"GBSemAproveitamentoCreditoICMSST", "DBLCBFormatoICMSST", "DbEdtValorSAproveitamentoICMSST"})
        poe(c, EstadoCampo::Aberto);
    const bool formato = formatoInformado(item);
    for (const char* c : {"DbEdtBaseCalculoSAproveitamentoICMSST", "DbEdtAliquotaSAproveitamentoICMSST", "DbEdtAliquotaRedSAproveitamentoICMSST"})
        poe(c, formato ? EstadoCampo::Aberto : EstadoCampo::Inativo);
    if (formato) {
        if (campos::numero(item, "VALOR_ICMS_ST_RETIDO") == 0)
            escreveSt(item, "VALOR_ICMS_ST", 0.0);
    } else {
        // Second entry for this control after the Aberto above; the later one must win, which
        // closes the value when there is no format.
        poe("DbEdtValorSAproveitamentoICMSST", EstadoCampo::Inativo);
    }
    return r;
}

void copiaValorIcmsStRetido(db::Query& item)
{
    if (formatoInformado(item))
        escreveSt(item, "VALOR_ICMS_ST", campos::numero(item, "VALOR_ICMS_ST_RETIDO"));
}

void carregaFormatosIcmsStRetido(const db::Database& db, db::MemDataset& lista)
{
    db::Query q(db);
    q.sql() << "SELECT CODIGO, DESCRICAO FROM KAVRO_FIS.VW_FORMATO_ICMS_ST_RETIDO ORDER BY CODIGO";
    q.open();
    lista.close();
    lista.open();
    // The blank row is posted before the load so that it stays ahead of the view's rows, and
    // first() leaves the cursor on it.
    lista.append();
    lista.post();
    lista.loadFromDataSet(q);
    lista.first();
}

} // namespace kavro::inbound
