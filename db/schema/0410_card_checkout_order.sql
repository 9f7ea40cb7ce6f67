-- What the card checkout reads of a sales order's items: the ordered quantity and its unit price, how
-- the item is sold ('U' by unit), whether it was shipped, the average stock weight of a unit, the
-- packaging's type ('L' counts the weighed quantity in the item descriptions), and the amount to
-- pre-authorise kept for the order.
ALTER TABLE KAVRO_VEN.ITEM_PEDIDO ADD QUANTIDADE NUMBER(15,4);
ALTER TABLE KAVRO_VEN.ITEM_PEDIDO ADD VALOR_UNITARIO NUMBER(15,6);
ALTER TABLE KAVRO_VEN.ITEM_PEDIDO ADD TIPO_UNIDADE VARCHAR2(1);
ALTER TABLE KAVRO_VEN.ITEM_PEDIDO ADD EMBARCADO NUMBER(1) DEFAULT 0;
ALTER TABLE KAVRO_VEN.ITEM_PEDIDO ADD PESO_MEDIO_ESTOQUE NUMBER(15,4);
ALTER TABLE KAVRO_VEN.EMBALAGEM ADD TIPO_EMBALAGEM VARCHAR2(1);
ALTER TABLE KAVRO_VEN.PEDIDO ADD VALOR_PRE_AUTORIZACAO NUMBER(15,2);
