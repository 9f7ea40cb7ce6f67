-- What a clerk needs on the demo database. The CST of PIS/COFINS a new item of an inbound invoice starts with (70), untaxed, so that choosing a
-- material on the demo database does not first complain of an unknown code. Its text is not official.
INSERT INTO KAVRO_FIS.SITUACAO_TRIBUTARIA_PIS_COFINS (CODIGO_SITUACAO_PIS_COFINS, DESCRICAO, OPERACAO, CODIGO_TIPO_TRIBUTACAO)
  VALUES ('70', 'CST PIS/COFINS 70 (demonstração: cadastrar o texto oficial)', 'E', 2);

-- The title species of a payable title the plant's clerk adds to an inbound invoice: the company's
-- default, which the demo user may use.
UPDATE KAVRO_MAT.PARAMETRO_MATERIAIS SET SEQUENCIAL_ESPECIE_DEFAULT = 940 WHERE CODIGO_EMPRESA = 1;
