-- Demo resources of the PathFind company (491) and of the Ravex company (493) for the invoiced
-- shipment's send: the loading confirmation, the release with its query and reversal, and the billed
-- trip with its deliveries, invoices, items and cancellation. The APIs have no URL, so nothing calls out.
INSERT INTO KAVRO_MAT.INTEGRACAO_RECURSO (ID_INTEGRACAO_RECURSO, ID_INTEGRACAO_API, NOME_RECURSO, STORED_PROCEDURE) VALUES (6201, 491, 'confirmarCarregamento', '/routes/confirm-loading');
INSERT INTO KAVRO_MAT.INTEGRACAO_RECURSO (ID_INTEGRACAO_RECURSO, ID_INTEGRACAO_API, NOME_RECURSO, STORED_PROCEDURE) VALUES (6202, 491, 'consultarliberacaoViagem', '/routes/:idRoute/release');
INSERT INTO KAVRO_MAT.INTEGRACAO_RECURSO (ID_INTEGRACAO_RECURSO, ID_INTEGRACAO_API, NOME_RECURSO, STORED_PROCEDURE) VALUES (6203, 491, 'liberarViagem', '/routes/:idRoute/release');
INSERT INTO KAVRO_MAT.INTEGRACAO_RECURSO (ID_INTEGRACAO_RECURSO, ID_INTEGRACAO_API, NOME_RECURSO, STORED_PROCEDURE) VALUES (6204, 491, 'consultaliberacaoViagem', '/routes/:idRoute/release/status');
INSERT INTO KAVRO_MAT.INTEGRACAO_RECURSO (ID_INTEGRACAO_RECURSO, ID_INTEGRACAO_API, NOME_RECURSO, STORED_PROCEDURE) VALUES (6205, 491, 'reverterliberacaoViagem', '/routes/:idRoute/release/revert');
INSERT INTO KAVRO_MAT.INTEGRACAO_RECURSO (ID_INTEGRACAO_RECURSO, ID_INTEGRACAO_API, NOME_RECURSO, STORED_PROCEDURE) VALUES (6211, 493, 'localizarViagemFaturadaIdentificador', '/viagens-faturadas/identificador/');
INSERT INTO KAVRO_MAT.INTEGRACAO_RECURSO (ID_INTEGRACAO_RECURSO, ID_INTEGRACAO_API, NOME_RECURSO, STORED_PROCEDURE) VALUES (6212, 493, 'enviarViagemFaturada', '/viagens-faturadas');
INSERT INTO KAVRO_MAT.INTEGRACAO_RECURSO (ID_INTEGRACAO_RECURSO, ID_INTEGRACAO_API, NOME_RECURSO, STORED_PROCEDURE) VALUES (6213, 493, 'localizarEntrega', '/viagens-faturadas/:id_viagem_monitoramento/entregas/:id_integracao_ravex_pedido');
INSERT INTO KAVRO_MAT.INTEGRACAO_RECURSO (ID_INTEGRACAO_RECURSO, ID_INTEGRACAO_API, NOME_RECURSO, STORED_PROCEDURE) VALUES (6214, 493, 'enviarEntregas', '/viagens-faturadas/:id_viagem_monitoramento/entregas');
INSERT INTO KAVRO_MAT.INTEGRACAO_RECURSO (ID_INTEGRACAO_RECURSO, ID_INTEGRACAO_API, NOME_RECURSO, STORED_PROCEDURE) VALUES (6215, 493, 'enviarNotasFiscais', '/viagens-faturadas/:id_viagem_monitoramento/entregas/:id_entrega_monitoramento/notas-fiscais');
INSERT INTO KAVRO_MAT.INTEGRACAO_RECURSO (ID_INTEGRACAO_RECURSO, ID_INTEGRACAO_API, NOME_RECURSO, STORED_PROCEDURE) VALUES (6216, 493, 'enviarItensNotasFiscais', '/viagens-faturadas/:id_viagem_monitoramento/entregas/:id_entrega_monitoramento/notas-fiscais/:id_integracao_monitoramento_nota/itens');
INSERT INTO KAVRO_MAT.INTEGRACAO_RECURSO (ID_INTEGRACAO_RECURSO, ID_INTEGRACAO_API, NOME_RECURSO, STORED_PROCEDURE) VALUES (6217, 493, 'cancelarViagemFaturada', '/viagens-faturadas/:id_viagem_monitoramento/cancelar');
