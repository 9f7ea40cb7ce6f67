// The bank pages' controls of the release forms, PIX keys and layout groups, added to the pages'
// table: the code lists of groups built before, the Pagfor DOC and DDA groups, the layout groups and
// their code labels.
#include "payables/GruposPaginasBanco.h"
#include "payables/PaginasBancoModalidade.h"

#include <algorithm>

namespace kavro::payables {

void acrescentaControlesFormaLancamento(std::vector<ControleAba>& c)
{
    static const std::pair<const char*, const char*> listas[] = {
        {"rgTipoServicoHSBC", "L-HSBC-SERV"},          {"rgFinalidadeDocPagfor", "L-PAGFOR-FIN"},
        {"rgFinalidadeDocPagforD", "L-PAGFOR-FIND"},   {"cxDBRG_tipo_chave_pix", "L-PIX-CHAVE"},
        {"cxDBRG_tipo_chave_pix_itau", "L-PIX-CHAVE"}, {"rgpSofisaTipoChave", "L-PIX-CHAVE"},
        {"rgpBanrisulTipoChave", "L-PIX-CHAVE-41"},
    };
    for (ControleAba& a : c)
        for (const auto& [nome, lista] : listas)
            if (a.nome == QLatin1String(nome) && a.lista.isEmpty())
                a.lista = QLatin1String(lista);
    const auto add = [&c](const char* nome, const char* pai, TipoControleAba tipo, const char* coluna, const char* legenda, const char* lista) {
        c.push_back({QLatin1String(nome), QLatin1String(pai), tipo, QLatin1String(coluna), QString::fromUtf8(legenda), QLatin1String(lista)});
    };
    add("rgTipoContaDocPagfor", "TabSheet_doc", TipoControleAba::Radio, "TIPO_CONTA", "Tipo Conta", "L-PAGFOR-CONTA");
    add("rgTipoDocumentoDDA", "TabDDA", TipoControleAba::Radio, "TIPO_DOCUMENTO", "Tipo de Documento", "L-DOCP");
    const auto existe = [&c](const char* nome) {
        return std::any_of(c.begin(), c.end(), [nome](const ControleAba& a) { return a.nome == QLatin1String(nome); });
    };
    for (const GrupoLeiauteAba& g : gruposLeiauteAbas()) {
        // the slip entries' own layout groups are already on their pages
        if (!existe(g.grupo))
            add(g.grupo, g.pagina, TipoControleAba::Radio, "", "Tipo Lay-Out", "L-LEIAUTE");
        if (g.rotulo)
            add(g.rotulo, g.pagina, TipoControleAba::Rotulo, "", "Código de Barra", "");
    }
}

} // namespace kavro::payables
