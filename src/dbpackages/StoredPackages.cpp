/*
 * Binds the SQL names of stored routines to their C++ versions, so that a call by name reaches a
 * function of this namespace. registerStoredPackages is the entry point and runs
 * registerInvoicePackages on its way. A registration typically pairs a full name with a lambda
 * that takes the arguments by position, converts them and calls the routine. A function hands back
 * a QVariant, while a procedure with outputs writes them through a.params. The argument indexes
 * and conversions are therefore the contract to keep when a signature changes.
 */
#include "dbpackages/StoredPackages.h"

#include "dbpackages/CALCULA_VALOR_UNITARIO.h"
#include "dbpackages/CUSTO_MEDIO.h"
#include "dbpackages/DATAVIGENCIANOTATECNICA.h"
#include "dbpackages/F_FATOR_CONVERSAO_COMPRA.h"
#include "dbpackages/F_UNIDADE_COMPRA.h"
#include "dbpackages/FORMATA_CNPJ.h"
#include "dbpackages/FORMAT_DATE_NFCE.h"
#include "dbpackages/FORMAT_VALOR_NFCE.h"
#include "dbpackages/FUNCOES_NFE_ENTRADA.h"
#include "dbpackages/FUNCOES_TRIBUTACAO_ENTRADA.h"
#include "dbpackages/GERAR_NUMERO_NFE.h"
#include "dbpackages/KAVRO_FIN.h"
#include "dbpackages/KAVRO_NFE.h"
#include "dbpackages/KAVRO_PDV.h"
#include "dbpackages/PERMISSAO_EMPRESA.h"
#include "dbpackages/PKG_CTE.h"
#include "dbpackages/PKG_ERRO.h"
#include "dbpackages/PKG_HISTORICO_PLUGBOLETO.h"
#include "dbpackages/PKG_SUPPLIER_PAY.h"
#include "dbpackages/PKG_INCONSISTENCIA_CONTABIL.h"
#include "dbpackages/PKG_KAVRO.h"
#include "dbpackages/PKG_LOTE_VALIDADE.h"
#include "dbpackages/PKG_CONTA_CONTABIL.h"
#include "dbpackages/PKG_CONTA_CORRENTE_ESTOQUE.h"
#include "dbpackages/PKG_CONTA_CORRENTE_PRODUTO.h"
#include "dbpackages/PKG_ITEM_ENTRADA.h"
#include "dbpackages/PKG_ITEM_ENTRADA_BEM_CIAP.h"
#include "dbpackages/PKG_ITEM_NOTA.h"
#include "dbpackages/PKG_NOTA_ENTRADA.h"
#include "dbpackages/PKG_NOTA_ENTRADA_CUSTO.h"
#include "dbpackages/PKG_NOTA_ENTRADA_OCORR_ITEM.h"
#include "dbpackages/PKG_NOTA_FISCAL.h"
#include "dbpackages/PKG_NOTA_SAIDA.h"
#include "dbpackages/PKG_OCORRENCIA_PAGAR.h"
#include "dbpackages/PKG_ORDEM_COMPRA.h"
#include "dbpackages/PKG_ORDEM_COMPRA_ENTREGUE.h"
#include "dbpackages/PKG_PEDIDO.h"
#include "dbpackages/PKG_ITEM_PEDIDO_LOTE.h"
#include "dbpackages/COMPOSICAO_VIRTUAL.h"
#include "dbpackages/PKG_PRODUTO_ORIGEM_COMBUSTIVEL.h"
#include "dbpackages/PKG_REMESSA.h"
#include "dbpackages/PKG_ORDEM_TRANSFERENCIA.h"
#include "dbpackages/PKG_RPL.h"
#include "dbpackages/PKG_ADIANTAMENTO_FORNECEDOR.h"
#include "dbpackages/PKG_TITULO_PAGAR.h"
#include "dbpackages/PKG_TITULO_RECEBER.h"
#include "dbpackages/PKG_VENCIMENTOS_NOTA.h"
#include "dbpackages/PKG_TABELA_RATEIO_ITEM.h"
#include "dbpackages/PKG_TRIBUTACAO_ENTRADA.h"
#include "dbpackages/SET_NLS_PARAMETERS.h"
#include "dbpackages/SITUACAO_FORNECEDOR.h"
#include "dbpackages/PKG_ENTIDADE.h"
#include "dbpackages/RETORNA_FORMA_PGTO_NFCE.h"
#include "dbpackages/SO_NUMERO.h"
#include "platform/db/Field.h"
#include "platform/db/StoredProcedures.h"

