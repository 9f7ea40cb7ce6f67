/*
 * Remembers how the sending columns of some documents stood in the database and writes them back
 * when the send fails too early to have reached the authority. guarda has to run before the send
 * changes a row, as it reads whatever the row holds at that moment. The flag transmitindo_ then
 * decides what falhou does: restore and say so, or only raise the failure again. The column list
 * of colunasEnvio serves both the reading and the writing, so the two cannot drift apart.
 */
#include "edoc/motor/EnvioPendenteEdoc.h"

#include "edoc/motor/SituacaoNFe.h"
#include "platform/core/ErrorHandler.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Database.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

#include <QStringList>

namespace kavro::edoc {
namespace {

const QString kBaseEnvioPendente = QStringLiteral("Data_Base");

// What a send writes on each kind before it transmits: the state, the transmitting user, the emission
// form and its contingency columns. Identifiers of our own, never from input.
struct ColunasEnvio {
    QString tabela;
    QString chave;
    // Position matters: column i is field i of the SELECT, valores[i] in memory and parameter :ci
    // of the UPDATE.
    QStringList colunas;
    QString nome;   // as the clerk reads it: "a NFe"
};

const ColunasEnvio& colunasEnvio(DocumentoEnvioEdoc documento)
{
    static const ColunasEnvio nfe{QStringLiteral("KAVRO_NFE.NOTA_FISCAL"), QStringLiteral("ID_NOTA_FISCAL"),
                                  {QStringLiteral("SITUACAO"), QStringLiteral("USUARIO_TRANSMISSAO"), QStringLiteral("FORMA_EMISSAO"),
                                   QStringLiteral("JUSTIFICATIVA_CONTINGENCIA")},
                                  QStringLiteral("a NFe")};
    static const ColunasEnvio cte{QStringLiteral("KAVRO_FIS.CTE"), QStringLiteral("ID_CTE"),
                                  {QStringLiteral("SITUACAO"), QStringLiteral("USUARIO_TRANSMISSAO"), QStringLiteral("FORMA_EMISSAO"),
                                   QStringLiteral("CONTINGENCIA_DATA"), QStringLiteral("CONTINGENCIA_JUSTIFICATIVA")},
                                  QStringLiteral("o CTe")};
    static const ColunasEnvio mdfe{QStringLiteral("KAVRO_FIS.MDFE"), QStringLiteral("ID_MDFE"),
                                   {QStringLiteral("SITUACAO_MDFE"), QStringLiteral("USUARIO_TRANSMISSAO"), QStringLiteral("FORMA_EMISSAO"),
                                    QStringLiteral("CONTINGENCIA_DATA"), QStringLiteral("CONTINGENCIA_JUSTIFICATIVA")},
                                   QStringLiteral("o MDFe")};
    // An enum value without a case of its own ends up with the NF-e table, so a new kind of
    // document needs its case here.
    switch (documento) {
    case DocumentoEnvioEdoc::CTe:
        return cte;
    case DocumentoEnvioEdoc::MDFe:
        return mdfe;
    case DocumentoEnvioEdoc::NFe:
        break;
    }
    return nfe;
}

QString parametroColuna(int i) { return QStringLiteral("c%1").arg(i); }

} // namespace

EnvioPendenteEdoc::EnvioPendenteEdoc(DocumentoEnvioEdoc documento) : documento_(documento) {}

void EnvioPendenteEdoc::guarda(double id)
{
    const ColunasEnvio& c = colunasEnvio(documento_);
    db::Query q(kBaseEnvioPendente);
    q.sql() << QStringLiteral("SELECT %1 FROM %2 WHERE %3 = :id").arg(c.colunas.join(QStringLiteral(", ")), c.tabela, c.chave);
    q.paramByName("id").setAsFloat(id);
    q.open();
    Estado e;
    e.id = id;
    // With no row found the values stay invalid QVariants, yet the entry is still kept.
    e.valores.resize(std::size_t(c.colunas.size()));
    if (!q.eof())
        for (int i = 0; i < c.colunas.size(); ++i)
            e.valores[std::size_t(i)] = q.field(i).value();
    // Keep each id once: entries are written back in this order, so a second reading of the same
    // id would have the last word.
    antes_.push_back(std::move(e));
}

void EnvioPendenteEdoc::transmitido()
{
    antes_.clear();
    transmitindo_ = false;
}

void EnvioPendenteEdoc::falhou(const std::exception& falha, bool naoTransmitido) const
{
    // With nothing kept, or with the request begun and naoTransmitido false, no row is touched.
    if (antes_.empty() || (transmitindo_ && !naoTransmitido))
        throw Error(exceptionMessage(falha));
    const ColunasEnvio& c = colunasEnvio(documento_);
    QStringList atribuicoes;
    // Gives "SITUACAO = :c0, USUARIO_TRANSMISSAO = :c1" and so on, the same text for each
    // document.
    for (int i = 0; i < c.colunas.size(); ++i)
        atribuicoes << c.colunas.at(i) + QStringLiteral(" = :") + parametroColuna(i);
    for (const Estado& e : antes_)
        unidadeSituacaoEdoc(QStringLiteral("Problemas ao devolver %1 à situação anterior ao envio").arg(c.nome), [&] {
            // One transaction per document: those already committed stay restored if a later one
            // fails.
            db::Transaction unidade(db::Database::named(kBaseEnvioPendente));
            db::Query q(kBaseEnvioPendente);
            q.sql() << QStringLiteral("UPDATE %1 SET %2 WHERE %3 = :id").arg(c.tabela, atribuicoes.join(QStringLiteral(", ")), c.chave);
            for (int i = 0; i < c.colunas.size(); ++i)
                q.paramByName(parametroColuna(i)).setValue(e.valores[std::size_t(i)]);
            q.paramByName("id").setAsFloat(e.id);
            q.execSql();
            unidade.commit();
        });
    // Only the fixed text goes through arg, so a "%1" inside the failure message is left alone.
    throw Error(exceptionMessage(falha) + QStringLiteral("\rNada foi transmitido à SEFAZ: %1 permanece como estava antes do envio.").arg(c.nome));
}

} // namespace kavro::edoc
