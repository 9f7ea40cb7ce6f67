-- Document models: printable documents (contracts, declarations, terms of commitment) that the users
-- keep in the database with their own queries and parameters, and the document groups whose users
-- may print the models of the group's folders.

-- A folder of a document group.
CREATE TABLE KAVRO.GRUPO_DOCUMENTO_PASTA (
  ID_GRUPO_DOCUMENTO_PASTA NUMBER(10) NOT NULL PRIMARY KEY,
  ID_GRUPO_DOCUMENTO NUMBER(10) NOT NULL,
  DESCRICAO VARCHAR2(100)
);
CREATE INDEX IX_GRUPO_DOCUMENTO_PASTA_GRUPO ON KAVRO.GRUPO_DOCUMENTO_PASTA (ID_GRUPO_DOCUMENTO);

-- The users of a document group (USUARIO as the session user, upper case).
CREATE TABLE KAVRO.GRUPO_DOCUMENTO_USUARIO (
  ID_GRUPO_DOCUMENTO NUMBER(10) NOT NULL,
  USUARIO VARCHAR2(30) NOT NULL,
  PRIMARY KEY (ID_GRUPO_DOCUMENTO, USUARIO)
);

-- One model. TIPO "R": a stored report definition (MODELO holds its text); any other value: an office
-- document (MODELO holds the file, an ODT or a file LibreOffice converts to ODT), written to disk
-- under NOME_ARQUIVO. DESCRICAO is the model's name.
CREATE TABLE KAVRO.MODELO_DOCUMENTO (
  ID_MODELO_DOCUMENTO NUMBER(10) NOT NULL PRIMARY KEY,
  DESCRICAO VARCHAR2(100) NOT NULL,
  TIPO VARCHAR2(1),
  NOME_ARQUIVO VARCHAR2(200),
  MODELO BLOB,
  ID_GRUPO_DOCUMENTO_PASTA NUMBER(10)
);
CREATE INDEX IX_MODELO_DOCUMENTO_PASTA ON KAVRO.MODELO_DOCUMENTO (ID_GRUPO_DOCUMENTO_PASTA);

-- One query of a model: PESQUISA 1 a search query (the values of a parameter), otherwise a data
-- query; ID_QUERY_MASTER its master data query (null or 0: top level). COMANDO_SQL is one SELECT
-- with named parameters.
CREATE TABLE KAVRO.MODELO_DOCUMENTO_QUERY (
  ID_MODELO_DOCUMENTO_QUERY NUMBER(10) NOT NULL PRIMARY KEY,
  ID_MODELO_DOCUMENTO NUMBER(10) NOT NULL,
  NOME VARCHAR2(30) NOT NULL,
  COMANDO_SQL CLOB,
  PESQUISA NUMBER(1) DEFAULT 0,
  ID_QUERY_MASTER NUMBER(10)
);
CREATE INDEX IX_MODELO_DOCUMENTO_QUERY ON KAVRO.MODELO_DOCUMENTO_QUERY (ID_MODELO_DOCUMENTO);

-- One parameter of a model: NOME names its input control and the query parameters it fills; TIPO
-- "Caracter", "Numérico", "Data" or "Lista de Valores"; TAMANHO the control's width in pixels; ORDEM
-- orders the controls and is the IN-list key of a list; PESQUISA_DESCRICAO 1 adds a search button
-- (and a description); PARAMETRO_INTERNO not 0 hides it; ID_MODELO_DOCUMENTO_QUERY its search query.
CREATE TABLE KAVRO.MODELO_DOCUMENTO_PARAMETRO (
  ID_MODELO_DOCUMENTO NUMBER(10) NOT NULL,
  NOME VARCHAR2(30) NOT NULL,
  LABEL VARCHAR2(60),
  TIPO VARCHAR2(20),
  VALOR_DEFAULT VARCHAR2(4000),
  TAMANHO NUMBER(5) DEFAULT 100,
  ORDEM NUMBER(5),
  PESQUISA_DESCRICAO NUMBER(1) DEFAULT 0,
  PARAMETRO_INTERNO NUMBER(1) DEFAULT 0,
  ID_MODELO_DOCUMENTO_QUERY NUMBER(10),
  PRIMARY KEY (ID_MODELO_DOCUMENTO, NOME)
);
