-- The plant of São Paulo signs its demo NF-e in the tax-authority simulator, which signs with a
-- digest and reads no certificate file: its parameters name a stand-in (no file, no password), so
-- "Envia" on a demo NF-e reaches the simulator. A real installation names its own certificate here.
UPDATE KAVRO_NFE.PARAMETROS SET TIPO_CERTIFICADO = 'ckFile', CAMINHO_CERTIFICADO = 'simulador:certificado-de-demonstracao'
 WHERE CODIGO_EMPRESA = 1;
