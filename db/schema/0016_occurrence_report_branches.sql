-- The head office of a client that is a branch: the occurrence reports of every branch of a head
-- office are offered to a return invoice of any of them.
ALTER TABLE KAVRO_FIN.CLIENTE ADD CGC_MATRIZ VARCHAR2(18);
