/*
 * Keeps a log of NF-e calls in the session's package variables and makes the few direct updates to
 * KAVRO_NFE.NOTA_FISCAL. Generation calls and cancellations go to separate lists, but both are
 * formatted by linhaChamadaNFe and appended by acrescentaChamadaNFe. The lists grow until the
 * matching limpa routine removes them; reading does not empty them.
 */
#include "dbpackages/PKG_NOTA_FISCAL.h"

#include "dbpackages/Comandos.h"
#include "dbpackages/PKG_RPL.h"

namespace kavro::dbpackages::PKG_NOTA_FISCAL {
namespace {
// Two keys, so that clearing one list leaves the other in place.
const QString kChamadasGeracaoNFe = QStringLiteral("KAVRO_NFE.GERACAO_NFE.CHAMADAS");
const QString kChamadasCancelamentoNFe = QStringLiteral("KAVRO_NFE.CANCELAR_NFE.CHAMADAS");

QString textoArgumentoGeracao(const QVariant& v)
{
    if (v.isNull())
        return QStringLiteral("NULL");
    // Text is passed through even when it looks like a number: the string "007" stays "007", while
    // the number 7.0 becomes "7". Fifteen digits keep long ids whole, where the default six would
    // turn 123456789 into 1.23457e+08.
    bool numero = false;
    const double d = v.toDouble(&numero);
    if (numero && v.typeId() != QMetaType::QString)
        return QString::number(d, 'g', 15);
    return v.toString();
}
} // namespace

namespace {
QString linhaChamadaNFe(const db::Database& db, const QString& rotina, const QVariantList& argumentos)
{
    QStringList args;
    for (const QVariant& a : argumentos)
        args << textoArgumentoGeracao(a);
    QString linha = rotina + QLatin1Char('(') + args.join(QStringLiteral(", ")) + QLatin1Char(')');
    // The mode is read as the line is built, so a later change of mode does not alter entries
    // already recorded.
    if (PKG_RPL::emModoReplicacao(db))
        linha += QStringLiteral(" [RPL]");
    return linha;
}

void acrescentaChamadaNFe(const db::Database& db, const QString& chave, const QString& linha)
{
    // A reference, because the change has to land in the session itself. value() returns a copy of
    // the list, empty when the key is absent, so the extended list must be inserted back.
    QVariantHash& variaveis = db.session().packageVariables;
    QStringList chamadas = variaveis.value(chave).toStringList();
    chamadas << linha;
    variaveis.insert(chave, chamadas);
}
} // namespace

void registraChamadaGeracao(const db::Database& db, const QString& rotina, const QVariantList& argumentos)
{
    acrescentaChamadaNFe(db, kChamadasGeracaoNFe, linhaChamadaNFe(db, rotina, argumentos));
}

QStringList chamadasGeracao(const db::Database& db)
{
    return db.session().packageVariables.value(kChamadasGeracaoNFe).toStringList();
}

void limpaChamadasGeracao(const db::Database& db) { db.session().packageVariables.remove(kChamadasGeracaoNFe); }

void GERAR_NFE(const db::Database& db, const QVariant& sequencialNota, const QVariant& origem, const QVariant& regerar)
{
    registraChamadaGeracao(db, QStringLiteral("GERAR_NFE"), {sequencialNota, origem, regerar});
}

void VALIDAREGRATRANSPORTADORA(const db::Database& db, const QVariant& idNota)
{
    registraChamadaGeracao(db, QStringLiteral("VALIDAREGRATRANSPORTADORA"), {idNota});
}

void SETARFORMAEMISSAO(const db::Database& db, const QVariant& idNota, const QVariant& formaEmissao, const QVariant& justificativa)
{
    executa(db,
            QStringLiteral("UPDATE KAVRO_NFE.NOTA_FISCAL SET FORMA_EMISSAO = :FORMA, JUSTIFICATIVA_CONTINGENCIA = :JUSTIFICATIVA"
                           " WHERE ID_NOTA_FISCAL = :ID"),
            {{"FORMA", formaEmissao}, {"JUSTIFICATIVA", justificativa}, {"ID", idNota}});
}

void DENEGAR_NFE_FACADE(const db::Database& db, const QVariant& idNota)
{
    executa(db, QStringLiteral("UPDATE KAVRO_NFE.NOTA_FISCAL SET SITUACAO = 'G' WHERE ID_NOTA_FISCAL = :ID"), {{"ID", idNota}});
}

void CANCELAR_NFE(const db::Database& db, const QVariant& idNota, const QVariant& reimprime, const QVariant& justificativa,
                  const QVariant& dataCancelamento, const QVariant& motivo, const QVariant& idRecepcao, const QVariant& pedidoDestino)
{
    // All seven arguments go into the recorded line, but only the justification and the date reach
    // the table below. SITUACAO is not changed here.
    acrescentaChamadaNFe(db, kChamadasCancelamentoNFe,
                         linhaChamadaNFe(db, QStringLiteral("CANCELAR_NFE"),
                                         {idNota, reimprime, justificativa, dataCancelamento, motivo, idRecepcao, pedidoDestino}));
    executa(db,
            QStringLiteral("UPDATE KAVRO_NFE.NOTA_FISCAL SET JUSTIFICATIVA_CANCELAMENTO = :JUSTIFICATIVA, DATA_CANCELAMENTO = :DATA"
                           " WHERE ID_NOTA_FISCAL = :ID"),
            {{"JUSTIFICATIVA", justificativa}, {"DATA", dataCancelamento}, {"ID", idNota}});
}

QStringList chamadasCancelamento(const db::Database& db)
{
    return db.session().packageVariables.value(kChamadasCancelamentoNFe).toStringList();
}

void limpaChamadasCancelamento(const db::Database& db) { db.session().packageVariables.remove(kChamadasCancelamentoNFe); }

} // namespace kavro::dbpackages::PKG_NOTA_FISCAL
