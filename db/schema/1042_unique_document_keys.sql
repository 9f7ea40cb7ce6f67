-- One supplier document, one invoice and one stored file. An invoice of the company with the key
-- that is not cancelled or denied is the only live one; the MD-e list and the stored XMLs keep one
-- row per key. A database that already holds repeated rows is not changed: the update names them.
CREATE UNIQUE INDEX UX_NOTA_ENTRADA_EMPRESA_CHAVE ON KAVRO_MAT.NOTA_ENTRADA (CODIGO_EMPRESA, TRIM(CHAVE_ACESSO_NFE))
  WHERE CHAVE_ACESSO_NFE IS NOT NULL AND COALESCE(SITUACAO, 'A') NOT IN ('C', 'R');
CREATE UNIQUE INDEX UX_MDE_CONSULTARETORNO_CHAVE ON KAVRO_FIS.MDE_CONSULTARETORNO (CHAVE);
CREATE UNIQUE INDEX UX_MDE_XMLNFE_CHAVE ON KAVRO_FIS.MDE_XMLNFE (CHAVE);
