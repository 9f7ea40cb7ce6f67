/*
 * Supplies the invoice and item queries of the invoice print, each as a text together with its
 * typed parameter, and runs neither. Two functions hold the built-in texts; the two ending in
 * Atual put a registered manager's query before them. The registration is looked up at each call,
 * so one made later counts from the next call on. Invoice and items are chosen separately but
 * share the key parameter.
 */
#include "printing/ConsultasImpressaoNotaFiscal.h"

#include "framework/widgets/FormFactory.h"

namespace kavro::printing {

ConsultaImpressao consultaNotaFiscal()
{
    // The party is the supplier's entity or, when that is Null, the client's; an invoice with
    // neither still comes, with the party columns Null. Category and carrier are optional in the
    // same way, while the inner join on EMPRESA drops an invoice whose company does not exist.
    return {QStringLiteral(
                "SELECT N.SEQUENCIAL_NOTA_ENTRADA, N.NOTA_ENTRADA NUMERO_NOTA, N.SERIE, N.ESPECIE, N.DATA_EMISSAO,\n"
                "       N.DATA_ENTRADA, N.CHAVE_ACESSO_NFE, N.TOTAL_PRODUTOS, N.VALOR_TOTAL, N.FRETE,\n"
                "       N.DESCONTOS, N.DESPESAS_ACESSORIAS, N.PESO_BRUTO, N.PESO_LIQUIDO, N.ESPECIE_VOLUMES,\n"
                "       N.PLACA_VEICULO, N.OBSERVACOES, N.CODIGO_EMPRESA,\n"
                "       EMP.RAZAO_SOCIAL RAZAO_SOCIAL_EMPRESA, EMP.CGC CNPJ_EMPRESA,\n"
                "       CAT.DESCRICAO DESCRICAO_CATEGORIA,\n"
                "       E.NOME NOME_ENTIDADE, E.CPF_CNPJ, E.RG_INSCRICAO, E.ENDERECO, E.NUMERO, E.BAIRRO, E.CEP,\n"
                "       E.CIDADE, E.UF, E.FONE,\n"
                "       T.RAZAO_SOCIAL RAZAO_TRANSPORTADORA, T.CGC CNPJ_TRANSPORTADORA\n"
                "  FROM KAVRO_MAT.NOTA_ENTRADA N\n"
                "  JOIN KAVRO_FIS.EMPRESA EMP ON EMP.CODIGO_EMPRESA = N.CODIGO_EMPRESA\n"
                "  LEFT JOIN KAVRO_MAT.CATEGORIA_NOTA_ENTRADA CAT ON CAT.SEQUENCIAL_CATEGORIA_ENTRADA = N.SEQUENCIAL_CATEGORIA_ENTRADA\n"
                "  LEFT JOIN KAVRO_MAT.FORNECEDOR F ON F.CODIGO_FORNECEDOR = N.CODIGO_FORNECEDOR\n"
                "  LEFT JOIN KAVRO_FIN.CLIENTE CL ON CL.CODIGO_CLIENTE = N.CODIGO_CLIENTE\n"
                "  LEFT JOIN KAVRO_VEN.ENTIDADE E ON E.ID_ENTIDADE = COALESCE(F.ID_ENTIDADE, CL.ID_ENTIDADE)\n"
                "  LEFT JOIN KAVRO_VEN.TRANSPORTADORA T ON T.SEQUENCIAL_TRANSPORTADORA = N.SEQUENCIAL_TRANSPORTADORA\n"
                " WHERE N.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA"),
            {{QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"), db::FieldType::Float}}};
}

ConsultaImpressao consultaItemNota()
{
    // COALESCE passes over Null only: an item's own DETALHES win over the material's name, and an
    // empty text there is not replaced by it on a backend that tells empty from Null. An item must
    // have its material to appear, but the fiscal classification may be absent. The order by item
    // key keeps the printed sequence stable.
    return {QStringLiteral(
                "SELECT I.SEQUENCIAL_NOTA_ENTRADA, I.SEQUENCIAL_ITEM_ENTRADA, I.CODIGO_MATERIAL,\n"
                "       COALESCE(I.DETALHES, M.NOME) DESCRICAO, C.CODIGO_NCM, I.CODIGO_SITUACAO_TRIBUTARIA,\n"
                "       I.UNIDADE_ENTRADA, I.QUANTIDADE_UND,\n"
                "       COALESCE(I.VALOR_UNITARIO, I.VALOR_UNITARIO_ITEM) VALOR_UNITARIO, I.VALOR_TOTAL, I.ICMS ALIQUOTA_ICMS\n"
                "  FROM KAVRO_MAT.ITEM_ENTRADA I\n"
                "  JOIN KAVRO_MAT.MATERIAL M ON M.CODIGO_MATERIAL = I.CODIGO_MATERIAL\n"
                "  LEFT JOIN KAVRO_FIS.CLASSIFICACAO_FISCAL C ON C.ID_CLASSIFICACAO_FISCAL = M.ID_CLASSIFICACAO_FISCAL\n"
                " WHERE I.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA\n"
                " ORDER BY I.SEQUENCIAL_ITEM_ENTRADA"),
            {{QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"), db::FieldType::Float}}};
}

ConsultaImpressao consultaNotaFiscalAtual()
{
    // The check comes first, so that create() is called only with a manager registered. The
    // manager's answer is taken whole, text and parameters, and never mixed with the built-in one.
    if (framework::FormFactory<IConsultasImpressaoNotaFiscal>::isSet())
        return framework::FormFactory<IConsultasImpressaoNotaFiscal>::create()->Q_NotaFiscal();
    // Without a manager the print still works, on the built-in text.
    return consultaNotaFiscal();
}

ConsultaImpressao consultaItemNotaAtual()
{
    // Same choice as for the invoice, made for the items.
    if (framework::FormFactory<IConsultasImpressaoNotaFiscal>::isSet())
        return framework::FormFactory<IConsultasImpressaoNotaFiscal>::create()->Q_ItemNota();
    return consultaItemNota();
}

} // namespace kavro::printing
