/*
 * Decides the state in which an invoice is left after its divergences are evaluated, and prepares
 * the audit text for a changed invoice number. avaliaDivergencias runs the database packages,
 * counts the divergences, optionally updates the average cost, and turns the result into a
 * situation plus flags for the caller. The audit part is separate: auditoriaNumeroNota builds the
 * text and gravaAuditoriaNumero writes it.
 */
#include "inbound/fechamento/AvaliacaoDivergencias.h"

#include "core/U_KAVRO_Auditoria.h"
#include "core/U_KAVRO_Sessao.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

#include <cmath>

namespace kavro::inbound {
namespace {

// Rows with situation 'R' are left out, and so are rows whose SITUACAO is null, because a
// comparison with null is not true in SQL. COUNT returns one row even with no match, so the field
// can be read without an empty test.
int contaDivergenciasDoTipo(const db::Database& db, double sequencialNota, const QString& tipo)
{
    db::Query q(db);
    q.sql() << "SELECT /*PRG #1754*/ COUNT(*) TOTAL"
            << "  FROM KAVRO_MAT.NOTA_ENTRADA_DIVERGENCIA D"
            << " WHERE D.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA"
            << "   AND D.TIPO = :TIPO"
            << "   AND D.SITUACAO <> 'R'";
    q.paramByName("SEQUENCIAL_NOTA").setAsFloat(sequencialNota);
    q.paramByName("TIPO").setAsString(tipo);
    q.open();
    return q.fieldByName("TOTAL").asInteger();
}

// FloatToStr of an invoice number: no decimals for a whole number, the decimal comma otherwise.
QString numeroComoTexto(double numero)
{
    // 12345 gives "12345" and 12.5 gives "12,5". The limit of 1e15 keeps the conversion well
    // inside the range of qlonglong.
    if (std::floor(numero) == numero && std::fabs(numero) < 1e15)
        return QString::number(qlonglong(numero));
    return QString::number(numero, 'g', 15).replace(QLatin1Char('.'), QLatin1Char(','));
}

} // namespace

// Mandatory divergences outrank warnings: 2 mandatory ones with a warning give D, a warning alone
// gives V, and neither gives F.
SituacaoDivergencias situacaoPorDivergencias(int obrigatorias, bool advertencia)
{
    if (obrigatorias > 0)
        return {QStringLiteral("D"), QStringLiteral("DIVERGÊNCIAS")};
    if (advertencia)
        return {QStringLiteral("V"), QStringLiteral("ADVERTÊNCIAS")};
    return {QStringLiteral("F"), QStringLiteral("FECHADA")};
}

ContagemDivergencias contaDivergencias(const db::Database& db, double sequencialNota)
{
    ContagemDivergencias c;
    c.obrigatorias = contaDivergenciasDoTipo(db, sequencialNota, QStringLiteral("O"));
    c.advertencias = contaDivergenciasDoTipo(db, sequencialNota, QStringLiteral("A"));
    return c;
}

void validaNota(const db::Database& db, double sequencialNota)
{
    db::Query q(db);
    q.sql() << "BEGIN" << " KAVRO_MAT.PKG_NOTA_ENTRADA.VALIDAR_NOTA(:SEQUENCIAL_NOTA);" << "END;";
    q.paramByName("SEQUENCIAL_NOTA").setAsFloat(sequencialNota);
    q.execSql();
}

// The three calls travel as one block, so the concatenation runs between switching replication
// mode on and off.
void concatenaItensObservacaoTitulos(const db::Database& db, double sequencialNota)
{
    db::Query q(db);
    q.sql() << "BEGIN"
            << " KAVRO.PKG_RPL.ENABLE_REPLICATION_MODE; "
            << " KAVRO_FIN.PKG_TITULO_PAGAR.CONCATENA_ITENS_OBS_TITULO(:SEQUENCIAL_NOTA);"
            << " KAVRO.PKG_RPL.DISABLE_REPLICATION_MODE; "
            << "END;";
    q.paramByName("SEQUENCIAL_NOTA").setAsFloat(sequencialNota);
    q.execSql();
}

// Validation and concatenation come before the count, so that it sees the state they leave. A
// failed cost update counts as a warning without changing contagem: with 0 mandatory and 0
// warnings the situation still becomes V.
AvaliacaoDivergencias avaliaDivergencias(const db::Database& db, double sequencialNota, const OpcoesAvaliacao& opcoes)
{
    AvaliacaoDivergencias a;
    validaNota(db, sequencialNota);
    concatenaItensObservacaoTitulos(db, sequencialNota);
    a.contagem = contaDivergencias(db, sequencialNota);
    bool advertencia = a.contagem.advertencias > 0;
    // The cost update needs both an imported invoice and a callback; an empty callback is skipped.
    if (opcoes.importada && opcoes.atualizaCustoMedio) {
        // a unit of its own, so that a failure leaves nothing half written (and, on PostgreSQL, the
        // caller's transaction usable)
        try {
            db::Transaction custo(db);
            opcoes.atualizaCustoMedio();
            custo.commit();
        } catch (...) {
            // The exception ends here and reaches the caller only through these flags.
            // encontrouDivergencia is set even outside import mode, unlike in the test further
            // down.
            a.falhaCustoMedio = true;
            advertencia = true;
            a.encontrouDivergencia = true;
        }
    }
    a.situacao = situacaoPorDivergencias(a.contagem.obrigatorias, advertencia);
    const bool pendente = a.situacao.situacao != QLatin1String("F");
    if (pendente && opcoes.modoImportacao)
        a.encontrouDivergencia = true;
    a.armaWebHooks = !pendente;
    // The detail is offered only for a pending invoice in interactive use; import mode and the
    // console both suppress it.
    a.mostraDetalhe = pendente && !opcoes.modoImportacao && !opcoes.usaConsole;
    return a;
}

// An empty result means there is nothing to audit: a new invoice or an unchanged number. A null
// new number compares as 0 but prints as blank, so 123 to null is reported and 0 to null is not.
QString textoAuditoriaNumero(bool notaNova, double numeroAntigo, const QVariant& numeroNovo, const QString& usuario,
                             const QDate& data)
{
    if (notaNova)
        return {};
    const double novo = numeroNovo.isNull() ? 0.0 : numeroNovo.toDouble();
    if (novo == numeroAntigo)
        return {};
    return QStringLiteral("(Alteração) Numero Antigo da Nota: ") + numeroComoTexto(numeroAntigo) + QStringLiteral(" - ")
         + QStringLiteral("Numero Novo da Nota: ") + (numeroNovo.isNull() ? QString() : numeroComoTexto(novo))
         + QStringLiteral(" - Usuário: ") + usuario + QStringLiteral(" - Data: ") + data.toString(QStringLiteral("dd/MM/yyyy"));
}

AuditoriaNumero auditoriaNumeroNota(const db::Database& db, bool notaNova, double numeroAntigo, const QVariant& numeroNovo)
{
    AuditoriaNumero a;
    // Whether the text is empty depends only on the flag and the two numbers, so a placeholder
    // user and date are enough for this test. The user and server date are then fetched only for
    // an actual change.
    if (textoAuditoriaNumero(notaNova, numeroAntigo, numeroNovo, QStringLiteral("x"), QDate(2000, 1, 1)).isEmpty())
        return a;
    db::Query usuario(db);
    usuario.sql() << "select /*PRG #1754*/ user from dual";
    usuario.open();
    a.usuario = usuario.field(0).asString();
    a.texto = textoAuditoriaNumero(notaNova, numeroAntigo, numeroNovo, a.usuario, core::dataServidor().date());
    return a;
}

// Accepts the text of auditoriaNumeroNota as it is, since an empty one writes nothing.
void gravaAuditoriaNumero(const QString& texto)
{
    if (texto.isEmpty())
        return;
    try {
        core::gravaLogAuditoria(texto, QStringLiteral("update"), QStringLiteral("F_Nota_Entrada_Detalhe"));
    } catch (const std::exception&) {
        // the audit never fails the save
    }
}

// The requester is missing only when all four conditions hold, so hiding the group or the panel
// lifts the demand. Only null counts as not filled in; a code of 0 passes.
bool faltaSolicitante(bool grupoOrdemCompraVisivel, bool painelSolicitanteVisivel, bool semOrdensEntregues,
                      const QVariant& codigoFuncionario)
{
    return grupoOrdemCompraVisivel && painelSolicitanteVisivel && semOrdensEntregues && codigoFuncionario.isNull();
}

} // namespace kavro::inbound
