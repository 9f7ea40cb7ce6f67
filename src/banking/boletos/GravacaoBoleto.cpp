/*
 * Reads and writes the database side of a slip: it looks for a stored one, has a title's nosso
 * número drawn, and saves a rendered PDF with its texts. gravarBoleto loads the file first and
 * then takes one of two paths, updating a SERASA_PEFIN_ITEM row or inserting a
 * TITULO_RECEBER_BOLETO row and copying the digitable line to the title. It opens no transaction
 * itself, so the caller must hold one around the number and the writes for them to stand or fall
 * together.
 */
#include "banking/boletos/GravacaoBoleto.h"

#include "core/U_KAVRO_Consultas.h"
#include "core/U_KAVRO_Sessao.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

#include <QFile>
#include <QFileInfo>

namespace kavro::banking::boletos {

namespace {

// Loads the whole PDF into memory for the blob parameter; a file that does not open raises with
// its path in the text.
QByteArray conteudoBoletoGravacao(const QString& caminho)
{
    QFile arquivo(caminho);
    if (!arquivo.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("Não foi possível ler o boleto gerado: %1").arg(caminho));
    return arquivo.readAll();
}

// Fills the eight instruction parameters, which both statements of gravarBoleto name alike.
void linhasInstrucaoGravacao(db::Query& q, const QStringList& linhas)
{
    // Parameters count from 1 and the list from 0. value() answers an empty string past the end,
    // so with three lines parameters 4 to 8 are set empty rather than left unbound; a ninth line
    // would not be stored.
    for (int n = 1; n <= 8; ++n)
        q.paramByName(QStringLiteral("LINHA_INSTRUCAO_%1").arg(n)).setAsString(linhas.value(n - 1));
}

} // namespace

// The constant 1 is selected because only the presence of a row matters; a title with several
// stored slips gives the same answer as one with a single slip.
bool existeBoletoGerado(double SequencialTitulo)
{
    db::Query q;
    q.sql() << "SELECT 1 EXISTE FROM KAVRO_FIN.TITULO_RECEBER_BOLETO"
            << " WHERE SEQUENCIAL_TITULO_RECEBER = :SEQ_BOLETO";
    q.paramByName(QStringLiteral("SEQ_BOLETO")).setAsFloat(SequencialTitulo);
    q.open();
    return !q.isEmpty();
}

// The package procedure returns nothing here: it is run first, and the number is then read back
// from the title's row, so the two steps cannot be swapped.
QString gerarNossoNumero(double SequencialTitulo)
{
    db::Query q;
    q.sql() << "BEGIN"
            << "  kavro_fin.pkg_titulo_receber.geranossonumero(:p_sequencial_titulo_receber);"
            << "END;";
    q.paramByName(QStringLiteral("p_sequencial_titulo_receber")).setAsFloat(SequencialTitulo);
    // The draw takes the same database as the query, which lets it nest in a transaction the
    // caller has open there.
    db::inTransaction(q.database(), [&] { q.execSql(); });
    return db::convert::toString(core::buscaCampo("KAVRO_FIN.TITULO_RECEBER", "NUMERO_TITULO_BANCO",
                                                  "SEQUENCIAL_TITULO_RECEBER", "", SequencialTitulo));
}

bool gravarBoleto(const BoletoGravacao& b, double idSerasaPefinItem)
{
    // Read before any statement runs, so an unreadable file raises with nothing written by this
    // call.
    const QByteArray pdf = conteudoBoletoGravacao(b.Caminho);
    // Only the file name is stored, without the folder, since the path has meaning only where the
    // PDF was rendered.
    const QString nome = QFileInfo(b.Caminho).fileName();
    // A non-zero item id takes this path alone: the slip overwrites what the item held, and
    // neither a TITULO_RECEBER_BOLETO row nor the title's digitable line is touched. The place of
    // payment is saved here, while origin, value, message and justification go only with the
    // insert below.
    if (idSerasaPefinItem != 0) {
        db::Query q;
        q.sql() << "UPDATE KAVRO_FIN.SERASA_PEFIN_ITEM"
                << "   SET BOLETO_IMPRESSO = :BOLETO_IMPRESSO, NOME_ARQUIVO = :NOME_ARQUIVO, LINHA_DIGITAVEL = :LINHA_DIGITAVEL,"
                << "       LINHA_INSTRUCAO_1 = :LINHA_INSTRUCAO_1, LINHA_INSTRUCAO_2 = :LINHA_INSTRUCAO_2,"
                << "       LINHA_INSTRUCAO_3 = :LINHA_INSTRUCAO_3, LINHA_INSTRUCAO_4 = :LINHA_INSTRUCAO_4,"
                << "       LINHA_INSTRUCAO_5 = :LINHA_INSTRUCAO_5, LINHA_INSTRUCAO_6 = :LINHA_INSTRUCAO_6,"
                << "       LINHA_INSTRUCAO_7 = :LINHA_INSTRUCAO_7, LINHA_INSTRUCAO_8 = :LINHA_INSTRUCAO_8,"
                << "       LOCAL_PAGAMENTO = :LOCAL_PAGAMENTO"
                << " WHERE ID_SERASA_PEFIN_ITEM = :ID_SERASA_PEFIN_ITEM";
        q.paramByName(QStringLiteral("BOLETO_IMPRESSO")).setAsBlob(pdf);
        q.paramByName(QStringLiteral("NOME_ARQUIVO")).setAsString(nome);
        q.paramByName(QStringLiteral("LINHA_DIGITAVEL")).setAsString(b.LinhaDigitavel);
        linhasInstrucaoGravacao(q, b.Linhas);
        q.paramByName(QStringLiteral("LOCAL_PAGAMENTO")).setAsString(b.LocalPagamento);
        q.paramByName(QStringLiteral("ID_SERASA_PEFIN_ITEM")).setAsFloat(idSerasaPefinItem);
        q.execSql();
        return true;
    }
    db::Query q;
    q.sql() << "INSERT INTO KAVRO_FIN.TITULO_RECEBER_BOLETO (ID_TITULO_RECEBER_BOLETO, SEQUENCIAL_TITULO_RECEBER, NOME_ARQUIVO,"
            << "       BOLETO_IMPRESSO, USUARIO_CRIACAO, DATA_CRIACAO, ORIGEM, VALOR_BOLETO, LINHA_INSTRUCAO_1, LINHA_INSTRUCAO_2,"
            << "       LINHA_INSTRUCAO_3, LINHA_INSTRUCAO_4, LINHA_INSTRUCAO_5, LINHA_INSTRUCAO_6, LINHA_INSTRUCAO_7, LINHA_INSTRUCAO_8,"
            << "       MENSAGEM_COMPLETA, JUSTIFICATIVA)"
            << " VALUES (:ID_TITULO_RECEBER_BOLETO, :SEQUENCIAL_TITULO_RECEBER, :NOME_ARQUIVO, :BOLETO_IMPRESSO, :USUARIO_CRIACAO,"
            << "       :DATA_CRIACAO, :ORIGEM, :VALOR_BOLETO, :LINHA_INSTRUCAO_1, :LINHA_INSTRUCAO_2, :LINHA_INSTRUCAO_3,"
            << "       :LINHA_INSTRUCAO_4, :LINHA_INSTRUCAO_5, :LINHA_INSTRUCAO_6, :LINHA_INSTRUCAO_7, :LINHA_INSTRUCAO_8,"
            << "       :MENSAGEM_COMPLETA, :JUSTIFICATIVA)";
    // The key is taken from the sequence before the insert, so each call adds a new row and
    // earlier slips of the title stay in the table.
    q.paramByName(QStringLiteral("ID_TITULO_RECEBER_BOLETO"))
        .setAsFloat(core::proximoValorSequencia(QStringLiteral("KAVRO_FIN.SQ_TITULO_RECEBER_BOLETO")));
    q.paramByName(QStringLiteral("SEQUENCIAL_TITULO_RECEBER")).setAsFloat(b.SequencialTitulo);
    q.paramByName(QStringLiteral("NOME_ARQUIVO")).setAsString(nome);
    q.paramByName(QStringLiteral("BOLETO_IMPRESSO")).setAsBlob(pdf);
    q.paramByName(QStringLiteral("USUARIO_CRIACAO")).setAsString(core::usuarioAtual());
    // The creation time comes from the server, so rows written from different workstations follow
    // one clock.
    q.paramByName(QStringLiteral("DATA_CRIACAO")).setAsDateTime(core::dataServidor());
    q.paramByName(QStringLiteral("ORIGEM")).setAsString(b.Origem);
    q.paramByName(QStringLiteral("VALOR_BOLETO")).setAsFloat(b.Valor);
    linhasInstrucaoGravacao(q, b.Linhas);
    // The message lines become one text with CR LF between them: "A" and "B" are stored as "A", a
    // line break and "B", with none at the end.
    q.paramByName(QStringLiteral("MENSAGEM_COMPLETA")).setAsString(b.Mensagem.join(QStringLiteral("\r\n")));
    q.paramByName(QStringLiteral("JUSTIFICATIVA")).setAsString(b.Justificativa);
    q.execSql();

    // The inserted row has no digitable line; it is kept on the title itself, so this second
    // statement belongs with the insert and needs the same transaction.
    db::Query t;
    t.sql() << "UPDATE KAVRO_FIN.TITULO_RECEBER SET LINHA_DIGITAVEL_BOLETO = :LINHA_DIGITAVEL"
            << " WHERE SEQUENCIAL_TITULO_RECEBER = :SEQUENCIAL_TITULO_RECEBER";
    t.paramByName(QStringLiteral("LINHA_DIGITAVEL")).setAsString(b.LinhaDigitavel);
    t.paramByName(QStringLiteral("SEQUENCIAL_TITULO_RECEBER")).setAsFloat(b.SequencialTitulo);
    t.execSql();
    return true;
}

} // namespace kavro::banking::boletos