namespace kavro::dbpackages {
namespace {
// Reads one argument, counted from 0, as a double. A double cannot carry Null, so a routine that
// must tell Null from a number has to receive a.at(i) itself, as many registrations below do.
double numero(const db::ProcedureArgs& a, size_t i) { return db::convert::toFloat(a.at(i)); }

// The routines of the inbound invoice and its children.
void registerInvoicePackages()
{
    using db::Database;
    using db::ProcedureArgs;
    db::registerProcedure("KAVRO_MAT.PKG_NOTA_ENTRADA.VALIDAR_NOTA",
                          [](const Database& d, ProcedureArgs& a) { PKG_NOTA_ENTRADA::VALIDAR_NOTA(d, numero(a, 0)); });
    // Takes a table name besides the routine name, and its handler returns no value, unlike the
    // handlers given to registerFunction.
    db::registerTableFunction("KAVRO_MAT.PKG_NOTA_ENTRADA.PPL_DIVERGENCIA_NOTA", "KAVRO_MAT.TT_PPL_DIVERGENCIA_NOTA",
                              [](const Database& d, ProcedureArgs& a) { PKG_NOTA_ENTRADA::preenchePplDivergenciaNota(d, numero(a, 0)); });
    db::registerProcedure("KAVRO_MAT.PKG_NOTA_ENTRADA.VINCULAR_OCORRENCIA",
                          [](const Database& d, ProcedureArgs& a) { PKG_NOTA_ENTRADA::VINCULAR_OCORRENCIA(d, numero(a, 0)); });
    db::registerProcedure("KAVRO_MAT.PKG_NOTA_ENTRADA.DESVINCULAR_OCORRENCIA",
                          [](const Database& d, ProcedureArgs& a) { PKG_NOTA_ENTRADA::DESVINCULAR_OCORRENCIA(d, numero(a, 0)); });
    // The explicit QVariant gives the handler the result type of a function. Routines whose result
    // is returned without this wrapping, such as SO_NUMERO, can hand back a Null of their own.
    db::registerFunction("KAVRO_MAT.PKG_NOTA_ENTRADA.VERIFICANOTAREFERENCIADA", [](const Database& d, ProcedureArgs& a) {
        return QVariant(PKG_NOTA_ENTRADA::VERIFICANOTAREFERENCIADA(d, numero(a, 0)));
    });
    db::registerProcedure("KAVRO_MAT.PKG_ITEM_ENTRADA.GERA_ITEM_ENTRADA", [](const Database& d, ProcedureArgs& a) {
        // One SQL name serves two C++ overloads, chosen by the number of arguments. With three or
        // more, the first three are passed on; with fewer, only the first is used, so a second
        // argument on its own has no effect.
        if (a.values.size() >= 3)
            PKG_ITEM_ENTRADA::GERA_ITEM_ENTRADA(d, numero(a, 0), numero(a, 1), numero(a, 2));
        else
            PKG_ITEM_ENTRADA::GERA_ITEM_ENTRADA(d, numero(a, 0));
    });
    db::registerProcedure("KAVRO_MAT.PKG_ITEM_ENTRADA.GERA_ITEM_ENTRADA_BEM", [](const Database& d, ProcedureArgs& a) {
        PKG_ITEM_ENTRADA::GERA_ITEM_ENTRADA_BEM(d, numero(a, 0), numero(a, 1));
    });
    db::registerProcedure("KAVRO_MAT.PKG_ITEM_ENTRADA.EXCLUIR_BEM",
                          [](const Database& d, ProcedureArgs& a) { PKG_ITEM_ENTRADA::EXCLUIR_BEM(d, numero(a, 0)); });
    // Takes 27 positional arguments, indexes 0 to 26, and gathers them in one struct. Single
    // numbers sit at 0, 1, 2, 8 and 18, and the three arrays of field pointers fill the runs
    // between and after them. A new argument in the middle shifts each later index and the base
    // offset of each later run.
    db::registerProcedure("KAVRO_MAT.PKG_ITEM_ENTRADA.INCLUIR_BEM", [](const Database& d, ProcedureArgs& a) {
        PKG_ITEM_ENTRADA::DadosInclusaoBem b;
        b.sequencialNota = numero(a, 0);
        b.quantidade = numero(a, 1);
        b.sequencialItem = numero(a, 2);
        // The order of this array is the order of arguments 3 to 7: descricao takes 3 and idModelo
        // takes 7. The fields share one type, so swapping two entries still compiles and silently
        // stores values in the wrong field.
        QVariant* texto[] = {&b.descricao, &b.complemento, &b.idCategoria, &b.idMarca, &b.idModelo};
        for (size_t i = 0; i < std::size(texto); ++i)
            *texto[i] = a.at(3 + i);
        b.valorTotal = numero(a, 8);
        // Nine fields for arguments 9 to 17, so valorBaseDepreciacao takes 9 and observacaoLocal
        // takes 17. They are copied as QVariant, without a numeric conversion, which lets a Null
        // reach INCLUIR_BEM as Null.
        QVariant* resto[] = {&b.valorBaseDepreciacao, &b.vidaUtil, &b.taxaDepreciacao, &b.valorDepreciacaoAcumulada,
                             &b.codigoObjetoCusto, &b.idLocal, &b.responsavel, &b.idBem, &b.observacaoLocal};
        for (size_t i = 0; i < std::size(resto); ++i)
            *resto[i] = a.at(9 + i);
        // Read on its own through numero, because this field is filled with a number while its
        // neighbours on both sides are copied as variants.
        b.codigoBemInicial = numero(a, 18);
        // Eight fields for arguments 19 to 26, the last one being valorOriginalCiap. The loop
        // length follows the array, so a field appended here reads argument 27 without any other
        // change in this handler.
        QVariant* ciap[] = {&b.valorBaseCiap, &b.creditaPis, &b.aliquotaPis, &b.creditaCofins, &b.aliquotaCofins,
                            &b.idAgregado, &b.numeroParcelaCiap, &b.valorOriginalCiap};
        for (size_t i = 0; i < std::size(ciap); ++i)
            *ciap[i] = a.at(19 + i);
        PKG_ITEM_ENTRADA::INCLUIR_BEM(d, b);
    });
    // The four arguments are passed in their SQL order. They are doubles on the C++ side, so the
    // compiler cannot point out two that were exchanged.
    db::registerProcedure("KAVRO_MAT.PKG_ITEM_ENTRADA_BEM_CIAP.GERAR_PARCELA_ITEM_ENTRADA", [](const Database& d, ProcedureArgs& a) {
        PKG_ITEM_ENTRADA_BEM_CIAP::GERAR_PARCELA_ITEM_ENTRADA(d, numero(a, 0), numero(a, 1), numero(a, 2), numero(a, 3));
    });
    // ten floats; the third and the tenth are in and out
    db::registerProcedure("KAVRO_MAT.PKG_ITEM_ENTRADA.CALCULAR_IMPOSTOS_PREVIDENCIA", [](const Database&, ProcedureArgs& a) {
        // Index 2 is skipped and the inputs end at 8, because 2 and 9 are the places of the
        // outputs. Whatever the caller sends in those two plays no part in the calculation.
        const auto r = PKG_ITEM_ENTRADA::CALCULAR_IMPOSTOS_PREVIDENCIA(numero(a, 0), numero(a, 1), numero(a, 3), numero(a, 4),
                                                                        numero(a, 5), numero(a, 6), numero(a, 7), numero(a, 8));
        // Outputs go back through the bound parameter and not through a return value. The size and
        // pointer tests let a call without a parameter at this position finish normally; that
        // result is then simply not delivered.
        if (a.params.size() > 2 && a.params[2])
            a.params[2]->setAsFloat(r.principal);
        if (a.params.size() > 9 && a.params[9])
            a.params[9]->setAsFloat(r.adicional);
    });
    // Five numeric arguments, indexes 0 to 4, forwarded without reordering.
    db::registerProcedure("KAVRO_MAT.PKG_ITEM_ENTRADA.ATUALIZAR_DISTRIBUICAO_FINANC", [](const Database& d, ProcedureArgs& a) {
        PKG_ITEM_ENTRADA::ATUALIZAR_DISTRIBUICAO_FINANC(d, numero(a, 0), numero(a, 1), numero(a, 2), numero(a, 3), numero(a, 4));
    });
    db::registerProcedure("KAVRO_MAT.PKG_TRIBUTACAO_ENTRADA.GERA_TRIBUTACAO_ITEM",
                          [](const Database& d, ProcedureArgs& a) { PKG_TRIBUTACAO_ENTRADA::GERA_TRIBUTACAO_ITEM(d, numero(a, 0)); });
    db::registerProcedure("KAVRO_GER.PKG_TABELA_RATEIO_ITEM.INCLUIR_NOTA_ENTRADA_CUSTO", [](const Database& d, ProcedureArgs& a) {
        PKG_TABELA_RATEIO_ITEM::INCLUIR_NOTA_ENTRADA_CUSTO(d, numero(a, 0), numero(a, 1));
    });
    // Takes four numbers where the two neighbouring routines of the same package take two, so
    // these handlers cannot be exchanged by copying a line.
    db::registerProcedure("KAVRO_GER.PKG_TABELA_RATEIO_ITEM.INCLUIR_DISTRIBUICAO_ENTRADA", [](const Database& d, ProcedureArgs& a) {
        PKG_TABELA_RATEIO_ITEM::INCLUIR_DISTRIBUICAO_ENTRADA(d, numero(a, 0), numero(a, 1), numero(a, 2), numero(a, 3));
    });
    db::registerProcedure("KAVRO_GER.PKG_TABELA_RATEIO_ITEM.INCLUIR_CUSTO_TITULO_PAGAR", [](const Database& d, ProcedureArgs& a) {
        PKG_TABELA_RATEIO_ITEM::INCLUIR_CUSTO_TITULO_PAGAR(d, numero(a, 0), numero(a, 1));
    });
    // the third argument, the due date, is accepted and read by nothing
    db::registerProcedure("KAVRO_MAT.PKG_NOTA_ENTRADA_CUSTO.GERA_CUSTO_TITULO_PAGAR", [](const Database& d, ProcedureArgs& a) {
        PKG_NOTA_ENTRADA_CUSTO::GERA_CUSTO_TITULO_PAGAR(d, numero(a, 0), numero(a, 1));
    });
    db::registerProcedure("KAVRO_PCP.PKG_ORDEM_TRANSFERENCIA.ATUALIZA_QTDE_CX_NOTA_ENTRADA", [](const Database& d, ProcedureArgs& a) {
        PKG_ORDEM_TRANSFERENCIA::ATUALIZA_QTDE_CX_NOTA_ENTRADA(d, numero(a, 0));
    });
    db::registerProcedure("KAVRO_MAT.PKG_NOTA_ENTRADA_CUSTO.GERA_CUSTO_NOTA_FRETE",
                          [](const Database& d, ProcedureArgs& a) { PKG_NOTA_ENTRADA_CUSTO::GERA_CUSTO_NOTA_FRETE(d, numero(a, 0)); });
    db::registerFunction("KAVRO_MAT.PKG_NOTA_ENTRADA_OCORR_ITEM.VERIFICA_OCORRENCIA_PENDENTE", [](const Database& d, ProcedureArgs& a) {
        return QVariant(PKG_NOTA_ENTRADA_OCORR_ITEM::VERIFICA_OCORRENCIA_PENDENTE(d, numero(a, 0)));
    });
    // Shares its last name with the routine registered next, and only the schema and package in
    // the full name keep them apart. This one also needs a third argument, converted to text; the
    // KAVRO_VEN one works from two numbers.
    db::registerFunction("KAVRO_MAT.PKG_CONTA_CORRENTE_ESTOQUE.QUANTIDADE_CONVERTIDA", [](const Database& d, ProcedureArgs& a) {
        return QVariant(PKG_CONTA_CORRENTE_ESTOQUE::QUANTIDADE_CONVERTIDA(d, numero(a, 0), numero(a, 1), db::convert::toString(a.at(2))));
    });
    db::registerFunction("KAVRO_VEN.PKG_CONTA_CORRENTE_PRODUTO.QUANTIDADE_CONVERTIDA", [](const Database& d, ProcedureArgs& a) {
        return QVariant(PKG_CONTA_CORRENTE_PRODUTO::QUANTIDADE_CONVERTIDA(d, numero(a, 0), numero(a, 1)));
    });
    db::registerProcedure("KAVRO_MAT.PKG_LOTE_VALIDADE.GERA_LOTE_VALIDADE",
                          [](const Database& d, ProcedureArgs& a) { PKG_LOTE_VALIDADE::GERA_LOTE_VALIDADE(d, numero(a, 0), numero(a, 1)); });
    db::registerFunction("KAVRO_MAT.PKG_ORDEM_COMPRA.CONCATENA_FORMA_PAGAMENTO", [](const Database& d, ProcedureArgs& a) {
        return QVariant(PKG_ORDEM_COMPRA::CONCATENA_FORMA_PAGAMENTO(d, numero(a, 0), numero(a, 1)));
    });
    db::registerFunction("KAVRO_MAT.CALCULA_VALOR_UNITARIO", [](const Database& d, ProcedureArgs& a) {
        return QVariant(CALCULA_VALOR_UNITARIO(d, numero(a, 0), numero(a, 1), numero(a, 2), numero(a, 3)));
    });
    db::registerFunction("KAVRO_FIS.PKG_CONTA_CONTABIL.POSSUI_FILHOS", [](const Database& d, ProcedureArgs& a) {
        return QVariant(PKG_CONTA_CONTABIL::POSSUI_FILHOS(d, numero(a, 0)));
    });
    db::registerFunction("KAVRO_MAT.SITUACAO_FORNECEDOR",
                         [](const Database& d, ProcedureArgs& a) { return QVariant(SITUACAO_FORNECEDOR(d, numero(a, 0))); });
    db::registerFunction("KAVRO_MAT.PKG_ORDEM_COMPRA_ENTREGUE.CONCATENA_ORDEM_COMPRA", [](const Database& d, ProcedureArgs& a) {
        return QVariant(PKG_ORDEM_COMPRA_ENTREGUE::CONCATENA_ORDEM_COMPRA(d, numero(a, 0)));
    });
    db::registerFunction("KAVRO_VEN.PKG_ENTIDADE.TELEFONE_ENTIDADE", [](const Database& d, ProcedureArgs& a) {
        return PKG_ENTIDADE::TELEFONE_ENTIDADE(d, numero(a, 0));
    });
    // Needs no database, so that parameter stays unnamed. The argument goes in as a QVariant
    // because SO_NUMERO answers Null for Null, a distinction that a conversion to text beforehand
    // could lose.
    db::registerFunction("KAVRO.SO_NUMERO", [](const Database&, ProcedureArgs& a) { return SO_NUMERO(a.at(0)); });
    // The five arguments stay variants, which leaves their conversion and the handling of Null to
    // the routine.
    db::registerFunction("KAVRO_PDV.DATAVIGENCIANOTATECNICA", [](const Database& d, ProcedureArgs& a) {
        return DATAVIGENCIANOTATECNICA(d, a.at(0), a.at(1), a.at(2), a.at(3), a.at(4));
    });
    db::registerFunction("KAVRO_PDV.FORMAT_VALOR_NFCE", [](const Database&, ProcedureArgs& a) {
        // The second argument arrives as a floating-point number and the cast to int cuts off the
        // fraction instead of rounding: 2.9 becomes 2.
        return FORMAT_VALOR_NFCE(a.at(0), int(db::convert::toFloat(a.at(1))));
    });
    db::registerFunction("KAVRO_PDV.FORMAT_DATE_NFCE", [](const Database& d, ProcedureArgs& a) { return FORMAT_DATE_NFCE(d, a.at(0), a.at(1)); });
    // The coupon key is forwarded as it came, since the routine converts it to a number itself.
    db::registerFunction("KAVRO_PDV.RETORNA_FORMA_PGTO_NFCE", [](const Database& d, ProcedureArgs& a) { return RETORNA_FORMA_PGTO_NFCE(d, a.at(0)); });
    db::registerProcedure("KAVRO_FIN.PKG_TITULO_PAGAR.CONCATENA_ITENS_OBS_TITULO",
                          [](const Database& d, ProcedureArgs& a) { PKG_TITULO_PAGAR::CONCATENA_ITENS_OBS_TITULO(d, numero(a, 0)); });
    db::registerProcedure("KAVRO_FIN.PKG_TITULO_PAGAR.APAGAR_ITENS_OBS_TITULO",
                          [](const Database& d, ProcedureArgs& a) { PKG_TITULO_PAGAR::APAGAR_ITENS_OBS_TITULO(d, numero(a, 0)); });
    // The registered name is in capitals while the C++ function is in lower case. Callers depend
    // on the string, so renaming the function does not affect them, but changing the string does.
    db::registerProcedure("KAVRO_FIN.PKG_TITULO_PAGAR.ATUALIZAIMPOSTOTITULODATAPGTO", [](const Database& d, ProcedureArgs& a) {
        PKG_TITULO_PAGAR::atualizaimpostotitulodatapgto(d, a.at(0), a.at(1), a.at(2));
    });
    db::registerFunction("KAVRO_FIN.PKG_TITULO_PAGAR.VALORCOMPENSACAOADIANTAMENTO", [](const Database& d, ProcedureArgs& a) {
        return PKG_TITULO_PAGAR::ValorCompensacaoAdiantamento(d, numero(a, 0));
    });
    // the values of a payable title
    db::registerFunction("KAVRO_FIN.PKG_TITULO_PAGAR.VALOR_PAGO",
                         [](const Database& d, ProcedureArgs& a) { return PKG_TITULO_PAGAR::VALOR_PAGO(d, numero(a, 0)); });
    // Only the title key is converted to a number. The other two arguments are passed as variants,
    // so an argument sent as Null is still recognisable inside the routine.
    db::registerFunction("KAVRO_FIN.PKG_TITULO_PAGAR.VALOR_LIQUIDADO", [](const Database& d, ProcedureArgs& a) {
        return PKG_TITULO_PAGAR::VALOR_LIQUIDADO(d, numero(a, 0), a.at(1), a.at(2));
    });
    // The payable version takes a second argument besides the title. The receivable function of
    // the same name, registered further down, takes the title alone.
    db::registerFunction("KAVRO_FIN.PKG_TITULO_PAGAR.VALOR_ABERTO",
                         [](const Database& d, ProcedureArgs& a) { return PKG_TITULO_PAGAR::VALOR_ABERTO(d, numero(a, 0), a.at(1)); });
    db::registerFunction("KAVRO_FIN.PKG_TITULO_PAGAR.VALOR_LIQUIDO",
                         [](const Database& d, ProcedureArgs& a) { return PKG_TITULO_PAGAR::VALOR_LIQUIDO(d, numero(a, 0), a.at(1)); });
    db::registerFunction("KAVRO_FIN.PKG_TITULO_PAGAR.VALOR_ATUALIZADO",
                         [](const Database& d, ProcedureArgs& a) { return PKG_TITULO_PAGAR::VALOR_ATUALIZADO(d, numero(a, 0), a.at(1)); });
    // Calls into the C++ namespace KAVRO_FIN, named after the schema, because the SQL name has no
    // package part between schema and routine.
    db::registerFunction("KAVRO_FIN.VALOR_INDICE",
                         [](const Database& d, ProcedureArgs& a) { return QVariant(KAVRO_FIN::VALOR_INDICE(d, a.at(0), a.at(1))); });
    db::registerFunction("KAVRO_FIN.PROCURA_CONTA_EMPENHO", [](const Database& d, ProcedureArgs& a) {
        return KAVRO_FIN::PROCURA_CONTA_EMPENHO(d, numero(a, 0), numero(a, 1), numero(a, 2));
    });
    db::registerFunction("KAVRO_FIN.DESCRICAO_TITULO",
                         [](const Database& d, ProcedureArgs& a) { return KAVRO_FIN::DESCRICAO_TITULO(d, numero(a, 0)); });
    // The routine's result is wrapped here, whereas the title functions above return theirs
    // directly. Keep the wrapping in step with the return type if either side changes.
    db::registerFunction("KAVRO_FIN.PKG_ADIANTAMENTO_FORNECEDOR.VALOR_RESSARCIMENTO", [](const Database& d, ProcedureArgs& a) {
        return QVariant(PKG_ADIANTAMENTO_FORNECEDOR::VALOR_RESSARCIMENTO(d, numero(a, 0)));
    });
    db::registerFunction("KAVRO_VEN.PKG_PEDIDO.BUSCA_VALOR_PRE_AUTORIZACAO", [](const Database& d, ProcedureArgs& a) {
        return QVariant(PKG_PEDIDO::BUSCA_VALOR_PRE_AUTORIZACAO(d, numero(a, 0)));
    });
    db::registerProcedure("KAVRO_VEN.PKG_PEDIDO.ATUALIZA_PERC_PRE_AUTORIZACAO",
                          [](const Database& d, ProcedureArgs& a) { PKG_PEDIDO::ATUALIZA_PERC_PRE_AUTORIZACAO(d, numero(a, 0)); });
    db::registerProcedure("KAVRO_VEN.PKG_ITEM_PEDIDO_LOTE.ATUALIZA_CONSIST_ITEM_RECEPCAO", [](const Database& d, ProcedureArgs& a) {
        PKG_ITEM_PEDIDO_LOTE::atualiza_consist_item_recepcao(d, numero(a, 0));
    });
    db::registerProcedure("KAVRO_VEN.PKG_ITEM_PEDIDO_LOTE.ATUALIZA_ITEM_PEDIDO",
                          [](const Database& d, ProcedureArgs& a) { PKG_ITEM_PEDIDO_LOTE::atualiza_item_pedido(d, numero(a, 0)); });
    db::registerFunction("KAVRO_MAT.COMPOSICAO_VIRTUAL",
                         [](const Database& d, ProcedureArgs& a) { return QVariant(COMPOSICAO_VIRTUAL(d, numero(a, 0))); });
    db::registerProcedure("KAVRO_VEN.PKG_PEDIDO.INSERIR_NOTIFICACAO_LINK_PGTO",
                          [](const Database& d, ProcedureArgs& a) { PKG_PEDIDO::INSERIR_NOTIFICACAO_LINK_PGTO(d, numero(a, 0)); });
    db::registerFunction("KAVRO_FIN.PKG_TITULO_RECEBER.VALOR_ABERTO",
                         [](const Database& d, ProcedureArgs& a) { return QVariant(PKG_TITULO_RECEBER::VALOR_ABERTO(d, numero(a, 0))); });
    db::registerFunction("KAVRO_FIN.PKG_TITULO_RECEBER.VALOR_RECEBIDO_TODOS", [](const Database& d, ProcedureArgs& a) {
        return QVariant(PKG_TITULO_RECEBER::VALOR_RECEBIDO_TODOS(d, numero(a, 0)));
    });
    // The date is converted here with QVariant::toDate, which gives an invalid QDate for Null or
    // for a value that is no date. The payable VALOR_ATUALIZADO gets the raw variant instead, so
    // the two do not see a missing date in the same form.
    db::registerFunction("KAVRO_FIN.PKG_TITULO_RECEBER.VALOR_ATUALIZADO", [](const Database& d, ProcedureArgs& a) {
        return QVariant(PKG_TITULO_RECEBER::VALOR_ATUALIZADO(d, numero(a, 0), a.at(1).toDate()));
    });
    db::registerProcedure("KAVRO_FIN.PKG_TITULO_RECEBER.GERANOSSONUMERO",
                          [](const Database& d, ProcedureArgs& a) { PKG_TITULO_RECEBER::GERANOSSONUMERO(d, numero(a, 0)); });
    // All five arguments are forwarded as variants, without a numeric conversion of the first as
    // in most title routines above.
    db::registerProcedure("KAVRO_FIN.PKG_HISTORICO_PLUGBOLETO.INSERIR_LOG", [](const Database& d, ProcedureArgs& a) {
        PKG_HISTORICO_PLUGBOLETO::INSERIR_LOG(d, a.at(0), a.at(1), a.at(2), a.at(3), a.at(4));
    });
    // Works from its single number alone; the database parameter is unnamed because nothing is
    // read.
    db::registerFunction("KAVRO_FIN.PARCELA", [](const Database&, ProcedureArgs& a) { return QVariant(KAVRO_FIN::PARCELA(numero(a, 0))); });
    db::registerFunction("KAVRO_FIN.PKG_REMESSA.FORMATA_CODIGO_CEDENTE",
                         [](const Database&, ProcedureArgs& a) { return QVariant(PKG_REMESSA::FORMATA_CODIGO_CEDENTE(a.at(0), a.at(1))); });
    // Invoice key first, title key second. Both are doubles, so an exchange would compile, and
    // VINCULA_TITULO would then look for an invoice under the title's number and write nothing, or
    // link an unrelated pair if both keys happened to exist.
    db::registerProcedure("KAVRO_MAT.PKG_VENCIMENTOS_NOTA.VINCULA_TITULO", [](const Database& d, ProcedureArgs& a) {
        PKG_VENCIMENTOS_NOTA::VINCULA_TITULO(d, numero(a, 0), numero(a, 1));
    });
    // the title number is the last argument, an output
    db::registerProcedure("KAVRO_FIN.COMPLEMENTO_TITULO", [](const Database& d, ProcedureArgs& a) {
        // Inputs are arguments 0 to 2, and the text returned by the C++ function goes to index 3.
        // A call that binds no fourth parameter still runs the routine, but the number does not
        // come back.
        const QString numeroTitulo = KAVRO_FIN::COMPLEMENTO_TITULO(d, numero(a, 0), a.at(1), a.at(2));
        if (a.params.size() > 3 && a.params[3])
            a.params[3]->setAsString(numeroTitulo);
    });
}
} // namespace

// Has to run before code calls one of these routines by name, since the names are bound only here
// and in the functions it calls. It needs no open database: each handler receives its connection
// at the moment of the call.
void registerStoredPackages()
{
    PKG_SUPPLIER_PAY::registraPkgSupplierPay();
    registerInvoicePackages();
    using db::Database;
    using db::ProcedureArgs;
    // Takes no arguments, and any that are sent are ignored. The two names registered here appear
    // again in the closing registration below, so a renamed string must be changed in both places
    // or the pair no longer matches.
    db::registerProcedure("KAVRO.PKG_RPL.ENABLE_REPLICATION_MODE",
                          [](const Database& d, ProcedureArgs&) { PKG_RPL::ENABLE_REPLICATION_MODE(d); });
    db::registerProcedure("KAVRO.PKG_RPL.DISABLE_REPLICATION_MODE",
                          [](const Database& d, ProcedureArgs&) { PKG_RPL::DISABLE_REPLICATION_MODE(d); });
    // a block that turns the mode on turns it off again, also when a later call of it raises
    db::registerClosingProcedure("KAVRO.PKG_RPL.ENABLE_REPLICATION_MODE", "KAVRO.PKG_RPL.DISABLE_REPLICATION_MODE");
    // The conversion spelled out here is the one numero performs; both forms occur in this
    // function and give the same value for the same argument.
    db::registerFunction("KAVRO_MAT.GERAR_NUMERO_NFE", [](const Database& d, ProcedureArgs& a) {
        return QVariant(GERAR_NUMERO_NFE(d, db::convert::toFloat(a.at(0)), db::convert::toString(a.at(1))));
    });
    // The company is converted to a number and the user of the next registration to text, so each
    // setter receives a typed value and not the caller's variant.
    db::registerProcedure("KAVRO.PKG_KAVRO.SET_EMPRESA", [](const Database& d, ProcedureArgs& a) {
        PKG_KAVRO::SET_EMPRESA(d, db::convert::toFloat(a.at(0)));
    });
    db::registerProcedure("KAVRO.PKG_KAVRO.SET_USUARIO", [](const Database& d, ProcedureArgs& a) {
        PKG_KAVRO::SET_USUARIO(d, db::convert::toString(a.at(0)));
    });
    db::registerFunction("KAVRO.PKG_ERRO.MENSAGEM_PKG", [](const Database& d, ProcedureArgs& a) {
        return PKG_ERRO::MENSAGEM_PKG(d, db::convert::toString(a.at(0)));
    });
    db::registerFunction("KAVRO.PKG_ERRO.MENSAGEM_ERRO", [](const Database& d, ProcedureArgs& a) {
        return PKG_ERRO::mensagem_erro(d, db::convert::toString(a.at(0)));
    });
    db::registerProcedure("KAVRO_FIS.PKG_INCONSISTENCIA_CONTABIL.GRAVA_INCONSISTENCIA",
                          [](const Database& d, ProcedureArgs&) { PKG_INCONSISTENCIA_CONTABIL::grava_inconsistencia(d); });
    db::registerProcedure("KAVRO_FIS.PKG_INCONSISTENCIA_CONTABIL.ZERA_INCONSISTENCIA",
                          [](const Database& d, ProcedureArgs&) { PKG_INCONSISTENCIA_CONTABIL::zera_inconsistencia(d); });
    // Arguments are ignored. The handler is registered whatever the backend, and the choice of
    // backend is made inside the routine, at each call.
    db::registerProcedure("KAVRO.SET_NLS_PARAMETERS", [](const Database& d, ProcedureArgs&) { SET_NLS_PARAMETERS(d); });
    db::registerFunction("KAVRO_VEN.PKG_PRODUTO_ORIGEM_COMBUSTIVEL.PRODUTO_TRIBUTACAO_MONOFASICA",
                         [](const Database& d, ProcedureArgs& a) {
                             return PKG_PRODUTO_ORIGEM_COMBUSTIVEL::produto_tributacao_monofasica(
                                 d, db::convert::toFloat(a.at(0)), db::convert::toString(a.at(1)));
                         });
    {
        namespace F = FUNCOES_TRIBUTACAO_ENTRADA;
        // Reads the first argument as the numeric key. The handlers capture this lambda by value
        // because they outlive this function; a capture by reference would leave them pointing at
        // a local that is gone when the first call arrives.
        auto key = [](ProcedureArgs& a) { return db::convert::toFloat(a.at(0)); };
        db::registerFunction("KAVRO_MAT.F_BASE_ICMS", [key](const Database& d, ProcedureArgs& a) { return QVariant(F::F_BASE_ICMS(d, key(a))); });
        db::registerFunction("KAVRO_MAT.F_VALOR_ICMS", [key](const Database& d, ProcedureArgs& a) { return QVariant(F::F_VALOR_ICMS(d, key(a))); });
        db::registerFunction("KAVRO_MAT.F_VALOR_IPI", [key](const Database& d, ProcedureArgs& a) { return QVariant(F::F_VALOR_IPI(d, key(a))); });
        db::registerFunction("KAVRO_MAT.F_ALIQUOTA_ICMS", [key](const Database& d, ProcedureArgs& a) { return QVariant(F::F_ALIQUOTA_ICMS(d, key(a))); });
        db::registerFunction("KAVRO_MAT.F_NATUREZA_OPERACAO", [key](const Database& d, ProcedureArgs& a) { return QVariant(F::F_NATUREZA_OPERACAO(d, key(a))); });
        // Returned without the QVariant wrapping used for the other functions of this block.
        db::registerFunction("KAVRO_MAT.NATUREZA_DEVOLUCAO", [key](const Database& d, ProcedureArgs& a) { return F::NATUREZA_DEVOLUCAO(d, key(a)); });
    }
    {
        namespace N = FUNCOES_NFE_ENTRADA;
        // Declared again because the earlier key went out of scope with its block. It does the
        // same conversion, and the handlers below that use it also hold their own copy.
        auto key = [](ProcedureArgs& a) { return db::convert::toFloat(a.at(0)); };
        db::registerFunction("KAVRO_MAT.CHAVE_ACESSO_NFE", [key](const Database& d, ProcedureArgs& a) {
            return N::CHAVE_ACESSO_NFE(d, key(a), db::convert::toString(a.at(1)));
        });
        // Does not use key: the argument reaches the routine as a variant, since a conversion to a
        // number would turn a textual code into something else.
        db::registerFunction("KAVRO.CODIGO_UF_IBGE", [](const Database& d, ProcedureArgs& a) { return N::CODIGO_UF_IBGE(d, a.at(0)); });
        db::registerFunction("KAVRO_MAT.CONCATENA_CFOP_ENTRADA",
                             [key](const Database& d, ProcedureArgs& a) { return N::CONCATENA_CFOP_ENTRADA(d, key(a)); });
        db::registerFunction("KAVRO.FORMATA_CNPJ", [](const Database&, ProcedureArgs& a) { return FORMATA_CNPJ(a.at(0)); });
        // Its three arguments go in unconverted and no database is involved, so the result depends
        // on what the caller passes.
        db::registerFunction("KAVRO.COMPLETAR_IE",
                             [](const Database&, ProcedureArgs& a) { return N::COMPLETAR_IE(a.at(0), a.at(1), a.at(2)); });
        db::registerFunction("KAVRO_FIS.BASE_ICMS_SUBSTITUICAO_ENTR", [key](const Database& d, ProcedureArgs& a) {
            return QVariant(N::BASE_ICMS_SUBSTITUICAO_ENTR(d, key(a)));
        });
        db::registerFunction("KAVRO_FIS.VALOR_ICMS_SUBSTITUICAO_ENTR", [key](const Database& d, ProcedureArgs& a) {
            return QVariant(N::VALOR_ICMS_SUBSTITUICAO_ENTR(d, key(a)));
        });
    }
    // Both arguments are numbers here, while F_FATOR_CONVERSAO_COMPRA, registered next, takes its
    // second argument as text.
    db::registerFunction("KAVRO_MAT.F_UNIDADE_COMPRA", [](const Database& d, ProcedureArgs& a) {
        return QVariant(F_UNIDADE_COMPRA(d, db::convert::toFloat(a.at(0)), db::convert::toFloat(a.at(1))));
    });
    db::registerFunction("KAVRO_MAT.F_FATOR_CONVERSAO_COMPRA", [](const Database& d, ProcedureArgs& a) {
        return QVariant(F_FATOR_CONVERSAO_COMPRA(d, db::convert::toFloat(a.at(0)), db::convert::toString(a.at(1))));
    });
    db::registerFunction("KAVRO_MAT.PKG_ITEM_ENTRADA.CALCULA_DIFAL_CTE", [](const Database& d, ProcedureArgs& a) {
        return QVariant(PKG_ITEM_ENTRADA::CALCULA_DIFAL_CTE(d, db::convert::toFloat(a.at(0))));
    });
    // One text followed by six numbers, indexes 1 to 6. The calculation gets only these values,
    // with no connection, so it cannot look up anything about the item. CALCULA_VALOR_DIF_ALIQUOTA
    // below has the same shape but stops at index 5.
    db::registerFunction("KAVRO_MAT.PKG_ITEM_ENTRADA.CALCULA_BASE_DIF_ALIQUOTA", [](const Database&, ProcedureArgs& a) {
        return QVariant(PKG_ITEM_ENTRADA::CALCULA_BASE_DIF_ALIQUOTA(db::convert::toString(a.at(0)), numero(a, 1), numero(a, 2),
                                                                    numero(a, 3), numero(a, 4), numero(a, 5), numero(a, 6)));
    });
    db::registerFunction("KAVRO_MAT.PKG_ITEM_ENTRADA.CALCULA_VALOR_DIF_ALIQUOTA", [](const Database&, ProcedureArgs& a) {
        return QVariant(PKG_ITEM_ENTRADA::CALCULA_VALOR_DIF_ALIQUOTA(db::convert::toString(a.at(0)), numero(a, 1), numero(a, 2),
                                                                     numero(a, 3), numero(a, 4), numero(a, 5)));
    });
    // The middle argument is converted to a date and time, between two numbers. Passing it through
    // numero like its neighbours would lose the date.
    db::registerFunction("KAVRO_MAT.CUSTO_MEDIO", [](const Database& d, ProcedureArgs& a) {
        return QVariant(CUSTO_MEDIO(d, db::convert::toFloat(a.at(0)), db::convert::toDateTime(a.at(1)),
                                    db::convert::toFloat(a.at(2))));
    });
    // Mixes three conversions over five arguments: two numbers, two texts and a date with time.
    // The order of the conversions has to follow the order of the SQL arguments.
    db::registerFunction("KAVRO_FIN.PKG_TITULO_PAGAR.LIBERACAOVENCIMENTOPAGAR", [](const Database& d, ProcedureArgs& a) {
        return PKG_TITULO_PAGAR::LiberacaoVencimentoPagar(d, db::convert::toFloat(a.at(0)), db::convert::toFloat(a.at(1)),
                                                          db::convert::toString(a.at(2)), db::convert::toString(a.at(3)),
                                                          db::convert::toDateTime(a.at(4)));
    });
    db::registerFunction("KAVRO_FIN.PKG_OCORRENCIA_PAGAR.PERMISSAO_USUARIO", [](const Database& d, ProcedureArgs& a) {
        return QVariant(PKG_OCORRENCIA_PAGAR::PERMISSAO_USUARIO(d, numero(a, 0)));
    });
    db::registerProcedure("KAVRO_FIN.PKG_OCORRENCIA_PAGAR.ATUALIZA_TITULO",
                          [](const Database& d, ProcedureArgs& a) { PKG_OCORRENCIA_PAGAR::ATUALIZA_TITULO(d, numero(a, 0)); });
    db::registerFunction("KAVRO.PERMISSAO_EMPRESA", [](const Database& d, ProcedureArgs& a) {
        return QVariant(PERMISSAO_EMPRESA(d, db::convert::toFloat(a.at(0))));
    });
    db::registerProcedure("KAVRO_MAT.PKG_NOTA_ENTRADA.SET_NOTA_SUPRIMENTO", [](const Database& d, ProcedureArgs& a) {
        PKG_NOTA_ENTRADA::SET_NOTA_SUPRIMENTO(d, db::convert::toFloat(a.at(0)));
    });
    // A second DESCRICAO_SITUACAO is registered next under KAVRO_NFE. This one describes a
    // situation from one argument; the other also takes a text. The schema in the name decides
    // which of them a caller gets.
    db::registerFunction("KAVRO_PDV.DESCRICAO_SITUACAO",
                         [](const Database&, ProcedureArgs& a) { return KAVRO_PDV::DESCRICAO_SITUACAO(a.at(0)); });
    db::registerFunction("KAVRO_NFE.DESCRICAO_SITUACAO", [](const Database&, ProcedureArgs& a) {
        return KAVRO_NFE::DESCRICAO_SITUACAO(a.at(0), db::convert::toString(a.at(1)));
    });
    // From here to the item generation below, the keys and other values travel as variants, unlike
    // the invoice routines above that convert keys with numero. Each routine therefore decides for
    // itself how to treat a Null.
    db::registerProcedure("KAVRO_NFE.PKG_NOTA_FISCAL.SETARFORMAEMISSAO", [](const Database& d, ProcedureArgs& a) {
        PKG_NOTA_FISCAL::SETARFORMAEMISSAO(d, a.at(0), a.at(1), a.at(2));
    });
    db::registerProcedure("KAVRO_NFE.PKG_NOTA_FISCAL.DENEGAR_NFE_FACADE", [](const Database& d, ProcedureArgs& a) {
        PKG_NOTA_FISCAL::DENEGAR_NFE_FACADE(d, a.at(0));
    });
    db::registerProcedure("KAVRO_NFE.PKG_NOTA_FISCAL.VALIDAREGRATRANSPORTADORA", [](const Database& d, ProcedureArgs& a) {
        PKG_NOTA_FISCAL::VALIDAREGRATRANSPORTADORA(d, a.at(0));
    });
    // Seven variants in SQL order, indexes 0 to 6. As they share one type, a wrong order is not
    // caught at compile time.
    db::registerProcedure("KAVRO_NFE.PKG_NOTA_FISCAL.CANCELAR_NFE", [](const Database& d, ProcedureArgs& a) {
        PKG_NOTA_FISCAL::CANCELAR_NFE(d, a.at(0), a.at(1), a.at(2), a.at(3), a.at(4), a.at(5), a.at(6));
    });
    db::registerProcedure("KAVRO_FIS.PKG_CTE.CANCELAR_CTE", [](const Database& d, ProcedureArgs& a) {
        PKG_CTE::CANCELAR_CTE(d, a.at(0), a.at(1), a.at(2));
    });
    db::registerProcedure("KAVRO_FIS.PKG_CTE.DESFATURAR_CTE",
                          [](const Database& d, ProcedureArgs& a) { PKG_CTE::DESFATURAR_CTE(d, a.at(0), a.at(1)); });
    db::registerProcedure("KAVRO_FIS.PKG_CTE.DESFATURAR_CTE_ROMANEIO",
                          [](const Database& d, ProcedureArgs& a) { PKG_CTE::DESFATURAR_CTE_ROMANEIO(d, a.at(0), a.at(1)); });
    db::registerProcedure("KAVRO_FIS.PKG_CTE.GERAR_NOTA_ENTRADA_CARTA_FRETE",
                          [](const Database& d, ProcedureArgs& a) { PKG_CTE::GERAR_NOTA_ENTRADA_CARTA_FRETE(d, a.at(0)); });
    db::registerProcedure("KAVRO_VEN.PKG_NOTA_SAIDA.DESFAZER_FATURAMENTO", [](const Database& d, ProcedureArgs& a) {
        PKG_NOTA_SAIDA::DESFAZER_FATURAMENTO(d, a.at(0), a.at(1));
    });
    db::registerProcedure("KAVRO_NFE.PKG_NOTA_FISCAL.GERAR_NFE", [](const Database& d, ProcedureArgs& a) {
        PKG_NOTA_FISCAL::GERAR_NFE(d, a.at(0), a.at(1), a.at(2));
    });
    // Belongs to a different package from GERAR_NFE just above, though both take three variants;
    // the handlers differ only in the namespace they call.
    db::registerProcedure("KAVRO_NFE.PKG_ITEM_NOTA.GERAR_ITEM_NFE", [](const Database& d, ProcedureArgs& a) {
        PKG_ITEM_NOTA::GERAR_ITEM_NFE(d, a.at(0), a.at(1), a.at(2));
    });
    db::registerFunction("KAVRO_NFE.DESCRICAO_FORMA_EMISSAO",
                         [](const Database&, ProcedureArgs& a) { return KAVRO_NFE::DESCRICAO_FORMA_EMISSAO(a.at(0)); });
    // SITUACAO in and out, COR_LABEL out
    db::registerProcedure("KAVRO_NFE.DESCRICAO_SITUACAO_TELAS", [](const Database&, ProcedureArgs& a) {
        // The situation is read and converted before the results are written, so overwriting
        // argument 0 afterwards cannot disturb the input. Both results come back in one struct.
        const KAVRO_NFE::SituacaoTela t = KAVRO_NFE::DESCRICAO_SITUACAO_TELAS(db::convert::toString(a.at(0)));
        // Puts the description over the code the caller sent, and the colour goes to index 1. Each
        // output is tested separately, so a call that binds only the first parameter still gets
        // the situation.
        if (a.params.size() > 0 && a.params[0])
            a.params[0]->setAsString(t.situacao);
        if (a.params.size() > 1 && a.params[1])
            a.params[1]->setAsString(t.corLabel);
    });
}

} // namespace kavro::dbpackages
