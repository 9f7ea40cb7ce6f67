-- The instalments of an NF-e's invoice are numbered "001", "002", ... in their order (due date, one
-- without a date last, then id), only those whose value is above 0, as the NF-e document numbers
-- them; the others have no number.
DROP VIEW KAVRO_NFE.VW_FATURA2;
CREATE VIEW KAVRO_NFE.VW_FATURA2 AS
SELECT F.ID_NOTA_FISCAL, F.ID_FATURA_NOTA, F.NFAT, F.VORIG, F.VDESC, F.VLIQ,
       CASE WHEN F.VALIDA = 1 THEN SUBSTR('000' || CAST(F.RN AS VARCHAR(10)), LENGTH(CAST(F.RN AS VARCHAR(10))) + 1, 3) END AS NDUP,
       F.DVENC, F.VDUP
  FROM (SELECT G.ID_NOTA_FISCAL, G.ID_FATURA_NOTA, G.NUMERO_FATURA AS NFAT, G.VALOR_ORIGINAL AS VORIG,
               G.VALOR_DESCONTO AS VDESC, G.VALOR_LIQUIDO AS VLIQ, G.DATA_VENCIMENTO AS DVENC, G.VALOR_DUPLICATA AS VDUP,
               CASE WHEN CAST(G.VALOR_DUPLICATA AS NUMERIC(15, 2)) > 0 THEN 1 ELSE 0 END AS VALIDA,
               ROW_NUMBER() OVER (PARTITION BY G.ID_NOTA_FISCAL,
                                  CASE WHEN CAST(G.VALOR_DUPLICATA AS NUMERIC(15, 2)) > 0 THEN 1 ELSE 0 END
                                  ORDER BY CASE WHEN G.DATA_VENCIMENTO IS NULL THEN 1 ELSE 0 END,
                                           G.DATA_VENCIMENTO, G.ID_FATURA_NOTA) AS RN
          FROM KAVRO_NFE.FATURA_NOTA G) F;
