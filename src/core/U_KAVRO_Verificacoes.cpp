/*
 * Answers permission and status questions from the database, with a fresh query on the same
 * database name for each check that reads it. Values reach the SQL as named parameters set before
 * open(), and the answer rests on whether a row came back or on a column of it. The CT-e check
 * enforces its answer by throwing Abort after its warning; the others return theirs and leave the
 * decision to the caller.
 */
#include "core/U_KAVRO_Verificacoes.h"

#include "platform/core/Exceptions.h"
#include "platform/db/Query.h"
#include "platform/ui/DialogService.h"

#include <cmath>

namespace kavro::core {
namespace {
const QString kDataBaseVerificacoes = QStringLiteral("Data_Base");

// The number with the mask "00000": rounded to a whole number, at least five digits, the sign in front.
QString cincoDigitos(double numero)
{
    // llround takes halves away from zero, and padding the magnitude keeps the sign ahead of the
    // zeros: -42 gives "-00042", 7.5 gives "00008", and 123456 stays whole.
    const qlonglong inteiro = std::llround(numero);
    const QString digitos = QString::number(inteiro < 0 ? -inteiro : inteiro).rightJustified(5, QChar('0'));
    return inteiro < 0 ? "-" + digitos : digitos;
}
} // namespace

int entidadeAtiva(double idEntidade)
{
    db::Query q(kDataBaseVerificacoes);
    q.sql() << " select ativa " << "   from kavro_ven.entidade " << "  where id_entidade = :id_entidade ";
    q.paramByName("id_entidade").setAsFloat(idEntidade);
    q.open();
    return q.isEmpty() ? 0 : q.fieldByName("ativa").asInteger();
}

bool integracaoApiAtiva(const QString& nomeApi, const QString& nomeRecurso)
{
    db::Query q(kDataBaseVerificacoes);
    // Both names compare without regard to case; the resource must match in full, while nomeApi
    // may be a fragment of a.nome. A null nomeApi leaves the pattern "%%", which accepts any name
    // that is not null.
    q.sql() << "select 1 existe"
            << "  from kavro_mat.integracao_api a"
            << "  join kavro_mat.integracao_recurso r on r.id_integracao_api = a.id_integracao_api"
            << " where upper(r.nome_recurso) = upper(:NomeRecurso)"
            << "   and upper(a.nome) like '%' || coalesce(upper(:nomeApi), '') || '%'"
            << "   and a.url is not null";
    q.paramByName("NomeRecurso").setAsString(nomeRecurso);
    q.paramByName("nomeApi").setAsString(nomeApi);
    q.open();
    return !q.isEmpty();
}

void verificaPermissaoFaturarCte()
{
    db::Query q(kDataBaseVerificacoes);
    q.sql() << "Select nvl(cte_permitir_faturar,1) cte_permitir_faturar" << "  from kavro_rh.funcionario"
            << " where username = TRIM(User) ";
    q.open();
    // A null column counts as permitted through nvl, but a user without a funcionario row is
    // refused.
    if (q.isEmpty() || q.fieldByName("cte_permitir_faturar").asInteger() == 0) {
        ui::dialogs().warning(QStringLiteral(
            "O seu Usuário não tem Permissão para Manifestar um CTe (Cadastro de Funcionário aba \"Permissões\" "
            "sub-aba \"CTe\". Por Favor Verifique!"));
        // The throw stops the caller's flow, so this function returns normally only when the
        // permission is there.
        throw Abort();
    }
}

bool verificaHomologacaoBoleto(const QString& descricaoConta, bool avisa, double sequencialContaCorrente,
                               double idEspecieCobranca)
{
    db::Query q(kDataBaseVerificacoes);
    q.sql() << "select versao_patch, nvl(homologado, 0) homologado, chave_boleto"
            << "  from kavro_fin.homologacao_boleto"
            << " where id_especie_cobranca = :id_especie_cobranca"
            << "   and sequencial_conta_corrente = :sequencial_conta_corrente";
    q.paramByName("id_especie_cobranca").setAsFloat(idEspecieCobranca);
    q.paramByName("sequencial_conta_corrente").setAsFloat(sequencialContaCorrente);
    q.open();
    if (!q.isEmpty())
        return true;
    // avisa only decides whether the user is told; the result stays false either way.
    if (avisa) {
        QString texto = "ATENÇÃO: Não está homologada a impressão de boleto para a conta " + descricaoConta
                        + ", espécie de cobrança " + cincoDigitos(idEspecieCobranca)
                        + " #VERSAO_SISTEMA"
                        + " e não será possível a emissão do boleto, por favor, contacte o administrador do sistema!";
        texto.replace("#VERSAO_SISTEMA", QString());
        ui::dialogs().warning(texto, QStringLiteral(".:: Advertência ::."));
    }
    return false;
}

bool permiteAcao(const QString&, const QString&) { return true; }

} // namespace kavro::core
