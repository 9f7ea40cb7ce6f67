/*
 * Builds the SQL that inserts, modifies and deletes rows of KAVRO_MAT.ITEM_ENTRADA, and the
 * narrower updates used when header amounts are spread over the items. One column table feeds the
 * editor's insert and modify statements, and the modify expressions are also parsed back so that
 * itemComoGravado can tell whether a save would change the row. Writers without the editor take
 * another path: a LayoutItemEntrada fixes the columns and the INSERT text, a RegistroItemEntrada
 * holds one row's values, and insereItemEntrada binds and runs them. A bound column left without a
 * value stops that path before anything is executed.
 */
#include "inbound/itens/UpdItemEntrada.h"

#include "core/VersaoRegistro.h"

#include <QRegularExpression>
#include <QString>
#include <stdexcept>
#include <string>
#include <vector>

namespace kavro::inbound {
namespace {

// A written column and the expression of its value on insert and on modify (nullptr: not written).
struct ColunaItem {
    // Column name in the table. The field that supplies its value is named in the expressions and
    // may be a different one.
    const char* nome;
    // Placed as it stands in the VALUES list of the insert; nullptr leaves the column out of the
    // statement.
    const char* insere;
    // Also parsed by leAlteracoes, which understands a plain parameter or NVL of a parameter with
    // an integer. An expression of another form still works in the UPDATE, but makes
    // itemComoGravado answer false for every row.
    const char* altera;
};

// The single list behind sqlInsereItemEntrada, sqlAlteraItemEntrada and leAlteracoes, so a column
// added here reaches the three together. The key SEQUENCIAL_ITEM_ENTRADA is absent because each of
// them adds it itself; listing it here would name it twice in the statements.
const std::vector<ColunaItem>& colunasItem()
{
    // A bare parameter lets Null through, while NVL stores its default: 0 in most rows, but 9 for
    // MOTREDADREM. Some columns read a field of another name: the LIBERADO_ columns and
    // LIBERA_VALOR_DESONERACAO take fields ending in 1, and ALIQUOTA_ICMS_NFE and ALIQUOTA_IPI_NFE
    // repeat ICMS and IPI. SITUACAO_TRIBUTARIA_ICMS starts as a copy of CODIGO_SITUACAO_TRIBUTARIA
    // on insert and follows its own field on modify. SEQUENCIAL_MATERIAL is written on insert
    // alone, OPERACAO_ST_DIEF on modify alone.
    static const std::vector<ColunaItem> c = {
        {"SEQUENCIAL_NOTA_ENTRADA", ":SEQUENCIAL_NOTA_ENTRADA", ":SEQUENCIAL_NOTA_ENTRADA"},
        {"CODIGO_MATERIAL", ":CODIGO_MATERIAL", ":CODIGO_MATERIAL"},
        {"CODIGO_ALMOXARIFADO", ":CODIGO_ALMOXARIFADO", ":CODIGO_ALMOXARIFADO"},
        {"SEQUENCIAL_MATERIAL", ":SEQUENCIAL_MATERIAL", nullptr},
        {"UTILIZACAO", ":UTILIZACAO", ":UTILIZACAO"},
        {"APLICACAO_DIRETA", ":APLICACAO_DIRETA", ":APLICACAO_DIRETA"},
        {"DETALHES", ":DETALHES", ":DETALHES"},
        {"QUANTIDADE", "NVL(:QUANTIDADE, 0)", "NVL(:QUANTIDADE, 0)"},
        {"QUANTIDADE_CONFERIDA", "NVL(:QUANTIDADE_CONFERIDA, 0)", "NVL(:QUANTIDADE_CONFERIDA, 0)"},
        {"QUANTIDADE_UND", "NVL(:QUANTIDADE_UND, 0)", "NVL(:QUANTIDADE_UND, 0)"},
        {"QUANTIDADE_CONVERSAO", "NVL(:QUANTIDADE_CONVERSAO, 0)", "NVL(:QUANTIDADE_CONVERSAO, 0)"},
        {"UNIDADE_ENTRADA", ":UNIDADE_ENTRADA", ":UNIDADE_ENTRADA"},
        {"CODIGO_UNIDADE_MEDIDA", ":CODIGO_UNIDADE_MEDIDA", ":CODIGO_UNIDADE_MEDIDA"},
        {"QUANTIDADE_CAIXA", ":QUANTIDADE_CAIXA", ":QUANTIDADE_CAIXA"},
        {"QUANTIDADE_AUXILIAR", ":QUANTIDADE_AUXILIAR", ":QUANTIDADE_AUXILIAR"},
        {"VALOR_UNITARIO_ITEM", ":VALOR_UNITARIO_ITEM", ":VALOR_UNITARIO_ITEM"},
        {"VALOR_MERCADORIA", "NVL(:VALOR_MERCADORIA, 0)", "NVL(:VALOR_MERCADORIA, 0)"},
        {"VALOR_TOTAL", "NVL(:VALOR_TOTAL, 0)", "NVL(:VALOR_TOTAL, 0)"},
        {"VALOR_UNITARIO", "NVL(:VALOR_UNITARIO, 0)", "NVL(:VALOR_UNITARIO, 0)"},
        {"PERCENTUAL_DESCONTO", "NVL(:PERCENTUAL_DESCONTO, 0)", "NVL(:PERCENTUAL_DESCONTO, 0)"},
        {"VALOR_DESCONTO", "NVL(:VALOR_DESCONTO, 0)", "NVL(:VALOR_DESCONTO, 0)"},
        {"PERCENTUAL_ACRESCIMO", "NVL(:PERCENTUAL_ACRESCIMO, 0)", "NVL(:PERCENTUAL_ACRESCIMO, 0)"},
        {"VALOR_ACRESCIMO", "NVL(:VALOR_ACRESCIMO, 0)", "NVL(:VALOR_ACRESCIMO, 0)"},
        {"PERCENTUAL_DESCONTO_ITEM", ":PERCENTUAL_DESCONTO_ITEM", ":PERCENTUAL_DESCONTO_ITEM"},
        {"VALOR_DESCONTO_ITEM", ":VALOR_DESCONTO_ITEM", ":VALOR_DESCONTO_ITEM"},
        {"VALOR_FRETE", ":VALOR_FRETE", ":VALOR_FRETE"},
        {"DESPESAS_ACESSORIAS", ":DESPESAS_ACESSORIAS", ":DESPESAS_ACESSORIAS"},
        {"NAO_CONSIDERA_DESCONTO", ":NAO_CONSIDERA_DESCONTO", ":NAO_CONSIDERA_DESCONTO"},
        {"CODIGO_SITUACAO_TRIBUTARIA", ":CODIGO_SITUACAO_TRIBUTARIA", ":CODIGO_SITUACAO_TRIBUTARIA"},
        {"SITUACAO_TRIBUTARIA_ICMS", ":CODIGO_SITUACAO_TRIBUTARIA", ":SITUACAO_TRIBUTARIA_ICMS"},
        {"CODIGO_NATUREZA_OPERACAO", ":CODIGO_NATUREZA_OPERACAO", ":CODIGO_NATUREZA_OPERACAO"},
        {"ICMS", "NVL(:ICMS, 0)", "NVL(:ICMS, 0)"},
        {"REDUCAO_ICMS", "NVL(:REDUCAO_ICMS, 0)", "NVL(:REDUCAO_ICMS, 0)"},
        {"CREDITA_ICMS", "NVL(:CREDITA_ICMS, 0)", "NVL(:CREDITA_ICMS, 0)"},
        {"BASE_CALCULO_ICMS", ":BASE_CALCULO_ICMS", ":BASE_CALCULO_ICMS"},
        {"VALOR_ICMS_NFE", ":VALOR_ICMS_NFE", ":VALOR_ICMS_NFE"},
        {"VALOR_ICMS_DESTACADO_NFE", ":VALOR_ICMS_DESTACADO_NFE", ":VALOR_ICMS_DESTACADO_NFE"},
        {"ICMS_DIFERIDO", ":ICMS_DIFERIDO", ":ICMS_DIFERIDO"},
        {"DESTACA_IPI_BASE_CALCULO_ICMS", ":DESTACA_IPI_BASE_CALCULO_ICMS", ":DESTACA_IPI_BASE_CALCULO_ICMS"},
        {"ALIQUOTA_DESONERACAO", "NVL(:ALIQUOTA_DESONERACAO, 0)", "NVL(:ALIQUOTA_DESONERACAO, 0)"},
        {"VALOR_DESONERACAO", "NVL(:VALOR_DESONERACAO, 0)", "NVL(:VALOR_DESONERACAO, 0)"},
        {"LIBERA_VALOR_DESONERACAO", "NVL(:LIBERA_VALOR_DESONERACAO1, 0)", "NVL(:LIBERA_VALOR_DESONERACAO1, 0)"},
        {"MOTIVO_DESONERACAO_ICMS", ":MOTIVO_DESONERACAO_ICMS", ":MOTIVO_DESONERACAO_ICMS"},
        {"COD_AJUSTE_ICMS_DESONERADO", ":COD_AJUSTE_ICMS_DESONERADO", ":COD_AJUSTE_ICMS_DESONERADO"},
        {"OPERACAO_ST_DIEF", nullptr, ":OPERACAO_ST_DIEF"},
        {"TRIBUTACAO_ALTERADA_MANUAL", ":TRIBUTACAO_ALTERADA_MANUAL", ":TRIBUTACAO_ALTERADA_MANUAL"},
        {"BASE_CALCULO_ICMS_ST", ":BASE_CALCULO_ICMS_ST", ":BASE_CALCULO_ICMS_ST"},
        {"ALIQUOTA_ICMS_ST", ":ALIQUOTA_ICMS_ST", ":ALIQUOTA_ICMS_ST"},
        {"ALIQUOTA_REDUCAO_ICMS_ST", ":ALIQUOTA_REDUCAO_ICMS_ST", ":ALIQUOTA_REDUCAO_ICMS_ST"},
        {"VALOR_ICMS_ST", ":VALOR_ICMS_ST", ":VALOR_ICMS_ST"},
        {"CREDITA_ICMS_ST", ":CREDITA_ICMS_ST", ":CREDITA_ICMS_ST"},
        {"FORMATO_ICMS_ST_RETIDO", ":FORMATO_ICMS_ST_RETIDO", ":FORMATO_ICMS_ST_RETIDO"},
        {"BASE_CALCULO_ICMS_ST_RETIDO", ":BASE_CALCULO_ICMS_ST_RETIDO", ":BASE_CALCULO_ICMS_ST_RETIDO"},
        {"ALIQUOTA_ICMS_ST_RETIDO", ":ALIQUOTA_ICMS_ST_RETIDO", ":ALIQUOTA_ICMS_ST_RETIDO"},
        {"ALIQUOTA_RED_ICMS_ST_RETIDO", ":ALIQUOTA_RED_ICMS_ST_RETIDO", ":ALIQUOTA_RED_ICMS_ST_RETIDO"},
        {"VALOR_ICMS_ST_RETIDO", ":VALOR_ICMS_ST_RETIDO", ":VALOR_ICMS_ST_RETIDO"},
        {"DIFERENCIAL_ALIQUOTA", ":DIFERENCIAL_ALIQUOTA", ":DIFERENCIAL_ALIQUOTA"},
        {"ALIQUOTA_ICMS_INTERNO", ":ALIQUOTA_ICMS_INTERNO", ":ALIQUOTA_ICMS_INTERNO"},
        {"ALIQUOTA_ESTADO_ORIGEM", ":ALIQUOTA_ESTADO_ORIGEM", ":ALIQUOTA_ESTADO_ORIGEM"},
        {"CREDITA_DIFERENCIAL_ALIQUOTA", ":CREDITA_DIFERENCIAL_ALIQUOTA", ":CREDITA_DIFERENCIAL_ALIQUOTA"},
        {"BASE_DIFERENCIAL_ALIQUOTA", ":BASE_DIFERENCIAL_ALIQUOTA", ":BASE_DIFERENCIAL_ALIQUOTA"},
        {"LIBERA_BASE_DIF_ALIQUOTA", ":LIBERA_BASE_DIF_ALIQUOTA", ":LIBERA_BASE_DIF_ALIQUOTA"},
        {"VALOR_DIFERENCIAL_ALIQUOTA", ":VALOR_DIFERENCIAL_ALIQUOTA", ":VALOR_DIFERENCIAL_ALIQUOTA"},
        {"FORMA_CALCULO_DIFAL", ":FORMA_CALCULO_DIFAL", ":FORMA_CALCULO_DIFAL"},
        {"DIFAL_BASE_ICMS_DESTINO", ":DIFAL_BASE_ICMS_DESTINO", ":DIFAL_BASE_ICMS_DESTINO"},
        {"DIFAL_ALIQUOTA_ICMS_DESTINO", ":DIFAL_ALIQUOTA_ICMS_DESTINO", ":DIFAL_ALIQUOTA_ICMS_DESTINO"},
        {"DIFAL_VALOR_ICMS_DESTINO", ":DIFAL_VALOR_ICMS_DESTINO", ":DIFAL_VALOR_ICMS_DESTINO"},
        {"DIFAL_ALIQUOTA_REDUCAO_DESTINO", ":DIFAL_ALIQUOTA_REDUCAO_DESTINO", ":DIFAL_ALIQUOTA_REDUCAO_DESTINO"},
        {"DIFAL_PERCENTUAL_PARTILHA", ":DIFAL_PERCENTUAL_PARTILHA", ":DIFAL_PERCENTUAL_PARTILHA"},
        {"DIFAL_PERCENTUAL_POBREZA", ":DIFAL_PERCENTUAL_POBREZA", ":DIFAL_PERCENTUAL_POBREZA"},
        {"DIFAL_VALOR_COMBATE_POBREZA", ":DIFAL_VALOR_COMBATE_POBREZA", ":DIFAL_VALOR_COMBATE_POBREZA"},
        {"DIFAL_VALOR_ICMS_INICIO", ":DIFAL_VALOR_ICMS_INICIO", ":DIFAL_VALOR_ICMS_INICIO"},
        {"DIFAL_ALIQUOTA_INTERESTADUAL", ":DIFAL_ALIQUOTA_INTERESTADUAL", ":DIFAL_ALIQUOTA_INTERESTADUAL"},
        {"PERCENTUAL_DESTINO", ":PERCENTUAL_DESTINO", ":PERCENTUAL_DESTINO"},
        {"QBCMONORETEN", ":QBCMONORETEN", ":QBCMONORETEN"},
        {"LIBERA_QBCMONORETEN", "NVL(:LIBERA_QBCMONORETEN, 0)", "NVL(:LIBERA_QBCMONORETEN, 0)"},
        {"ADREMICMSRETEN", ":ADREMICMSRETEN", ":ADREMICMSRETEN"},
        {"VICMSMONORETEN", ":VICMSMONORETEN", ":VICMSMONORETEN"},
        {"LIBERA_VICMSMONORETEN", "NVL(:LIBERA_VICMSMONORETEN, 0)", "NVL(:LIBERA_VICMSMONORETEN, 0)"},
        {"MOTREDADREM", "NVL(:MOTREDADREM, 9)", "NVL(:MOTREDADREM, 9)"},
        {"VICMSMONOOP", ":VICMSMONOOP", ":VICMSMONOOP"},
        {"VICMSMONODIF", ":VICMSMONODIF", ":VICMSMONODIF"},
        {"QBCMONORET", ":QBCMONORET", ":QBCMONORET"},
        {"LIBERA_QBCMONORET", "NVL(:LIBERA_QBCMONORET, 0)", "NVL(:LIBERA_QBCMONORET, 0)"},
        {"ADREMICMSRET", ":ADREMICMSRET", ":ADREMICMSRET"},
        {"VICMSMONORET", ":VICMSMONORET", ":VICMSMONORET"},
        {"LIBERA_VICMSMONORET", "NVL(:LIBERA_VICMSMONORET, 0)", "NVL(:LIBERA_VICMSMONORET, 0)"},
        {"PERCENTUAL_INDICE_MISTURA", ":PERCENTUAL_INDICE_MISTURA", ":PERCENTUAL_INDICE_MISTURA"},
        {"CODIGO_PRODUTO_ANP", ":CODIGO_PRODUTO_ANP", ":CODIGO_PRODUTO_ANP"},
        {"MODALIDADE_ICMS_ST", ":MODALIDADE_ICMS_ST", ":MODALIDADE_ICMS_ST"},
        {"ID_CLASSIFICACAO_FISCAL", ":ID_CLASSIFICACAO_FISCAL", ":ID_CLASSIFICACAO_FISCAL"},
        {"SITUACAO_TRIBUTARIA_IPI", ":SITUACAO_TRIBUTARIA_IPI", ":SITUACAO_TRIBUTARIA_IPI"},
        {"IPI", "NVL(:IPI, 0)", "NVL(:IPI, 0)"},
        {"CREDITA_IPI", "NVL(:CREDITA_IPI, 0)", "NVL(:CREDITA_IPI, 0)"},
        {"BASE_CALCULO_IPI", ":BASE_CALCULO_IPI", ":BASE_CALCULO_IPI"},
        {"VALOR_IPI", "NVL(:VALOR_IPI, 0)", "NVL(:VALOR_IPI, 0)"},
        {"VALOR_IPI_NFE", ":VALOR_IPI_NFE", ":VALOR_IPI_NFE"},
        {"SITUACAO_TRIBUTARIA_PIS", ":SITUACAO_TRIBUTARIA_PIS", ":SITUACAO_TRIBUTARIA_PIS"},
        {"SITUACAO_TRIBUTARIA_COFINS", ":SITUACAO_TRIBUTARIA_COFINS", ":SITUACAO_TRIBUTARIA_COFINS"},
        {"CREDITA_PIS", ":CREDITA_PIS", ":CREDITA_PIS"},
        {"CREDITA_COFINS", ":CREDITA_COFINS", ":CREDITA_COFINS"},
        {"ALIQUOTA_PIS", ":ALIQUOTA_PIS", ":ALIQUOTA_PIS"},
        {"ALIQUOTA_COFINS", ":ALIQUOTA_COFINS", ":ALIQUOTA_COFINS"},
        {"ALIQUOTA_PERCENTUAL_PIS", ":ALIQUOTA_PERCENTUAL_PIS", ":ALIQUOTA_PERCENTUAL_PIS"},
        {"ALIQUOTA_PERCENTUAL_COFINS", ":ALIQUOTA_PERCENTUAL_COFINS", ":ALIQUOTA_PERCENTUAL_COFINS"},
        {"BASE_CALCULO_PIS", ":BASE_CALCULO_PIS", ":BASE_CALCULO_PIS"},
        {"BASE_CALCULO_COFINS", ":BASE_CALCULO_COFINS", ":BASE_CALCULO_COFINS"},
        {"VALOR_PIS_NFE", ":VALOR_PIS_NFE", ":VALOR_PIS_NFE"},
        {"VALOR_COFINS_NFE", ":VALOR_COFINS_NFE", ":VALOR_COFINS_NFE"},
        {"CREDITO_PRESUMIDO_PIS_COFINS", ":CREDITO_PRESUMIDO_PIS_COFINS", ":CREDITO_PRESUMIDO_PIS_COFINS"},
        {"CODIGO_TIPO_CREDITO", ":CODIGO_TIPO_CREDITO", ":CODIGO_TIPO_CREDITO"},
        {"CODIGO_BASE_CREDITO", ":CODIGO_BASE_CREDITO", ":CODIGO_BASE_CREDITO"},
        {"BASE_CALCULO_ISS", ":BASE_CALCULO_ISS", ":BASE_CALCULO_ISS"},
        {"ALIQUOTA_ISS", ":ALIQUOTA_ISS", ":ALIQUOTA_ISS"},
        {"VALOR_ISS", ":VALOR_ISS", ":VALOR_ISS"},
        {"NUMERO_DI", ":NUMERO_DI", ":NUMERO_DI"},
        {"DATA_REGISTRO_DI", ":DATA_REGISTRO_DI", ":DATA_REGISTRO_DI"},
        {"TIPO_DI", ":TIPO_DI", ":TIPO_DI"},
        {"ID_ENTIDADE_EXPORTADOR", ":ID_ENTIDADE_EXPORTADOR", ":ID_ENTIDADE_EXPORTADOR"},
        {"NUMERO_ACDRAW", ":NUMERO_ACDRAW", ":NUMERO_ACDRAW"},
        {"LOCAL_DESEMBARACO", ":LOCAL_DESEMBARACO", ":LOCAL_DESEMBARACO"},
        {"UF_DESEMBARACO", ":UF_DESEMBARACO", ":UF_DESEMBARACO"},
        {"DATA_DESEMBARACO", ":DATA_DESEMBARACO", ":DATA_DESEMBARACO"},
        {"BASE_CALCULO_IMPORTACAO", ":BASE_CALCULO_IMPORTACAO", ":BASE_CALCULO_IMPORTACAO"},
        {"DESPESAS_ADUANEIRAS", ":DESPESAS_ADUANEIRAS", ":DESPESAS_ADUANEIRAS"},
        {"VALOR_IMPOSTO_IMPORTACAO", ":VALOR_IMPOSTO_IMPORTACAO", ":VALOR_IMPOSTO_IMPORTACAO"},
        {"IOF", ":IOF", ":IOF"},
        {"TPVIA_TRANSPORTE_INTERMEDIARIO", ":TPVIA_TRANSPORTE_INTERMEDIARIO", ":TPVIA_TRANSPORTE_INTERMEDIARIO"},
        {"IMPORT_VALOR_ADICIONAL_RENOV", ":IMPORT_VALOR_ADICIONAL_RENOV", ":IMPORT_VALOR_ADICIONAL_RENOV"},
        {"IMPORT_TIPO_INTERMEDIADOR", ":IMPORT_TIPO_INTERMEDIADOR", ":IMPORT_TIPO_INTERMEDIADOR"},
        {"IMPORT_ID_ENTIDADE_INTER", ":IMPORT_ID_ENTIDADE_INTER", ":IMPORT_ID_ENTIDADE_INTER"},
        {"NCM", ":NCM", ":NCM"},
        {"ID_BEM", ":ID_BEM", ":ID_BEM"},
        {"DESCRICAO_BEM", ":DESCRICAO_BEM", ":DESCRICAO_BEM"},
        {"COMPLEMENTO_BEM", ":COMPLEMENTO_BEM", ":COMPLEMENTO_BEM"},
        {"ID_CATEGORIA_BEM", ":ID_CATEGORIA_BEM", ":ID_CATEGORIA_BEM"},
        {"ID_MARCA_BEM", ":ID_MARCA_BEM", ":ID_MARCA_BEM"},
        {"ID_MODELO_BEM", ":ID_MODELO_BEM", ":ID_MODELO_BEM"},
        {"NUMERO_SERIE_BEM", ":NUMERO_SERIE_BEM", ":NUMERO_SERIE_BEM"},
        {"VALOR_BASE_DEPRECIACAO_BEM", ":VALOR_BASE_DEPRECIACAO_BEM", ":VALOR_BASE_DEPRECIACAO_BEM"},
        {"VIDA_UTIL_BEM", ":VIDA_UTIL_BEM", ":VIDA_UTIL_BEM"},
        {"TAXA_DEPRECIACAO_BEM", ":TAXA_DEPRECIACAO_BEM", ":TAXA_DEPRECIACAO_BEM"},
        {"VALOR_DEPRECIACAO_ACUMULADA", ":VALOR_DEPRECIACAO_ACUMULADA", ":VALOR_DEPRECIACAO_ACUMULADA"},
        {"CODIGO_OBJETO_CUSTO_BEM", ":CODIGO_OBJETO_CUSTO_BEM", ":CODIGO_OBJETO_CUSTO_BEM"},
        {"ID_LOCAL_BEM", ":ID_LOCAL_BEM", ":ID_LOCAL_BEM"},
        {"RESPONSAVEL_BEM", ":RESPONSAVEL_BEM", ":RESPONSAVEL_BEM"},
        {"OBSERVACAO_LOCAL_BEM", ":OBSERVACAO_LOCAL_BEM", ":OBSERVACAO_LOCAL_BEM"},
        {"CODIGO_BEM_INICIAL", ":CODIGO_BEM_INICIAL", ":CODIGO_BEM_INICIAL"},
        {"ID_AGREGADO", ":ID_AGREGADO", ":ID_AGREGADO"},
        {"NUMERO_PLACA_REGISTRO", ":NUMERO_PLACA_REGISTRO", ":NUMERO_PLACA_REGISTRO"},
        {"GERAR_CIAP_BEM", ":GERAR_CIAP_BEM", ":GERAR_CIAP_BEM"},
        {"VALOR_BASE_CIAP_BEM", ":VALOR_BASE_CIAP_BEM", ":VALOR_BASE_CIAP_BEM"},
        {"NUMERO_PARCELA_CIAP_BEM", ":NUMERO_PARCELA_CIAP_BEM", ":NUMERO_PARCELA_CIAP_BEM"},
        {"VALOR_ORIGINAL_CIAP_BEM", ":VALOR_ORIGINAL_CIAP_BEM", ":VALOR_ORIGINAL_CIAP_BEM"},
        {"IMPRIME_OBS_LIVROS", ":IMPRIME_OBS_LIVROS", ":IMPRIME_OBS_LIVROS"},
        {"IMPRIME_OBS_ALIQUOTA_ICMS", ":IMPRIME_OBS_ALIQUOTA_ICMS", ":IMPRIME_OBS_ALIQUOTA_ICMS"},
        {"IMPRIME_OBS_VALOR_ICMS", ":IMPRIME_OBS_VALOR_ICMS", ":IMPRIME_OBS_VALOR_ICMS"},
        {"IMPRIME_OBS_BASE_CALCULO_ICMS", ":IMPRIME_OBS_BASE_CALCULO_ICMS", ":IMPRIME_OBS_BASE_CALCULO_ICMS"},
        {"IMPRIME_OBS_CST_ICMS_NOTA", ":IMPRIME_OBS_CST_ICMS_NOTA", ":IMPRIME_OBS_CST_ICMS_NOTA"},
        {"IMPRIME_OBS_ALIQUOTA_REDUCAO", ":IMPRIME_OBS_ALIQUOTA_REDUCAO", ":IMPRIME_OBS_ALIQUOTA_REDUCAO"},
        {"IVA_INCISO", ":IVA_INCISO", ":IVA_INCISO"},
        {"IVA_CAIXA", ":IVA_CAIXA", ":IVA_CAIXA"},
        {"PREV_POSSUI_CONTRIBUICAO", ":PREV_POSSUI_CONTRIBUICAO", ":PREV_POSSUI_CONTRIBUICAO"},
        {"CODIGO_TIPO_IMPOSTO", ":CODIGO_TIPO_IMPOSTO", ":CODIGO_TIPO_IMPOSTO"},
        {"CODIGO_TIPO_SERVICO", ":CODIGO_TIPO_SERVICO", ":CODIGO_TIPO_SERVICO"},
        {"PREV_BASE_CALCULO", ":PREV_BASE_CALCULO", ":PREV_BASE_CALCULO"},
        {"PREV_ALIQUOTA", ":PREV_ALIQUOTA", ":PREV_ALIQUOTA"},
        {"PREV_RETENCAO_SUBCONTRATADO", ":PREV_RETENCAO_SUBCONTRATADO", ":PREV_RETENCAO_SUBCONTRATADO"},
        {"PREV_BASE_15_ANOS", ":PREV_BASE_15_ANOS", ":PREV_BASE_15_ANOS"},
        {"PREV_BASE_20_ANOS", ":PREV_BASE_20_ANOS", ":PREV_BASE_20_ANOS"},
        {"PREV_BASE_25_ANOS", ":PREV_BASE_25_ANOS", ":PREV_BASE_25_ANOS"},
        {"PREV_ALIQUOTA_15_ANOS", ":PREV_ALIQUOTA_15_ANOS", ":PREV_ALIQUOTA_15_ANOS"},
        {"PREV_ALIQUOTA_20_ANOS", ":PREV_ALIQUOTA_20_ANOS", ":PREV_ALIQUOTA_20_ANOS"},
        {"PREV_ALIQUOTA_25_ANOS", ":PREV_ALIQUOTA_25_ANOS", ":PREV_ALIQUOTA_25_ANOS"},
        {"PREV_RETENCAO_PRINCIPAL", ":PREV_RETENCAO_PRINCIPAL", ":PREV_RETENCAO_PRINCIPAL"},
        {"PREV_RETENCAO_ADICIONAL", ":PREV_RETENCAO_ADICIONAL", ":PREV_RETENCAO_ADICIONAL"},
        {"LIBERA_RETENCAO_PRINCIPAL", ":LIBERA_RETENCAO_PRINCIPAL", ":LIBERA_RETENCAO_PRINCIPAL"},
        {"LIBERA_RETENCAO_ADICIONAL", ":LIBERA_RETENCAO_ADICIONAL", ":LIBERA_RETENCAO_ADICIONAL"},
        {"LIBERADO_VALOR_ICMS_NFE", "NVL(:LIBERADO_VALOR_ICMS_NFE1, 0)", "NVL(:LIBERADO_VALOR_ICMS_NFE1, 0)"},
        {"LIBERADO_VALOR_IPI_NFE", "NVL(:LIBERADO_VALOR_IPI_NFE1, 0)", "NVL(:LIBERADO_VALOR_IPI_NFE1, 0)"},
        {"LIBERADO_VALOR_PIS_NFE", "NVL(:LIBERADO_VALOR_PIS_NFE1, 0)", "NVL(:LIBERADO_VALOR_PIS_NFE1, 0)"},
        {"LIBERADO_VALOR_COFINS_NFE", "NVL(:LIBERADO_VALOR_COFINS_NFE1, 0)", "NVL(:LIBERADO_VALOR_COFINS_NFE1, 0)"},
        {"LIBERADO_VALOR_ISS", "NVL(:LIBERADO_VALOR_ISS1, 0)", "NVL(:LIBERADO_VALOR_ISS1, 0)"},
        {"SEQUENCIAL_NOTA_SAIDA", ":SEQUENCIAL_NOTA_SAIDA", ":SEQUENCIAL_NOTA_SAIDA"},
        {"ID_PARAMETRO_IMP_ENT_ICMS", ":ID_PARAMETRO_IMP_ENT_ICMS", ":ID_PARAMETRO_IMP_ENT_ICMS"},
        {"ID_PARAMETRO_IMP_ENT_IPI", ":ID_PARAMETRO_IMP_ENT_IPI", ":ID_PARAMETRO_IMP_ENT_IPI"},
        {"ID_PARAMETRO_IMP_ENT_PISCOFINS", ":ID_PARAMETRO_IMP_ENT_PISCOFINS", ":ID_PARAMETRO_IMP_ENT_PISCOFINS"},
        {"ALIQUOTA_ICMS_NFE", "NVL(:ICMS, 0)", "NVL(:ICMS, 0)"},
        {"ALIQUOTA_IPI_NFE", "NVL(:IPI, 0)", "NVL(:IPI, 0)"},
    };
    return c;
}

// The INSERT of the item row's columns with their values' expressions.
QStringList insercaoItem(const QString& inicio, const QStringList& nomes, const QStringList& valores)
{
    // Names and values are matched by position, so both lists must have the same length and order;
    // a value out of place would go into a neighbouring column.
    return {inicio, QStringLiteral("  (") + nomes.join(QStringLiteral(",\n   ")) + QStringLiteral(")"), QStringLiteral("VALUES"),
            QStringLiteral("  (") + valores.join(QStringLiteral(",\n   ")) + QStringLiteral(")")};
}

// Being noreturn, it lets the coluna accessors use the position right after their check without a
// return on the failing branch.
[[noreturn]] void colunaForaDoLayout(std::string_view nome)
{
    // A logic_error because the cause is a column name in the calling code that its layout does
    // not bind, not the data of the row.
    throw std::logic_error("KAVRO_MAT.ITEM_ENTRADA: column not bound by the layout: " + std::string(nome));
}

} // namespace

// Starts from the key and adds the table's columns that have an insert expression. Names and
// values grow in the same pass, which keeps them aligned.
QStringList sqlInsereItemEntrada()
{
    QStringList nomes{QStringLiteral("SEQUENCIAL_ITEM_ENTRADA")};
    QStringList valores{QStringLiteral(":SEQUENCIAL_ITEM_ENTRADA")};
    for (const ColunaItem& c : colunasItem()) {
        // Skips the name and the value together; OPERACAO_ST_DIEF, for one, appears in neither
        // list.
        if (!c.insere)
            continue;
        nomes << QString::fromLatin1(c.nome);
        valores << QString::fromLatin1(c.insere);
    }
    return insercaoItem(QStringLiteral("INSERT /*PRG #1754*/ INTO KAVRO_MAT.ITEM_ENTRADA"), nomes, valores);
}

// Sets the columns that have a modify expression, then the row version. The version's SET and
// WHERE parts come from the same core functions and belong together: the WHERE part can detect
// another session's change only if saves also move the version on.
QStringList sqlAlteraItemEntrada()
{
    QStringList sets{QStringLiteral("SEQUENCIAL_ITEM_ENTRADA = :SEQUENCIAL_ITEM_ENTRADA")};
    for (const ColunaItem& c : colunasItem())
        if (c.altera)
            sets << QString::fromLatin1(c.nome) + QStringLiteral(" = ") + QString::fromLatin1(c.altera);
    // a row another session changed since it was read is not written over
    sets << core::versaoRegistroSet();
    // The row is found by OLD_SEQUENCIAL_ITEM_ENTRADA because the SET list also writes the key,
    // from the current field; searching by the current value would miss the row if the key had
    // been edited.
    return {QStringLiteral("UPDATE /*PRG #1754*/ KAVRO_MAT.ITEM_ENTRADA SET"), QStringLiteral("  ") + sets.join(QStringLiteral(",\n  ")),
            QStringLiteral("WHERE SEQUENCIAL_ITEM_ENTRADA = :OLD_SEQUENCIAL_ITEM_ENTRADA"), core::versaoRegistroWhere()};
}

// Finds the row by the same OLD_ key parameter as the modify statement, so an edited key field
// does not change which row is deleted.
QStringList sqlExcluiItemEntrada()
{
    return {QStringLiteral("DELETE /*PRG #1754*/ FROM KAVRO_MAT.ITEM_ENTRADA"),
            QStringLiteral("WHERE SEQUENCIAL_ITEM_ENTRADA = :OLD_SEQUENCIAL_ITEM_ENTRADA")};
}

namespace {

// A column the modify statement sets from one field: ":CAMPO", or "NVL(:CAMPO, n)" with its value for Null.
struct AlteracaoColuna {
    // The column that is written.
    QString coluna;
    // The field whose value goes into the column; it can differ from it, as with
    // LIBERADO_VALOR_ISS, set from LIBERADO_VALOR_ISS1.
    QString campo;
    // The NVL default. Without a value the expression is a bare parameter, so a Null field writes
    // Null.
    std::optional<double> seNulo;
};

// The modify statement's columns read back from its expressions; nothing when one has another form.
std::optional<std::vector<AlteracaoColuna>> leAlteracoes()
{
    // The key comes first by hand, since sqlAlteraItemEntrada sets it outside the column table.
    std::vector<AlteracaoColuna> r{{QStringLiteral("SEQUENCIAL_ITEM_ENTRADA"), QStringLiteral("SEQUENCIAL_ITEM_ENTRADA"), std::nullopt}};
    static const QRegularExpression simples(QStringLiteral("^:([A-Z0-9_]+)$"));
    // Strict about layout: one space after the comma and a whole number as default.
    // "NVL(:MOTREDADREM, 9)" gives the field MOTREDADREM and the default 9; a decimal default or a
    // nested call does not match, and the whole parse then returns nothing.
    static const QRegularExpression comPadrao(QStringLiteral("^NVL\\(:([A-Z0-9_]+), (-?[0-9]+)\\)$"));
    for (const ColunaItem& c : colunasItem()) {
        // Columns written on insert alone say nothing about what a modify would change.
        if (!c.altera)
            continue;
        const QString expressao = QString::fromLatin1(c.altera);
        // The two patterns are anchored at both ends, so an expression can match one of them at
        // most. A partial match would hide the rest of the expression and make the comparison in
        // itemComoGravado wrong.
        if (const auto m = simples.match(expressao); m.hasMatch())
            r.push_back({QString::fromLatin1(c.nome), m.captured(1), std::nullopt});
        else if (const auto n = comPadrao.match(expressao); n.hasMatch())
            r.push_back({QString::fromLatin1(c.nome), n.captured(1), n.captured(2).toDouble()});
        else
            return std::nullopt;
    }
    // Reached when the whole table was understood; a partial list is never returned, because a
    // column left out of it would go unchecked.
    return r;
}

// Lists the types mesmoValor may compare by number rather than by type. A number held as text is
// not among them and has to match in type too.
bool numerico(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
        return true;
    default:
        return false;
    }
}

// The same value: both Null, the same number, or the same type and value.
bool mesmoValor(const QVariant& a, const QVariant& b)
{
    if (a.isNull() || b.isNull())
        return a.isNull() && b.isNull();
    // Integer and floating types meet as double, so an integer 0 read from the row equals the 0.0
    // parsed from an NVL default.
    if (numerico(a) && numerico(b))
        return a.toDouble() == b.toDouble();
    // For the rest the type must agree as well: the text "0" and the number 0 are different
    // values.
    return a.typeId() == b.typeId() && a == b;
}

} // namespace

