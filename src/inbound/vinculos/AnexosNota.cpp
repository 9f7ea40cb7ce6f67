/*
 * Fills and saves the attachment rows of an inbound invoice. A new row takes its keys from a
 * database sequence. Saving first writes the row through the statements set on the UpdateSQL, then
 * stores the bytes of a chosen file with a separate UPDATE on the same key. The path passed by
 * reference tells the save whether a file is waiting.
 */
#include "inbound/vinculos/AnexosNota.h"

#include "core/U_KAVRO_Sessao.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Query.h"
#include "platform/db/UpdateSQL.h"
#include "platform/ui/DialogService.h"


namespace kavro::inbound {

void preparaUpdNotaEntradaAnexos(db::UpdateSQL& upd)
{
    upd.insertSQL() = QStringList{
        "INSERT INTO KAVRO_MAT.NOTA_ENTRADA_ANEXOS (DESCRICAO, NOME_ARQUIVO, ID_NOTA_ENTRADA_ANEXOS, SEQUENCIAL_NOTA_ENTRADA)",
        " VALUES (:DESCRICAO, :NOME_ARQUIVO, :ID_NOTA_ENTRADA_ANEXOS, :SEQUENCIAL_NOTA_ENTRADA)"};
    upd.modifySQL() = QStringList{"UPDATE KAVRO_MAT.NOTA_ENTRADA_ANEXOS SET DESCRICAO = :DESCRICAO, NOME_ARQUIVO = :NOME_ARQUIVO",
                                  " WHERE ID_NOTA_ENTRADA_ANEXOS = :OLD_ID_NOTA_ENTRADA_ANEXOS"};
    upd.deleteSQL() = QStringList{"DELETE FROM KAVRO_MAT.NOTA_ENTRADA_ANEXOS", " WHERE ID_NOTA_ENTRADA_ANEXOS = :OLD_ID_NOTA_ENTRADA_ANEXOS"};
}

void novoAnexoNota(db::Query& anexos, double sequencialNota)
{
    // One sequence value fills both ID_NOTA_ENTRADA_ANEXOS and ID_ANEXO, so it is drawn once.
    // TIPO, ORIGEM and ID_ANEXO are not in the INSERT and stay in the row in memory.
    const double chave = core::proximoValorSequencia(QStringLiteral("KAVRO_MAT.SQ_NOTA_ENTRADA_ANEXOS"));
    anexos.fieldByName(QStringLiteral("ID_NOTA_ENTRADA_ANEXOS")).setAsFloat(chave);
    anexos.fieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).setAsFloat(sequencialNota);
    anexos.fieldByName(QStringLiteral("TIPO")).setAsString(QStringLiteral("N"));
    anexos.fieldByName(QStringLiteral("ORIGEM")).setAsString(QStringLiteral("Nota Entrada"));
    anexos.fieldByName(QStringLiteral("ID_ANEXO")).setAsFloat(chave);
}

void verificaAnexoNota(db::Query& anexos) { core::verificaAnexo(anexos); }

void gravaAnexoNota(db::Query& anexos, QString& arquivoAnexado)
{
    // The row has to reach the table first, because the UPDATE of ARQUIVO below finds it by its
    // key.
    anexos.applyUpdates();
    anexos.commitUpdates();
    if (arquivoAnexado.isEmpty())
        return;
    const QByteArray bytes = core::leArquivoAnexo(arquivoAnexado);
    db::Query u;
    u.sql() << "UPDATE KAVRO_MAT.NOTA_ENTRADA_ANEXOS SET ARQUIVO = :ARQUIVO"
            << " WHERE ID_NOTA_ENTRADA_ANEXOS = :ID_NOTA_ENTRADA_ANEXOS";
    u.paramByName(QStringLiteral("ARQUIVO")).setAsBlob(bytes);
    u.paramByName(QStringLiteral("ID_NOTA_ENTRADA_ANEXOS"))
        .setAsFloat(anexos.fieldByName(QStringLiteral("ID_NOTA_ENTRADA_ANEXOS")).asFloat());
    u.execSql();
    // Cleared only once the UPDATE has run: a failed read keeps the path, and a later save without
    // a new file returns early above.
    arquivoAnexado.clear();
}

std::optional<bool> botoesAnexoHabilitados(const QString& situacaoNota, const QString& tipoAnexo)
{
    if (situacaoNota == QLatin1String("F") || situacaoNota == QLatin1String("C") || situacaoNota == QLatin1String("R"))
        return std::nullopt;
    return tipoAnexo == QLatin1String("N");
}

} // namespace kavro::inbound
