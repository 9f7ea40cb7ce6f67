-- The field lines of the bar-code layout types with the text of their kind, as the payable-title
-- payment form and the type dialog read them.
CREATE VIEW KAVRO_FIN.V_CONFIG_BOLETO AS
SELECT C.SEQUENCIAL_CONFIG_BOLETO, C.ID_TIPO_CODBAR, C.CODIGO_BANCO, C.TIPO,
       CASE C.TIPO WHEN 0 THEN 'Código Barra' WHEN 1 THEN 'Linha Digitável' END DESCRICAO_TIPO,
       C.ORDEM, C.NOME_CAMPO, C.DESCRICAO, C.POSICAO, C.TAMANHO
  FROM KAVRO_FIN.CONFIG_BOLETO C;