// Tells whether the modify statement would leave the item's columns as they were read; the row
// version it also sets is not considered. Two things must hold for each column written: its field
// is unchanged since the read, and the column already contained what the expression would store.
// The second matters even without an edit: with ICMS read as 18 and ALIQUOTA_ICMS_NFE as 12, a
// save would write 18 into the latter, so the answer is false.
bool itemComoGravado(const db::Query& item)
{
    // Parsed once, on the first call, since the column table does not change while the program
    // runs.
    static const std::optional<std::vector<AlteracaoColuna>> alteracoes = leAlteracoes();
    // With an expression that could not be parsed nothing can be proved, and the answer is false,
    // meaning the row may differ. Here, as in the checks below, doubt goes the way of false.
    if (!alteracoes)
        return false;
    for (const AlteracaoColuna& a : *alteracoes) {
        // Field and column are looked up separately because the expression may read a field with
        // another name than the column it fills.
        const db::Field* campo = item.findField(a.campo);
        const db::Field* coluna = item.findField(a.coluna);
        // Neither a field absent from the query nor a calculated one shows what the table holds.
        // Dropping a written column from the item's SELECT therefore makes this function return
        // false for its rows.
        if (!campo || !coluna || campo->isCalculated() || coluna->isCalculated())
            return false;
        // the field as read, in value and in type
        const QVariant lido = campo->oldValue();
        // The type is checked on top of mesmoValor, which treats an integer 5 and a double 5.0 as
        // equal; a field replaced by the same number in another type counts as changed. When the
        // value read was Null the type is not compared.
        if (!mesmoValor(campo->value(), lido) || (!lido.isNull() && campo->value().typeId() != lido.typeId()))
            return false;
        // the column as read holds what the statement writes into it
        const QVariant escrito = lido.isNull() && a.seNulo ? QVariant(*a.seNulo) : lido;
        // Catches a default the save would fill in: an IPI read as Null has 0 as its written
        // value, Null does not equal 0, and the row counts as different.
        if (!mesmoValor(coluna->oldValue(), escrito))
            return false;
    }
    return true;
}

