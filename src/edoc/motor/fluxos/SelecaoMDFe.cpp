/*
 * Reads a selection of manifests on behalf of the roads that send and resolve them: it refuses
 * rows whose state or load list does not allow the action and wraps the action so that the rows
 * end up marked again. A refusal takes one of two forms: the load-list check and the state listing
 * warn and throw Abort, while the send/resolve precondition warns and returns false. The walks
 * move the cursor of the caller's selection and leave it past the last row, so a caller must not
 * count on its current row afterwards.
 */
#include "edoc/motor/fluxos/SelecaoMDFe.h"

#include "edoc/motor/SituacaoNFe.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/ui/DialogService.h"

namespace kavro::edoc {
namespace {

const QString kBaseEnvioMDFe = QStringLiteral("Data_Base");
const QString kSelecioneMDFe = QStringLiteral("Atenção! Selecione uma MDFe para prosseguir! ");

} // namespace

// An absent column and a null date both give an empty string, so a manifest without an
// authorisation date does not raise here.
QString dataHoraEventoMDFe(const db::Query& selecao)
{
    const db::Field* f = selecao.findField(QStringLiteral("DATA_AUTORIZACAO"));
    return f && !f->isNull() ? f->asDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) : QString();
}

// With no entry chosen (-1) the form is normal as well. The reason is copied whatever the item;
// only verificaSelecaoEnvioResolucaoMDFe demands it, for code 2.
TFormaEmissao formaEmissaoMDFe(int itemModo, const QString& motivo)
{
    TFormaEmissao f;
    f.codigo = itemModo == 1 ? 2 : 1;
    f.descricao = itemModo == 1 ? QStringLiteral("CONTINGENCIA") : QStringLiteral("NORMAL");
    f.MotivoContingencia = motivo;
    return f;
}

// An empty result means that every row is in a permitted state. With manifests 10 in D and 11 in P
// and only "P" permitted, the answer is "10".
QString numerosForaDaSituacaoMDFe(db::Query& selecao, const QStringList& permitidas)
{
    if (selecao.isEmpty()) {
        ui::dialogs().warning(kSelecioneMDFe);
        throw Abort();
    }
    QStringList numeros;
    for (selecao.first(); !selecao.eof(); selecao.next())
        if (!permitidas.contains(selecao.fieldByName(QStringLiteral("SITUACAO_MDFE")).asString()))
            numeros << selecao.fieldByName(QStringLiteral("NUMERO_MDFE")).asString();
    return numeros.join(QLatin1Char(','));
}

QString sqlEntidadesEmailMDFe()
{
    // UNION drops duplicates, so an entity that receives several documents of the manifest comes
    // back once. The third branch takes only the documents tied to neither a CT-e nor an NF-e,
    // whose recipient is typed on the row itself.
    return QStringLiteral(
        "SELECT CT.DESTINATARIO_ID_ENTIDADE FROM KAVRO_FIS.MDFE_DOCUMENTO D JOIN KAVRO_FIS.CTE CT ON CT.ID_CTE = D.ID_CTE"
        " WHERE D.ID_MDFE = :id_mdfe"
        " UNION SELECT N.ID_ENTIDADE_DEST FROM KAVRO_FIS.MDFE_DOCUMENTO D"
        "   JOIN KAVRO_NFE.NOTA_FISCAL N ON N.ID_NOTA_FISCAL = D.ID_NOTA_FISCAL WHERE D.ID_MDFE = :id_mdfe"
        " UNION SELECT D.DESTINATARIO_ID_ENTIDADE FROM KAVRO_FIS.MDFE_DOCUMENTO D"
        "  WHERE D.ID_MDFE = :id_mdfe AND D.ID_CTE IS NULL AND D.ID_NOTA_FISCAL IS NULL"
        " UNION SELECT M.EMITENTE_ID_ENTIDADE FROM KAVRO_FIS.MDFE M WHERE M.ID_MDFE = :id_mdfe");
}

SelecaoMDFe::SelecaoMDFe(ContextoSelecaoMDFe contexto) : c_(std::move(contexto)) {}

