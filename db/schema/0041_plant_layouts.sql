-- What the plant layouts with an item limit, fixed observation lines or continuation pages read
-- beyond the print migration: the company's sales parameters that number and mark the form, the
-- material's type (goods and services print in areas of their own), the fiscal classification's
-- code and the item's own unit value.

-- ESPECIE and SERIE: the species and series of the invoices the company numbers itself;
-- IMPRIME_TIPO_NOTA: 2 and 3 mark the form with "XX".
ALTER TABLE KAVRO_VEN.PARAMETROS ADD ESPECIE VARCHAR2(5);
ALTER TABLE KAVRO_VEN.PARAMETROS ADD SERIE VARCHAR2(5);
ALTER TABLE KAVRO_VEN.PARAMETROS ADD IMPRIME_TIPO_NOTA NUMBER(1);

-- TIPO_MATERIAL: "P" product, "M" material (both goods), "S" service.
ALTER TABLE KAVRO_MAT.MATERIAL ADD TIPO_MATERIAL VARCHAR2(1);

ALTER TABLE KAVRO_FIS.CLASSIFICACAO_FISCAL ADD CODIGO_CLASSIFICACAO VARCHAR2(10);

-- VALOR_UNITARIO: the unit value as the supplier's document states it (VALOR_UNITARIO_ITEM is
-- the one the item editor computes).
ALTER TABLE KAVRO_MAT.ITEM_ENTRADA ADD VALOR_UNITARIO NUMBER(18,6);
