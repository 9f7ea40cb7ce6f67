/*
 * Chooses the UPDATE for a kind of document and writes one observation text into the selected
 * documents. destinoObservacao gives the statement, key column and question; chavesDocumentos
 * collects the keys by that column; gravaObservacao uses both. The width check and the question
 * come before the transaction, so a refusal leaves nothing to undo.
 */
#include "edoc/motor/ObservacoesDocumento.h"

#include "platform/core/Exceptions.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/TextWidths.h"
#include "platform/db/Transaction.h"
#include "platform/ui/DialogService.h"

namespace kavro::edoc {
namespace {

const QString kPerguntaVariasNFe = QStringLiteral(
    "Atenção! Existe mais de uma NFe selecionada. Esta observação será aplicada em todas NFe´s selecionadas.\r"
    "Cofirma a operação?");
const QString kPerguntaVariosCTe = QStringLiteral(
    "Atenção! Existe mais de uma CTe selecionada. Esta observação será aplicada em todas CTe´s selecionadas.\r"
    "Cofirma a operação?");

bool confirmaVariosDocumentos(const QString& pergunta)
{
    ui::Message m;
    m.kind = ui::MessageKind::Warning;
    m.text = pergunta;
    m.caption = QStringLiteral("Atenção");
    m.buttons = {ui::Button::Yes, ui::Button::No};
    m.defaultButton = ui::Button::No;
    // Any answer other than Yes counts as a refusal.
    return ui::dialogs().show(m) == ui::Button::Yes;
}

} // namespace

std::optional<DestinoObservacao> destinoObservacao(const QString& tipo)
{
    // The kind is trimmed and lower-cased first, so " NS " selects the outbound invoice.
    const QString t = tipo.trimmed().toLower();
    if (t == QLatin1String("ne"))
        return DestinoObservacao{QStringLiteral("UPDATE KAVRO_MAT.NOTA_ENTRADA SET observacoes_adicionais = :OBSERVACOES"
                                                " WHERE id_nota_fiscal = :chave"),
                                 QStringLiteral("id_nota_fiscal"), kPerguntaVariasNFe};
    if (t == QLatin1String("ns"))
        return DestinoObservacao{QStringLiteral("UPDATE KAVRO_MAT.NOTA_SAIDA SET observacoes_corpo = :OBSERVACOES"
                                                " WHERE id_nota_fiscal = :chave"),
                                 QStringLiteral("id_nota_fiscal"), kPerguntaVariasNFe};
    if (t == QLatin1String("ct"))
        return DestinoObservacao{QStringLiteral("UPDATE KAVRO_FIS.CTE SET observacoes_gerais = :OBSERVACOES WHERE id_cte = :chave"),
                                 QStringLiteral("id_cte"), kPerguntaVariosCTe};
    if (t == QLatin1String("mdf"))
        return DestinoObservacao{QStringLiteral("UPDATE KAVRO_FIS.MDFE SET informacao_complementar = :OBSERVACOES"
                                                " WHERE id_mdfe = :chave"),
                                 QStringLiteral("id_mdfe"), QString()};
    return std::nullopt;
}

QVariantList chavesDocumentos(db::Query* documentos, const QString& campoChave)
{
    QVariantList chaves;
    // A query that is not open counts as no selection and is not opened here.
    if (!documentos || !documentos->active())
        return chaves;
    for (documentos->first(); !documentos->eof(); documentos->next())
        chaves << documentos->fieldByName(campoChave).value();
    // The loop leaves the cursor past the last row, so it is put back on the first; the row the
    // caller stood on is not restored.
    documentos->first();
    return chaves;
}

QString recusaLarguraObservacao(const db::Database& db, const DestinoObservacao& destino, const QString& texto,
                                const db::Query* origem)
{
    // This statement is never executed: it is only filled with the text so that its width can be
    // compared with the column. That is why :chave stays unbound.
    db::Query grava(db);
    grava.sql() << destino.sql;
    grava.paramByName(QStringLiteral("OBSERVACOES")).setAsString(texto);
    try {
        db::refuseTextsWiderThanColumns(grava, origem);
    } catch (const Error& e) {
        return e.message();
    }
    return {};
}

bool gravaObservacao(const db::Database& db, const DestinoObservacao& destino, const QVariantList& chaves,
                     const QString& texto)
{
    if (const QString recusa = recusaLarguraObservacao(db, destino, texto, nullptr); !recusa.isEmpty())
        throw Error(recusa);
    // Asked before the transaction begins, so none opened here waits on the user's answer. A
    // single key is written without a question.
    if (chaves.size() > 1 && !confirmaVariosDocumentos(destino.pergunta))
        return false;
    // commit() is reached only after the last key, so an exception in the loop leaves the unit
    // uncommitted. With no keys the loop does nothing and the result is still true.
    db::Transaction unidade(db);
    db::Query grava(db);
    grava.sql() << destino.sql;
    for (const QVariant& chave : chaves) {
        grava.paramByName(QStringLiteral("OBSERVACOES")).setAsString(texto);
        grava.paramByName(QStringLiteral("chave")).setAsFloat(db::convert::toFloat(chave));
        grava.execSql();
    }
    unidade.commit();
    return true;
}

} // namespace kavro::edoc