// Gives the update component its three statements at once. Their parameters bear the names used in
// the column table, plus the OLD_ key, so the dataset attached to it needs fields with those
// names.
void montaUpdItemEntrada(db::UpdateSQL& upd)
{
    upd.insertSQL() = sqlInsereItemEntrada();
    upd.modifySQL() = sqlAlteraItemEntrada();
    upd.deleteSQL() = sqlExcluiItemEntrada();
}

// Splits the columns into those bound as parameters and those whose value is a fixed SQL
// expression, then builds the INSERT once so that the rows sharing this layout reuse its text.
// With A bound, B an expression and C bound, the statement names the three, while A has position 0
// and C position 1.
LayoutItemEntrada::LayoutItemEntrada(const std::vector<Coluna>& colunas)
{
    QStringList nomes, valores;
    for (const Coluna& c : colunas) {
        nomes << QString::fromLatin1(c.nome);
        // An expression goes into the VALUES list as SQL text and gets no position, so asking a
        // record for that column throws. An expression that uses a parameter may name just columns
        // bound before it, as preparaInsercaoItemEntrada expects.
        if (c.expressao) {
            valores << c.expressao->toString();
            continue;
        }
        valores << QLatin1Char(':') + QString::fromLatin1(c.nome);
        // The position is taken before the name is appended, so it is the index the name is about
        // to occupy in vinculadas_ and, later, in a record's values.
        posicoes_.emplace(std::string_view(c.nome), size_t(vinculadas_.size()));
        vinculadas_ << QString::fromLatin1(c.nome);
    }
    insercao_ = insercaoItem(QStringLiteral("INSERT INTO KAVRO_MAT.ITEM_ENTRADA"), nomes, valores);
}

