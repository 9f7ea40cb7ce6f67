/*
 * Acts on the current row of the editor's titles query and works out the state of the title
 * buttons. modificaTituloPagar and excluiTituloPagar stop at once when their button is disabled or
 * the list is empty; otherwise they go through a title form or straight to SQL, then reopen the
 * list so it shows what the database holds. Both ask geraTituloFreteAutomatico, whose answer
 * changes how the form opens and replaces a single deletion by one of the whole invoice. The
 * button rules at the end are pure: they take the present state and return the new one, leaving
 * its use to the caller.
 */
#include "inbound/financeiro/AlteracaoTitulosPagar.h"

#include "inbound/financeiro/SqlTitulosNota.h"
#include "platform/core/Arredondamento.h"
#include "platform/db/Query.h"
#include "platform/db/ScopeExit.h"
#include "platform/db/Transaction.h"
#include "platform/ui/DialogService.h"

#include <cmath>

namespace kavro::inbound {

namespace {

double chaveNotaAlteracao(IEditorTitulosPagar& editor)
{
    return editor.notaEntrada().fieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).asFloat();
}

// The position is not put back after reopening, so callers read what they need from the current
// row beforehand.
void reabreAlteracao(db::Query& q)
{
    q.close();
    q.open();
}

} // namespace

// Queries the database on each call and keeps nothing; any value of GERA_TITULO_FRETE_AUTO other
// than 0 counts as yes.
bool geraTituloFreteAutomatico(double sequencialNota)
{
    db::Query regra;
    regra.setObjectName(QStringLiteral("Q_VerificaTransportadora"));
    regra.sql() = SqlTitulosNota::verificaTransportadora();
    regra.paramByName(QStringLiteral("sequencial_nota_entrada")).setAsFloat(sequencialNota);
    regra.open();
    return regra.fieldByName(QStringLiteral("GERA_TITULO_FRETE_AUTO")).asInteger() != 0;
}

