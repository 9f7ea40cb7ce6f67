-- The tax values of the items of 45871 and 45902 as the item's save stores them, rate x base, which
-- the item editor's tax tabs show ("Valor ICMS", "Valor IPI"): the cattle 140.000,00 x 12 % =
-- 16.800,00 of ICMS, the feed none (situation 040), the salt 92.310,00 x 7 % = 6.461,70; no item
-- buys with IPI (rate 0, base 0), so 0,00 of IPI.
UPDATE KAVRO_MAT.ITEM_ENTRADA
   SET VALOR_ICMS_NFE = ROUND(COALESCE(BASE_CALCULO_ICMS, 0) * COALESCE(ICMS, 0) / 100, 2)
 WHERE VALOR_ICMS_NFE IS NULL AND SEQUENCIAL_ITEM_ENTRADA IN (1400101, 1400102, 1400201);
UPDATE KAVRO_MAT.ITEM_ENTRADA
   SET VALOR_IPI_NFE = ROUND(COALESCE(BASE_CALCULO_IPI, 0) * COALESCE(IPI, 0) / 100, 2)
 WHERE VALOR_IPI_NFE IS NULL AND SEQUENCIAL_ITEM_ENTRADA IN (1400101, 1400102, 1400201);
