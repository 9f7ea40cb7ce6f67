/*
 * Lists, saves and opens the files attached to a payable title. montaTituloPagarAnexos prepares a
 * query with cached updates, novoAnexoTitulo gives a new row its key and title, and
 * gravaAnexoTitulo sends the cached rows and then stores the file's bytes with a separate UPDATE
 * that finds the row by that key. abreAnexoTitulo reads the bytes of one attachment back and hands
 * them over with a cleaned local name.
 */
#include "payables/AnexosTitulo.h"

#include "core/U_KAVRO_Anexos.h"
#include "core/U_KAVRO_Sessao.h"
#include "payables/DadosDetalheTitulo.h"
#include "platform/core/Exceptions.h"
#include "platform/core/TempFolder.h"
#include "platform/db/Query.h"
#include "platform/db/UpdateSQL.h"

namespace kavro::payables {

// ARQUIVO appears in none of these statements, so listing does not fetch file contents and editing
// a description does not touch them. q receives the address of upd, so upd must live as long as q
// uses it.
void montaTituloPagarAnexos(db::Query& q, db::UpdateSQL& upd)
{
    q.setObjectName(QStringLiteral("Q_TituloPagarAnexos"));
    q.sql().clear();
    q.sql() << "SELECT /*PRG #4044*/ A.ID_TITULO_PAGAR_ANEXOS, A.SEQUENCIAL_TITULO_PAGAR, A.DESCRICAO, A.NOME_ARQUIVO"
            << "  FROM KAVRO_FIN.TITULO_PAGAR_ANEXOS A"
            << " WHERE A.SEQUENCIAL_TITULO_PAGAR = :SEQUENCIAL_TITULO_PAGAR"
            << " ORDER BY A.ID_TITULO_PAGAR_ANEXOS";
    upd.insertSQL() = QStringList{
        "INSERT INTO KAVRO_FIN.TITULO_PAGAR_ANEXOS (ID_TITULO_PAGAR_ANEXOS, SEQUENCIAL_TITULO_PAGAR, DESCRICAO, NOME_ARQUIVO)",
        " VALUES (:ID_TITULO_PAGAR_ANEXOS, :SEQUENCIAL_TITULO_PAGAR, :DESCRICAO, :NOME_ARQUIVO)"};
    // The key is among the assigned columns, so the row is found by its value before the edit, the
    // OLD_ parameter.
    upd.modifySQL() = QStringList{
        "UPDATE KAVRO_FIN.TITULO_PAGAR_ANEXOS SET ID_TITULO_PAGAR_ANEXOS = :ID_TITULO_PAGAR_ANEXOS,",
        "       SEQUENCIAL_TITULO_PAGAR = :SEQUENCIAL_TITULO_PAGAR, DESCRICAO = :DESCRICAO, NOME_ARQUIVO = :NOME_ARQUIVO",
        " WHERE ID_TITULO_PAGAR_ANEXOS = :OLD_ID_TITULO_PAGAR_ANEXOS"};
    upd.deleteSQL() = QStringList{"DELETE FROM KAVRO_FIN.TITULO_PAGAR_ANEXOS WHERE ID_TITULO_PAGAR_ANEXOS = :OLD_ID_TITULO_PAGAR_ANEXOS"};
    q.setUpdateObject(&upd);
    q.setCachedUpdates(true);
}

// Only fills fields: the caller must already have the new row open for writing. Each call draws
// another sequence value.
void novoAnexoTitulo(db::Query& anexos, double titulo)
{
    anexos.fieldByName(QStringLiteral("ID_TITULO_PAGAR_ANEXOS"))
        .setAsFloat(core::proximoValorSequencia(QStringLiteral("KAVRO_FIN.SQ_TITULO_PAGAR_ANEXOS")));
    anexos.fieldByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR")).setAsFloat(titulo);
}

void gravaAnexoTitulo(db::Query& anexos, QString& arquivoAnexado)
{
    // the file first: an unreadable one leaves no row without bytes
    const bool comArquivo = !arquivoAnexado.isEmpty();
    const QByteArray bytes = comArquivo ? core::leArquivoAnexo(arquivoAnexado) : QByteArray();
    // The row has to be in the table first; for a new attachment the UPDATE below would otherwise
    // match nothing.
    anexos.applyUpdates();
    anexos.commitUpdatesWithTransaction();
    // Without a new file only the other columns are saved, and the stored bytes stay as they were.
    if (!comArquivo)
        return;
    db::Query u(anexos.database());
    u.sql() << "UPDATE KAVRO_FIN.TITULO_PAGAR_ANEXOS SET ARQUIVO = :ARQUIVO WHERE ID_TITULO_PAGAR_ANEXOS = :ID_TITULO_PAGAR_ANEXOS";
    u.paramByName(QStringLiteral("ARQUIVO")).setAsBlob(bytes);
    // Read from the current row, which must still be the one the file belongs to.
    u.paramByName(QStringLiteral("ID_TITULO_PAGAR_ANEXOS")).setAsFloat(anexos.fieldByName(QStringLiteral("ID_TITULO_PAGAR_ANEXOS")).asFloat());
    u.execSql();
    // Reached only after the bytes are written: a failure keeps the path for another attempt, and
    // a success stops the next save from sending the file again.
    arquivoAnexado.clear();
}

QString nomeLocalAnexoTitulo(const QString& nomeArquivo)
{
    const QString nome = core::nomeSeguroAnexo(nomeArquivo);
    const qsizetype ponto = nome.lastIndexOf(QLatin1Char('.'));
    if (ponto < 0)
        return limpaNomeArquivo(nome);
    // The extension keeps its period and skips limpaNomeArquivo: nota.1.pdf splits into nota.1,
    // which is cleaned, and .pdf, which is put back unchanged.
    const QString extensao = nome.mid(ponto);
    QString resto = nome;
    resto.replace(extensao, QString());
    return limpaNomeArquivo(resto) + extensao;
}

core::AnexoAberto abreAnexoTitulo(double idAnexo, const std::function<bool(const QString&)>& abre)
{
    db::Query q;
    q.sql() << "SELECT /*PRG #4044*/ A.NOME_ARQUIVO, A.ARQUIVO FROM KAVRO_FIN.TITULO_PAGAR_ANEXOS A"
            << " WHERE A.ID_TITULO_PAGAR_ANEXOS = :ID_TITULO_PAGAR_ANEXOS";
    q.paramByName(QStringLiteral("ID_TITULO_PAGAR_ANEXOS")).setAsFloat(idAnexo);
    q.open();
    // The attachment may have been deleted since the list was loaded, so a missing row is reported
    // before a file is written.
    if (q.isEmpty())
        throw Error(QStringLiteral("O anexo não foi encontrado."));
    return core::gravaEAbreAnexo(buscarPastaTemporaria(), nomeLocalAnexoTitulo(q.fieldByName(QStringLiteral("NOME_ARQUIVO")).asString()),
                                 q.fieldByName(QStringLiteral("ARQUIVO")).asBytes(), abre);
}

} // namespace kavro::payables