void modificaTituloPagar(IEditorTitulosPagar& editor)
{
    db::Query& titulos = editor.titulosPagar();
    if (!editor.modificaHabilitado() || titulos.isEmpty())
        return;
    EstadoTitulosPagar& estado = editor.estado();
    // Both marks are in place before formularioTitulo is called, and are not touched when the
    // guard above returns.
    estado.flag = QStringLiteral("Modifica");
    estado.vNotaGeradaImportacaoXML = false;
    {
        // The inner block destroys the form before the main table is restored and the list
        // reopened.
        const std::unique_ptr<IFormularioTituloNota> form =
            editor.formularioTitulo(titulos.fieldByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR")).asFloat());
        if (!form->titulo().isEmpty()) {
            const QString situacao = editor.notaEntrada().fieldByName(QStringLiteral("SITUACAO")).asString();
            // Only the first letter counts here, while the button rules below compare the whole
            // situation with "F".
            const bool fechada =
                situacao.startsWith(QLatin1Char('C')) || situacao.startsWith(QLatin1Char('F')) || situacao.startsWith(QLatin1Char('R'));
            // The || binds tighter than the ?:, so altera receives 1 when either condition holds.
            // Situation "F" gives 1 without running the carrier query; situation "A" runs it and
            // gives 0 when the flag is 0.
            form->altera(fechada || geraTituloFreteAutomatico(chaveNotaAlteracao(editor)) ? 1 : 0);
        } else {
            ui::dialogs().information(QStringLiteral("Usuário não possui direitos para alterar este vencimento !"));
        }
    }
    // Runs after a refusal too, since the form was created in both cases.
    editor.restauraTabelaPrincipal();
    reabreAlteracao(titulos);
}

// Three ways out of the invoice: all titles by SQL, one title through its form, or an unlinking
// that leaves the title itself in KAVRO_FIN.TITULO_PAGAR. The order matters throughout: values of
// the current row are read first, because the reopening moves away from it.
void excluiTituloPagar(IEditorTitulosPagar& editor)
{
    db::Query& titulos = editor.titulosPagar();
    if (!editor.excluiHabilitado() || titulos.isEmpty())
        return;
    // Disabled while the deletion runs, so that a second click meets the guard above.
    editor.habilitaExclui(false);
    // Runs on every way out, the declined question and exceptions included. The state is computed
    // anew instead of restored, because the list may have become empty; active() is tested first
    // since a failed reopening can leave it closed.
    const db::ScopeExit reabilita{[&editor, &titulos] {
        editor.habilitaExclui(titulos.active() && !titulos.isEmpty() && editor.estado().v_credito_icms_ativo_permanente == 0);
    }};
    const double nota = chaveNotaAlteracao(editor);

    // Goes by the invoice key alone, so the current row has no say in which titles are deleted.
    if (geraTituloFreteAutomatico(nota)) {
        db::Query excluir;
        excluir.setObjectName(QStringLiteral("Q_ExcluirTitulos"));
        excluir.sql() = SqlTitulosNota::excluirTitulos();
        excluir.paramByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).setAsFloat(nota);
        excluir.execSql();
        reabreAlteracao(titulos);
    } else {
        const QString origem = titulos.fieldByName(QStringLiteral("ORIGEM")).asString();
        const double titulo = titulos.fieldByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR")).asFloat();
        if (origem != QLatin1String("A") && origem != QLatin1String("T")) {
            // Taken before the form deletes the row, when the list would already stand on another
            // title. They stay QVariant so that a Null reaches the procedure as Null.
            const QVariant tributacao = titulos.fieldByName(QStringLiteral("SEQUENCIAL_TRIBUTACAO_ENTRADA")).value();
            const QVariant empresa = titulos.fieldByName(QStringLiteral("CODIGO_EMPRESA")).value();
            {
                // The form must be gone before the tax procedure and the restoring of the main
                // table below.
                const std::unique_ptr<IFormularioTituloNota> form = editor.formularioTitulo(titulo);
                if (!form->titulo().isEmpty()) {
                    form->exclui(titulos);
                    // the delete the form left in the cache is written now
                    if (titulos.updatesPending()) {
                        titulos.applyUpdates();
                        titulos.commitUpdates();
                    }
                } else {
                    ui::dialogs().information(QStringLiteral("Usuário não possui direitos para excluir este vencimento !"));
                }
            }
            db::Query imposto;
            // The block commits by itself, ending whatever transaction the session has open. This
            // branch therefore cannot be wrapped in inTransaction and rolled back as a whole.
            imposto.sql() << "BEGIN"
                          << " kavro_fin.pkg_titulo_pagar.atualizaimpostotitulodatapgto(:p_sequencial_nota_entrada,:p_seq_tributacao_entrada,:p_codigo_empresa) ;"
                          << "  COMMIT; "
                          << "END;";
            imposto.paramByName(QStringLiteral("p_sequencial_nota_entrada")).setAsFloat(nota);
            // The type is declared because a Null value carries none of its own.
            imposto.paramByName(QStringLiteral("p_seq_tributacao_entrada")).setDataType(db::FieldType::Float);
            imposto.paramByName(QStringLiteral("p_seq_tributacao_entrada")).setValue(tributacao);
            imposto.paramByName(QStringLiteral("p_codigo_empresa")).setDataType(db::FieldType::Float);
            imposto.paramByName(QStringLiteral("p_codigo_empresa")).setValue(empresa);
            imposto.execSql();
            editor.restauraTabelaPrincipal();
            reabreAlteracao(titulos);
            editor.habilitaDesabilitaCampos();
        } else {
            // Origin "T" skips the question through the short circuit. A "no" leaves before
            // anything is written, and the scope exit enables the button again.
            if (origem == QLatin1String("A") && !ui::dialogs().ask(QStringLiteral("Deseja DESVINCULAR o título de adiantamento da Nota?")))
                return;
            const QVariant fornecedor = titulos.fieldByName(QStringLiteral("CODIGO_FORNECEDOR")).value();
            // Both statements succeed or fail together: a title freed from the invoice must not
            // stay among its due dates, nor a due date vanish while the title still points to the
            // invoice. The list is reopened only after the unit of work ends.
            db::inTransaction(titulos.database(), [&] {
                db::Query desvincula;
                desvincula.sql() << "Update Kavro_Fin.Titulo_Pagar set sequencial_nota_entrada = null"
                                 << " where sequencial_titulo_pagar = :sequencial_titulo_pagar";
                desvincula.paramByName(QStringLiteral("sequencial_titulo_pagar")).setAsFloat(titulo);
                desvincula.execSql();
                db::Query vencimento;
                vencimento.sql() << "delete from kavro_mat.vencimentos_nota"
                                 << " where sequencial_nota_entrada = :sequencial_nota_entrada"
                                 << "   and codigo_fornecedor = :codigo_fornecedor"
                                 << "   and sequencial_titulo_pagar = :sequencial_titulo_pagar";
                vencimento.paramByName(QStringLiteral("sequencial_nota_entrada")).setAsFloat(nota);
                vencimento.paramByName(QStringLiteral("codigo_fornecedor")).setDataType(db::FieldType::Float);
                vencimento.paramByName(QStringLiteral("codigo_fornecedor")).setValue(fornecedor);
                vencimento.paramByName(QStringLiteral("sequencial_titulo_pagar")).setAsFloat(titulo);
                vencimento.execSql();
            });
            reabreAlteracao(titulos);
        }
    }
    // The compensation list is optional; when present it is refreshed after each of the three ways
    // of removing a title.
    if (db::Query* compensacao = editor.titulosCompensacao())
        reabreAlteracao(*compensacao);
}