// No value for an expression column as well as for an unknown name; the record's accessors turn
// both into an exception.
std::optional<size_t> LayoutItemEntrada::posicao(std::string_view coluna) const
{
    const auto it = posicoes_.find(coluna);
    if (it == posicoes_.end())
        return std::nullopt;
    return it->second;
}

// Keeps a pointer to the layout, not a copy, so the layout must outlive its records.
RegistroItemEntrada::RegistroItemEntrada(const LayoutItemEntrada& layout) : layout_(&layout)
{
    // One parameter per bound column in the layout's order; this is what allows a position from
    // the layout to index valores_ directly. They start with a name and no value, and
    // preparaInsercaoItemEntrada refuses those still untyped.
    valores_.reserve(layout.vinculadas().size());
    for (const QString& nome : layout.vinculadas())
        valores_.emplace_back(nome);
}

// Gives access to the parameter itself for writing. A name the layout does not bind throws instead
// of being ignored, so a misspelt column shows up at the first row written.
db::Param& RegistroItemEntrada::coluna(std::string_view nome)
{
    const auto i = layout_->posicao(nome);
    if (!i)
        colunaForaDoLayout(nome);
    return valores_[*i];
}

// The reading counterpart, with the same exception for a column that is not bound.
const db::Param& RegistroItemEntrada::coluna(std::string_view nome) const
{
    const auto i = layout_->posicao(nome);
    if (!i)
        colunaForaDoLayout(nome);
    return valores_[*i];
}

