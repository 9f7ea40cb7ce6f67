-- The XML store that serves the documents addressed to the company (its address, group and Basic
-- credentials). XML_SENHA is a per-company secret: never logged or shown.
ALTER TABLE KAVRO_NFE.PARAMETROS ADD XML_HOST VARCHAR2(150);
ALTER TABLE KAVRO_NFE.PARAMETROS ADD XML_PORTA NUMBER(6);
ALTER TABLE KAVRO_NFE.PARAMETROS ADD XML_GRUPO VARCHAR2(60);
ALTER TABLE KAVRO_NFE.PARAMETROS ADD XML_USUARIO VARCHAR2(60);
ALTER TABLE KAVRO_NFE.PARAMETROS ADD XML_SENHA VARCHAR2(100);

-- Accounting accounts as the batch CT-e import reads them (the account of the batch's financial
-- distribution, whether it is apportioned by cost centre).
CREATE TABLE KAVRO_FIS.CONTA_CONTABIL (
  ID_CONTA_CONTABIL NUMBER(10) NOT NULL PRIMARY KEY,
  CONTA NUMBER(10),
  DESCRICAO VARCHAR2(150),
  POSSUI_CENTRO_CUSTO NUMBER(1) DEFAULT 0
);

-- The fiscal books' parameters of a company: the base folder of the exported XML files.
CREATE TABLE KAVRO_FIS.PARAMETRO_LIVROS (
  CODIGO_EMPRESA NUMBER(6) NOT NULL PRIMARY KEY,
  CAMINHO_BASE VARCHAR2(250)
);
