// The bank pages' controls of the supplier-bank fields and the coded look-ups, added to the pages'
// table where the pages do not hold them yet: each search's edit and button, the collection pages'
// bank-name and type labels and type fields, the payment-parameter fields, the Unibanco tax pickers,
// the CitiBank branch picker and the bank register buttons.
#include "payables/CamposBancoModalidade.h"
#include "payables/PaginasBancoModalidade.h"

#include <algorithm>

namespace kavro::payables {

void acrescentaControlesCamposBanco(std::vector<ControleAba>& c)
{
    const auto existeCampoBanco = [&c](const QString& nome) {
        return std::any_of(c.begin(), c.end(), [&nome](const ControleAba& a) { return a.nome == nome; });
    };
    const auto add = [&](const char* nome, const QString& pai, TipoControleAba tipo, const char* coluna, const char* legenda) {
        if (pai.isEmpty() || existeCampoBanco(QLatin1String(nome)))
            return;
        c.push_back({QLatin1String(nome), pai, tipo, QLatin1String(coluna), QString::fromUtf8(legenda), {}});
    };
    const auto paginaDoBanco = [](const char* edit) {
        for (const PesquisaBancoPagina& p : pesquisasBancoPaginas())
            if (qstrcmp(p.edit, edit) == 0)
                return QLatin1String(p.pagina);
        return QLatin1String("");
    };
    for (const PesquisaBancoPagina& p : pesquisasBancoPaginas()) {
        add(p.edit, QLatin1String(p.pagina), TipoControleAba::Edit, "CODIGO_BANCO_FORNECEDOR", "");
        add(p.botao, QLatin1String(p.pagina), TipoControleAba::Botao, "", "Pesquisa Banco");
    }
    for (const SaidaCobrancaPagina& s : saidasCobrancaBanco())
        add(s.rotulo, paginaDoBanco(s.edit), TipoControleAba::Rotulo, "", "");
    for (const CampoTipoCodBar& t : camposTipoCodBar()) {
        const QString pagina = paginaDoBanco(t.banco);
        add(t.edit, pagina, TipoControleAba::Edit, "ID_TIPO_CODBAR", "");
        add(t.botao, pagina, TipoControleAba::Botao, "", "Pesquisa Tipo Código de Barra");
        add(t.rotulo, pagina, TipoControleAba::Rotulo, "", "");
    }
    for (const CampoParametroInss& p : camposParametroInss()) {
        add(p.edit, QLatin1String(p.pagina), TipoControleAba::Edit, "CODIGO_PARAMETRO_PAG_INSS", "");
        add(p.botao, QLatin1String(p.pagina), TipoControleAba::Botao, "", "Pesquisa");
        add(p.rotulo, QLatin1String(p.pagina), TipoControleAba::Rotulo, "", "");
    }
    const QString gpsUnb = QStringLiteral("pnlTipoDocumentoTribUnb");
    add("dbeCodReceitaUnb", gpsUnb, TipoControleAba::Edit, "CODIGO_RECEITA_TRIBUTO", "");
    add("psqTipoDocUnb", gpsUnb, TipoControleAba::Botao, "", "Pesquisa Tipo Documento");
    add("dbeTipoDocUnb", gpsUnb, TipoControleAba::Edit, "TIPO_DOCUMENTO", "");
    add("psqFilialCitiBank", QStringLiteral("pnlFilialCCCtb"), TipoControleAba::Botao, "", "Pesquisa Filial");
    add("lblFilialCitiBank", QStringLiteral("pnlFilialCCCtb"), TipoControleAba::Rotulo, "", "");
    // the favoured party's name on the Pagfor and HSBC tabs (their person-kind exit)
    add("DBEdit32", QStringLiteral("TabBradesco"), TipoControleAba::Edit, "RAZAO_SOCIAL_FAVORECIDO", "");
    add("DBEdit4", QStringLiteral("TabHSBC"), TipoControleAba::Edit, "RAZAO_SOCIAL_FAVORECIDO", "");
    for (const BotaoCadastroBanco& b : botoesCadastroBanco())
        add(b.botao, QLatin1String(b.pagina), TipoControleAba::Botao, "", "Cadastrar Bancos");
}

} // namespace kavro::payables
