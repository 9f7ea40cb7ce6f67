-- The stored print layout of an inbound invoice category: inbound invoices printed on pre-printed
-- paper take their layout from their category, as outbound ones from the order category.
ALTER TABLE KAVRO_MAT.CATEGORIA_NOTA_ENTRADA ADD ID_LAYOUT_NOTA_FISCAL NUMBER(10);
