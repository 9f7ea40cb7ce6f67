-- The goods value of the demo items (the item editor's "Valor Produtos", the sum the conference
-- checks against the invoice's products, the base of the item's unit cost) as the clerk's typing
-- stores it: the quantity times the unit value, to the cent, less the item's discount (no demo item
-- has one, nor IPI or ST, so each is also its VALOR_TOTAL).
--
-- The salt of 45902 was priced at 31,8310, four places of the paper's 92.310,00 over 2.900 kg, whose
-- product is 92.309,90; the unit value takes the six places the column keeps, 31,831034, and
-- 2.900 x 31,831034 = 92.309,9986, which is the paper's 92.310,00 to the cent (its ICMS base, tax
-- line and title stay as they are).
UPDATE KAVRO_MAT.ITEM_ENTRADA SET VALOR_UNITARIO_ITEM = 31.831034
 WHERE SEQUENCIAL_ITEM_ENTRADA = 1400201 AND VALOR_UNITARIO_ITEM = 31.831;
-- The two items of the NF-e text hold their unit value only as the supplier's document states it
-- (80 x 29,00 and 24 x 3.500,00): the unit value the clerk types is that one.
UPDATE KAVRO_MAT.ITEM_ENTRADA SET VALOR_UNITARIO_ITEM = VALOR_UNITARIO
 WHERE VALOR_UNITARIO_ITEM IS NULL AND VALOR_UNITARIO IS NOT NULL;
UPDATE KAVRO_MAT.ITEM_ENTRADA
   SET VALOR_MERCADORIA = ROUND(QUANTIDADE_CONVERSAO * VALOR_UNITARIO_ITEM, 2) - COALESCE(VALOR_DESCONTO_ITEM, 0)
 WHERE VALOR_MERCADORIA IS NULL AND QUANTIDADE_CONVERSAO IS NOT NULL AND VALOR_UNITARIO_ITEM IS NOT NULL
   AND COALESCE(PERCENTUAL_DESCONTO_ITEM, 0) = 0;
