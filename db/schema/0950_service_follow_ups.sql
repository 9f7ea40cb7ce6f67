-- The service manager's follow-ups: the company's own billing sender of the carrier's e-mail and the
-- materials parameter that gives return notes their bank slips.
ALTER TABLE KAVRO_FIS.EMPRESA ADD MAIL_FATURAMENTO_SAIDA VARCHAR2(200);
ALTER TABLE KAVRO_MAT.PARAMETRO_MATERIAIS ADD DEVOLUCAO_ENTRADA_BOLETO NUMBER(1) DEFAULT 0;
