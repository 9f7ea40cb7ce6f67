/*
 * Composes the three write statements of an update object as text and couples that object to a
 * list query. The statements share one set of value expressions, so a column is written alike on
 * insert and on update.
 */
#include "banking/register/UpdateCadastro.h"

namespace kavro::banking::cadastro {

void preencheUpdate(db::UpdateSQL& upd, const QString& tabela, const QStringList& colunas, const QString& chave,
                    const std::function<QString(const QString& coluna)>& valor)
{
    QStringList valores;
    QStringList atribuicoes;
    for (const QString& c : colunas) {
        // No function and an empty answer mean the same: the column NOME gets ":NOME".
        const QString v = valor ? valor(c) : QString();
        valores << (v.isEmpty() ? QLatin1Char(':') + c : v);
        atribuicoes << c + QStringLiteral(" = ") + valores.last();
    }
    upd.insertSQL() = QStringList{QStringLiteral("INSERT INTO ") + tabela,
                                  QStringLiteral("  (") + colunas.join(QStringLiteral(", ")) + QLatin1Char(')'),
                                  QStringLiteral("VALUES"),
                                  QStringLiteral("  (") + valores.join(QStringLiteral(", ")) + QLatin1Char(')')};
    // With key ID the row is found by ":OLD_ID", while ":ID" in the SET part can carry a new key.
    upd.modifySQL() = QStringList{QStringLiteral("UPDATE ") + tabela,
                                  QStringLiteral("   SET ") + atribuicoes.join(QStringLiteral(",\n       ")),
                                  QStringLiteral(" WHERE ") + chave + QStringLiteral(" = :OLD_") + chave};
    upd.deleteSQL() = QStringList{QStringLiteral("DELETE FROM ") + tabela,
                                  QStringLiteral(" WHERE ") + chave + QStringLiteral(" = :OLD_") + chave};
}

void preparaLista(db::Query& lista, const QString& nome, const QStringList& sql, db::UpdateSQL& upd,
                  void (*preenche)(db::UpdateSQL&))
{
    lista.setObjectName(nome);
    lista.sql() = sql;
    lista.setCachedUpdates(true);
    preenche(upd);
    // The list gets the address of upd, so upd must live as long as the list uses it.
    lista.setUpdateObject(&upd);
}

} // namespace kavro::banking::cadastro
