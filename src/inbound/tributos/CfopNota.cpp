/*
 * Decides which CFOPs suit an invoice, from the states of the company and the counterpart. One
 * part prepares the search by nature type; the other reads a typed code and checks its type,
 * returning a refusal or nothing. No state is kept between calls, and the database is touched only
 * when a nature is read by code.
 */
#include "inbound/tributos/CfopNota.h"

#include "platform/db/Query.h"

namespace kavro::inbound {

bool processarHabilitadoCfop(const QString& texto)
{
    const QString t = texto.trimmed();
    return !t.isEmpty() && t != QLatin1String("0");
}

QString tipoNaturezaExigido(const QString& ufEmpresa, const QString& ufContraparte)
{
    // Tested first, so two equal states give "DE" even if both are "EX".
    if (ufEmpresa == ufContraparte)
        return QStringLiteral("DE");
    if (ufContraparte == QLatin1String("EX"))
        return QStringLiteral("EI");
    return QStringLiteral("FE");
}

QString sqlPesquisaCfop(bool notaFrete)
{
    QString sql = QStringLiteral("SELECT /*PRG #1754*/ N.NOME \"Descrição\", N.CODIGO_NATUREZA_OPERACAO \"Código\""
                                 "  FROM KAVRO_MAT.NATUREZA_OPERACAO N"
                                 " WHERE N.OPERACAO = 'E'");
    // The parameter exists only in this variant, so it must be bound only when the invoice is not
    // freight.
    if (!notaFrete)
        sql += QStringLiteral("   AND N.TIPO_NATUREZA = :TIPO_NATUREZA");
    return sql + QStringLiteral(" ORDER BY N.NOME");
}

std::optional<NaturezaCfop> leNaturezaCfop(const db::Database& db, double cfop)
{
    db::Query q(db);
    q.sql() << QStringLiteral("SELECT /*PRG #1754*/ TIPO_NATUREZA, NOME ") << QStringLiteral("  FROM KAVRO_MAT.NATUREZA_OPERACAO")
            << QStringLiteral(" WHERE CODIGO_NATUREZA_OPERACAO = :CODIGO_NATUREZA_OPERACAO");
    q.paramByName(QStringLiteral("CODIGO_NATUREZA_OPERACAO")).setAsFloat(cfop);
    q.open();
    if (q.isEmpty())
        return std::nullopt;
    return NaturezaCfop{q.fieldByName(QStringLiteral("TIPO_NATUREZA")).asString(), q.fieldByName(QStringLiteral("NOME")).asString()};
}

const TextosRecusaCfop& textosRecusaCfopNota()
{
    // The order follows the fields of TextosRecusaCfop.
    static const TextosRecusaCfop t{QStringLiteral("Não pode utilizar esta CFOP, pois não é de Dentro do Estado!"),
                                    QStringLiteral("Não pode utilizar esta CFOP, pois não é Exportação/Importação !"),
                                    QStringLiteral("Não pode utilizar esta CFOP, pois não é Fora do Estado!")};
    return t;
}

std::optional<RecusaCfop> verificaNaturezaCfop(const EntradaCfop& nota, const NaturezaCfop& natureza, const TextosRecusaCfop& textos)
{
    if (nota.ehFrete != 0 || nota.codigoPais == 5860)
        return std::nullopt;
    const QString& tipo = natureza.tipoNatureza;
    if (nota.ufEmpresa == nota.ufContraparte && tipo != QLatin1String("DE"))
        return RecusaCfop{textos.dentroEstado, false};
    if (nota.ufContraparte == QLatin1String("EX") && tipo != QLatin1String("EI"))
        return RecusaCfop{textos.exportacaoImportacao, false};
    // The "EX" test keeps an accepted foreign case from being refused here: SP against "EX" with
    // type "EI" passes the check above and would otherwise fail for not being "FE". Only this
    // refusal asks for the taxes tab.
    if (nota.ufEmpresa != nota.ufContraparte && tipo != QLatin1String("FE") && nota.ufContraparte != QLatin1String("EX"))
        return RecusaCfop{textos.foraEstado, true};
    return std::nullopt;
}

QString mensagemCfopInexistente() { return QStringLiteral("CFOP inexistente !"); }

} // namespace kavro::inbound
