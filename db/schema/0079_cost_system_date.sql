-- The day from which the invoices' costs are distributed (an invoice entered earlier has no financial
-- distribution of its own).
ALTER TABLE KAVRO.CONFIG_KAVRO ADD DATA_SISTEMA_CUSTO_NE DATE;
