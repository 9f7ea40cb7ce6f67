#pragma once
// What the item rules of the import share among their files: the shared connection, one bound
// statement over it, the item table's cells and the number texts of codes.
#include "platform/db/Database.h"
#include "platform/db/Field.h"
#include "inbound/tributos/LeiturasCaminhada.h"
#include "platform/db/Query.h"
#include "xmlimport/PesquisaImportacao.h"

#include <QString>
#include <QVariantMap>

namespace kavro::xmlimport::apoioitens {

inline db::Database baseItens() { return db::Database::named(QStringLiteral("Data_Base")); }

// One statement over the shared connection with its values bound.
struct ConsultaItens {
    db::Query q{baseItens()};
    ConsultaItens(const QString& sql, const QVariantMap& valores = {})
    {
        q.sql() << sql;
        vinculaValores(q, valores);
        q.open();
    }
    bool vazia() const { return q.isEmpty(); }
    QVariant valor(const char* campo) { return q.fieldByName(QLatin1String(campo)).value(); }
};

// The first row of a look-up of the registers (situations, CFOPs, suppliers); none when it found nothing.
struct LinhaReferencia {
    bool semLinha = true;
    QVariantMap valores;   // by the column's name in upper case
    bool vazia() const { return semLinha; }
    QVariant valor(const char* campo) const { return valores.value(QString::fromLatin1(campo).toUpper()); }
};
// A look-up of the registers: while a walk's memo is open on this thread (LeiturasCaminhada), each
// statement and values is read once.
inline LinhaReferencia consultaReferencia(const QString& sql, const QVariantMap& valores)
{
    const auto le = [&] {
        ConsultaItens c(sql, valores);
        LinhaReferencia linha;
        linha.semLinha = c.vazia();
        if (!linha.semLinha)
            for (const QString& nome : c.q.fieldNames())
                linha.valores.insert(nome.toUpper(), c.q.fieldByName(nome).isNull() ? QVariant() : c.q.fieldByName(nome).value());
        return linha;
    };
    if (!inbound::LeiturasCaminhada::aberta())
        return le();
    QString chave = sql;
    for (auto it = valores.begin(); it != valores.end(); ++it)
        chave += QChar(0x1f) + it.key() + QLatin1Char('=') + it.value().toString() + QLatin1Char('/') + QString::number(it.value().typeId());
    return inbound::LeiturasCaminhada::lembra<LinhaReferencia>(chave, le);
}

inline QString textoItem(db::Query& t, const char* campo) { return t.fieldByName(QLatin1String(campo)).asString(); }
inline db::Field& campoItem(db::Query& t, const char* campo) { return t.fieldByName(QLatin1String(campo)); }

// The code of a text cell read as a number; the platform's conversion error otherwise.
inline double numeroItem(const QString& texto)
{
    return db::convert::toFloat(db::convert::fromText(texto.trimmed(), db::FieldType::Float));
}

// The first digit of a code read as a number and written back as decimal text.
inline QString primeiroDigitoItem(const QString& codigo)
{
    if (codigo.trimmed().isEmpty())
        return {};
    const QString t = QString::number(numeroItem(codigo), 'f', 0);
    return t.left(1);
}

// The shortest decimal text of a number.
inline QString numeroCurtoItem(double v) { return QString::number(v, 'g', 15); }

inline const QString kFimCfopItem = QStringLiteral(" está inválido para esta operação! Somente é permitido gravar CFOP de Entrada para utilização ");

} // namespace kavro::xmlimport::apoioitens