// Writes a deliberate Null, as opposed to a column nobody filled in.
void RegistroItemEntrada::nulo(std::string_view nome)
{
    db::Param& p = coluna(nome);
    // The type is what tells the two apart: preparaInsercaoItemEntrada rejects a parameter of
    // Unknown type, so clearing the value without setting a type would look like a forgotten
    // column.
    p.setDataType(db::FieldType::Float);
    p.clear();
}

// Keeps a missing number as Null instead of turning it into 0, for columns where the two mean
// different things. Other values are converted to a floating number first.
void RegistroItemEntrada::numeroOuNulo(std::string_view nome, const QVariant& v)
{
    if (v.isNull() || !v.isValid())
        nulo(nome);
    else
        numero(nome, db::convert::toFloat(v));
}

// Sets the statement, then copies the record's values into its parameters without running it. An
// exception can come midway, with part of the parameters already set, so the query must not be
// executed after a failure.
void preparaInsercaoItemEntrada(db::Query& insercao, const RegistroItemEntrada& registro)
{
    // Must come first: the parameters counted and filled below are those of this statement.
    insercao.sql() = registro.layout().insercao();
    const std::vector<db::Param>& valores = registro.valores();
    // The statement's parameters are the bound columns in their order (the expressions name only
    // columns bound before them).
    const bool naOrdem = insercao.paramCount() == int(valores.size());
    // Equal counts are a hint that parameters and values line up one to one; the loop still
    // compares names before trusting a position.
    for (size_t i = 0; i < valores.size(); ++i) {
        const db::Param& p = valores[i];
        // a column the writer forgot would go in as Null without a word
        if (p.dataType() == db::FieldType::Unknown)
            throw std::logic_error("KAVRO_MAT.ITEM_ENTRADA: no value for " + p.name().toStdString());
        // Goes straight to the position when the name there agrees, which spares a search by name
        // for each column of each row. If the count or a name differs, for instance because an
        // expression repeats a parameter, it finds the parameter by name, so a value cannot land
        // in another column.
        db::Param& destino = naOrdem && insercao.param(int(i)).name() == p.name() ? insercao.param(int(i)) : insercao.paramByName(p.name());
        // Copies the parameter whole, type included, so a deliberate Null reaches the statement
        // typed.
        destino = p;
    }
}

