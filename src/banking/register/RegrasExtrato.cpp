/*
 * Supplies the SQL, the row defaults and the checks behind the table that maps a bank's statement
 * texts to a credit and a debit history. The list joins the history table twice for the two
 * descriptions, while the update object writes the mapping's own columns alone. A history code is
 * checked for existence and then for species, and the search filters on the same species
 * condition. Each refusal shows its message first and then throws Abort, which stops the caller's
 * operation.
 */
#include "banking/register/RegrasExtrato.h"

#include "banking/register/RegrasBanco.h"
#include "banking/register/UpdateCadastro.h"
#include "core/U_KAVRO_Consultas.h"
#include "core/U_KAVRO_Sessao.h"
#include "platform/core/Exceptions.h"
#include "platform/ui/DialogService.h"

namespace kavro::banking::cadastro {
namespace {

// Every value other than Credito yields "D", so a further enumerator would pass as a debit without
// notice. Both the check and the search bind this letter against ESPECIE_MOVIMENTO.TIPO.
QString letraEspecie(NaturezaHistorico n) { return n == NaturezaHistorico::Credito ? QStringLiteral("C") : QStringLiteral("D"); }

} // namespace

const QStringList& formasBusca()
{
    // The position in the list is the stored FORMA_BUSCA_HIST_BANCARIO, and a new row stores 0, so
    // reordering the entries would change the meaning of existing rows.
    static const QStringList f{QStringLiteral("Texto Exato"), QStringLiteral("Texto Iniciado Por")};
    return f;
}

QStringList sqlExtratoBanco()
{
    // Outer joins keep a row whose credit or debit code is empty; an inner join would drop a
    // mapping that fills just one of the two.
    return {QStringLiteral("SELECT E.ID_HISTOR_CONCILIACAO_EXTRATO, E.CODIGO_BANCO, E.HISTORICO_CORRESPONDENTE,"),
            QStringLiteral("       E.CODIGO_HISTORICO_BANCARIO, HC.DESCRICAO DESC_HIST_CRE,"),
            QStringLiteral("       E.CODIGO_HISTORICO_BANCARIO_DEB, HD.DESCRICAO DESC_HIST_DEB,"),
            QStringLiteral("       E.ATUALIZA_EXTRATO, E.FORMA_BUSCA_HIST_BANCARIO"),
            QStringLiteral("  FROM KAVRO_FIN.HISTORICO_CONCILIACAO_EXTRATO E"),
            QStringLiteral("  LEFT OUTER JOIN KAVRO_FIN.HISTORICO_BANCARIO HC"),
            QStringLiteral("    ON (HC.CODIGO_HISTORICO_BANCARIO = E.CODIGO_HISTORICO_BANCARIO)"),
            QStringLiteral("  LEFT OUTER JOIN KAVRO_FIN.HISTORICO_BANCARIO HD"),
            QStringLiteral("    ON (HD.CODIGO_HISTORICO_BANCARIO = E.CODIGO_HISTORICO_BANCARIO_DEB)"),
            QStringLiteral(" WHERE E.CODIGO_BANCO = :CODIGO_BANCO"),
            QStringLiteral("/* Clausula ORDER BY */"),
            QStringLiteral(" ORDER BY E.ID_HISTOR_CONCILIACAO_EXTRATO")};
}

void preencheUpdateExtrato(db::UpdateSQL& upd)
{
    // DESC_HIST_CRE and DESC_HIST_DEB stay out of this list because they come from the joined
    // table and are not columns of the one updated here.
    preencheUpdate(upd, QStringLiteral("KAVRO_FIN.HISTORICO_CONCILIACAO_EXTRATO"),
                   {QStringLiteral("ID_HISTOR_CONCILIACAO_EXTRATO"), QStringLiteral("CODIGO_BANCO"),
                    QStringLiteral("HISTORICO_CORRESPONDENTE"), QStringLiteral("CODIGO_HISTORICO_BANCARIO"),
                    QStringLiteral("CODIGO_HISTORICO_BANCARIO_DEB"), QStringLiteral("ATUALIZA_EXTRATO"),
                    QStringLiteral("FORMA_BUSCA_HIST_BANCARIO")},
                   QStringLiteral("ID_HISTOR_CONCILIACAO_EXTRATO"));
}

void valoresNovoExtrato(db::Query& extrato, const QVariant& codigoBanco)
{
    extrato.fieldByName("ID_HISTOR_CONCILIACAO_EXTRATO")
        .setValue(core::proximoValorSequencia(QStringLiteral("KAVRO_FIN.SQ_HISTOR_CONCILIACAO_EXTRATO")));
    extrato.fieldByName("CODIGO_BANCO").setValue(codigoBanco);
    extrato.fieldByName("ATUALIZA_EXTRATO").setValue(1);
    extrato.fieldByName("FORMA_BUSCA_HIST_BANCARIO").setValue(0);
}

void regraAntesGravarExtrato(db::Query& extrato)
{
    // Text made of spaces alone counts as empty. The trim serves the test only: " TARIFA " passes
    // and keeps its spaces in the field.
    if (!extrato.fieldByName("HISTORICO_CORRESPONDENTE").asString().trimmed().isEmpty())
        return;
    ui::dialogs().information(QStringLiteral("Campo descrição precisa ser preenchido."));
    throw Abort();
}

QVariant verificaHistoricoBancario(const QVariant& codigo, NaturezaHistorico natureza)
{
    // This look-up has to come first: an unknown code would also give a count of 0 below and be
    // reported as the wrong species.
    const QVariant descricao =
        core::buscaCampo("KAVRO_FIN.HISTORICO_BANCARIO", "DESCRICAO", "CODIGO_HISTORICO_BANCARIO", "", codigo);
    if (descricao.isNull()) {
        ui::dialogs().information(QStringLiteral("Histórico Bancário Inexistente."));
        throw Abort();
    }
    db::Query q(QStringLiteral("Data_Base"));
    q.sql() << "SELECT COUNT(*) QUANTIDADE"
            << "  FROM KAVRO_FIN.HISTORICO_BANCARIO H"
            << " INNER JOIN KAVRO_FIN.ESPECIE_MOVIMENTO E ON (E.CODIGO_ESPECIE_MOVIMENTO = H.CODIGO_ESPECIE_MOVIMENTO)"
            << " WHERE H.CODIGO_HISTORICO_BANCARIO = :CODIGO_HISTORICO_BANCARIO"
            << "   AND E.TIPO = :TIPO";
    ligaNumero(q, QStringLiteral("CODIGO_HISTORICO_BANCARIO"), codigo);
    q.paramByName("TIPO").setAsString(letraEspecie(natureza));
    q.open();
    // The species condition sits in the count, so a debit history checked as Credito finds no row
    // with TIPO 'C' and gives 0. A history with no matching species row is refused for both
    // natures.
    if (q.field(0).asInteger() == 0) {
        ui::dialogs().information(natureza == NaturezaHistorico::Credito
                                      ? QStringLiteral("Histórico Bancário não é do tipo 'Crédito'.")
                                      : QStringLiteral("Histórico Bancário não é do tipo 'Débito'."));
        throw Abort();
    }
    return descricao;
}

void preparaPesquisaHistoricos(db::Query& pesquisa, NaturezaHistorico natureza)
{
    // WordSearch is left unbound here and needs a value before the query is opened. Only the
    // column side is put through UPPER, so the bound text has to be in capitals to match.
    pesquisa.close();
    pesquisa.sql() = QStringList{QStringLiteral("SELECT H.DESCRICAO \"Descrição\", H.CODIGO_HISTORICO_BANCARIO \"Código\""),
                                 QStringLiteral("  FROM KAVRO_FIN.HISTORICO_BANCARIO H"),
                                 QStringLiteral(" INNER JOIN KAVRO_FIN.ESPECIE_MOVIMENTO E"),
                                 QStringLiteral("    ON (E.CODIGO_ESPECIE_MOVIMENTO = H.CODIGO_ESPECIE_MOVIMENTO)"),
                                 QStringLiteral(" WHERE E.TIPO = :TIPO_ESPECIE"),
                                 QStringLiteral("   AND UPPER(H.DESCRICAO) LIKE :WordSearch"),
                                 QStringLiteral(" ORDER BY H.DESCRICAO")};
    pesquisa.paramByName(QStringLiteral("TIPO_ESPECIE")).setAsString(letraEspecie(natureza));
}

} // namespace kavro::banking::cadastro
