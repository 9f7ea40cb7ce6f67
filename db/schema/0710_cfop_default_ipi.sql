-- The IPI situation an entry operation nature (CFOP) puts on an imported item when the item's CFOP
-- is chosen (first-generation import form); null: the item keeps its own.
ALTER TABLE KAVRO_MAT.NATUREZA_OPERACAO ADD CST_PADRAO_IPI VARCHAR2(3);