// Inserts one row with a query of its own and returns what execSql reports. A column without a
// value throws while the query is being prepared, before anything runs. No transaction is opened
// here, so grouping several rows into one unit of work is up to the caller.
int insereItemEntrada(const db::Database& base, const RegistroItemEntrada& registro)
{
    db::Query q(base);
    preparaInsercaoItemEntrada(q, registro);
    return q.execSql();
}

// Stores an item's share of the header amounts with its recomputed ICMS. The shares replace the
// previous ones instead of adding to them, so spreading again does not accumulate. The expenses
// share goes into both despesas_acessorias and acrescimo_nota from a single parameter, which keeps
// the two equal, and the liberado_ columns go back to 0.
QString sqlRateioNotaItemEntrada()
{
    return QStringLiteral(" UPDATE KAVRO_MAT.ITEM_ENTRADA SET despesas_acessorias = :despesas_acessorias,"
                          " acrescimo_nota = :despesas_acessorias, icms = :icms, reducao_icms = :reducao_icms,"
                          " base_calculo_icms = :base_calculo_icms, valor_icms_nfe = :valor_icms_nfe,"
                          " tributacao_alterada_manual = :tributacao_alterada_manual, desconto_nota = :desconto_nota,"
                          " liberado_valor_icms_nfe = 0, liberado_valor_ipi_nfe = 0, liberado_valor_pis_nfe = 0,"
                          " liberado_valor_cofins_nfe = 0, liberado_valor_iss = 0"
                          " WHERE sequencial_item_entrada = :sequencial_item_entrada;");
}

