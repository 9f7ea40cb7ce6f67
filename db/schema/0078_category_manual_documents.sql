-- Whether the related documents of an invoice of the category may be typed by hand.
ALTER TABLE KAVRO_MAT.CATEGORIA_NOTA_ENTRADA ADD PERMITIR_DIGITACAO_MANUAL NUMBER(1) DEFAULT 0;
