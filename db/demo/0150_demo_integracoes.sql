-- Demo rows of the integration console: the webhook service with its reclassification resource and
-- path, and no address, so that nothing is ever posted from the demo.
INSERT INTO KAVRO_MAT.INTEGRACAO_API (ID_INTEGRACAO_API, NOME, URL, USUARIO, SENHA)
  VALUES (150, 'QuorvaneWebhooks', NULL, 'quorvane', NULL);
INSERT INTO KAVRO_MAT.INTEGRACAO_RECURSO (ID_INTEGRACAO_RECURSO, ID_INTEGRACAO_API, NOME_RECURSO, STORED_PROCEDURE,
  RESOLVE_AUTOMATICO)
  VALUES (151, 150, 'Reclassificacao', 'webhooks/reclassificacao', 0);
