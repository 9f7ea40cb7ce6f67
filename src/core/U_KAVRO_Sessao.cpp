/*
 * Supplies facts about the current database session and its company, plus sequence values, all
 * over the "Data_Base" connection. Each call queries again, so a change of company in the session
 * is seen by the next call.
 */
#include "core/U_KAVRO_Sessao.h"

#include "platform/core/Exceptions.h"
#include "platform/db/Query.h"
#include "platform/db/Sequences.h"

namespace kavro::core {
namespace {
const QString kDataBaseSessao = QStringLiteral("Data_Base");
}

QString usuarioAtual()
{
    db::Query q(kDataBaseSessao);
    // The alias is quoted because USER is a reserved word in Oracle.
    q.sql() << "select user \"USER\" from dual";
    q.open();
    return q.fieldByName("USER").asString();
}

int codigoUsuarioAtual()
{
    db::Query q(kDataBaseSessao);
    q.sql() << "select uid \"CODIGO_USER\" from dual";
    q.open();
    return q.fieldByName("CODIGO_USER").asInteger();
}

QVariant empresaAtual()
{
    db::Query q(kDataBaseSessao);
    q.sql() << "select KAVRO.PKG_KAVRO.Get_Empresa EMPRESA from dual";
    q.open();
    // A null company becomes an invalid QVariant, which keeps "none set" distinct from company 0.
    return q.fieldByName("EMPRESA").isNull() ? QVariant() : QVariant(q.fieldByName("EMPRESA").asInteger());
}

QString nomeEmpresa(double codigoEmpresa)
{
    // Zero or a negative code stands for all companies and needs no query.
    if (codigoEmpresa <= 0)
        return QStringLiteral("<Todas>");
    db::Query q(kDataBaseSessao);
    q.sql() << "select RAZAO_SOCIAL NOME from KAVRO_FIS.EMPRESA WHERE Codigo_Empresa=:empresa";
    q.paramByName("empresa").setAsFloat(codigoEmpresa);
    q.open();
    return q.fieldByName("NOME").asString().toUpper();
}

QString ramoAtividadeEmpresa(double codigoEmpresa)
{
    db::Query q(kDataBaseSessao);
    q.sql() << "SELECT RAMO_ATIVIDADE FROM KAVRO_FIS.EMPRESA " << " WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA ";
    q.paramByName("CODIGO_EMPRESA").setAsFloat(codigoEmpresa);
    q.open();
    return q.fieldByName("RAMO_ATIVIDADE").asString();
}

// Every failure, whether no row, a null logo, unreadable image data or a database exception, ends
// as nullopt, so a missing logo never interrupts the caller.
std::optional<QImage> logotipoEmpresa()
{
    try {
        db::Query q(kDataBaseSessao);
        q.sql() << "SELECT LOGOTIPO FROM KAVRO_FIS.EMPRESA" << " WHERE CODIGO_EMPRESA = KAVRO.PKG_KAVRO.GET_EMPRESA";
        q.open();
        if (q.isEmpty() || q.fieldByName("LOGOTIPO").isNull())
            return std::nullopt;
        QImage image;
        if (!image.loadFromData(q.fieldByName("LOGOTIPO").asBytes()))
            return std::nullopt;
        return image;
    } catch (...) {
        return std::nullopt;
    }
}

QString nomeInstalacao()
{
    db::Query q(kDataBaseSessao);
    // An aggregate without GROUP BY returns exactly one row; over an empty table its value is
    // null.
    q.sql() << "select UPPER(min(name)) NAME from KAVRO.parameters";
    q.open();
    return q.fieldByName("NAME").asString();
}

QDateTime dataServidor()
{
    db::Query q(kDataBaseSessao);
    q.sql() << "SELECT SYSDATE \"Data\" FROM DUAL";
    q.open();
    return q.fieldByName("Data").asDateTime();
}

double proximoValorSequencia(const QString& sequencia)
{
    // Surrounding blanks are removed first, so the look-up and the error message use the same
    // name.
    const QString nome = sequencia.trimmed();
    try {
        return db::nextSequenceValue(db::Database::named(kDataBaseSessao), nome);
    } catch (const db::SequenceNotFound&) {
        // Only a missing sequence is translated into this message; other database errors pass
        // through unchanged.
        throw Error(QStringLiteral("Sequence %1 não existe!").arg(nome));
    }
}

} // namespace kavro::core