// Adds the rounding leftover to one item, so it has to run after the shares are written and once
// per spreading. A discount of 10.00 over three equal items gives 3.33 each, 9.99 in all; the
// difference 0.01 makes one of them 3.34. With 20.00 the shares of 6.67 add up to 20.01, and a
// difference of -0.01 brings one down to 6.66. The nvl is needed because Null plus a number is
// Null in SQL, which would lose the leftover.
QString sqlSobraRateioItemEntrada()
{
    return QStringLiteral(" update kavro_mat.item_entrada"
                          " set desconto_nota  = nvl(desconto_nota, 0) + :diferenca_desconto, "
                          "acrescimo_nota = nvl(acrescimo_nota, 0) + :diferenca_acrescimo, "
                          "despesas_acessorias = nvl(despesas_acessorias, 0) + :diferenca_acrescimo "
                          " where sequencial_item_entrada = :sequencial_item_entrada"
                          "   and sequencial_nota_entrada = :sequencial_nota_entrada;");
}

// Changes the unit value alone and leaves its calculation to the caller. As that value is net of
// the discount, it should be computed after the leftover has been added; otherwise the item that
// received the extra cents would keep a unit value based on its old share.
QStringList sqlValorUnitarioItemEntrada()
{
    return {QStringLiteral(" UPDATE KAVRO_MAT.ITEM_ENTRADA "), QStringLiteral("    SET VALOR_UNITARIO = :VALOR_UNITARIO "),
            QStringLiteral("  WHERE SEQUENCIAL_ITEM_ENTRADA = :SEQUENCIAL_ITEM_ENTRADA")};
}

} // namespace kavro::inbound
