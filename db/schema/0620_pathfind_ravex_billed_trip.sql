-- The invoiced shipment sent to Ravex as a billed trip: the Ravex ids of the order's delivery, of the
-- fiscal document and of its items; the columns the billed-trip queries read (the document's net
-- weight and volumes, the items' volumes, the outgoing invoice's volumes, the CT-e's outgoing
-- invoice). The romaneio's trip id and final kilometres, the company's Ravex shipper and unit (its
-- parameters) and the owner's and vehicle's Ravex ids exist already.
ALTER TABLE KAVRO_VEN.PEDIDO ADD ID_ENTREGA_MONITORAMENTO VARCHAR2(60);

ALTER TABLE KAVRO_NFE.NOTA_FISCAL ADD ID_INTEGRACAO_MONITORAMENTO VARCHAR2(60);
ALTER TABLE KAVRO_NFE.NOTA_FISCAL ADD PESO_LIQUIDO NUMBER(15,4);
ALTER TABLE KAVRO_NFE.NOTA_FISCAL ADD QUANTIDADE_VOLUMES NUMBER(15,4);

ALTER TABLE KAVRO_NFE.ITEM_NOTA ADD ID_INTEGRACAO_MONITORAMENTO VARCHAR2(60);
ALTER TABLE KAVRO_NFE.ITEM_NOTA ADD QUANTIDADE_VOLUMES NUMBER(15,4);

ALTER TABLE KAVRO_MAT.NOTA_SAIDA ADD QUANTIDADE_VOLUMES NUMBER(15,4);

ALTER TABLE KAVRO_FIS.CTE ADD SEQUENCIAL_NOTA_SAIDA NUMBER(15);
CREATE INDEX IX_CTE_NOTA_SAIDA ON KAVRO_FIS.CTE (SEQUENCIAL_NOTA_SAIDA);
