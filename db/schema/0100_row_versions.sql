-- The version of a row that sessions edit at the same time: every modify of the invoice, its items
-- and its payable titles adds one, and a modify of a row changed since it was read is refused.
ALTER TABLE KAVRO_MAT.NOTA_ENTRADA ADD VERSAO_REGISTRO NUMBER(15) DEFAULT 0;
ALTER TABLE KAVRO_MAT.ITEM_ENTRADA ADD VERSAO_REGISTRO NUMBER(15) DEFAULT 0;
ALTER TABLE KAVRO_FIN.TITULO_PAGAR ADD VERSAO_REGISTRO NUMBER(15) DEFAULT 0;
