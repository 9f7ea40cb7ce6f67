-- The supplier's XML of an imported inbound invoice, whole (large text on every backend).
ALTER TABLE KAVRO_MAT.NOTA_ENTRADA ADD ARQUIVO_XML CLOB;
