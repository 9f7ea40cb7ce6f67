/*
 * Turns flags, dates and amounts already read by the editor into small result structs or yes/no
 * answers, without touching a widget or the database. Apart from the date rule for existing
 * invoices, taken from EstadoTelaNota, and the conversion to cents, the functions stand alone and
 * can be called in any order. Integer switches count as on only when they equal 1, so another
 * nonzero value is not read as on.
 */
#include "inbound/nota/ExibicaoNotaDetalhe.h"

#include "inbound/nota/EstadoTelaNota.h"
#include "platform/core/Arredondamento.h"

#include <QStringList>
#include <cmath>

namespace kavro::inbound::exibicao {

NumerosNota numerosNota(int visualizaNumeroComplemento, int documentoNotaEntrada)
{
    NumerosNota n;
    n.complementoVisivel = visualizaNumeroComplemento == 1;
    // The two numbers share two places, left 240 with tab order 3 and left 316 with tab order 4,
    // and this flag swaps them. Position and tab order must change together, or the Tab key would
    // run against what the eye sees. Complement visibility depends on the other switch alone, so 0
    // and 1 hide both numbers.
    if (documentoNotaEntrada == 1) {
        n.documentoVisivel = false;
        n.separadorVisivel = false;
        n.esquerdaComplemento = 240;
        n.ordemComplemento = 3;
        n.esquerdaDocumento = 316;
        n.ordemDocumento = 4;
    } else {
        n.documentoVisivel = true;
        n.separadorVisivel = n.complementoVisivel;
        n.esquerdaDocumento = 240;
        n.ordemDocumento = 3;
        n.esquerdaComplemento = 316;
        n.ordemComplemento = 4;
    }
    return n;
}

GrupoCusto grupoCusto(bool notaNova, const QDate& dataSistemaCusto, const QDate& dataEntrada)
{
    GrupoCusto g;
    if (notaNova) {
        g.visivel = dataSistemaCusto.isValid();
        // For a new invoice the entry date is not consulted. An unconfigured day leaves both flags
        // false, so the title buttons are not held back.
        g.bloqueiaBotoesTitulos = g.visivel;
    } else {
        g.visivel = grupoCustoVisivelNotaExistente(dataSistemaCusto, dataEntrada);
    }
    return g;
}

LegendasEmpenho legendasEmpenho(int planoContasUnificado)
{
    if (planoContasUnificado == 1)
        return {QStringLiteral("Conta Contábil"), false};
    return {QStringLiteral("Empenho"), true};
}

LegendasPais legendasPais(double codigoPaisEmpresa)
{
    if (codigoPaisEmpresa == 5860)
        return {QStringLiteral("IVA"), QStringLiteral("IVA")};
    return {QStringLiteral("ICMS/IPI/PIS/COFINS/ISS"), QString()};
}

BotoesOrigem botoesOrigem(const QString& origem, int creditoIcmsAtivoPermanente)
{
    // The origin is tested first, so for "R" the ICMS credit makes no difference.
    if (origem == QLatin1String("R"))
        return {false, false};
    return {creditoIcmsAtivoPermanente == 0, true};
}

PaineisComissao paineisComissao(bool validaComissao, bool validaComissaoCompra, bool validaFechamentoFreteCompra)
{
    PaineisComissao p;
    // The first switch excludes the closing panel even when the others are also on. Between the
    // other two, the purchase commission decides the caption.
    if (validaComissao) {
        p.contaCorrente = true;
    } else if (validaComissaoCompra || validaFechamentoFreteCompra) {
        p.fechamentoEntidade = true;
        p.tituloFechamento = validaComissaoCompra ? QStringLiteral("Fechamento Comissão Compra")
                                                  : QStringLiteral("Fechamento Frete Compra");
    }
    return p;
}

bool solicitanteVisivel(int utilizaWorkflow, int obrigaOrdemCompra, int contratoDespesa)
{
    return utilizaWorkflow == 1 && obrigaOrdemCompra == 0 && contratoDespesa == 0;
}

TitulosReceber titulosReceber(int utilizaCompensacaoFinanceira, int devolucao, int alturaAbaCusto)
{
    TitulosReceber t;
    t.visivel = utilizaCompensacaoFinanceira == 1 && devolucao == 0;
    // Integer division drops the odd pixel: 301 gives 150.
    t.alturaGrupoCusto = alturaAbaCusto / 2;
    t.tituloGrupoTitulos = t.visivel ? QString() : QStringLiteral(" Títulos a Pagar ");
    return t;
}

bool perguntaDespesasInvoices(bool abaInvoiceVisivel, const QVariant& valorTotalInvoice, const QVariant& valorTotalNota)
{
    if (!abaInvoiceVisivel || valorTotalInvoice.isNull())
        return false;
    // amounts in cents: a sum of parts carries binary fractions that are no difference
    const auto centavos = [](const QVariant& v) { return emCentavos(v.toDouble()); };
    // A Null invoice total converts to 0 here, so it differs from any computed total that is not
    // zero cents.
    return centavos(valorTotalInvoice) != centavos(valorTotalNota);
}

bool perguntaDivergencias(bool aprovacaoTituloPagar, const QString& situacao)
{
    return !aprovacaoTituloPagar && situacao == QLatin1String("D");
}

} // namespace kavro::inbound::exibicao
