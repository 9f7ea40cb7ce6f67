-- The payment modalities of a title: the supplier's account type and PIX key that a new modality
-- takes, whether a bank account registered for an entity is still in use, the social-security
-- payment parameters a tax payment names, the switch of the favoured party's CNPJ/CPF check and the
-- row version of a modality.
ALTER TABLE KAVRO_MAT.FORNECEDOR ADD TIPO_CONTA VARCHAR2(2);
ALTER TABLE KAVRO_MAT.FORNECEDOR ADD TIPO_CHAVE VARCHAR2(2);
ALTER TABLE KAVRO_MAT.FORNECEDOR ADD CHAVE_PIX VARCHAR2(100);
ALTER TABLE KAVRO_FIN.CONTA_CORRENTE_ENTIDADE ADD ATIVA NUMBER(1) DEFAULT 1;
ALTER TABLE KAVRO.CONFIG_KAVRO ADD VALIDAR_CNPJ_CPF NUMBER(1);
-- Two workstations may edit one title's modalities: the row's version guards a modify.
ALTER TABLE KAVRO_FIN.TITULO_PAGAR_MODALIDADE ADD VERSAO_REGISTRO NUMBER(15) DEFAULT 0;

CREATE TABLE KAVRO_RH.PARAMETRO_PAGAMENTO_INSS (
  ID_PARAMETRO_PAGAMENTO_INSS NUMBER(10) NOT NULL PRIMARY KEY,
  CODIGO VARCHAR2(10),
  DESCRICAO VARCHAR2(500)
);
