-- The average cost of a material reads its items' sums from the index alone, from the material's
-- rows outward; the supplier's advances and contracts are found among a year's payable titles by
-- their origin.
CREATE INDEX IX_ITEM_ENTRADA_MATERIAL_CUSTO ON KAVRO_MAT.ITEM_ENTRADA (CODIGO_MATERIAL, QUANTIDADE_UND, SEQUENCIAL_NOTA_ENTRADA, VALOR_TOTAL);
CREATE INDEX IX_TITULO_PAGAR_ORIGEM ON KAVRO_FIN.TITULO_PAGAR (ORIGEM);
-- each item's invoice is looked up by its key for the company, the day and the situation alone
CREATE INDEX IX_NOTA_ENTRADA_CHAVE_CUSTO ON KAVRO_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, CODIGO_EMPRESA, DATA_ENTRADA, SITUACAO);
