-- The financial cost line's accounting account: whether an account is still in use, its
-- classification (the dotted code the account search is ordered by), and the accounting account a
-- ledger account is tied to, directly or for a company and cost object.
ALTER TABLE KAVRO_FIS.CONTA_CONTABIL ADD ATIVA NUMBER(1) DEFAULT 1;
ALTER TABLE KAVRO_FIS.CONTA_CONTABIL ADD CLASSIFICACAO VARCHAR2(40);
ALTER TABLE KAVRO_GER.EMPENHO ADD CODIGO_CONTA_CONTABIL NUMBER(15);
ALTER TABLE KAVRO_GER.EMPENHO_CONTA ADD CODIGO_CONTA_CONTABIL NUMBER(15);
