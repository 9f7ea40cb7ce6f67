/*
 * Keeps the occurrence history of a payable title: it builds the cached dataset, fills new rows,
 * and checks them before they are posted or deleted. Most rules depend on leOcorrenciaCatalogo,
 * which joins the catalogue row of a kind with the session user's permission for it. A refusal
 * shows its message box first and then throws Abort, so the caller's operation stops there. The
 * exit handler prepares the complement edit for the chosen kind, and the value it leaves has to
 * satisfy the non-empty check made on post. Separately, the title's current record can be read
 * again through its own statement without reopening that dataset.
 */
#include "payables/OcorrenciasTitulo.h"

#include "core/U_KAVRO_Sessao.h"
#include "payables/TelaTituloDetalhe.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Query.h"
#include "platform/db/UpdateSQL.h"
#include "platform/ui/DialogService.h"

namespace kavro::payables {

namespace {

// A column the dataset lacks reads as 0, so the rules treat it as not set instead of failing.
double numeroOcorr(db::Query& q, const char* campo)
{
    const db::Field* f = q.findField(QLatin1String(campo));
    return f ? f->asFloat() : 0;
}

QString textoOcorr(db::Query& q, const char* campo)
{
    const db::Field* f = q.findField(QLatin1String(campo));
    return f ? f->asString() : QString();
}

QString semPermissaoOcorrencia(const QString& descricao)
{
    return QStringLiteral("Operação não permitida! Usuário: \"") + core::usuarioAtual()
           + QStringLiteral("\", não tem permissão na oocorrencia a pagar: \"") + descricao + QStringLiteral("\".  Por favor, verifique!");
}

// Tolerates a null dialog, because the rules also run where no form is attached; the refusal
// itself does not depend on the focus.
void focaOcorrencia(ITelaTituloDetalhe* dialogo)
{
    if (dialogo && dialogo->podeFocar(kEditOcorrencia))
        dialogo->foca(kEditOcorrencia);
}

} // namespace

void montaHistoricoOcorrencia(db::Query& q, db::UpdateSQL& upd, std::function<double()> titulo, std::function<ITelaTituloDetalhe*()> dialogo)
{
    q.setObjectName(QStringLiteral("Q_HistoricoOcorrencia"));
    q.sql().clear();
    // The inner join leaves out history rows whose kind is not in the catalogue, while the left
    // join keeps rows that no logistics occurrence refers to. Joined columns such as
    // DESCRICAO_OCORRENCIA serve display and rules only; the update statements below do not write
    // them.
    q.sql() << "SELECT /*PRG #4044*/ H.ID_HISTORICO_OCORRENCIA, H.ID_OCORRENCIA_PAGAR, H.SEQUENCIAL_TITULO_PAGAR, H.DATA, H.USUARIO,"
            << "       H.COMPLEMENTO, H.OBSERVACAO, H.DATA_CRIACAO, H.SEQUENCIAL_NOTA_ENTRADA, H.ORIGEM,"
            << "       O.DESCRICAO DESCRICAO_OCORRENCIA, O.CAMPO_MODIFICACAO, SUBSTR(H.OBSERVACAO, 1, 250) OBSERVACAO_MOSTRAR,"
            << "       L.ID_OCORRENCIA_LOGISTICA"
            << "  FROM KAVRO_FIN.HISTORICO_OCORRENCIA H"
            << "  JOIN KAVRO_FIN.OCORRENCIA_PAGAR O ON O.ID_OCORRENCIA_PAGAR = H.ID_OCORRENCIA_PAGAR"
            << "  LEFT JOIN KAVRO_FIN.OCORRENCIA_LOGISTICA L ON L.ID_HISTORICO_OCORRENCIA = H.ID_HISTORICO_OCORRENCIA"
            << " WHERE H.SEQUENCIAL_TITULO_PAGAR = :sequencial_titulo_pagar"
            << " ORDER BY H.DATA_CRIACAO, H.SEQUENCIAL_TITULO_PAGAR, H.ID_HISTORICO_OCORRENCIA";
    upd.insertSQL() = QStringList{
        "INSERT INTO KAVRO_FIN.HISTORICO_OCORRENCIA (ID_HISTORICO_OCORRENCIA, ID_OCORRENCIA_PAGAR, SEQUENCIAL_TITULO_PAGAR, DATA,",
        "       USUARIO, COMPLEMENTO, OBSERVACAO, DATA_CRIACAO)",
        " VALUES (:ID_HISTORICO_OCORRENCIA, :ID_OCORRENCIA_PAGAR, :SEQUENCIAL_TITULO_PAGAR, :DATA, :USUARIO, :COMPLEMENTO,",
        "         :OBSERVACAO, :DATA_CRIACAO)"};
    // DATA_CRIACAO is not updated, so editing a row cannot change its place in the creation order
    // that the deletion rule relies on.
    upd.modifySQL() = QStringList{
        "UPDATE KAVRO_FIN.HISTORICO_OCORRENCIA SET ID_OCORRENCIA_PAGAR = :ID_OCORRENCIA_PAGAR,",
        "       SEQUENCIAL_TITULO_PAGAR = :SEQUENCIAL_TITULO_PAGAR, DATA = :DATA, USUARIO = :USUARIO, COMPLEMENTO = :COMPLEMENTO,",
        "       OBSERVACAO = :OBSERVACAO",
        " WHERE ID_HISTORICO_OCORRENCIA = :OLD_ID_HISTORICO_OCORRENCIA"};
    upd.deleteSQL() =
        QStringList{"DELETE FROM KAVRO_FIN.HISTORICO_OCORRENCIA WHERE ID_HISTORICO_OCORRENCIA = :OLD_ID_HISTORICO_OCORRENCIA"};
    // The update object is passed by address and must live as long as the dataset uses it.
    q.setUpdateObject(&upd);
    q.setCachedUpdates(true);
    // The title is asked for at the moment of each insert, not when the dataset is built, so one
    // dataset can serve successive titles. Without a callback the row gets title 0.
    q.onNewRecord = [titulo = std::move(titulo)](db::Query& h) { novaOcorrencia(h, titulo ? titulo() : 0); };
    q.beforePost = [dialogo = std::move(dialogo)](db::Query& h) { verificaOcorrencia(h, dialogo ? dialogo() : nullptr); };
    q.beforeDelete = [](db::Query& h) { verificaExclusaoOcorrencia(h); };
}

void novaOcorrencia(db::Query& h, double titulo)
{
    // The server's clock is read once, so both dates come from the same moment: at 14:32:07, DATA
    // gets that day at 00:00 and DATA_CRIACAO keeps 14:32:07.
    const QDateTime agora = core::dataServidor();
    h.fieldByName(QStringLiteral("ID_HISTORICO_OCORRENCIA")).setAsFloat(core::proximoValorSequencia(QStringLiteral("KAVRO_FIN.SQ_HISTORICO_OCORRENCIA")));
    h.fieldByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR")).setAsFloat(titulo);
    h.fieldByName(QStringLiteral("USUARIO")).setAsString(core::usuarioAtual());
    h.fieldByName(QStringLiteral("DATA")).setAsDateTime(QDateTime(agora.date(), QTime(0, 0)));
    h.fieldByName(QStringLiteral("DATA_CRIACAO")).setAsDateTime(agora);
}

// Returns nullopt for a code without a catalogue row, and each caller decides what that means: the
// save refuses it, the deletion checks let it pass, and the edit's exit clears the description.
std::optional<OcorrenciaCatalogo> leOcorrenciaCatalogo(double idOcorrencia)
{
    db::Query q;
    q.sql() << "SELECT /*PRG #4044*/ O.DESCRICAO, O.TIPO_COMPLEMENTO, O.CAMPO_MODIFICACAO, O.COMPLEMENTO, O.ATUALIZA_TITULO"
            << "  FROM KAVRO_FIN.OCORRENCIA_PAGAR O WHERE O.ID_OCORRENCIA_PAGAR = :id";
    q.paramByName(QStringLiteral("id")).setAsFloat(idOcorrencia);
    q.open();
    if (q.isEmpty())
        return std::nullopt;
    OcorrenciaCatalogo o;
    o.descricao = q.fieldByName(QStringLiteral("DESCRICAO")).asString();
    o.tipoComplemento = q.fieldByName(QStringLiteral("TIPO_COMPLEMENTO")).asString().trimmed();
    o.campoModificacao = q.fieldByName(QStringLiteral("CAMPO_MODIFICACAO")).asString().trimmed();
    // The two flags count as set only at exactly 1, whereas the permission below is granted by any
    // value other than 0.
    o.temComplemento = q.fieldByName(QStringLiteral("COMPLEMENTO")).asFloat() == 1;
    o.atualizaTitulo = q.fieldByName(QStringLiteral("ATUALIZA_TITULO")).asFloat() == 1;
    db::Query p;
    p.sql() << "SELECT KAVRO_FIN.PKG_OCORRENCIA_PAGAR.PERMISSAO_USUARIO(:id) PERMISSAO FROM DUAL";
    p.paramByName(QStringLiteral("id")).setAsFloat(idOcorrencia);
    p.open();
    o.permitida = p.fieldByName(QStringLiteral("PERMISSAO")).asFloat() != 0;
    return o;
}

void verificaOcorrencia(db::Query& h, ITelaTituloDetalhe* dialogo)
{
    const db::Field& codigo = h.fieldByName(QStringLiteral("ID_OCORRENCIA_PAGAR"));
    const std::optional<OcorrenciaCatalogo> o = leOcorrenciaCatalogo(codigo.asFloat());
    // the history lists only kinds of the catalogue: a row of another kind could not be seen again
    if (!o) {
        ui::dialogs().error(QStringLiteral("Ocorrência %1 não cadastrada. Por favor, verifique!").arg(codigo.isNull() ? QString() : codigo.asString()));
        focaOcorrencia(dialogo);
        throw Abort();
    }
    if (!o->permitida) {
        ui::dialogs().error(semPermissaoOcorrencia(o->descricao));
        focaOcorrencia(dialogo);
        throw Abort();
    }
    // Kinds that take no complement still pass, because ocorrenciaExit stores "." for them.
    if (h.fieldByName(QStringLiteral("COMPLEMENTO")).asString().isEmpty()) {
        ui::dialogs().warning(QStringLiteral("Por Favor informe o Complemento!"));
        focaOcorrencia(dialogo);
        throw Abort();
    }
}

void verificaExclusaoOcorrencia(db::Query& h)
{
    // All three marks must be present for the row to count as generated by the fixed-day rule; a
    // row lacking one of them goes on to the order check.
    if (numeroOcorr(h, "SEQUENCIAL_NOTA_ENTRADA") != 0 && textoOcorr(h, "ORIGEM") == QLatin1String("A")
        && textoOcorr(h, "OBSERVACAO").startsWith(QLatin1String("(CVF)"))) {
        ui::dialogs().error(QStringLiteral("Operação não Permitida. A Ocorrência foi gerada automaticamente conforme Regra de Vencimento "
                                           "em dias Fixo. Por favor verifique."));
        throw Abort();
    }
    const std::optional<OcorrenciaCatalogo> o = leOcorrenciaCatalogo(numeroOcorr(h, "ID_OCORRENCIA_PAGAR"));
    // Kinds that do not update the title may be deleted in any order, as may rows of an unknown
    // kind.
    if (!o || !o->atualizaTitulo)
        return;
    // Only title-updating kinds enter the maximum. With updating rows created at 10:00 and 10:05
    // and a plain one at 10:10, the 10:05 row can be deleted, and the 10:00 row is refused until
    // it is gone.
    db::Query u;
    u.sql() << "SELECT /*PRG #4044*/ MAX(H.DATA_CRIACAO) ULTIMA FROM KAVRO_FIN.HISTORICO_OCORRENCIA H"
            << "  JOIN KAVRO_FIN.OCORRENCIA_PAGAR O ON O.ID_OCORRENCIA_PAGAR = H.ID_OCORRENCIA_PAGAR"
            << " WHERE H.SEQUENCIAL_TITULO_PAGAR = :titulo AND O.ATUALIZA_TITULO = 1";
    u.paramByName(QStringLiteral("titulo")).setAsFloat(numeroOcorr(h, "SEQUENCIAL_TITULO_PAGAR"));
    u.open();
    if (u.fieldByName(QStringLiteral("ULTIMA")).asDateTime() != h.fieldByName(QStringLiteral("DATA_CRIACAO")).asDateTime()) {
        ui::dialogs().error(QStringLiteral(
            "Exclusão Não Permitida! As instruções que estão configuradas para atualizar dados do titulo devem ser excluídas de acordo "
            "com a ordem de criação das mesmas, a última criada deverá ser a primeira a ser excluída."));
        throw Abort();
    }
}

void confereDireitoExclusaoOcorrencia(db::Query& h)
{
    db::Query f;
    f.sql() << "SELECT /*PRG #4044*/ PERMITE_EXCLUIR_OCORRENCIA FROM KAVRO_RH.FUNCIONARIO WHERE USERNAME = :usuario";
    f.paramByName(QStringLiteral("usuario")).setAsString(core::usuarioAtual().trimmed());
    f.open();
    // A user without an employee row is refused just like one whose flag is 0.
    if (f.isEmpty() || f.fieldByName(QStringLiteral("PERMITE_EXCLUIR_OCORRENCIA")).asFloat() == 0) {
        ui::dialogs().information(QStringLiteral("Usuário não possui permissão para excluir a Ocorrência !"));
        throw Abort();
    }
    const std::optional<OcorrenciaCatalogo> o = leOcorrenciaCatalogo(numeroOcorr(h, "ID_OCORRENCIA_PAGAR"));
    // An unknown kind passes here, since there is no catalogue permission to hold against it.
    if (o && !o->permitida) {
        ui::dialogs().error(QStringLiteral("Operação não permitida! Usuário: \"") + core::usuarioAtual()
                            + QStringLiteral("\", não tem permissão na Ocorrência à pagar.  Por favor, verifique!"));
        throw Abort();
    }
}

void confereOcorrenciaLogistica(db::Query& h)
{
    const double logistica = numeroOcorr(h, "ID_OCORRENCIA_LOGISTICA");
    if (logistica > 0) {
        // The conversion to an integer prints the whole number; as a double, 1234567 would appear
        // as 1.23457e+06.
        ui::dialogs().information(QStringLiteral("Operação não permitida! A Ocorrência pertence a Ocorrência de Logística (")
                                  + QString::number(qlonglong(logistica))
                                  + QStringLiteral("). Por favor, efetue a exclusão pela tela de Ocorrência de Logística."));
        throw Abort();
    }
}

void ocorrenciaExit(db::Query& h, db::Query& titulo, ITelaTituloDetalhe& dialogo, const std::function<void(const QString&)>& complemento)
{
    // The handler writes to the row, so it does nothing while the user is merely browsing.
    if (h.state() != db::DatasetState::Insert && h.state() != db::DatasetState::Edit)
        return;
    const std::optional<OcorrenciaCatalogo> o = leOcorrenciaCatalogo(numeroOcorr(h, "ID_OCORRENCIA_PAGAR"));
    h.fieldByName(QStringLiteral("DESCRICAO_OCORRENCIA")).setAsString(o ? o->descricao : QString());
    if (!o)
        return;
    // Clears the mask first, so a date mask set for a previously chosen kind does not stay on the
    // edit.
    dialogo.mascara(kEditComplemento, QString());
    if (!o->permitida) {
        ui::dialogs().error(semPermissaoOcorrencia(o->descricao));
        focaOcorrencia(&dialogo);
        throw Abort();
    }
    // Locks the edit and stores "." as a filler, which keeps the row acceptable to the non-empty
    // check in verificaOcorrencia.
    const auto fixo = [&](CorControle cor) {
        h.fieldByName(QStringLiteral("COMPLEMENTO")).setAsString(QStringLiteral("."));
        dialogo.habilita(kEditComplemento, false);
        dialogo.colore(kEditComplemento, cor);
    };
    if (!o->temComplemento) {
        fixo(CorControle::Menu);
        return;
    }
    // Undoes the lock and colour that an earlier kind may have left; the branches below lock the
    // edit again where needed.
    dialogo.habilita(kEditComplemento, true);
    dialogo.colore(kEditComplemento, CorControle::Branco);
    if (o->tipoComplemento == QLatin1String("D")) {
        dialogo.mascara(kEditComplemento, kMascaraData);
    } else if (o->tipoComplemento == QLatin1String("C")) {
        // "U" and "R" offer the title's current number as an editable starting text, and "G" locks
        // the edit on ".". Any other code leaves the text as it is.
        if (o->campoModificacao == QLatin1String("U"))
            complemento(textoOcorr(titulo, "NUMERO_TITULO"));
        else if (o->campoModificacao == QLatin1String("R"))
            complemento(textoOcorr(titulo, "NUMERO_TITULO_BANCO"));
        else if (o->campoModificacao == QLatin1String("G")) {
            complemento(QStringLiteral("."));
            dialogo.habilita(kEditComplemento, false);
            dialogo.colore(kEditComplemento, CorControle::FaceBotao);
        }
    } else if (o->tipoComplemento == QLatin1String("V")) {
        fixo(CorControle::FaceBotao);
    }
}

// The second part of the mask decides: anything but "0" returns the text untouched. Under
// "!99/99/0000;0;" the only literal is "/", so "25/12/2024" becomes "25122024", and a date left
// blank, with only spaces and slashes, becomes empty after trimming.
QString complementoDaMascara(const QString& texto, const QString& mascara)
{
    if (mascara.section(QLatin1Char(';'), 1, 1) != QLatin1String("0"))
        return texto;
    // the mask's literals: what is no placeholder of a Delphi mask
    static const QString marcadores = QStringLiteral("!><09#LlAaCc_");
    QString literais;
    for (QChar c : mascara.section(QLatin1Char(';'), 0, 0))
        if (!marcadores.contains(c))
            literais += c;
    QString r;
    for (QChar c : texto)
        if (!literais.contains(c))
            r += c;
    return r.trimmed();
}

// Expects the title's statement to return SEQUENCIAL_TITULO_PAGAR, which both the outer filter and
// the current record use.
void recarregaTituloDataset(db::Query& titulo, const std::function<void()>& calculados)
{
    if (!titulo.active() || titulo.isEmpty())
        return;
    db::Query lido(titulo.database());
    // Wrapping the dataset's own statement gives the same columns as the record being refreshed,
    // narrowed to one title.
    lido.sql() << "SELECT /*PRG #4043*/ RECARGA.* FROM (" << titulo.sql() << ") RECARGA"
               << " WHERE RECARGA.SEQUENCIAL_TITULO_PAGAR = :RECARGA_TITULO";
    // The wrapped statement still contains the dataset's parameters, so their types and values are
    // carried over by name.
    for (int i = 0; i < titulo.paramCount(); ++i) {
        db::Param& p = titulo.param(i);
        if (db::Param* alvo = lido.findParam(p.name())) {
            alvo->setDataType(p.dataType());
            alvo->setValue(p.value());
        }
    }
    lido.paramByName(QStringLiteral("RECARGA_TITULO")).setAsFloat(titulo.fieldByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR")).asFloat());
    lido.open();
    // Returning before the cancel below leaves a record in edit exactly as it was when the title
    // is no longer found.
    if (lido.isEmpty())
        return;
    // The state has to be remembered before cancel, which ends the edit and drops whatever is
    // pending in the record.
    const bool emEdicao = titulo.state() == db::DatasetState::Edit;
    if (emEdicao)
        titulo.cancel();
    titulo.refreshRecordFrom(lido);
    // Runs between the refresh and the return to edit, so the calculated values are based on the
    // fresh columns.
    if (calculados)
        calculados();
    if (emEdicao)
        titulo.edit();
}

void formataHistoricoCancelamento(db::Query& q)
{
    // A dataset without VALOR is left alone. The format groups thousands and keeps two decimals,
    // with a leading zero for amounts below 1.
    if (db::Field* v = q.findField(QStringLiteral("VALOR")))
        v->displayFormat = QStringLiteral("##,###,##0.00");
}

} // namespace kavro::payables
