#include "dbpackages/PKG_NOTA_FISCAL.h"

#include "dbpackages/Comandos.h"
#include "dbpackages/PKG_RPL.h"

namespace kavro::dbpackages::PKG_NOTA_FISCAL {
namespace {
const QString kChamadasGeracaoNFe = QStringLiteral("KAVRO_NFE.GERACAO_NFE.CHAMADAS");

QString textoArgumentoGeracao(const QVariant& v)
{
    if (v.isNull())
        return QStringLiteral("NULL");
    bool numero = false;
    const double d = v.toDouble(&numero);
    if (numero && v.typeId() != QMetaType::QString)
        return QString::number(d, 'g', 15);
    return v.toString();
}
} // namespace

void registraChamadaGeracao(const db::Database& db, const QString& rotina, const QVariantList& argumentos)
{
    QStringList args;
    for (const QVariant& a : argumentos)
        args << textoArgumentoGeracao(a);
    QString linha = rotina + QLatin1Char('(') + args.join(QStringLiteral(", ")) + QLatin1Char(')');
    if (PKG_RPL::emModoReplicacao(db))
        linha += QStringLiteral(" [RPL]");
    QVariantHash& variaveis = db.session().packageVariables;
    QStringList chamadas = variaveis.value(kChamadasGeracaoNFe).toStringList();
    chamadas << linha;
    variaveis.insert(kChamadasGeracaoNFe, chamadas);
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

} // namespace kavro::dbpackages::PKG_NOTA_FISCAL
