#pragma once
// A second workstation for the roads that create an invoice from a document's key: its own
// connection, on which it books a document as the import's save does (the hold on the company's key,
// the invoice and its title, committed), at the moment a test chooses inside the first
// workstation's save.
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/ScopeExit.h"
#include "platform/db/Transaction.h"
#include "xmlimport/GravacaoImportacao.h"

#include <QDate>
#include <QString>

namespace kavro::test {

struct NotaOutraEstacao {
    double sequencial = 9001;
    QString numero;
    QDate entrada;
    double valor = 0;
};

inline void outraEstacaoImporta(const db::Database& outra, double empresa, const QString& chave, const NotaOutraEstacao& n)
{
    db::Transaction t(outra);
    xmlimport::travaChaveDocumento(outra, empresa, chave);
    db::Query nota(outra);
    nota.sql() << "INSERT INTO KAVRO_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, CODIGO_EMPRESA, NOTA_ENTRADA, CHAVE_ACESSO_NFE, DATA_ENTRADA,"
               << "  SITUACAO, IMPORTADA) VALUES (:SEQ, :EMPRESA, :NUMERO, :CHAVE, :ENTRADA, 'A', 1)";
    nota.paramByName("SEQ").setAsFloat(n.sequencial);
    nota.paramByName("EMPRESA").setAsFloat(empresa);
    nota.paramByName("NUMERO").setAsFloat(n.numero.toDouble());
    nota.paramByName("CHAVE").setAsString(chave);
    nota.paramByName("ENTRADA").setAsDate(n.entrada);
    nota.execSql();
    db::Query titulo(outra);
    titulo.sql() << "INSERT INTO KAVRO_FIN.TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR, CODIGO_EMPRESA, NUMERO_TITULO, VALOR, SEQUENCIAL_NOTA_ENTRADA, ORIGEM)"
                 << " VALUES (:SEQ, :EMPRESA, :NUMERO, :VALOR, :SEQ, 'M')";
    titulo.paramByName("SEQ").setAsFloat(n.sequencial);
    titulo.paramByName("EMPRESA").setAsFloat(empresa);
    titulo.paramByName("NUMERO").setAsString(n.numero + QStringLiteral("-1"));
    titulo.paramByName("VALOR").setAsFloat(n.valor);
    titulo.execSql();
    t.commit();
}

// The refusal the second workstation's clerk reads for the invoice the first one booked.
inline QString recusaChaveImportada(const QString& documento, const QDate& entrada)
{
    return QStringLiteral("Uma nota de entrada com esta chave de acesso já existe cadastrada no sistema\r\n\r\nDocumento: ") + documento
         + QStringLiteral("\r\nData de Entrada: ") + entrada.toString(QStringLiteral("dd/MM/yyyy"));
}

} // namespace kavro::test
