-- The demo items were bought in their stock unit: the purchase quantity and unit (the items grid's
-- "Quantidade" and "Und", the item editor's "Quantidade" and "Unidade") are the stock quantity and
-- unit, factor 1 as the units' register says.
UPDATE KAVRO_MAT.ITEM_ENTRADA SET QUANTIDADE_CONVERSAO = QUANTIDADE_UND
 WHERE QUANTIDADE_CONVERSAO IS NULL AND QUANTIDADE_UND IS NOT NULL;
UPDATE KAVRO_MAT.ITEM_ENTRADA SET CODIGO_UNIDADE_MEDIDA = UNIDADE_ENTRADA
 WHERE CODIGO_UNIDADE_MEDIDA IS NULL AND UNIDADE_ENTRADA IS NOT NULL;
