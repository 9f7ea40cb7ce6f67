-- Print and preview of the fiscal-document manager: the layout an invoice category prints on
-- pre-printed paper, the VAT bases of the invoice items of a company that issues no electronic
-- invoices.

ALTER TABLE KAVRO_VEN.CATEGORIA_PEDIDO ADD ID_LAYOUT_NOTA_FISCAL NUMBER(10);

-- The item's value taxed at 0 % (exempt), 5 % and 10 %.
ALTER TABLE KAVRO_NFE.ITEM_NOTA ADD VALOR_EXENTO NUMBER(15,2);
ALTER TABLE KAVRO_NFE.ITEM_NOTA ADD VALOR_GRAVADO_5 NUMBER(15,2);
ALTER TABLE KAVRO_NFE.ITEM_NOTA ADD VALOR_GRAVADO_10 NUMBER(15,2);

