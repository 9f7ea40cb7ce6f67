-- What the invoice editor reads when it shows an invoice: the configuration of its number fields, of
-- the accounting tab and of the unified chart of accounts; the NF-e layout version of the company;
-- the freight letter an invoice pays; the groups of the divergence workflow.

-- 1: the complement number is shown between the numbers; 1: the document field is hidden and the
-- complement takes its place.
ALTER TABLE KAVRO.CONFIG_KAVRO ADD VISUALIZA_NUMERO_COMPLEMENTO NUMBER(1) DEFAULT 0;
ALTER TABLE KAVRO.CONFIG_KAVRO ADD DOCUMENTO_NOTA_ENTRADA NUMBER(1) DEFAULT 0;
-- 1: the invoice carries a cost object (the Contábil tab).
ALTER TABLE KAVRO.CONFIG_KAVRO ADD UTILIZA_OBJETO_CUSTO_ENTRADA NUMBER(1) DEFAULT 0;
-- 1: the budget commitment is the ledger account ("Conta Contábil").
ALTER TABLE KAVRO.CONFIG_KAVRO ADD PLANO_CONTAS_UNIFICADO NUMBER(1) DEFAULT 0;

-- The NF-e layout version the company issues ("3.10" when not set).
ALTER TABLE KAVRO_VEN.PARAMETROS ADD VERSAO_XML_NFE VARCHAR2(10);

-- The freight letter whose freight the invoice pays.
ALTER TABLE KAVRO_MAT.NOTA_ENTRADA ADD SEQUENCIAL_CARTA_FRETE NUMBER(15);

-- Workflow groups by the table they govern (ID_TABELA_BASE 1: the inbound invoice's divergences).
CREATE TABLE KAVRO_GER.GRUPO_WORKFLOW (
  ID_GRUPO_WORKFLOW NUMBER(10) NOT NULL PRIMARY KEY,
  ID_TABELA_BASE NUMBER(10) NOT NULL,
  DESCRICAO VARCHAR2(100),
  ATIVO NUMBER(1) DEFAULT 0
);
CREATE INDEX IX_GRUPO_WORKFLOW_TABELA ON KAVRO_GER.GRUPO_WORKFLOW (ID_TABELA_BASE);
