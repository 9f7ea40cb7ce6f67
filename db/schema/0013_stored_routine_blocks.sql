-- Counters of the own numbers of the invoices a company issues (KAVRO_MAT.GERAR_NUMERO_NFE): one row
-- per company and kind ("NE", "NEP", "DS"), the last number given.
CREATE TABLE KAVRO_MAT.NUMERACAO_NFE (
  CODIGO_EMPRESA NUMBER(6) NOT NULL,
  TIPO_NOTA VARCHAR2(3) NOT NULL,
  ULTIMO_NUMERO NUMBER(15) DEFAULT 0 NOT NULL,
  PRIMARY KEY (CODIGO_EMPRESA, TIPO_NOTA)
);
