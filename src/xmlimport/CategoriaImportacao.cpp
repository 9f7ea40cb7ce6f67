/*
 * Applies the entry category typed or picked on the import screen. Leaving the field reads the
 * category's row into linha_, copies its flags into the engine's state and the screen, and then
 * updates the titles, columns and panels that depend on them. Some generations take a shorter
 * path, saidaCategoriaUnica, which reads the category just once. An unknown category ends in an
 * exception on both paths, so the later steps do not run. The steps build on each other: the row
 * is read first, old data is cleared next, and the panels are set last.
 */
#include "xmlimport/CategoriaImportacao.h"

#include "core/U_KAVRO_ClausulaIn.h"
#include "core/U_KAVRO_Consultas.h"
#include "core/U_Utilitarios_Numeros.h"
#include "platform/core/Exceptions.h"
#include "platform/db/MemDataset.h"
#include "platform/db/Query.h"
#include "platform/ui/DialogService.h"
#include "xmlimport/MapeamentoDePara.h"
#include "xmlimport/MotorImportacaoXml.h"
#include "xmlimport/PaineisCategoria.h"

namespace kavro::xmlimport {

namespace {

db::Database baseCategoria() { return db::Database::named(QStringLiteral("Data_Base")); }

} // namespace

// Gives no value when the code has no row, which callers must test before use. Most flags come
// through COALESCE, so a null column counts as 0. EMPENHO_FRETE and OBJETO_CUSTO_FRETE are passed
// on as the field gives them, without conversion to an integer.
std::optional<CategoriaEntradaLida> leCategoriaEntrada(double codigo)
{
    db::Query q(baseCategoria());
    q.sql() << "SELECT SEQUENCIAL_CATEGORIA_ENTRADA \"Código\", DESCRICAO \"Descrição\", DEVOLUCAO, NOTA_COMPLEMENTO,"
            << "       COALESCE(REALIZAR_APONTAMENTO_RET_REM, 0) REALIZAR_APONTAMENTO_RET_REM, UTILIZA_QUANTIDADE_CAIXA,"
            << "       COALESCE(SERVICOS, 0) SERVICOS, ID_MODALIDADE_TRANSPORTE,"
            << "       COALESCE(SOLICITAR_BOLETIM_OCORRENCIA, 0) SOLICITAR_BOLETIM_OCORRENCIA, COALESCE(CONTRATO_DESPESA, 0) CONTRATO_DESPESA,"
            << "       COALESCE(EXIGE_ORDEM_COMPRA_ANIMAIS, 0) EXIGE_ORDEM_COMPRA_ANIMAIS,"
            << "       COALESCE(PERMITIR_TRANSP_INTERESTADUAL, 0) PERMITIR_TRANSP_INTERESTADUAL,"
            << "       COALESCE(IMPRIME_NOTA_DEVOLUCAO, 0) IMPRIME_NOTA_DEVOLUCAO, COALESCE(FRETE, 0) FRETE, EMPENHO_FRETE, OBJETO_CUSTO_FRETE,"
            << "       COALESCE(OBTER_CONTA_DOC_REFERENCIADO, 0) OBTER_CONTA_DOC_REFERENCIADO,"
            << "       COALESCE(RELACIONAR_DOCUMENTOS, 0) RELACIONAR_DOCUMENTOS"
            << "  FROM KAVRO_MAT.CATEGORIA_NOTA_ENTRADA"
            << " WHERE SEQUENCIAL_CATEGORIA_ENTRADA = :SEQUENCIAL_CATEGORIA_ENTRADA";
    q.paramByName("SEQUENCIAL_CATEGORIA_ENTRADA").setAsFloat(codigo);
    q.open();
    if (q.eof())
        return std::nullopt;
    auto inteiro = [&](const char* c) { return q.fieldByName(QLatin1String(c)).asInteger(); };
    CategoriaEntradaLida c;
    c.codigo = codigo;
    c.descricao = q.fieldByName(QStringLiteral("Descrição")).asString();
    c.devolucao = inteiro("DEVOLUCAO");
    c.nota_complemento = inteiro("NOTA_COMPLEMENTO");
    c.realizar_apontamento_ret_rem = inteiro("REALIZAR_APONTAMENTO_RET_REM");
    c.utiliza_quantidade_caixa = inteiro("UTILIZA_QUANTIDADE_CAIXA");
    c.servicos = inteiro("SERVICOS");
    c.ID_MODALIDADE_TRANSPORTE = inteiro("ID_MODALIDADE_TRANSPORTE");
    c.SOLICITAR_BOLETIM_OCORRENCIA = inteiro("SOLICITAR_BOLETIM_OCORRENCIA");
    c.CONTRATO_DESPESA = inteiro("CONTRATO_DESPESA");
    c.EXIGE_ORDEM_COMPRA_ANIMAIS = inteiro("EXIGE_ORDEM_COMPRA_ANIMAIS");
    c.PERMITIR_TRANSP_INTERESTADUAL = inteiro("PERMITIR_TRANSP_INTERESTADUAL");
    c.IMPRIME_NOTA_DEVOLUCAO = inteiro("IMPRIME_NOTA_DEVOLUCAO");
    c.FRETE = inteiro("FRETE");
    c.EMPENHO_FRETE = q.fieldByName(QStringLiteral("EMPENHO_FRETE")).value();
    c.OBJETO_CUSTO_FRETE = q.fieldByName(QStringLiteral("OBJETO_CUSTO_FRETE")).value();
    c.OBTER_CONTA_DOC_REFERENCIADO = inteiro("OBTER_CONTA_DOC_REFERENCIADO");
    c.relacionar_documentos = inteiro("RELACIONAR_DOCUMENTOS");
    return c;
}

// The category is read, mapped and matched to orders while old_Categoria is 0. After a first exit
// with 12, old_Categoria is 12, and a later exit with 15 changes the label, the automatic titles
// and, where the generation asks for it, the tax columns, but does not read the category again.
void RegrasCategoriaImportacao::saidaCategoriaUnica()
{
    EstadoImportacao& e = motor_.estado;
    TelaImportacao& t = motor_.tela;
    const double valor = core::textoParaNumero(t.categoriaEntrada, 0);
    t.lblCategoria.clear();
    if (valor != 0)
        t.lblCategoria = core::buscaCampo("KAVRO_MAT.CATEGORIA_NOTA_ENTRADA", "DESCRICAO", "SEQUENCIAL_CATEGORIA_ENTRADA", "", valor).toString();
    // A negative code has had its description looked up but goes no further.
    if (valor <= 0)
        return;
    if (e.old_Categoria == 0) {
        // This throws for an unknown category, so old_Categoria stays 0 and the next exit tries
        // the read again.
        leCategoriaCadastrada(valor);
        e.old_Categoria = valor;
        motor_.mapeamento().buscaDeParaCategoria();
        atualizaListaOrdemCompra();
    }
    motor_.titulos().geraTitulosAutomaticos();
    if (motor_.geracao().colunasImpostoNaSaidaCategoria())
        motor_.HabilitaDesabilitaColunasImpostoAuto();
}

void RegrasCategoriaImportacao::leCategoriaCadastrada(double categoria)
{
    linha_ = leCategoriaEntrada(categoria);
    // recusaCategoria throws, so the engine receives the category just when its row exists.
    if (!linha_)
        recusaCategoria();
    motor_.SetSeqCategoriaEntrada(categoria);
}

// Never returns normally, and its callers rely on that, since edt_CategoriaEntradaExit uses linha_
// without testing it again. Depending on the generation, the refusal travels as the text of an
// Error, or is shown in a box here and followed by an Abort that carries no text of its own.
void RegrasCategoriaImportacao::recusaCategoria()
{
    motor_.tela.focoCategoria = true;
    const QString recusa = motor_.geracao().prefixoMensagemCategoria() + QStringLiteral("Categoria de entrada não cadastrada");
    if (!motor_.geracao().categoriaRecusadaEmCaixa())
        throw Error(recusa);
    ui::dialogs().information(recusa, QStringLiteral(".:: Informação ::."));
    throw Abort();
}

void RegrasCategoriaImportacao::edt_CategoriaEntradaExit()
{
    EstadoImportacao& e = motor_.estado;
    TelaImportacao& t = motor_.tela;
    t.focoCategoria = false;
    // These generations do all their exit work in the shorter method; the numbered steps below do
    // not apply to them.
    if (motor_.geracao().saidaCategoriaUnica()) {
        saidaCategoriaUnica();
        return;
    }
    // 1, 2
    e.vRealizaApontamentoRetornoNotaRemessa = 0;
    // Both values are cleared before the code is looked at, so an empty field does not keep those
    // of the previous category. Step 4 then hides the NotaRemessa column.
    e.vIdModalidadeTransporte = 0;
    const double valor = core::textoParaNumero(t.categoriaEntrada, 0);
    t.lblCategoria.clear();
    if (valor != 0)
        t.lblCategoria = core::buscaCampo("KAVRO_MAT.CATEGORIA_NOTA_ENTRADA", "DESCRICAO", "SEQUENCIAL_CATEGORIA_ENTRADA", "", valor).toString();
    // 3
    if (valor > 0) {
        // Going to a different category withdraws the permission to change the PIS and COFINS
        // rates.
        if (valor != e.old_Categoria)
            e.permiteAlterarAliqPISCOFINS = false;
        linha_ = leCategoriaEntrada(valor);
        // "Qtde Cx/Pç" before the existence check: an unknown category hides it.
        t.colunaVisivel[QStringLiteral("QtdeCxPc")] = linha_ && linha_->utiliza_quantidade_caixa == 1;
        if (!linha_)
            recusaCategoria();
        motor_.SetSeqCategoriaEntrada(valor);
        // The mapping and the order list are built while no earlier category is recorded; later
        // changes leave them alone.
        if (e.old_Categoria == 0) {
            motor_.mapeamento().buscaDeParaCategoria();
            atualizaListaOrdemCompra();
        }
        e.vRealizaApontamentoRetornoNotaRemessa = linha_->realizar_apontamento_ret_rem;
        e.vCategoriaServico = linha_->servicos;
        e.vIdModalidadeTransporte = linha_->ID_MODALIDADE_TRANSPORTE;
        e.vPermiteTrasporteInterestadual = linha_->PERMITIR_TRANSP_INTERESTADUAL;
        // Quantities can be edited just for a return or a complementary invoice.
        t.quantidadesEditaveis = linha_->devolucao == 1 || linha_->nota_complemento == 1;
        buscaCreditoImpostosCategoria(e.V_Categoria_CreditaICMS, e.V_Categoria_CreditaIPI, motor_.SeqCategoriaEntrada.toDouble());
        motor_.titulos().geraTitulosAutomaticos();
    }
    // 4
    exibeColunaNotaRemessa();
    // 5
    if (!motor_.tabelas.RxMemoryData.isEmpty()) {
        // The order matters: limpaDadosCategoria empties the tables and zeroes the flags that
        // configuraPaineisCategoria then sets from linha_. The other way round, the new category's
        // flags would be lost.
        reducaoIcmsDoItemAtual();
        limpaDadosCategoria();
        configuraPaineisCategoria();
    }
    // 6, 7
    mostraAvisoPreenchimento();
    motor_.HabilitaDesabilitaImpostoEntradaAutomatico();
}

// Looks up the tax situation of the current item and shows the reduction column when that
// situation is taxed and has a reduction type. For a taxed situation without reduction, the item's
// reduction is set to 0. A code that is not found hides the column and leaves the values as they
// are.
void RegrasCategoriaImportacao::reducaoIcmsDoItemAtual()
{
    db::MemDataset& itens = motor_.tabelas.RxMemoryData;
    TelaImportacao& t = motor_.tela;
    const double codigo = core::textoParaNumero(itens.fieldByName(QStringLiteral("IcmsDe")).asString(), 0);
    // The code is compared as a number: "060" and "60" are one situation.
    db::Query q(baseCategoria());
    q.sql() << "SELECT CODIGO_TIPO_TRIBUTACAO TIPO_TRIBUTACAO_ICMS, SUBSTITUICAO_TRIBUTARIA, CODIGO_TIPO_REDUCAO TIPO_REDUCAO_ICMS"
            << "  FROM KAVRO_FIS.SITUACAO_TRIBUTARIA"
            << " WHERE CODIGO_SITUACAO_TRIBUTARIA IN (:CODIGO, :CODIGO3)";
    q.paramByName("CODIGO").setAsString(QString::number(codigo, 'f', 0));
    // Both spellings are searched because the table may hold either: 41 is sought as 41 and 041,
    // and 0 as 0 and 000.
    q.paramByName("CODIGO3").setAsString(QString::number(codigo, 'f', 0).rightJustified(3, QLatin1Char('0')));
    q.open();
    const bool tributada = !q.eof() && q.fieldByName(QStringLiteral("TIPO_TRIBUTACAO_ICMS")).asInteger() == 1;
    const bool reduzida = tributada && q.fieldByName(QStringLiteral("TIPO_REDUCAO_ICMS")).asInteger() != 0;
    t.colunaVisivel[QStringLiteral("ReducaoIcms")] = reduzida;
    if (tributada && !reduzida) {
        db::MemDataset& aux = motor_.tabelas.RxMemoryDataAux;
        // The zero is written just while the auxiliary record is being edited. The item is posted
        // here, but the auxiliary record stays in edit for whoever opened it.
        if (aux.editing()) {
            if (!itens.editing())
                itens.edit();
            itens.fieldByName(QStringLiteral("ReducaoIcms")).setAsFloat(0);
            itens.post();
            aux.fieldByName(QStringLiteral("ReducaoIcms")).setAsFloat(0);
        }
    }
}

void RegrasCategoriaImportacao::mostraAvisoPreenchimento()
{
    bool ok = false;
    const int categoria = motor_.tela.categoriaEntrada.trimmed().toInt(&ok);
    // The notice stays until there is a valid date and a whole number other than 0. An empty text
    // or one such as 12a fails the conversion and keeps it shown.
    motor_.tela.lbPreenchimentoVisivel = !motor_.tela.dataEntrada.isValid() || !ok || categoria == 0;
}

void RegrasCategoriaImportacao::edt_CategoriaEntradaChange() { mostraAvisoPreenchimento(); }

PedidoPesquisaImportacao RegrasCategoriaImportacao::pedidoPesquisaCategoria() const
{
    PedidoPesquisaImportacao p;
    p.sql = QStringLiteral("SELECT SEQUENCIAL_CATEGORIA_ENTRADA \"Código\", DESCRICAO \"Descrição\" FROM KAVRO_MAT.CATEGORIA_NOTA_ENTRADA ORDER BY DESCRICAO");
    p.colunaPadrao = 2;
    return p;
}

void RegrasCategoriaImportacao::b_PesquisaClick(const AbrePesquisaImportacao& abre)
{
    const QVariant escolhida = abre(pedidoPesquisaCategoria());
    // A search closed without a choice leaves the field and its rules untouched.
    if (escolhida.isNull() || !escolhida.isValid())
        return;
    motor_.tela.categoriaEntrada = db::convert::toString(escolhida);
    // The exit rules are called directly, so a picked code goes through the same checks as a typed
    // one.
    edt_CategoriaEntradaExit();
}

// Joins the orders already in the memo with those of the order table, using the IN list as a work
// table: key 98 for the memo, key 99 for the table. With 1001 and 1002 in the memo and 1002 and
// 1003 in the table, the grouping gives 1001, 1002 and 1003 once each.
void RegrasCategoriaImportacao::atualizaListaOrdemCompra()
{
    db::MemDataset& oc = motor_.tabelas.RxMemoryOrdemCompra;
    // Without orders in the table the memo keeps its lines and the materials are not validated
    // again.
    if (oc.isEmpty())
        return;
    RegrasItensImportacao& itens = motor_.itens();
    // 1 to 3
    oc.first();
    // Both keys are emptied first, or orders left from an earlier run would end up in the memo.
    core::limpaClausulaIn(99);
    core::limpaClausulaIn(98);
    for (const QString& linha : itens.Memo_OrdemCompra)
        if (!linha.trimmed().isEmpty())
            core::insereClausulaIn(98, linha);
    // The memo can be emptied now because its lines are already under key 98; the loop below fills
    // it again.
    itens.Memo_OrdemCompra.clear();
    // 4
    for (; !oc.eof(); oc.next()) {
        // An order that is not registered comes back empty and is left out.
        const QString numero = buscaNumeroOrdem(oc.fieldByName(QStringLiteral("NUMERO_ORDEM_COMPRA")).asString());
        if (!numero.isEmpty())
            core::insereClausulaIn(99, numero);
    }
    // 5 one line a distinct order
    db::Query q(baseCategoria());
    q.sql() << "SELECT CARACTER ORDEM_COMPRA FROM KAVRO.CLAUSULA_IN WHERE CHAVE IN (98, 99) GROUP BY CARACTER ORDER BY CARACTER";
    q.open();
    for (; !q.eof(); q.next())
        itens.Memo_OrdemCompra << q.fieldByName(QStringLiteral("ORDEM_COMPRA")).asString();
    // 6
    itens.validaMateriais();
}

QString RegrasCategoriaImportacao::buscaNumeroOrdem(const QString& Text)
{
    // The text is a four-character year, one separator and the number: 2023/145 gives year 2023
    // and number 145. The character in the fifth place is skipped whatever it is.
    const double ano = core::textoParaNumero(Text.mid(0, 4), 0);
    const double numero = core::textoParaNumero(Text.mid(5), 0);
    db::Query q(baseCategoria());
    q.sql() << "SELECT NUMERO_ORDEM FROM KAVRO_MAT.ORDEM_COMPRA WHERE ANO_ORDEM_COMPRA = :ANO AND NUMERO_ORDEM_COMPRA = :NUMERO";
    q.paramByName("ANO").setAsFloat(ano);
    q.paramByName("NUMERO").setAsFloat(numero);
    q.open();
    return q.eof() ? QString() : q.fieldByName(QStringLiteral("NUMERO_ORDEM")).asString();
}

void RegrasCategoriaImportacao::exibeColunaNotaRemessa()
{
    motor_.tela.colunaVisivel[QStringLiteral("NotaRemessa")] = motor_.estado.vRealizaApontamentoRetornoNotaRemessa == 1;
}

void RegrasCategoriaImportacao::limpaDadosCategoria()
{
    motor_.paineis().limpaContrato();
    for (db::MemDataset* t : {&motor_.tabelas.RxMemoryOrdemCompra, &motor_.tabelas.RxMemoryBO, &motor_.tabelas.RxMemoryOcAnimais}) {
        // The three tables end up open and empty, ready for new rows.
        t->close();
        t->open();
        t->emptyTable();
    }
    EstadoImportacao& e = motor_.estado;
    e.solicita_boletim_ocorrencia = 0;
    e.contrato_despesa = 0;
    e.ordem_compra_animais = 0;
}

// Chooses the visible panels and the matching flags from linha_. All are reset first, so without a
// category row the panels keep their defaults and the flags stay 0.
void RegrasCategoriaImportacao::configuraPaineisCategoria()
{
    EstadoImportacao& e = motor_.estado;
    PaineisVisiveis& p = motor_.tela.paineis;
    // 1
    e.solicita_boletim_ocorrencia = 0;
    e.contrato_despesa = 0;
    e.ordem_compra_animais = 0;
    p = PaineisVisiveis{};
    if (!linha_)
        return;
    // 2
    if (linha_->SOLICITAR_BOLETIM_OCORRENCIA == 1) {
        e.solicita_boletim_ocorrencia = 1;
        p.gbBoletimOcorrencia = true;
        p.gbOrdemCompra = false;
        // The finance rule panel appears with the occurrence report just when the new return rules
        // apply on the entry date. When a category asks for both a report and an expense contract,
        // this branch wins.
        p.GRB_RegraFinanceira = novaDevolucaoFinanceiraAtiva();
    } else if (linha_->CONTRATO_DESPESA == 1) {
        p.gbContratoDespesas = true;
        p.GRB_RegraFinanceira = p.gbOrdemCompraAnimais = p.gbBoletimOcorrencia = p.gbOrdemCompra = false;
        e.solicita_boletim_ocorrencia = 0;
        e.contrato_despesa = 1;
    } else {
        p.gbOrdemCompra = true;
        p.gbBoletimOcorrencia = p.gbContratoDespesas = p.GRB_RegraFinanceira = false;
        e.solicita_boletim_ocorrencia = 0;
        e.contrato_despesa = 0;
    }
    // 3
    if (linha_->EXIGE_ORDEM_COMPRA_ANIMAIS == 1) {
        // This test comes last and overrides the panels chosen above: a category with both the
        // occurrence report and the animal order set to 1 shows the animal order panel alone, and
        // its report flag goes back to 0.
        p.gbBoletimOcorrencia = p.gbContratoDespesas = p.gbOrdemCompra = p.GRB_RegraFinanceira = false;
        p.gbOrdemCompraAnimais = true;
        e.solicita_boletim_ocorrencia = 0;
        e.ordem_compra_animais = 1;
    } else {
        p.gbOrdemCompraAnimais = false;
        e.ordem_compra_animais = 0;
    }
}

bool RegrasCategoriaImportacao::novaDevolucaoFinanceiraAtiva() const
{
    const QVariant inicio = core::valorConfiguracao("INICIO_NOVA_DEV_FINANCEIRA");
    // Without a configured start the new rules are off. With one, an entry on the start day itself
    // already counts, and an invalid entry date does not.
    if (inicio.isNull() || !inicio.isValid())
        return false;
    const QDate data = db::convert::toDate(inicio);
    return motor_.tela.dataEntrada.isValid() && motor_.tela.dataEntrada >= data;
}

void RegrasCategoriaImportacao::buscaCreditoImpostosCategoria(int& CreditaICMS, int& CreditaIPI, double Categoria)
{
    // Both results are zeroed before the query, so a category that is not found gives no credit
    // and not the caller's earlier values.
    CreditaICMS = 0;
    CreditaIPI = 0;
    db::Query q(baseCategoria());
    q.sql() << "SELECT COALESCE(CREDITA_IPI, 0) CREDITA_IPI, COALESCE(CREDITA_ICMS, 0) CREDITA_ICMS"
            << "  FROM KAVRO_MAT.CATEGORIA_NOTA_ENTRADA WHERE SEQUENCIAL_CATEGORIA_ENTRADA = :SEQUENCIAL_CATEGORIA_ENTRADA";
    q.paramByName("SEQUENCIAL_CATEGORIA_ENTRADA").setAsFloat(Categoria);
    q.open();
    if (q.eof())
        return;
    CreditaICMS = q.fieldByName(QStringLiteral("CREDITA_ICMS")).asInteger();
    CreditaIPI = q.fieldByName(QStringLiteral("CREDITA_IPI")).asInteger();
}

} // namespace kavro::xmlimport
