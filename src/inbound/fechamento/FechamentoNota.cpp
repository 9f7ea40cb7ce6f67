/*
 * Closes or reopens an inbound invoice as one database transaction, the direction being given by
 * the caption of the editor's button. b_conferir_notaClick first settles the tax authority's
 * answers, then runs executaComando inside a transaction of its own or the caller's, and refreshes
 * the screen at the end. The steps share the row `nota_`, the editor's flags and situacaoSefaz_,
 * and their order matters because later steps read from the database what earlier ones saved. A
 * step refuses by throwing RecusaFechamento, which is turned into a dialog and an Abort once the
 * work has been undone; other exceptions pass through unchanged.
 */
#include "inbound/fechamento/FechamentoNota.h"

#include "core/U_KAVRO_Consultas.h"
#include "inbound/fechamento/VerificacoesFechamento.h"
#include "inbound/tributos/TributacaoNota.h"
#include "platform/core/Exceptions.h"
#include "platform/db/CacheAteCommit.h"
#include "platform/db/FollowUps.h"
#include "platform/db/Transaction.h"
#include "platform/ui/DialogService.h"

#include <exception>
#include <optional>

namespace kavro::inbound {

namespace {

// Compared as a whole, ampersand included: any other caption is taken as a reopening, so the
// editor's button text and this constant must stay equal.
const char* const kCaptionFecharNota = "&Fechar Nota";
const char* const kBaseComando = "Data_Base";

// The columns a failed save puts back.
const char* const kColunasLembradas[] = {"SITUACAO", "DESCRICAO_SITUACAO", "USUARIO_BAIXA_DIVERGENCIA",
                                         "DATA_BAIXA_DIVERGENCIA", "JUSTIFICATIVA_BAIXA_DIVERGEN"};

// A refusal of the command: its message is shown once the unit of work has been rolled back.
struct RecusaFechamento {
    // Warning opens the warning dialog; any other kind opens the error dialog.
    ui::MessageKind tipo;
    QString mensagem;
};

// Throws instead of showing the message, so that no dialog waits for the user while the command's
// own transaction is open.
[[noreturn]] void recusaComando(ui::MessageKind tipo, const QString& mensagem) { throw RecusaFechamento{tipo, mensagem}; }

void executaBlocoComando(const char* sql, const char* parametro, double valor)
{
    db::Query q(QString::fromLatin1(kBaseComando));
    q.sql() << sql;
    q.paramByName(QString::fromLatin1(parametro)).setAsFloat(valor);
    db::inTransaction(q.database(), [&q] { q.execSql(); });
}

} // namespace

// A missing column and a null one both give an invalid QVariant, which the callers test with
// isNull or read as 0 or an empty text. IMPORTADA absent from the query therefore reads as not
// imported.
QVariant FechamentoNota::valor(const char* campo) const
{
    const db::Field* f = nota_.findField(QString::fromLatin1(campo));
    return !f || f->isNull() ? QVariant() : f->value();
}

QString FechamentoNota::texto(const char* campo) const { return valor(campo).toString(); }

// Called again after each Grava, because the steps that follow write to the row whatever state the
// save leaves it in.
void FechamentoNota::poeEmEdicao()
{
    if (nota_.state() != db::DatasetState::Edit && nota_.state() != db::DatasetState::Insert)
        nota_.edit();
}

// Refuses when all three hold: the invoice has occurrence bulletins, the rule's control is visible
// and nothing is chosen in it. In an import the editor is flagged first, since recusaComando does
// not return.
void FechamentoNota::verificaRegraFinanceira()
{
    if (editor_.possuiBoletinsOcorrencia() && editor_.regraFinanceiraVisivel() && !editor_.regraFinanceiraEscolhida()) {
        if (editor_.notaGeradaImportacaoXml())
            editor_.setEncontrouDivergencia();
        recusaComando(ui::MessageKind::Warning, QStringLiteral("Atenção! Para continuar escolha a Regra Financeira na aba Dados!"));
    }
}

// Applies when the setting is 1, the access key is filled and the kind is NFE or CTE; otherwise it
// returns without a query. A cancelled document is refused, an authorised NFE may have its
// operation confirmed.
void FechamentoNota::verificaSituacaoSefaz(double /*sequencial*/)
{
    const QString especie = texto("ESPECIE").toUpper();
    const QString chave = texto("CHAVE_ACESSO_NFE").trimmed();
    if (core::valorConfiguracao(db::SqlFragment("VALIDA_SITUACAO_NE_FECHAMENTO")).toInt() != 1 || chave.isEmpty() ||
        (especie != QLatin1String("NFE") && especie != QLatin1String("CTE")))
        return;
    const bool importacao = editor_.notaGeradaImportacaoXml();
    ChaveFechamento n{especie, chave, texto("NOTA_ENTRADA"), valor("CODIGO_EMPRESA").toInt()};
    // An import does not ask the authority: situacaoSefaz_ keeps the empty text set at the start
    // of the command, so neither the confirmation nor the cancelled branch below applies.
    if (!importacao)
        situacaoSefaz_ = consultaSituacaoSefaz(n);
    const QVariant idMde = idConsultaRetornoChave(chave);
    // The confirmation needs a stored return for the key and is limited to NFE; an authorised CTE
    // goes on without it.
    if (!idMde.isNull() && !importacao && situacaoSefaz_ == QLatin1String("AUTORIZADA") && especie == QLatin1String("NFE"))
        confirmaOperacaoSefaz(n);
    if (situacaoSefaz_ == QLatin1String("CANCELADA")) {
        // The key is marked before the refusal, which leaves the method. It happens ahead of the
        // command's own transaction, so the later refusal does not roll it back.
        if (!idMde.isNull())
            marcaChaveCancelada(idMde);
        recusaComando(ui::MessageKind::Error,
                      QStringLiteral("Nota de Entrada ") + n.numeroNota + QStringLiteral(", Chave de Acesso ") + chave +
                          QStringLiteral(" não pode ser fechada, pois encontra-se com a situação na sefaz de CANCELADA!"));
    }
}

// Works in two stages: first no occurrence may be pending, then an invoice of a complement
// category is linked to the invoice it completes, or unlinked when that one cannot be determined.
void FechamentoNota::verificaConsoleDivergencia(double sequencial)
{
    db::Query pendentes(QString::fromLatin1(kBaseComando));
    pendentes.sql() << " SELECT kavro_mat.pkg_nota_entrada_ocorr_item.verifica_ocorrencia_pendente(:sequencial_nota_entrada) pendencias from dual ";
    pendentes.paramByName(QStringLiteral("sequencial_nota_entrada")).setAsFloat(sequencial);
    pendentes.open();
    if (!pendentes.eof()) {
        const QString lista = pendentes.fieldByName(QStringLiteral("pendencias")).asString().trimmed();
        // Just the word "NENHUMA" lets the close go on; any other answer is taken as the list of
        // pending occurrences and shown in the message.
        if (lista != QLatin1String("NENHUMA"))
            recusaComando(ui::MessageKind::Warning,
                          QStringLiteral("Operação não Permitida!\n"
                                         "Falta a finalização da ocorrência Resolvida pelo Console de Divergência de Compras:\n") +
                              lista);
    }

    const QVariant complemento =
        core::buscaCampo(db::SqlFragment("KAVRO_MAT.CATEGORIA_NOTA_ENTRADA"), db::SqlFragment("NOTA_COMPLEMENTO"),
                         db::SqlFragment("SEQUENCIAL_CATEGORIA_ENTRADA"), db::SqlFragment(""), valor("SEQUENCIAL_CATEGORIA_ENTRADA"));
    // An invoice whose category is not a complement, or has none, ends here with its links
    // untouched.
    if (complemento.toInt() != 1)
        return;
    const char* const desvincula = " begin     kavro_mat.pkg_nota_entrada.desvincular_ocorrencia(:p_sequencial_nota_entrada);  end; ";
    // Without both number and series there is no invoice to look for, so a link left by an earlier
    // close is removed.
    if (valor("NOTA_COMPLEMENTO").isNull() || texto("SERIE_COMPLEMENTO").isEmpty()) {
        executaBlocoComando(desvincula, "p_sequencial_nota_entrada", sequencial);
        return;
    }
    // Finds the completed invoice by number, series and company. The subquery counts its
    // occurrence items of divergence type 'NF' and operation 'C' that have no approval date;
    // although those tables are left joined, the conditions on `o` require the occurrence type to
    // exist.
    db::Query origem(QString::fromLatin1(kBaseComando));
    origem.sql() << "SELECT e.sequencial_nota_entrada,"
                 << "       (SELECT COUNT(*)"
                 << "          FROM kavro_mat.nota_entrada_ocorr_item i"
                 << "          JOIN kavro_mat.nota_entrada_divergencia d ON d.id_nota_entrada_divergencia = i.id_nota_entrada_divergencia"
                 << "          LEFT JOIN kavro_mat.ocorrencias_compras o ON o.id_ocorrencias_compras = i.id_ocorrencias_compras"
                 << "          LEFT JOIN kavro_mat.nota_entrada_ocorrencia oc ON oc.id_nota_entrada_ocorrencia = i.id_nota_entrada_ocorrencia"
                 << "         WHERE d.sequencial_nota_entrada = e.sequencial_nota_entrada"
                 << "           AND o.tipo_divergencia = 'NF'"
                 << "           AND i.data_aprovacao IS NULL"
                 << "           AND o.tipo_operacao = 'C') divergencias"
                 << "  FROM kavro_mat.nota_entrada e"
                 << "  LEFT JOIN kavro_mat.fornecedor f ON f.codigo_fornecedor = e.codigo_fornecedor"
                 << "  LEFT JOIN kavro_fin.cliente cl ON cl.codigo_cliente = e.codigo_cliente"
                 << " WHERE e.nota_entrada = :nota_complemento"
                 << "   AND e.serie = :serie_complemento"
                 << "   AND e.codigo_empresa = :codigo_empresa";
    const QVariant fornecedor = valor("CODIGO_FORNECEDOR"), cliente = valor("CODIGO_CLIENTE");
    // The party conditions are added only for the columns that are filled, since comparing with
    // null would discard all the rows. COALESCE falls back to the other kind of party when the
    // preferred one is null.
    if (!fornecedor.isNull())
        origem.sql() << "   AND COALESCE(f.codigo_fornecedor, cl.codigo_cliente) = :codigo_fornecedor";
    if (!cliente.isNull())
        origem.sql() << "   AND COALESCE(cl.codigo_cliente, f.codigo_fornecedor) = :codigo_cliente";
    // Just the first row is read, so when several invoices match, the one with the lowest key is
    // taken.
    origem.sql() << " ORDER BY e.sequencial_nota_entrada";
    origem.paramByName(QStringLiteral("nota_complemento")).setValue(valor("NOTA_COMPLEMENTO"));
    origem.paramByName(QStringLiteral("serie_complemento")).setAsString(texto("SERIE_COMPLEMENTO"));
    origem.paramByName(QStringLiteral("codigo_empresa")).setValue(valor("CODIGO_EMPRESA"));
    // Repeats the tests used while building the text: a parameter is bound exactly when its
    // condition was added.
    if (!fornecedor.isNull())
        origem.paramByName(QStringLiteral("codigo_fornecedor")).setValue(fornecedor);
    if (!cliente.isNull())
        origem.paramByName(QStringLiteral("codigo_cliente")).setValue(cliente);
    origem.open();
    double chaveOrigem = 0;
    if (!origem.eof()) {
        // A single unapproved item is enough to refuse, and this comes before the link is written.
        if (origem.fieldByName(QStringLiteral("divergencias")).asFloat() >= 1) {
            if (editor_.notaGeradaImportacaoXml())
                editor_.setEncontrouDivergencia();
            recusaComando(ui::MessageKind::Warning,
                          QStringLiteral("Operação não Permitida!\n"
                                         "Empresas que utilizam o Console de Divergências de Compras de Suprimentos deverão possuir uma Ocorrência \n"
                                         "do Tipo \"Nota Entrada x Físico\", e Operação igual a \"ACEITAR E SOLICITAR NF COMPLEMENTO\" Resolvida pelo Console \n"
                                         "de Divergência de Compras de Suprimento e que esteja Aprovada!"));
        }
        chaveOrigem = origem.fieldByName(QStringLiteral("sequencial_nota_entrada")).asFloat();
    }
    // chaveOrigem stays 0 when no invoice matched, which leads to the unlinking. With a match of
    // key 5120, the block links `sequencial` as the complement of 5120.
    if (chaveOrigem > 0) {
        db::Query vincula(QString::fromLatin1(kBaseComando));
        vincula.sql() << " begin "
                      << "    kavro_mat.pkg_nota_entrada.vincular_ocorrencia(:p_sequencial_nota_complemento, :p_sequencial_nota_vinculada); "
                      << " end; ";
        vincula.paramByName(QStringLiteral("p_sequencial_nota_complemento")).setAsFloat(sequencial);
        vincula.paramByName(QStringLiteral("p_sequencial_nota_vinculada")).setAsFloat(chaveOrigem);
        db::inTransaction(vincula.database(), [&vincula] { vincula.execSql(); });
    } else {
        executaBlocoComando(desvincula, "p_sequencial_nota_entrada", sequencial);
    }
}

// Ends in one of three ways: a refusal shows its message and aborts, another failure is thrown on
// as it came, and success refreshes the screen. The direction is read once at the start, before
// any step can change the button.
void FechamentoNota::b_conferir_notaClick(const std::function<void()>& aposCommit)
{
    // One unit of work (the tax authority's answers aside): every step the close or the reopen writes, the save among them, commits
    // together; a refusal or a failure anywhere leaves the database as it was and the screen with
    // what was typed. Run from inside a save, the command is part of the save's unit, which decides.
    std::optional<RecusaFechamento> recusa;
    const bool fechar = editor_.captionConferirNota() == QLatin1String(kCaptionFecharNota);
    bool gravou = false;
    // 1, 2: the tax authority's answers (the confirmation sent, a cancelled key marked) record what
    // happened outside: written before the unit, they stay whatever the command does next
    editor_.setTipo_Operacao(QStringLiteral("N"));
    // Both flags return to "N" here, so values from an earlier command cannot reach this save;
    // executaComando sets them again where they apply.
    editor_.setEnviaWebHooks(QStringLiteral("N"));
    // Cleared because the check below may return without asking, and the answer for another
    // invoice would otherwise remain.
    situacaoSefaz_.clear();
    if (fechar) {
        // A refusal is kept and not shown here, so it skips the unit and joins the common ending
        // below. Other exceptions leave directly, as there is no transaction to undo yet.
        try {
            verificaSituacaoSefaz(editor_.notaGeradaImportacaoXml() ? editor_.SequenceNotaEntradaImportacao()
                                                                    : valor("SEQUENCIAL_NOTA_ENTRADA").toDouble());
        } catch (const RecusaFechamento& r) {
            recusa = r;
        }
    }
    if (!recusa) {
        std::optional<db::KeepCacheUntilCommit> cache;
        std::optional<db::Transaction> unidade;
        // A transaction is opened only when none is running. `cache` is declared and filled before
        // `unidade`, so it is destroyed after it and covers the whole transaction.
        if (nota_.hasDatabase() && !nota_.database().inTransaction()) {
            cache.emplace(nota_);
            unidade.emplace(nota_.database());
        }
        // Does nothing inside a caller's transaction, whose owner decides. An error from the
        // rollback itself is swallowed so that it does not replace the failure being handled.
        const auto desfaz = [&] {
            if (!unidade)
                return;
            try {
                unidade->rollback();
            } catch (...) {
                // a commit that failed has rolled back already
            }
        };
        try {
            executaComando();
            // `gravou` becomes true only after a commit made here, which is what separates the two
            // endings below.
            if (unidade) {
                unidade->commit();
                gravou = true;
            }
        } catch (const RecusaFechamento& r) {
            desfaz();
            recusa = r;
        } catch (...) {
            desfaz();
            throw;
        }
    }
    // By now a transaction opened here has been rolled back. Abort then tells the caller to stop,
    // the message having been shown.
    if (recusa) {
        if (recusa->tipo == ui::MessageKind::Warning)
            ui::dialogs().warning(recusa->mensagem);
        else
            ui::dialogs().error(recusa->mensagem);
        throw Abort();
    }
    // `aposCommit` is not run on this road, because nothing has been committed yet.
    if (!gravou) {
        // inside the caller's unit: its commit is still to come, a failure here undoes it all
        atualizaTela();
        return;
    }
    // The text is built from the row before the refresh and from `fechar` read at the start, so it
    // names the operation carried out even if the button's caption changes afterwards.
    const db::FollowUps seguimentos(textoGravado(fechar));
    seguimentos.run(QStringLiteral("atualização da tela da nota"), [this] { atualizaTela(); });
    if (aposCommit)
        seguimentos.run(QStringLiteral("exibição das divergências da nota"), aposCommit);
}

// Answers from the caption at the moment of the call, so it has to be asked before a command that
// may change the button.
bool FechamentoNota::fechamento() const { return editor_.captionConferirNota() == QLatin1String(kCaptionFecharNota); }

// Closing 1234 with "F" says it was closed; with "D" and "DIVERGÊNCIAS" it says the invoice was
// saved in that situation without closing. An empty description gives way to the letter.
QString avisoComandoNota(bool fechamento, const QString& numero, const QString& situacao, const QString& descricao)
{
    if (!fechamento)
        return QStringLiteral("Nota %1 reaberta.").arg(numero);
    if (situacao == QLatin1String("F"))
        return QStringLiteral("Nota %1 fechada.").arg(numero);
    // Number and description go in through one arg call, so a percent sequence inside a value is
    // not taken for a placeholder.
    return QStringLiteral("Nota %1 gravada na situação \"%2\", sem fechar: veja as divergências na aba Conferência.")
        .arg(numero, descricao.isEmpty() ? situacao : descricao);
}

// The key passes through qint64 to be written in full, without an exponent; a null key is written
// as 0.
QString FechamentoNota::textoGravado(bool fechamento) const
{
    const QString descricao = texto("DESCRICAO_SITUACAO");
    return (fechamento ? QStringLiteral("O fechamento da nota de entrada %1 (sequencial %2) foi gravado com a situação \"%3\"")
                       : QStringLiteral("A reabertura da nota de entrada %1 (sequencial %2) foi gravada com a situação \"%3\""))
        .arg(texto("NOTA_ENTRADA"), QString::number(qint64(valor("SEQUENCIAL_NOTA_ENTRADA").toDouble())),
             descricao.isEmpty() ? texto("SITUACAO") : descricao);
}

// Runs the numbered steps without opening or committing the command's transaction. A refusal or an
// exception at any point relies on b_conferir_notaClick to undo what was written before it.
void FechamentoNota::executaComando()
{
    const bool importacao = editor_.notaGeradaImportacaoXml();
    // During an import the key comes from the editor and not from the row, and all the checks
    // below use that one value.
    const double sequencial = importacao ? editor_.SequenceNotaEntradaImportacao() : valor("SEQUENCIAL_NOTA_ENTRADA").toDouble();
    const bool fechar = editor_.captionConferirNota() == QLatin1String(kCaptionFecharNota);

    if (fechar) {
        if (editor_.utilizaConsoleDivergencia() == 1)            // 3
            verificaConsoleDivergencia(sequencial);
        // 4. weight loss of returned goods
        if (editor_.boletimOcorrenciaVisivel() && diferencaQuebraPeso(sequencial, valor("CODIGO_EMPRESA").toDouble())) {
            if (importacao)
                editor_.setEncontrouDivergencia();
            else
                recusaComando(ui::MessageKind::Error,
                              QStringLiteral("Existe divergência, por favor verificar na aba conferência, detalhes da recepção física (Diferença)!"));
        }
    }
    // 5. accounting API
    if (!valor("IMPORTACAO_QUORVANE_API").isNull())
        recusaComando(ui::MessageKind::Error,
                      QStringLiteral("Esse Documento foi importado pela API Contábil e não pode ser Reaberto! Para manutenção utilizar o cadastro de Manutenção Nota Entrada! "));
    verificaRegraFinanceira();                                   // 6
    if (!importacao && valor("DATA_EMISSAO").isNull())           // 7
        recusaComando(ui::MessageKind::Error, QStringLiteral("Data de Emissão deve ser preenchida! "));
    // What was typed is saved first, because the following steps look the invoice up in the
    // database by its key and would otherwise work on the old values.
    if (nota_.state() == db::DatasetState::Edit || nota_.state() == db::DatasetState::Insert) {   // 8
        editor_.Grava();
        poeEmEdicao();
    }
    // The taxes are rebuilt after the first save and before the divergences are evaluated, so the
    // evaluation sees the new amounts.
    if (valor("IMPORTADA").toInt() == 1) {                       // 9
        regeraTributacaoNota(db::Database::named(QString::fromLatin1(kBaseComando)), sequencial);
        editor_.mostraTributacao();
    }
    if (texto("ORIGEM") == QLatin1String("A"))                   // 10
        recusaComando(ui::MessageKind::Warning,
                      QStringLiteral("Essa Nota de Entrada foi gerada automaticamente pelo sistema e não poderá ser reaberta. Por favor Verifique."));
    // 11. return invoice
    const QVariant devolucao = situacaoNotaDevolucao(sequencial);
    // A null answer means no return invoice is involved. Any situation other than "C" blocks an
    // invoice now in "F", while one in "A" goes on.
    if (!devolucao.isNull()) {
        if (devolucao.toString() != QLatin1String("C") && texto("SITUACAO") == QLatin1String("F"))
            recusaComando(ui::MessageKind::Error,
                          QStringLiteral("Atenção! Não é possivel reabrir a Nota, pois a mesma esta vinculada a uma Nota de Devolução. \r\n"
                                         "Por favor, verifique!"));
        // With "C" the invoice stops counting as imported. This comes after step 9, so the taxes
        // have already been rebuilt this time; the saved 0 makes later commands skip that step.
        if (devolucao.toString() == QLatin1String("C")) {
            poeEmEdicao();
            nota_.fieldByName(QStringLiteral("IMPORTADA")).setAsInteger(0);
        }
    }
    // 12. return lots finished
    const QVector<double> lotes = lotesDevolucaoNota(sequencial);
    // Marked as finished in both directions; a reopening reverses it at step 16.
    if (!lotes.isEmpty())
        marcaFimProcessoLotes(lotes, true);
    // 13. remembered columns
    QVariant lembradas[std::size(kColunasLembradas)];
    // Taken after the first save and before the close or the reopening changes these columns, so
    // they hold the values to show again if the last save fails.
    for (size_t i = 0; i < std::size(kColunasLembradas); ++i)
        lembradas[i] = valor(kColunasLembradas[i]);
    // Index 0 is SITUACAO, so it must stay first in the list. When it is null, nothing is put back
    // on a failure.
    const bool lembrou = !lembradas[0].isNull();

    if (fechar) {
        // Leaves with Abort rather than a refusal: the transaction is undone in the general
        // handler and no further message is added.
        if (verificaInventarioFechado(QStringLiteral("Fechar"), sequencial))   // 14
            throw Abort();
        // Evaluated before the final save, which then writes what the evaluation put on the row.
        editor_.avaliaDivergencias();                                         // 15
        editor_.setTipo_Operacao(QStringLiteral("I"));                        // 16
    } else {
        if (verificaInventarioFechado(QStringLiteral("Reabrir"), sequencial) || verificaApuracaoFechada(sequencial))   // 14
            throw Abort();
        apagaItensObservacaoTitulos(sequencial);                              // 15
        // The lots are read a second time, and the new list is used unless it is empty. If the
        // first reading gave 10 and 11 and the second nothing, 10 and 11 are still released.
        const QVector<double> lotesReabertura = lotesDevolucaoNota(sequencial);   // 16
        if (!lotes.isEmpty() || !lotesReabertura.isEmpty())
            marcaFimProcessoLotes(lotesReabertura.isEmpty() ? lotes : lotesReabertura, false);
        reabreRecepcaoProduto(valor("NOTA_ENTRADA"), valor("SERIE"));          // 17
        const ParametrosFinanceirosFechamento financeiro =                    // 18
            parametrosFinanceirosFechamento(valor("CODIGO_EMPRESA").toDouble());
        const QString origem = texto("ORIGEM");                               // 19
        // The approval of the titles is checked only with the setting at 1 and origin "M", "D" or
        // "R"; otherwise the check is not run and the reopening goes on.
        if (core::valorConfiguracao(db::SqlFragment("APROVACAO_PAGAMENTO")).toInt() == 1 &&
            (origem == QLatin1String("M") || origem == QLatin1String("D") || origem == QLatin1String("R")) &&
            titulosAprovadosImpedemReabertura(sequencial, financeiro))
            recusaComando(ui::MessageKind::Error,
                          QStringLiteral("Os títulos a pagar dessa nota já passaram por aprovação financeira! Por favor efetue o cancelamento da aprovação para depois reabrir a nota!"));
        // These values are set after the last refusal of the reopening, because a rollback
        // restores the database but not what was already written to the row on screen.
        poeEmEdicao();                                                        // 20
        nota_.fieldByName(QStringLiteral("SITUACAO")).setAsString(QStringLiteral("A"));
        if (db::Field* d = nota_.findField(QStringLiteral("DESCRICAO_SITUACAO")))
            d->setAsString(QStringLiteral("Aberta"));
        // Clears who wrote the divergences off, when and why, and the reimbursement below, so that
        // a later close starts without them.
        nota_.fieldByName(QStringLiteral("USUARIO_BAIXA_DIVERGENCIA")).setValue(QVariant());
        nota_.fieldByName(QStringLiteral("DATA_BAIXA_DIVERGENCIA")).setValue(QVariant());
        nota_.fieldByName(QStringLiteral("JUSTIFICATIVA_BAIXA_DIVERGEN")).setValue(QVariant());
        nota_.fieldByName(QStringLiteral("VALOR_RESSARCIMENTO")).setAsFloat(0);
        editor_.setTipo_Operacao(QStringLiteral("D"));
        editor_.setEnviaWebHooks(QStringLiteral("S"));
    }

    // 21. save; on a failure the unit rolls back, the screen gets the previous situation again and
    // the error passes on
    try {
        // This save carries the situation, the cleared or evaluated columns and the flags set
        // above, so all of them must be in place before it.
        editor_.Grava();
        poeEmEdicao();
    } catch (...) {
        // The failed save may have left the row in another state, and the columns below can be put
        // back only in edit or insert.
        poeEmEdicao();
        if (importacao)
            editor_.setEncontrouDivergencia();
        if (lembrou)
            for (size_t i = 0; i < std::size(kColunasLembradas); ++i)
                if (db::Field* f = nota_.findField(QString::fromLatin1(kColunasLembradas[i])))
                    f->setValue(lembradas[i]);
        // Disarms the webhook, which a reopening had already set to "S" before the save failed.
        editor_.setEnviaWebHooks(QStringLiteral("N"));
        // Thrown on unchanged so that b_conferir_notaClick rolls back and the caller gets the
        // original error.
        throw;
    }
}

// Brings the controls in line with the row's situation. "F", "C", "R" and "O" lock the screen; "D"
// and "V" leave it active and also enable the write-off; "A" leaves it active with the write-off
// disabled.
void FechamentoNota::atualizaTela()
{
    // 22-24. refresh, once the unit has committed
    editor_.reabreRecepcaoFisica();
    const QString situacao = texto("SITUACAO");
    const bool trava = situacao == QLatin1String("F") || situacao == QLatin1String("C") || situacao == QLatin1String("R") ||
                       situacao == QLatin1String("O");
    editor_.ativaDesativaTela(!trava);
    // The rural property check runs only while the invoice can still be edited.
    if (!trava)
        editor_.verificaPropriedadeRural();
    editor_.atualizaPaginaAtiva();
    editor_.habilitaBaixar(situacao == QLatin1String("D") || situacao == QLatin1String("V"));
    editor_.configuraConsultaSefaz();
    editor_.configuraPainelTransporte();
}

} // namespace kavro::inbound
