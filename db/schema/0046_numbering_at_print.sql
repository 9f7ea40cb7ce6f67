-- The invoice number series of each company: SEQUENCIA_NOTA is the last number used. The plant's
-- outbound invoices and the inbound invoices numbered at their first print take their numbers from
-- the same rows.
CREATE TABLE KAVRO_MAT.NOTA_SAIDA_SEQUENCIA (
  CODIGO_EMPRESA NUMBER(6) NOT NULL,
  SEQUENCIA_NOTA NUMBER(15)
);
CREATE INDEX IX_NOTA_SAIDA_SEQUENCIA_EMPRESA ON KAVRO_MAT.NOTA_SAIDA_SEQUENCIA (CODIGO_EMPRESA);

-- The stock ledger: one entry per movement; DOCUMENTO is the document number shown on the entry.
CREATE TABLE KAVRO_MAT.CONTA_CORRENTE_ESTOQUE (
  SEQUENCIAL_MATERIAL NUMBER(15) NOT NULL PRIMARY KEY,
  CODIGO_MATERIAL NUMBER(10),
  CODIGO_EMPRESA NUMBER(6),
  DOCUMENTO NUMBER(15)
);

-- The item's entry in the stock ledger.
ALTER TABLE KAVRO_MAT.ITEM_ENTRADA ADD SEQUENCIAL_MATERIAL NUMBER(15);
CREATE INDEX IX_ITEM_ENTRADA_SEQ_MATERIAL ON KAVRO_MAT.ITEM_ENTRADA (SEQUENCIAL_MATERIAL);
-- The item's IPI rate and value (printed by the newer form of the plant that numbers at print).
ALTER TABLE KAVRO_MAT.ITEM_ENTRADA ADD IPI NUMBER(7,4);
ALTER TABLE KAVRO_MAT.ITEM_ENTRADA ADD VALOR_IPI NUMBER(15,2);

-- The accounting entry of the invoice (selected by the forms that number at print).
ALTER TABLE KAVRO_MAT.NOTA_ENTRADA ADD SEQUENCIAL_LANCAMENTO NUMBER(15);

-- The cooperative's register of rural properties (the farms of its members): the property printed in
-- place of the client's address when one is chosen for a print.
CREATE TABLE KAVRO_COOP.PROPRIEDADE_RURAL (
  ID_PROPRIEDADE_RURAL NUMBER(10) NOT NULL PRIMARY KEY,
  ID_ENTIDADE NUMBER(10),
  ENDERECO VARCHAR2(100),
  BAIRRO VARCHAR2(60),
  INSCRICAO_ESTADUAL VARCHAR2(20),
  INSCRICAO_PRODUTOR VARCHAR2(20),
  CNPJ VARCHAR2(18),
  CIDADE VARCHAR2(60),
  UF VARCHAR2(2),
  CEP VARCHAR2(9)
);
CREATE INDEX IX_COOP_PROPRIEDADE_ENTIDADE ON KAVRO_COOP.PROPRIEDADE_RURAL (ID_ENTIDADE);
