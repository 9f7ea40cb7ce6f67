/*
 * Prints the selected invoices on pre-printed paper through stored layouts, and recalculates
 * available ICMS-ST units in a separate routine. The print run goes through
 * imprimirNotasFormulario: it checks the selection, sets printer and paper, has the first number
 * confirmed, then takes the invoices one by one, finding the layout, printing and marking. The two
 * consulta functions only build SQL text with its parameter; the run executes the invoice query
 * itself to learn the layout. Invoices must be in state D to enter the run and leave it in A, so
 * an invoice already marked is refused when it is selected again.
 */
#include "edoc/papeis/FormularioPreImpressoEdoc.h"

#include "framework/widgets/FormFactory.h"
#include "platform/core/ErrorHandler.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/report/PrinterSettings.h"
#include "platform/ui/DialogService.h"
#include "printing/IRelatoriosArmazenados.h"

namespace kavro::edoc {

namespace {

const QString kBaseFormulario = QStringLiteral("Data_Base");

// The layout's description of an id (ppQ_Reports); empty when there is no such layout.
QString descricaoLayout(double id_layout)
{
    // An unknown id and a layout with a blank description both come back empty, and the print run
    // refuses both, because it hands this description to Imprime to name the layout.
    db::Query q(kBaseFormulario);
    q.sql() << "SELECT l.descricao FROM kavro_fis.layout_nota_fiscal l WHERE l.id_layout_nota_fiscal = :id_layout";
    q.paramByName(QStringLiteral("id_layout")).setAsFloat(id_layout);
    q.open();
    return q.eof() ? QString() : q.field(0).asString();
}

} // namespace

bool verificaSelecaoImpressao(db::Query& selecao)
{
    // An empty selection only lowers the result, so the state check below still runs and may add
    // its own warning; the other two failures return at once.
    bool resultado = true;
    if (selecao.isEmpty()) {
        ui::dialogs().warning(QStringLiteral("Atenção! Selecione uma nota para prosseguir! "));
        resultado = false;
    }
    // 50 invoices pass; 51 are refused before the state query runs.
    if (selecao.recordCount() >= 51) {
        ui::dialogs().warning(QStringLiteral("Atenção! Envio não permitido, selecione no máximo 50 Notas"));
        return false;
    }
    // The query looks for offenders: a single listed invoice in a state other than D refuses the
    // whole run. It takes the ids from kavro.clausula_in and not from selecao, so key 1 must hold
    // the current selection before the call.
    db::Query q(kBaseFormulario);
    q.sql() << "SELECT n.numero_documento"
            << "  FROM kavro_nfe.nota_fiscal n"
            << " WHERE n.id_nota_fiscal IN (SELECT ci.numero FROM kavro.clausula_in ci WHERE ci.chave = 1)"
            << "   AND n.situacao <> 'D'";
    q.open();
    if (!q.eof()) {
        ui::dialogs().warning(QStringLiteral("Atenção! Somente é permitido imprimir Notas em Digitação!"));
        return false;
    }
    return resultado;
}

void marcarNotaImpressa(double id_nota)
{
    try {
        db::Query q(kBaseFormulario);
        // The transaction is opened on the query's own database, so the update belongs to it. A
        // failure leaves the lambda as an exception and is raised again below with the prefix and
        // the original message.
        db::inTransaction(q.database(), [&] {
            q.sql() << "UPDATE kavro_nfe.nota_fiscal SET situacao = 'A' WHERE id_nota_fiscal = :id_nota";
            q.paramByName(QStringLiteral("id_nota")).setAsFloat(id_nota);
            q.execSql();
        });
    } catch (const std::exception& e) {
        throw Error(QStringLiteral("Problemas ao setar a situação da Nota para Impressa! \r") + exceptionMessage(e));
    }
}

printing::ConsultaImpressao consultaNotaFiscalFormulario()
{
    // The LEFT JOINs keep the invoice when it has no category, recipient or carrier row; only a
    // missing company row drops it. COALESCE turns a missing layout into 0, which the print run
    // reads as "no layout". The category description goes out under two names, and DESC_CATEGORIA
    // is the one the run's error message reads. The recipient name stored on the invoice wins over
    // the one of the entity.
    return {QStringLiteral(
                "SELECT N.ID_NOTA_FISCAL, N.NUMERO_DOCUMENTO NUMERO_NOTA, N.NUMERO_DOCUMENTO, N.SERIE, N.ESPECIE, N.DATA_EMISSAO,\n"
                "       N.DATA_SAIDA_ENTRADA, N.CHAVE_ACESSO CHAVE_ACESSO_NFE, N.VALOR_TOTAL, N.PESO_BRUTO, N.PESO_LIQUIDO,\n"
                "       N.QUANTIDADE_VOLUMES, N.SITUACAO, N.CODIGO_EMPRESA, CAST(NULL AS DECIMAL(15,2)) FRETE,\n"
                "       EMP.RAZAO_SOCIAL RAZAO_SOCIAL_EMPRESA, EMP.CGC CNPJ_EMPRESA,\n"
                "       CASE WHEN N.TIPO_DOCUMENTO = 0 THEN CE.DESCRICAO ELSE CP.DESCRICAO END DESCRICAO_CATEGORIA,\n"
                "       CASE WHEN N.TIPO_DOCUMENTO = 0 THEN CE.DESCRICAO ELSE CP.DESCRICAO END DESC_CATEGORIA,\n"
                "       COALESCE(CASE WHEN N.TIPO_DOCUMENTO = 0 THEN CE.ID_LAYOUT_NOTA_FISCAL ELSE CP.ID_LAYOUT_NOTA_FISCAL END, 0)"
                " ID_LAYOUT_NOTA_FISCAL,\n"
                "       COALESCE(N.NOME_DEST, E.NOME) NOME_ENTIDADE, E.CPF_CNPJ, E.RG_INSCRICAO, E.ENDERECO, E.NUMERO, E.BAIRRO,\n"
                "       E.CEP, E.CIDADE, E.UF, E.FONE,\n"
                "       T.RAZAO_SOCIAL RAZAO_TRANSPORTADORA, T.CGC CNPJ_TRANSPORTADORA\n"
                "  FROM KAVRO_NFE.NOTA_FISCAL N\n"
                "  JOIN KAVRO_FIS.EMPRESA EMP ON EMP.CODIGO_EMPRESA = N.CODIGO_EMPRESA\n"
                "  LEFT JOIN KAVRO_MAT.NOTA_SAIDA NS ON NS.ID_NOTA_FISCAL = N.ID_NOTA_FISCAL\n"
                "  LEFT JOIN KAVRO_VEN.CATEGORIA_PEDIDO CP ON CP.SEQUENCIAL_CATEGORIA_PEDIDO = NS.SEQUENCIAL_CATEGORIA_PEDIDO\n"
                "  LEFT JOIN KAVRO_MAT.NOTA_ENTRADA NE ON NE.ID_NOTA_FISCAL = N.ID_NOTA_FISCAL\n"
                "  LEFT JOIN KAVRO_MAT.CATEGORIA_NOTA_ENTRADA CE ON CE.SEQUENCIAL_CATEGORIA_ENTRADA = NE.SEQUENCIAL_CATEGORIA_ENTRADA\n"
                "  LEFT JOIN KAVRO_VEN.ENTIDADE E ON E.ID_ENTIDADE = N.ID_ENTIDADE_DEST\n"
                "  LEFT JOIN KAVRO_VEN.TRANSPORTADORA T ON T.SEQUENCIAL_TRANSPORTADORA = N.SEQUENCIAL_TRANSPORTADORA\n"
                " WHERE N.ID_NOTA_FISCAL = :ID_NOTA_FISCAL"),
            {{QStringLiteral("ID_NOTA_FISCAL"), db::FieldType::Float}}};
}

printing::ConsultaImpressao consultaItemNotaFormulario()
{
    // ID_ITEM_NOTA breaks ties between items with the same number, so the printed order is stable.
    // The exempt and taxed amounts become 0 when null, so a layout can add them up without a null
    // check.
    return {QStringLiteral(
                "SELECT I.ID_NOTA_FISCAL, I.ID_ITEM_NOTA, I.NUMERO_ITEM, I.CODIGO_PRODUTO CODIGO_MATERIAL, I.DESCRICAO,\n"
                "       I.NCM CODIGO_NCM, I.CST_ICMS, I.CFOP, I.UNIDADE_MEDIDA UNIDADE_ENTRADA, I.QUANTIDADE QUANTIDADE_UND,\n"
                "       I.QUANTIDADE_VOLUMES, I.VALOR_UNITARIO, I.TOTAL_ITEM VALOR_TOTAL, I.ALIQUOTA_ICMS,\n"
                "       COALESCE(I.VALOR_EXENTO, 0) VALOR_EXENTO, COALESCE(I.VALOR_GRAVADO_5, 0) VALOR_GRAVADO_5,\n"
                "       COALESCE(I.VALOR_GRAVADO_10, 0) VALOR_GRAVADO_10\n"
                "  FROM KAVRO_NFE.ITEM_NOTA I\n"
                " WHERE I.ID_NOTA_FISCAL = :ID_NOTA_FISCAL\n"
                " ORDER BY I.NUMERO_ITEM, I.ID_ITEM_NOTA"),
            {{QStringLiteral("ID_NOTA_FISCAL"), db::FieldType::Float}}};
}

void atribuiPropriedadesImpressora(const QString& impressoraUsuario)
{
    const QString impressora = impressoraUsuario.trimmed();
    // A name of blanks only counts as no choice and leaves the current printer as it is.
    if (!impressora.isEmpty())
        report::CurrentPrinter::setPrinterName(impressora);
    framework::FormFactory<printing::ILayoutNotaFiscal>::create()->SetCustomForm(QStringLiteral("Custom"), 18, 18);
}

void imprimirNotasFormulario(db::Query& selecao, const ImpressaoFormularioEdoc& manager)
{
    // The check has already shown its warning, so Abort ends the run without a second message.
    if (!verificaSelecaoImpressao(selecao))
        throw Abort();
    atribuiPropriedadesImpressora(manager.impressoraUsuario);

    selecao.first();
    // Only the number of the first invoice is confirmed, once for the whole run. A refusal, or a
    // manager without the callback, ends the run without printing or an error; the printer has
    // already been changed by then.
    if (!manager.confirmaNumero || !manager.confirmaNumero(selecao.fieldByName(QStringLiteral("numero_documento")).asFloat()))
        return;
    auto impressao = framework::FormFactory<printing::IImpressaoLayoutNota>::create();
    db::Query nota(kBaseFormulario);
    const printing::ConsultaImpressao sqlNota = consultaNotaFiscalFormulario();
    // The text is set once; each pass closes the query, changes the parameter and opens it again.
    nota.sql() << sqlNota.sql;
    for (selecao.first(); !selecao.eof(); selecao.next()) {
        const double id = selecao.fieldByName(QStringLiteral("id_nota_fiscal")).asFloat();
        nota.close();
        nota.paramByName(QStringLiteral("ID_NOTA_FISCAL")).setAsFloat(id);
        nota.open();
        // No invoice row and a category without layout both give 0, so the two cases end in the
        // same refusal below.
        const double id_layout = nota.eof() ? 0 : nota.fieldByName(QStringLiteral("ID_LAYOUT_NOTA_FISCAL")).asFloat();
        const QString descricao = id_layout > 0 ? descricaoLayout(id_layout) : QString();
        // Abort follows the message here, outside the try, so it is not wrapped as an interrupted
        // print.
        if (descricao.isEmpty()) {
            ui::dialogs().error(QStringLiteral("Layout não cadastrado na Categoria ")
                                + (nota.eof() ? QString() : nota.fieldByName(QStringLiteral("DESC_CATEGORIA")).asString())
                                + QStringLiteral("! Por favor, verifique!"));
            throw Abort();
        }
        // a run stopped here names the invoice; the invoices before it stay printed and marked
        try {
            // the layout gives its own message when it does not print
            if (!impressao->Imprime(descricao, id))
                throw Error(QStringLiteral("A impressão não foi concluída."));
            // Marking comes after a successful print, so a failed print leaves the invoice in D
            // and it can be selected again. With invoices 10, 11 and 12 and a failure printing 11,
            // 10 is in A, 11 stays in D and 12 is not tried.
            marcarNotaImpressa(id);
        } catch (const Abort&) {
            // Abort is passed on unchanged, so a silent stop does not turn into an error message
            // that names the invoice.
            throw;
        } catch (const std::exception& e) {
            throw Error(QStringLiteral("Impressão interrompida na Nota ") + selecao.fieldByName(QStringLiteral("numero_documento")).asString()
                        + QStringLiteral(": ") + exceptionMessage(e));
        }
    }
}

// Works out the free units again from the stored quantities instead of adding to the old figure,
// so a second call on unchanged data writes the same value. The invoice's own control rows are
// read but not written.
void liberarIcmsStRetido(const QString& nota_saida)
{
    db::Query controle(kBaseFormulario);
    controle.sql() << "SELECT c.id_controle_icmsst_retido, c.sequencial_nota_entrada, c.codigo_material"
                   << "  FROM kavro_ven.controle_icmsst_retido c"
                   << " WHERE c.sequencial_nota_saida = :nota_saida"
                   << "   AND EXISTS (SELECT 1 FROM kavro_mat.item_entrada n"
                   << "                WHERE n.sequencial_nota_entrada = c.sequencial_nota_entrada"
                   << "                  AND n.codigo_material = c.codigo_material)"
                   << " ORDER BY c.id_controle_icmsst_retido";
    // Text that is not a number becomes 0 here, and the search then runs for invoice 0.
    controle.paramByName(QStringLiteral("nota_saida")).setAsFloat(nota_saida.trimmed().toDouble());
    controle.open();
    if (controle.eof() || controle.fieldByName(QStringLiteral("sequencial_nota_entrada")).asFloat() <= 0)
        return;
    // Finds the control rows that other outbound invoices hold on the same inbound invoice and
    // material; each row carries the same computed quantity. With 100 units received and 30 and 20
    // used by two other invoices, the result is 100 - 50 = 50.
    db::Query outros(kBaseFormulario);
    outros.sql() << "SELECT c.id_controle_icmsst_retido,"
                 << "       (SELECT SUM(n.quantidade) FROM kavro_mat.item_entrada n"
                 << "         WHERE n.sequencial_nota_entrada = :nota_entrada AND n.codigo_material = :material)"
                 << "       - (SELECT SUM(o.unidades_utilizadas) FROM kavro_ven.controle_icmsst_retido o"
                 << "           WHERE o.sequencial_nota_entrada = :nota_entrada AND o.codigo_material = :material"
                 << "             AND o.sequencial_nota_saida <> :nota_saida) AS quantidade"
                 << "  FROM kavro_ven.controle_icmsst_retido c"
                 << " WHERE c.sequencial_nota_entrada = :nota_entrada AND c.codigo_material = :material"
                 << "   AND c.sequencial_nota_saida <> :nota_saida"
                 << " ORDER BY c.id_controle_icmsst_retido";
    db::Query grava(kBaseFormulario);
    grava.sql() << "UPDATE kavro_ven.controle_icmsst_retido SET unidades_disponiveis = :quantidade"
                << " WHERE id_controle_icmsst_retido = :id_controle";
    for (; !controle.eof(); controle.next()) {
        outros.close();
        outros.paramByName(QStringLiteral("nota_entrada")).setAsFloat(controle.fieldByName(QStringLiteral("sequencial_nota_entrada")).asFloat());
        outros.paramByName(QStringLiteral("material")).setAsFloat(controle.fieldByName(QStringLiteral("codigo_material")).asFloat());
        outros.paramByName(QStringLiteral("nota_saida")).setAsFloat(nota_saida.trimmed().toDouble());
        outros.open();
        // Without another outbound invoice on this inbound item there is no row to receive the
        // units.
        if (outros.eof())
            continue;
        const double quantidade = outros.fieldByName(QStringLiteral("quantidade")).asFloat();
        if (quantidade <= 0)
            continue;
        // The ordering makes the row with the lowest id the one updated. Each pass commits by
        // itself, so a failure on a later row keeps the earlier updates.
        db::inTransaction(grava.database(), [&] {
            grava.paramByName(QStringLiteral("quantidade")).setAsFloat(quantidade);
            grava.paramByName(QStringLiteral("id_controle")).setAsFloat(outros.fieldByName(QStringLiteral("id_controle_icmsst_retido")).asFloat());
            grava.execSql();
        });
    }
}

} // namespace kavro::edoc
