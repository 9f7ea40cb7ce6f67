-- The CST of PIS/COFINS a new item of an inbound invoice starts with (70), untaxed, so that choosing a
-- material on the demo database does not first complain of an unknown code. Its text is not official.
INSERT INTO KAVRO_FIS.SITUACAO_TRIBUTARIA_PIS_COFINS (CODIGO_SITUACAO_PIS_COFINS, DESCRICAO, OPERACAO, CODIGO_TIPO_TRIBUTACAO)
  VALUES ('70', 'CST PIS/COFINS 70 (demonstração: cadastrar o texto oficial)', 'E', 2);