// A manifest without a load list passes: its null SEQUENCIAL_ROMANEIO equals nothing in the query.
// The first offending manifest aborts, so the rows after it are not checked.
void SelecaoMDFe::verificaNotasRomaneioMDFe(db::Query& selecao)
{
    for (selecao.first(); !selecao.eof(); selecao.next()) {
        db::Query q(kBaseEnvioMDFe);
        q.sql() << "SELECT M.NUMERO_MDFE FROM KAVRO_FIS.MDFE M"
                << "  JOIN KAVRO_MAT.NOTA_SAIDA S ON S.SEQUENCIAL_ROMANEIO = M.SEQUENCIAL_ROMANEIO"
                << "  JOIN KAVRO_NFE.NOTA_FISCAL N ON N.ID_NOTA_FISCAL = S.ID_NOTA_FISCAL"
                << " WHERE M.ID_MDFE = :id_mdfe AND M.SEQUENCIAL_ROMANEIO = :sequencial_romaneio"
                << "   AND N.SITUACAO NOT IN ('A', 'T', 'C')"
                << "   AND NOT (N.SITUACAO = 'D' AND N.FORMA_EMISSAO = 2)";
        q.paramByName("id_mdfe").setValue(selecao.fieldByName(QStringLiteral("ID_MDFE")).value());
        q.paramByName("sequencial_romaneio").setValue(selecao.fieldByName(QStringLiteral("SEQUENCIAL_ROMANEIO")).value());
        q.open();
        if (!q.eof()) {
            ui::dialogs().warning(QStringLiteral("Atenção! Não foi possível transmitir MDFe: Documento ")
                                  + selecao.fieldByName(QStringLiteral("NUMERO_MDFE")).asString() + QStringLiteral("\r")
                                  + QStringLiteral("Possui nota(s) em que a situação não está Autorizada, Cancelada ou Contingência."));
            throw Abort();
        }
    }
}

bool SelecaoMDFe::verificaSelecaoEnvioResolucaoMDFe(char operacao, db::Query& selecao)
{
    // The checks do not stop at the first failure, so the user may see several warnings in one
    // attempt.
    bool ok = true;
    if (selecao.isEmpty()) {
        ui::dialogs().warning(QStringLiteral("Atenção! Selecione um MDFe para prosseguir! "));
        ok = false;
    }
    db::Query q(kBaseEnvioMDFe);
    // The states are counted over list 1 of CLAUSULA_IN, not over `selecao`, so that list must
    // already hold the selected manifests. COALESCE makes a manifest with a null state count as
    // being in the wrong one.
    q.sql() << "SELECT COUNT(1) FROM KAVRO_FIS.MDFE M"
            << " WHERE M.ID_MDFE IN (SELECT C.NUMERO FROM KAVRO.CLAUSULA_IN C WHERE C.CHAVE = 1)"
            << "   AND COALESCE(M.SITUACAO_MDFE, ' ') <> :situacao";
    q.paramByName("situacao").setAsString(operacao == 'E' ? QStringLiteral("D") : QStringLiteral("P"));
    q.open();
    if (q.field(0).asInteger() > 0) {
        ui::dialogs().warning(operacao == 'E' ? QStringLiteral("Atenção! Somente é permitido enviar MDFe em Digitação!\r"
                                                               "Utilize o botão resolver caso tenha MDFe em Processamento.")
                                              : QStringLiteral("Atenção! Somente é permitido resolver MDFe em Processamento!\r"
                                                               "Utilize o botão enviar caso tenha MDFe em Digitação."));
        ok = false;
    }
    if (operacao == 'E') {
        const TFormaEmissao forma = c_.formaEmissao ? c_.formaEmissao() : TFormaEmissao{};
        if (forma.codigo == 2 && forma.MotivoContingencia.trimmed().isEmpty()) {
            ui::dialogs().warning(QStringLiteral("Atenção! Informe o motivo da Contingência para prosseguir! "));
            ok = false;
        }
    }
    return ok;
}

void SelecaoMDFe::executarEReselecionar(db::Query& selecao, const std::function<void()>& corpo)
{
    const auto reselecionar = [&] {
        if (c_.reselecionar)
            c_.reselecionar(selecao);
    };
    // The reselection is handed over twice: at the end of the action for a run that succeeds, and
    // as the separate step for one that fails, since an exception in `corpo` skips the first.
    executaOuReselecionaEdoc(
        [&] {
            corpo();
            reselecionar();
        },
        reselecionar, c_.log);
}

} // namespace kavro::edoc
