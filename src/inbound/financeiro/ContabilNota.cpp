/*
 * Checks and searches the ledger account and the cost object of an invoice. Each search button
 * builds its SELECT, lets the caller's dialog run it, writes the chosen code into the invoice and
 * calls the matching exit routine, so a picked code passes the same checks as a typed one. The
 * exit routines refresh the description beside the code and refuse inactive entries through
 * recusaContabil. The unified chart setting (1) adds the account look-up, narrows the searches and
 * changes the wording of the refusals.
 */
#include "inbound/financeiro/ContabilNota.h"

#include "core/U_KAVRO_Consultas.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Query.h"
#include "platform/ui/DialogService.h"

namespace kavro::inbound {

namespace {

// Never returns, so callers need no exit of their own after it. The warning comes before the
// focus, and `foca` may be empty.
[[noreturn]] void recusaContabil(const QString& texto, const std::function<void()>& foca)
{
    ui::dialogs().warning(texto);
    if (foca)
        foca();
    throw Abort();
}

// To be appended after an existing Where, with conta_contabil under the alias cc. It keeps
// accounts of the company or of its branches, and only those that are no other account's parent.
const char* const kContasDaEmpresaContabil =
    "   And (cc.codigo_empresa = :codigo_empresa"
    "        Or cc.codigo_empresa In (Select f.codigo_empresa From KAVRO_FIS.filial f Where f.codigo_empresa_filial = :codigo_empresa))"
    "   And Not Exists (Select 1 From KAVRO_FIS.conta_contabil fh Where fh.id_conta_contabil_pai = cc.id_conta_contabil)";

} // namespace

// The description and the account look-up go by the invoice's field, the active check by the
// edit's text. The result is empty outside edit mode, for a blank text and without the unified
// chart.
std::optional<ContaContabilNota> DBEdit23Exit(db::Query& nota, int planoContasUnificado, const QString& texto,
                                              const std::function<void()>& foca)
{
    if (!nota.editing())
        return std::nullopt;
    // Written before the blank text is tested, so the description is refreshed when the code is
    // cleared too.
    nota.fieldByName(QStringLiteral("DESCRICAO_EMPENHO"))
        .setValue(core::buscaCampo("KAVRO_ger.Empenho", "Descricao", "Codigo_Empenho", "", nota.fieldByName(QStringLiteral("CODIGO_EMPENHO")).value()));
    if (texto.trimmed().isEmpty())
        return std::nullopt;
    std::optional<ContaContabilNota> conta;
    // An exception in this look-up ends the exit before the checks below.
    if (planoContasUnificado == 1)
        conta = verifica_conta_contabil(nota, nota.fieldByName(QStringLiteral("CODIGO_EMPENHO")).asFloat());
    db::Query q;
    q.sql() << " Select /*PRG #1754*/ ativo, tipo_empenho_financeiro from kavro_ger.empenho "
            << "  Where codigo_empenho = :codigo_empenho";
    q.paramByName(QStringLiteral("codigo_empenho")).setAsImplicitString(texto.trimmed());
    q.open();
    // A code not found passes here without a refusal, unlike the cost object in DBEdit24Exit.
    if (!q.isEmpty()) {
        const bool unificado = planoContasUnificado == 1;
        if (q.fieldByName(QStringLiteral("ativo")).asInteger() == 0)
            recusaContabil(unificado ? QStringLiteral("Conta Contábil Desativada!!") : QStringLiteral("Empenho Desativado!!"), foca);
        if (q.fieldByName(QStringLiteral("tipo_empenho_financeiro")).asInteger() == 0)
            recusaContabil(unificado ? QStringLiteral("Conta Contábil não ativada para Financeiro!!")
                                     : QStringLiteral("Empenho não ativado para Financeiro!!"),
                           foca);
    }
    return conta;
}

// Same order as DBEdit23Exit: the description first, then the blank text, then the refusal.
void DBEdit24Exit(db::Query& nota, const QString& texto, const std::function<void()>& foca)
{
    if (!nota.editing())
        return;
    nota.fieldByName(QStringLiteral("DESCRICAO_OBJETO_CUSTO"))
        .setValue(core::buscaCampo("KAVRO_GER.Objeto_Custo", "Descricao", "Codigo_Objeto_Custo", "",
                                   nota.fieldByName(QStringLiteral("CODIGO_OBJETO_CUSTO")).value()));
    if (texto.trimmed().isEmpty())
        return;
    db::Query q;
    q.sql() << "SELECT ativo from KAVRO_ger.objeto_custo" << "where codigo_objeto_custo = :codigo_objeto_custo ";
    q.paramByName(QStringLiteral("codigo_objeto_custo")).setAsImplicitString(texto.trimmed());
    q.open();
    // A cost object that does not exist is refused with the same message as an inactive one.
    if (q.isEmpty() || q.field(0).asInteger() == 0)
        recusaContabil(QStringLiteral("Objeto de Custo não esta Ativo!!"), foca);
}

// The code must stay the second column, since b_empenhoClick asks the dialog for column 2. The
// parameter :codigo_empresa is in the text only under the unified chart.
QString sqlPesquisaEmpenho(int planoContasUnificado)
{
    QString s = QStringLiteral(" SELECT X.* FROM( ") +
                QStringLiteral("SELECT /*PRG #1754*/ e.descricao \"Descrição\", e.Codigo_Empenho \"Código\"") +
                QStringLiteral("  FROM KAVRO_ger.Empenho e");
    if (planoContasUnificado == 1)
        s += QStringLiteral(" Join KAVRO_FIS.conta_contabil cc On cc.conta = e.Codigo_Empenho");
    s += QStringLiteral(" Where ativo = 1 ") + QStringLiteral("   And tipo_empenho_financeiro = 1 ");
    if (planoContasUnificado == 1)
        s += QLatin1String(kContasDaEmpresaContabil);
    return s + QStringLiteral(")X ");
}

// The restriction brings in :codigo_conta_contabil, which the plain search does not have.
QString sqlPesquisaObjetoCusto(bool restritoConta)
{
    QString s = QStringLiteral(" SELECT X.* FROM( ") +
                QStringLiteral("SELECT /*PRG #1754*/ descricao \"Descrição\", Codigo_Objeto_Custo \"Código\"") +
                QStringLiteral("  FROM KAVRO_ger.Objeto_Custo Objeto_Custo") + QStringLiteral(" Where Ativo = 1 ");
    if (restritoConta)
        s += QStringLiteral(" and exists (select 1 from kavro_fis.conta_contabil_objeto_custo co ") +
             QStringLiteral("    where co.codigo_objeto_custo = Objeto_Custo.codigo_objeto_custo ") +
             QStringLiteral("      and co.id_conta_contabil = :codigo_conta_contabil ) ");
    return s + QStringLiteral(")X ");
}

void b_empenhoClick(db::Query& nota, int planoContasUnificado, const PesquisaContabil& pesquisa, const std::function<void()>& foca)
{
    const double empresa = nota.fieldByName(QStringLiteral("CODIGO_EMPRESA")).asFloat();
    const QVariant escolhido = pesquisa(sqlPesquisaEmpenho(planoContasUnificado), 2, [empresa](db::Query& q) {
        // Looked up with findParam because the SELECT has this parameter only under the unified
        // chart.
        if (db::Param* p = q.findParam(QStringLiteral("codigo_empresa")))
            p->setAsFloat(empresa);
    });
    // Nothing chosen leaves the invoice as it was, not even put into edit mode.
    if (escolhido.isNull())
        return;
    // Needed before the exit call: DBEdit23Exit does nothing on an invoice that is not being
    // edited.
    if (!nota.editing())
        nota.edit();
    nota.fieldByName(QStringLiteral("CODIGO_EMPENHO")).setValue(escolhido);
    DBEdit23Exit(nota, planoContasUnificado, nota.fieldByName(QStringLiteral("CODIGO_EMPENHO")).asString(), foca);
}

void b_objeto_custoClick(db::Query& nota, int planoContasUnificado, const PesquisaContabil& pesquisa, const std::function<void()>& foca)
{
    std::optional<ContaContabilNota> conta;
    if (planoContasUnificado == 1)
        conta = verifica_conta_contabil(nota, nota.fieldByName(QStringLiteral("CODIGO_EMPENHO")).asFloat());
    // A value of 2 limits the search to the cost objects tied to the account; 0 or 1, or no
    // account at all, offers every active one.
    const bool restrito = conta && conta->possui_objeto_custo > 1;
    // The 0 is a mere filler: without an account the SELECT is unrestricted and has no parameter
    // to receive it.
    const double idConta = conta ? conta->idContaContabil : 0;
    const QVariant escolhido = pesquisa(sqlPesquisaObjetoCusto(restrito), 2, [idConta](db::Query& q) {
        if (db::Param* p = q.findParam(QStringLiteral("codigo_conta_contabil")))
            p->setAsFloat(idConta);
    });
    if (escolhido.isNull())
        return;
    if (!nota.editing())
        nota.edit();
    nota.fieldByName(QStringLiteral("CODIGO_OBJETO_CUSTO")).setValue(escolhido);
    // The exit receives the text read back from the field just written, so the chosen code is
    // checked as if typed.
    DBEdit24Exit(nota, nota.fieldByName(QStringLiteral("CODIGO_OBJETO_CUSTO")).asString(), foca);
}

} // namespace kavro::inbound