// The add button passes through unchanged. With titles, credit 0 and a withheld-tax title current,
// modify is enabled and delete is not.
BotoesTitulos botoesAposRolagem(const BotoesTitulos& atual, const QString& situacao, bool temTitulos,
                                int creditoIcmsAtivoPermanente, bool tituloImpostoRetido)
{
    if (situacao == QLatin1String("F"))
        return atual;
    BotoesTitulos b = atual;
    b.modifica = temTitulos && creditoIcmsAtivoPermanente == 0;
    b.exclui = temTitulos && creditoIcmsAtivoPermanente == 0 && !tituloImpostoRetido;
    return b;
}

// The tests run from strongest to weakest: the value 2 wins even over a contract expense. The
// empty braces rely on the struct's defaults, all false, and the last return follows the field
// order add, modify, delete.
BotoesTitulos controlaBotoesTitulosPagar(const BotoesTitulos& atual, int obrigatorioTituloPagar, int contratoDespesa,
                                         bool temTitulos, int creditoIcmsAtivoPermanente)
{
    if (obrigatorioTituloPagar == 2)
        return {};
    if (contratoDespesa != 1)
        return atual;
    if (!temTitulos)
        return {};
    return {false, creditoIcmsAtivoPermanente == 0, false};
}

// Outside the period, or with either date missing, the gate has no opinion and returns the buttons
// as they came. A start equal to the entry date is already inside.
BotoesTitulos portaoTitulosCusto(const BotoesTitulos& atual, const QDate& inicioSistemaCusto, const QDate& dataEntrada,
                                 double aDistribuir, const QString& situacao, int obrigatorioTituloPagar,
                                 int creditoIcmsAtivoPermanente)
{
    if (!inicioSistemaCusto.isValid() || !dataEntrada.isValid() || inicioSistemaCusto > dataEntrada)
        return atual;
    const bool livre = creditoIcmsAtivoPermanente == 0;
    // Compared in cents, so a remainder that converts to 0 counts as distributed; an excess
    // (negative) blocks just as a shortfall does.
    if (emCentavos(aDistribuir) != 0)
        return {};
    if (situacao != QLatin1String("F") && obrigatorioTituloPagar != 2)
        return {livre, livre, livre};
    // A closed invoice, or one whose titles are ruled out by the value 2, keeps only modify,
    // itself subject to the credit lock.
    return {false, livre, false};
}

} // namespace kavro::inbound
