/*
 * Turns a tab change in the invoice editor into plain values: flags, page names and lists of
 * button states. Apart from executaGeracaoNaAba, which runs the callbacks it is given, the
 * functions touch neither screen nor database. A page name is first mapped to an AbaNota, which
 * the tab-dependent decisions then take along with the invoice's state. The two generation
 * decisions return a GeracaoComGravacao meant for executaGeracaoNaAba.
 */
#include "inbound/nota/TrocaAbaNota.h"

#include "platform/ui/EventGuard.h"

#include <utility>

namespace kavro::inbound {

std::optional<AbaNota> abaNotaPorNome(const QString& nomePagina)
{
    static const std::pair<const char*, AbaNota> paginas[] = {
        {"TabSheetItens", AbaNota::Itens},
        {"TabSheetImpostos", AbaNota::Impostos},
        {"TabSheetFrete", AbaNota::Frete},
        {"TabSheetCusto", AbaNota::Financeiro},
        {"TabSheetEquipamento", AbaNota::Equipamento},
        {"TabInvoice", AbaNota::Invoices},
        {"tsDocumentosRelacionados", AbaNota::DocumentosRelacionados},
        {"tabAnexos", AbaNota::Anexos},
        {"TabSheetConferencia", AbaNota::Conferencia},
    };
    // The comparison is exact and case-sensitive, so a page renamed in the form must be renamed in
    // this table too.
    for (const auto& [nome, aba] : paginas)
        if (nomePagina == QLatin1String(nome))
            return aba;
    return std::nullopt;
}

bool atualizaTributacaoNaAba(AbaNota aba, bool grupoImpostosVisivel)
{
    return aba == AbaNota::Impostos && grupoImpostosVisivel;
}

GeracaoComGravacao geracaoItensNaAba(AbaNota aba, bool semItens, int gerarItemEntrada, const QString& situacao)
{
    if (aba != AbaNota::Itens || !semItens || gerarItemEntrada != 1)
        return {};
    // The save is asked for only when there is something to generate.
    return {true, situacao != QLatin1String("F")};
}

GeracaoComGravacao geracaoCustoFreteNaAba(AbaNota aba, bool grupoCustoVisivel, const QString& situacao)
{
    if (aba != AbaNota::Financeiro)
        return {};
    // Unlike the items tab, the save does not depend on the generation: with the group hidden and
    // the invoice open this gives {false, true}.
    return {grupoCustoVisivel, situacao != QLatin1String("F")};
}

bool executaGeracaoNaAba(const GeracaoComGravacao& geracao, const std::function<void()>& grava,
                         const std::function<void()>& bloco)
{
    // Comes before the test of gera, so {false, true} saves the invoice and then returns false.
    if (geracao.gravaAntes && !ui::guard(grava))
        return false;
    if (!geracao.gera)
        return false;
    return ui::guard(bloco);
}

bool layoutOcorrenciaRecepcao(AbaNota aba, int solicitaBoletimOcorrencia)
{
    return solicitaBoletimOcorrencia == 1 && aba == AbaNota::Conferencia;
}

QString paginaRecepcaoFisica(int utilizaConsoleDivergencia)
{
    return utilizaConsoleDivergencia == 1 ? QStringLiteral("tbsDivergenciaCompra") : QStringLiteral("tbsDivergenciaNota");
}

AcoesTela botoesExclusaoTributacao(const std::optional<QString>& origemTributacao)
{
    if (!origemTributacao)
        return {};
    // Only "A" disables the buttons; a row whose origin is an empty string counts as manual.
    const bool manual = *origemTributacao != QLatin1String("A");
    return {{AcaoTela::Tipo::Habilita, QStringLiteral("b_exclui_tributacao"), manual, {}},
            {AcaoTela::Tipo::Habilita, QStringLiteral("MenuItem11"), manual, {}}};
}

AcoesTela bloqueioTipoDocumentosRelacionados(bool temDocumentos)
{
    if (!temDocumentos)
        return {};
    return {{AcaoTela::Tipo::Habilita, QStringLiteral("dbcomboTipo"), false, {}},
            {AcaoTela::Tipo::Habilita, QStringLiteral("checkRateioManual"), false, {}}};
}

ColunasDocumentosRelacionados colunasDocumentosRelacionados(const EntradaDocumentosRelacionados& e)
{
    ColunasDocumentosRelacionados c;
    c.valorFrete = e.tipoSelecionado == QLatin1String("NS") && e.ehFrete == 1 && e.fechamentoFreteFaturamento == 1;
    c.dataEmissao = e.tipoSelecionado == QLatin1String("CT");
    // Exactly one of the two date columns shows: "CT" gives the issue date, any other type the
    // entry date.
    c.dataEntrada = !c.dataEmissao;
    return c;
}

AcoesTela botoesAnexosNaAba(AbaNota aba, const QString& situacao, const QString& tipoAnexo)
{
    // An empty list leaves the buttons as they are; it does not disable them.
    if (aba != AbaNota::Anexos || situacaoBloqueiaNota(situacao))
        return {};
    const bool daNota = tipoAnexo == QLatin1String("N");
    return {{AcaoTela::Tipo::Habilita, QStringLiteral("B_ModificaAnexos"), daNota, {}},
            {AcaoTela::Tipo::Habilita, QStringLiteral("B_ExcluiAnexos"), daNota, {}}};
}

} // namespace kavro::inbound
